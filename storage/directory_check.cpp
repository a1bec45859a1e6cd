// dirCheck: input paths checked and an empty output directory prepared.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/cluster_access.h"

namespace {

bool input_missing(hdfsFS fs, const char* input, bool print) {
    if (hdfsExists(fs, input) == 0) return false;
    if (print) std::fprintf(stderr, "Input path \"%s\" does not exist!\n", input);
    return true;
}

// The names along a path: doubled and trailing slashes and "." name nothing, ".." takes back
// the name before it. A relative path is taken from the root, which errs toward refusing.
std::vector<std::string> path_names(const char* path) {
    std::vector<std::string> names;
    for (const char* p = path; *p;) {
        while (*p == '/') ++p;
        const char* end = p;
        while (*end && *end != '/') ++end;
        const std::string name(p, end);
        p = end;
        if (name.empty() || name == ".") continue;
        if (name != "..") {
            names.push_back(name);
        } else if (!names.empty()) {
            names.pop_back();
        }
    }
    return names;
}

// True, after its line, when one path is the other or lies inside it: deleting the output would
// delete input files, or the new output would land among them.
bool output_overlaps(const char* output, const char* input, bool print) {
    const std::vector<std::string> out = path_names(output);
    const std::vector<std::string> in = path_names(input);
    const std::size_t common = std::min(out.size(), in.size());
    for (std::size_t k = 0; k < common; ++k)
        if (out[k] != in[k]) return false;
    if (print) std::fprintf(stderr, "Output path \"%s\" overlaps input path \"%s\"!\n", output, input);
    return true;
}

// Refuses an input that is missing or that the output overlaps; the connection stays open.
bool input_refused(hdfsFS fs, const char* input, const char* output, bool print) {
    return input_missing(fs, input, print) || output_overlaps(output, input, print);
}

// Leaves an empty output directory, or refuses (-1) an existing one when force is off.
// Takes over the connection: closes it on a return, leaves it open on the fatal paths.
int prepare_output(hdfsFS fs, const char* output, bool print, bool force) {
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
    if (input_refused(fs, input, output, print)) {
        hdfsDisconnect(fs);
        return -1;
    }
    return prepare_output(fs, output, print, force);
}

int dirCheck(std::vector<std::string> inputs, const char* output, bool print, bool force) {
    hdfsFS fs = getHdfsFS();
    for (const std::string& input : inputs) {
        if (input_refused(fs, input.c_str(), output, print)) {
            hdfsDisconnect(fs);
            return -1;
        }
    }
    return prepare_output(fs, output, print, force);
}

int dirCheck(const char* output, bool force) { return prepare_output(getHdfsFS(), output, true, force); }
