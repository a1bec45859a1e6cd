#pragma once

// Copies a local text file into a cluster directory as part files; put refuses an existing
// directory, putf replaces it.
void put(char* local_path, char* target_dir);
void putf(char* local_path, char* target_dir);
