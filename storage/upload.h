// put and putf: copying a local file into a cluster directory.
#pragma once

// Not called by the job; part of the storage interface.
// Copies a local text file into a cluster directory as part files; put refuses an existing
// directory, putf replaces it.
void put(char* local_path, char* target_dir);
void putf(char* local_path, char* target_dir);
