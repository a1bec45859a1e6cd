// The process-wide globals of the job.
#pragma once

struct TripletMessageBuffer;

// Set by the round-2 worker's constructor so that its driver reaches the buffer.
extern TripletMessageBuffer* global_message_buffer;
// Flag byte that all_bor combines over the workers.
extern char global_bor_bitmap;
// Set only by set_ghost_threshold, which the job never calls.
extern int global_ghost_threshold;
// Line terminator written after every line by the line writer.
extern const char* newLine;
