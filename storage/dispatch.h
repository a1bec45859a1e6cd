// Dispatching a directory's files over the workers, and reporting the assignment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file of a listing; the name points into the listing. Larger files sort first.
struct sizedFName {
    char* name;
    int64_t size;
    bool operator<(const sizedFName& o) const { return size > o.size; }
};

// A file with its own copy of the name. Larger files sort first.
struct sizedFString {
    std::string name;
    int64_t size;
    bool operator<(const sizedFString& o) const { return size > o.size; }
};

// Split a directory's files over the workers: by size (largest first onto the least-loaded
// worker) or by the worker number in the file name. The caller owns the result.
std::vector<std::vector<std::string>>* dispatchRan(const char* in_dir);
std::vector<std::vector<std::string>>* dispatchLocality(const char* in_dir);
// Not called by the job: the forms for a given number of lists and for several directories.
std::vector<std::string>* dispatchRan(const char* in_dir, int num_slaves);
std::vector<std::string>* dispatchLocality(const char* in_dir, int num_slaves);
std::vector<std::vector<std::string>>* dispatchRan(std::vector<std::string> in_dirs);
std::vector<std::vector<std::string>>* dispatchLocality(std::vector<std::string> in_dirs);

// The last occurrence of c in str, or str itself when there is none.
const char* rfind(const char* str, char c);

// Not called by the job; part of the dispatch interface.
void reportAssignment(std::vector<std::string>* assignment, int num_slaves);
void reportAssignment(std::vector<std::vector<std::string>>* assignment);
