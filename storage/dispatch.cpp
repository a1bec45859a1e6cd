// Dispatching a directory's files over the workers, by size or by the worker in their names.
#include "storage/dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/fatal.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"

namespace {

const char* name_of(const sizedFName& file) { return file.name; }
const char* name_of(const sizedFString& file) { return file.name.c_str(); }

hdfsFileInfo* list_directory(hdfsFS fs, const char* dir, int& num_entries) {
    hdfsFileInfo* listing = hdfsListDirectory(fs, dir, &num_entries);
    if (!listing) fatal_error("Failed to list directory %s!\n", dir);
    return listing;
}

// The files (not the subdirectories) of a listing, pointing into it.
std::vector<sizedFName> files_of(hdfsFileInfo* listing, int num_entries) {
    std::vector<sizedFName> files;
    for (int i = 0; i < num_entries; ++i)
        if (listing[i].mKind == kObjectKindFile) files.push_back({listing[i].mName, listing[i].mSize});
    return files;
}

// The files of every directory, in list order, with their own copies of the names.
std::vector<sizedFString> files_of(const std::vector<std::string>& dirs) {
    std::vector<sizedFString> files;
    hdfsFS fs = getHdfsFS();
    for (const std::string& dir : dirs) {
        int num_entries = 0;
        hdfsFileInfo* listing = list_directory(fs, dir.c_str(), num_entries);
        for (const sizedFName& file : files_of(listing, num_entries)) files.push_back({file.name, file.size});
        hdfsFreeFileInfo(listing, num_entries);
    }
    hdfsDisconnect(fs);
    return files;
}

int checked_worker_count(int num_workers) {
    if (num_workers < 1) fatal_error("Cannot dispatch files to %d workers!\n", num_workers);
    return num_workers;
}

// The first worker whose load is below that of every worker before it.
int least_loaded(const std::vector<int64_t>& loads) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(loads.size()); ++i)
        if (loads[i] < loads[best]) best = i;
    return best;
}

// The worker number of a name like ".../part_3_7": the second '_'-field of the base name, or
// the whole base name when it has no '_'; -1 when it is no worker number below num_workers.
long home_worker(const char* name, int num_workers) {
    const char* base = rfind(name, '/');
    const char* underscore = std::strchr(base, '_');
    const char* text = underscore ? underscore + 1 : base;
    // strtol stops at the next '_', so the field needs no copy.
    const long worker = std::strtol(text, nullptr, 10);
    return worker >= 0 && worker < num_workers ? worker : -1;
}

template <class File>
void place(const File& file, int worker, std::vector<int64_t>& loads, std::vector<std::string>* lists) {
    lists[worker].push_back(name_of(file));
    loads[worker] += file.size;
}

// Largest file first onto the least-loaded worker.
template <class File>
void place_by_size(std::vector<File>& files, int num_workers, std::vector<std::string>* lists) {
    std::stable_sort(files.begin(), files.end());
    std::vector<int64_t> loads(num_workers, 0);
    for (const File& file : files) place(file, least_loaded(loads), loads, lists);
}

// Each file onto the worker its name gives while that worker stays within the average load;
// the rest, and names without a valid worker, afterwards by size.
template <class File>
void place_by_locality(std::vector<File>& files, int num_workers, std::vector<std::string>* lists) {
    int64_t total = 0;
    for (const File& file : files) total += file.size;
    const int64_t average = total / num_workers;
    std::stable_sort(files.begin(), files.end());
    std::vector<int64_t> loads(num_workers, 0);
    std::vector<const File*> deferred;
    for (const File& file : files) {
        const long home = home_worker(name_of(file), num_workers);
        if (home >= 0 && loads[home] + file.size <= average) {
            place(file, static_cast<int>(home), loads, lists);
        } else {
            deferred.push_back(&file);
        }
    }
    for (const File* file : deferred) place(*file, least_loaded(loads), loads, lists);
}

using Placement = void (*)(std::vector<sizedFName>&, int, std::vector<std::string>*);

// Lists one directory and places its files while the listing still holds their names.
void dispatch_directory(const char* in_dir, int num_workers, std::vector<std::string>* lists, Placement placement) {
    hdfsFS fs = getHdfsFS();
    int num_entries = 0;
    hdfsFileInfo* listing = list_directory(fs, in_dir, num_entries);
    std::vector<sizedFName> files = files_of(listing, num_entries);
    placement(files, num_workers, lists);
    hdfsFreeFileInfo(listing, num_entries);
    hdfsDisconnect(fs);
}

}  // namespace

const char* rfind(const char* str, char c) {
    for (std::size_t i = std::strlen(str); i > 0; --i)
        if (str[i - 1] == c) return str + i - 1;
    return str;
}

std::vector<std::vector<std::string>>* dispatchRan(const char* in_dir) {
    const int num_workers = checked_worker_count(_num_workers);
    auto* assignment = new std::vector<std::vector<std::string>>(num_workers);
    dispatch_directory(in_dir, num_workers, assignment->data(), place_by_size<sizedFName>);
    return assignment;
}

std::vector<std::vector<std::string>>* dispatchLocality(const char* in_dir) {
    const int num_workers = checked_worker_count(_num_workers);
    auto* assignment = new std::vector<std::vector<std::string>>(num_workers);
    dispatch_directory(in_dir, num_workers, assignment->data(), place_by_locality<sizedFName>);
    return assignment;
}

std::vector<std::string>* dispatchRan(const char* in_dir, int num_slaves) {
    auto* assignment = new std::vector<std::string>[checked_worker_count(num_slaves)];
    dispatch_directory(in_dir, num_slaves, assignment, place_by_size<sizedFName>);
    return assignment;
}

std::vector<std::string>* dispatchLocality(const char* in_dir, int num_slaves) {
    auto* assignment = new std::vector<std::string>[checked_worker_count(num_slaves)];
    dispatch_directory(in_dir, num_slaves, assignment, place_by_locality<sizedFName>);
    return assignment;
}

std::vector<std::vector<std::string>>* dispatchRan(std::vector<std::string> in_dirs) {
    const int num_workers = checked_worker_count(_num_workers);
    auto* assignment = new std::vector<std::vector<std::string>>(num_workers);
    std::vector<sizedFString> files = files_of(in_dirs);
    place_by_size(files, num_workers, assignment->data());
    return assignment;
}

std::vector<std::vector<std::string>>* dispatchLocality(std::vector<std::string> in_dirs) {
    const int num_workers = checked_worker_count(_num_workers);
    auto* assignment = new std::vector<std::vector<std::string>>(num_workers);
    std::vector<sizedFString> files = files_of(in_dirs);
    place_by_locality(files, num_workers, assignment->data());
    return assignment;
}
