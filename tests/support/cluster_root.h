// ClusterRoot: a fresh cluster namespace and scratch directory of a test; ClusterRootTest, the fixture holding one.
#pragma once

#include <gtest/gtest.h>
#include <mpi.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/local_files.h"

// A fresh cluster namespace, set as the client's root, and a scratch directory for local files,
// both under /tmp and removed afterwards. Under MPI every worker shares the master's: the master
// makes them and tells the others, and removes them once all are done with them.
class ClusterRoot {
public:
    ClusterRoot() : root(make_dir("cluster-root")), scratch(make_dir("cluster-scratch")) {
        setenv("CLUSTER_FS_ROOT", root.c_str(), 1);
    }
    ~ClusterRoot() {
        if (under_mpi()) MPI_Barrier(MPI_COMM_WORLD);
        if (!is_master()) return;
        std::filesystem::remove_all(root);
        std::filesystem::remove_all(scratch);
    }
    ClusterRoot(const ClusterRoot&) = delete;
    ClusterRoot& operator=(const ClusterRoot&) = delete;

    // The local file behind a cluster path.
    std::string local(const std::string& cluster_path) const { return root + cluster_path; }

    std::string root;
    std::string scratch;

private:
    static bool under_mpi() {
        int started = 0;
        int finished = 0;
        MPI_Initialized(&started);
        if (started) MPI_Finalized(&finished);
        return started && !finished;
    }
    static bool is_master() {
        int rank = 0;
        if (under_mpi()) MPI_Comm_rank(MPI_COMM_WORLD, &rank);
        return rank == 0;
    }
    static std::string make_dir(const char* prefix) {
        char path[64];
        std::snprintf(path, sizeof path, "/tmp/%s-XXXXXX", prefix);
        if (is_master() && !mkdtemp(path)) {
            ADD_FAILURE() << "mkdtemp failed";
            path[0] = '\0';
        }
        if (under_mpi()) MPI_Bcast(path, sizeof path, MPI_CHAR, 0, MPI_COMM_WORLD);
        return path;
    }
};

// The fixture of tests that each need a cluster namespace of their own.
class ClusterRootTest : public ::testing::Test, protected ClusterRoot {};
