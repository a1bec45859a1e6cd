#pragma once

#include <string>
#include <vector>

#include "cluster_client/hdfs.h"

// A new connection per call; a refused one ends the job.
hdfsFS getHdfsFS();
hdfsFS getlocalFS();

// Open a file or end the job naming its path.
hdfsFile getRHandle(const char* path, hdfsFS fs);
hdfsFile getWHandle(const char* path, hdfsFS fs);
hdfsFile getRWHandle(const char* path, hdfsFS fs);

// Checks the input path(s) and prepares an empty output directory: 0, or -1 after a refusal.
// An output that is an input, lies inside one or holds one is refused with nothing deleted.
int dirCheck(const char* input, const char* output, bool print, bool force);
int dirCheck(std::vector<std::string> inputs, const char* output, bool print, bool force);
int dirCheck(const char* output, bool force);
