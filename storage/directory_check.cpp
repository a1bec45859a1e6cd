#include <cstdio>
#include <cstdlib>

#include "storage/cluster_access.h"

namespace {

bool inputMissing(hdfsFS fs, const char* input, bool print) {
    if (hdfsExists(fs, input) == 0) return false;
    if (print) std::fprintf(stderr, "Input path \"%s\" does not exist!\n", input);
    return true;
}

// Leaves an empty output directory, or refuses (-1) an existing one when force is off.
// Takes over the connection: closes it on a return, leaves it open on the fatal paths.
int prepareOutput(hdfsFS fs, const char* output, bool print, bool force) {
    if (hdfsExists(fs, output) == 0) {
        if (!force) {
            if (print) std::fprintf(stderr, "Output path \"%s\" already exists!\n", output);
            hdfsDisconnect(fs);
            return -1;
        }
        if (hdfsDelete(fs, output) == -1) {
            if (print) std::fprintf(stderr, "Error deleting %s!\n", output);
            std::exit(-1);
        }
    }
    if (hdfsCreateDirectory(fs, output) == -1) {
        if (print) std::fprintf(stderr, "Failed to create folder %s!\n", output);
        std::exit(-1);
    }
    hdfsDisconnect(fs);
    return 0;
}

}  // namespace

int dirCheck(const char* input, const char* output, bool print, bool force) {
    hdfsFS fs = getHdfsFS();
    if (inputMissing(fs, input, print)) {
        hdfsDisconnect(fs);
        return -1;
    }
    return prepareOutput(fs, output, print, force);
}

int dirCheck(std::vector<std::string> inputs, const char* output, bool print, bool force) {
    hdfsFS fs = getHdfsFS();
    for (const std::string& input : inputs) {
        if (inputMissing(fs, input.c_str(), print)) {
            hdfsDisconnect(fs);
            return -1;
        }
    }
    return prepareOutput(fs, output, print, force);
}

int dirCheck(const char* output, bool force) { return prepareOutput(getHdfsFS(), output, true, force); }
