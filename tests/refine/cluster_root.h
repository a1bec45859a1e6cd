// SharedClusterRoot: one fresh cluster namespace for every worker of an MPI test.
#pragma once

#include <mpi.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/worker_identity.h"
#include "tests/support/local_files.h"

// A fresh cluster namespace shared by every worker of a test: the master makes it and tells
// the others, and removes it once all are done with it.
class SharedClusterRoot {
public:
    SharedClusterRoot() {
        char path[64] = "/tmp/refine-run-XXXXXX";
        if (_my_rank == 0 && mkdtemp(path) == nullptr) path[0] = '\0';
        MPI_Bcast(path, sizeof path, MPI_CHAR, 0, MPI_COMM_WORLD);
        root_ = path;
        setenv("CLUSTER_FS_ROOT", root_.c_str(), 1);
    }
    ~SharedClusterRoot() {
        MPI_Barrier(MPI_COMM_WORLD);
        if (_my_rank == 0) std::filesystem::remove_all(root_);
    }

    // The local file behind a cluster path.
    std::string local(const std::string& cluster_path) const { return root_ + cluster_path; }

private:
    std::string root_;
};

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
