// Connections and file handles that end the job when refused, and the directory checks.
#pragma once

#include <hdfs.h>

#include <string>
#include <vector>

// A new connection per call; a refused one ends the job.
hdfsFS getHdfsFS();
// Called only by put and putf, which the job never calls.
hdfsFS getlocalFS();

// Open a file or end the job naming its path.
hdfsFile getRHandle(const char* path, hdfsFS fs);
hdfsFile getWHandle(const char* path, hdfsFS fs);
// Not called by the job; part of the storage interface.
hdfsFile getRWHandle(const char* path, hdfsFS fs);

// Checks the input path(s) and prepares an empty output directory: 0, or -1 after a refusal.
// An output that is an input, lies inside one or holds one is refused with nothing deleted.
int dirCheck(const char* input, const char* output, bool print, bool force);
// Not called by the job: the list form, and the output-only form that put and putf use.
int dirCheck(std::vector<std::string> inputs, const char* output, bool print, bool force);
int dirCheck(const char* output, bool force);
