#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cluster_client/connection.h"
#include "cluster_client/hdfs.h"
#include "cluster_client/namespace_path.h"

namespace {

const ClusterConnection* connectionOf(hdfsFS fs) { return static_cast<const ClusterConnection*>(fs); }

bool isMissing() { return errno == ENOENT; }

// Removes the entry `name` of the open directory `dir_fd` with everything below it. Entries
// that vanish meanwhile (another process deleting too) count as removed; symlinks are removed,
// never followed.
bool removeBelow(int dir_fd, const char* name) {
    if (::unlinkat(dir_fd, name, 0) == 0 || isMissing()) return true;
    if (errno != EISDIR && errno != EPERM) return false;
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return isMissing();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ok = removeBelow(fd, entry->d_name) && ok;
    }
    ::closedir(dir);
    return ok && (::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0 || isMissing());
}

struct Listed {
    std::string name;
    char kind;
    int64_t size;
};

// The name an entry is listed under: the listed directory's path, a slash, the entry.
std::string entryPath(const ClusterConnection& conn, const char* dir_path, const char* entry) {
    std::string base;
    if (conn.cluster) {
        normalClusterPath(dir_path, base);
    } else {
        base = dir_path;
    }
    if (base.empty() || base.back() != '/') base += '/';
    return base + entry;
}

}  // namespace

int hdfsExists(hdfsFS fs, const char* path) {
    std::string local;
    struct stat st;
    if (!fs || !localPath(*connectionOf(fs), path, local)) return -1;
    return ::stat(local.c_str(), &st) == 0 ? 0 : -1;
}

int hdfsDelete(hdfsFS fs, const char* path) {
    std::string local;
    if (!fs || !localPath(*connectionOf(fs), path, local)) return -1;
    // The root of the namespace itself cannot go.
    if (connectionOf(fs)->cluster && local == connectionOf(fs)->root) return -1;
    struct stat st;
    if (::lstat(local.c_str(), &st) != 0) return -1;
    return removeBelow(AT_FDCWD, local.c_str()) ? 0 : -1;
}

int hdfsCreateDirectory(hdfsFS fs, const char* path) {
    std::string local;
    if (!fs || !localPath(*connectionOf(fs), path, local)) return -1;
    return makeDirectories(local) ? 0 : -1;
}

hdfsFileInfo* hdfsListDirectory(hdfsFS fs, const char* path, int* num_entries) {
    if (num_entries) *num_entries = 0;
    std::string local;
    if (!fs || !num_entries || !localPath(*connectionOf(fs), path, local)) return nullptr;
    DIR* dir = ::opendir(local.c_str());
    if (!dir) return nullptr;
    std::vector<Listed> listed;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat st;
        // The namespace holds files and directories only; an entry removed meanwhile is not listed.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            listed.push_back({entryPath(*connectionOf(fs), path, entry->d_name), 'F', st.st_size});
        } else if (S_ISDIR(st.st_mode)) {
            listed.push_back({entryPath(*connectionOf(fs), path, entry->d_name), 'D', 0});
        }
    }
    ::closedir(dir);
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    hdfsFileInfo* infos = new hdfsFileInfo[listed.size()];
    for (std::size_t i = 0; i < listed.size(); ++i) {
        infos[i].kind = listed[i].kind;
        infos[i].name = new char[listed[i].name.size() + 1];
        std::memcpy(infos[i].name, listed[i].name.c_str(), listed[i].name.size() + 1);
        infos[i].size = listed[i].size;
    }
    *num_entries = static_cast<int>(listed.size());
    return infos;
}

void hdfsFreeFileInfo(hdfsFileInfo* infos, int num_entries) {
    if (!infos) return;
    for (int i = 0; i < num_entries; ++i) delete[] infos[i].name;
    delete[] infos;
}
