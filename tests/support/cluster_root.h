// ClusterRootTest: a fresh cluster namespace and scratch directory per test, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/local_files.h"

// Every test gets its own cluster namespace and a scratch directory for local files, both
// under /tmp and removed afterwards.
class ClusterRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = make_temp_dir("storage-root");
        scratch = make_temp_dir("storage-scratch");
        setenv("CLUSTER_FS_ROOT", root.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove_all(root);
        std::filesystem::remove_all(scratch);
    }

    // The local file behind a cluster path.
    std::string local(const std::string& cluster_path) const { return root + cluster_path; }

    static std::string make_temp_dir(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        return pattern;
    }

    std::string root;
    std::string scratch;
};

// Names of the entries of a local directory, sorted.
inline std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A regular expression matching exactly `text`, for the stderr of death tests.
inline std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Lines of `length` bytes (newline included) until `total` bytes are reached; the last line
// may be shorter and ends without a newline when `total` falls inside it.
inline std::string short_lines(std::size_t total, std::size_t length = 60) {
    std::string text;
    text.reserve(total);
    for (std::size_t i = 0; text.size() < total; ++i) {
        std::string line = std::to_string(i);
        line.resize(length - 1, 'x');
        text += line + "\n";
    }
    text.resize(total);
    return text;
}
