// Whole local files written and read back in tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Whole local files, for setting up and reading back what the cluster client keeps on disk.
inline void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
