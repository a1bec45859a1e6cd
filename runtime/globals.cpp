// The process-wide globals of the job.
#include "runtime/globals.h"

TripletMessageBuffer* global_message_buffer = nullptr;
char global_bor_bitmap = 0;
int global_ghost_threshold = 0;
const char* newLine = "\n";
