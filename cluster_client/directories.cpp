// The stand-in client's operations on paths: exists, delete, create, rename and list.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "cluster_client/connection.h"
#include "cluster_client/namespace_path.h"

namespace {

bool is_missing() { return errno == ENOENT; }

// Removes the entry `name` of the open directory `dir_fd` with everything below it. Entries
// that vanish meanwhile (another process deleting too) count as removed; symlinks are removed,
// never followed.
bool remove_below(int dir_fd, const char* name) {
    if (::unlinkat(dir_fd, name, 0) == 0 || is_missing()) return true;
    if (errno != EISDIR && errno != EPERM) return false;
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return is_missing();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ok = remove_below(fd, entry->d_name) && ok;
    }
    ::closedir(dir);
    return ok && (::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0 || is_missing());
}

struct Listed {
    std::string name;
    tObjectKind kind;
    struct stat st;
};

char* copy_of(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The names of the owners and groups of a listing's entries, or their numbers where they have none.
class OwnerNames {
public:
    const std::string& user(uid_t uid) { return name_of(users_, uid, ::getpwuid_r, &::passwd::pw_name); }
    const std::string& group(gid_t gid) { return name_of(groups_, gid, ::getgrgid_r, &::group::gr_name); }

private:
    // The name that lookup (getpwuid_r or getgrgid_r) finds for id, looked up once per id.
    template <class Id, class Entry>
    const std::string& name_of(std::map<Id, std::string>& names, Id id,
                               int (*lookup)(Id, Entry*, char*, std::size_t, Entry**), char* Entry::*name) {
        auto [at, added] = names.try_emplace(id);
        if (added) {
            Entry entry;
            Entry* found = nullptr;
            at->second =
                lookup(id, &entry, buffer_, sizeof buffer_, &found) == 0 && found ? found->*name : std::to_string(id);
        }
        return at->second;
    }

    std::map<uid_t, std::string> users_;
    std::map<gid_t, std::string> groups_;
    char buffer_[1 << 14];
};

hdfsFileInfo info_of(const Listed& listed, OwnerNames& owners) {
    const bool file = listed.kind == kObjectKindFile;
    hdfsFileInfo info;
    info.mKind = listed.kind;
    info.mName = copy_of(listed.name);
    info.mLastMod = listed.st.st_mtime;
    info.mSize = file ? listed.st.st_size : 0;
    info.mReplication = file ? 1 : 0;
    info.mBlockSize = file ? listed.st.st_blksize : 0;
    info.mOwner = copy_of(owners.user(listed.st.st_uid));
    info.mGroup = copy_of(owners.group(listed.st.st_gid));
    info.mPermissions = static_cast<short>(listed.st.st_mode & 07777);
    info.mLastAccess = listed.st.st_atime;
    return info;
}

// The name an entry is listed under: the listed directory's path, a slash, the entry.
std::string entry_path(const ClusterConnection& conn, const char* dir_path, const char* entry) {
    std::string base;
    if (conn.cluster) {
        normal_cluster_path(dir_path, base);
    } else {
        base = dir_path;
    }
    if (base.empty() || base.back() != '/') base += '/';
    return base + entry;
}

}  // namespace

int hdfsExists(hdfsFS fs, const char* path) {
    NamespaceEntry entry;
    return fs && reach(connection_of(fs), path, true, entry) == Reach::kFound ? 0 : -1;
}

int hdfsDelete(hdfsFS fs, const char* path) {
    NamespaceEntry entry;
    if (!fs || reach_itself(connection_of(fs), path, entry) != Reach::kFound) return -1;
    // The root of the namespace itself cannot go.
    if (connection_of(fs).cluster && entry.name == ".") return -1;
    return remove_below(entry.dir, entry.name.c_str()) ? 0 : -1;
}

int hdfsCreateDirectory(hdfsFS fs, const char* path) {
    if (!fs || !path) return -1;
    std::string target = path;
    if (connection_of(fs).cluster && !normal_cluster_path(path, target)) return -1;
    return make_directories(connection_of(fs), target) ? 0 : -1;
}

int hdfsRename(hdfsFS fs, const char* old_path, const char* new_path) {
    NamespaceEntry from;
    NamespaceEntry to;
    if (!fs || reach_itself(connection_of(fs), old_path, from) != Reach::kFound || from.name == ".") return -1;
    if (reach(connection_of(fs), new_path, false, to) != Reach::kAbsent) return -1;
    // Atomic, and never onto an entry that appeared meanwhile.
    return ::renameat2(from.dir, from.name.c_str(), to.dir, to.name.c_str(), RENAME_NOREPLACE) == 0 ? 0 : -1;
}

hdfsFileInfo* hdfsListDirectory(hdfsFS fs, const char* path, int* num_entries) {
    if (num_entries) *num_entries = 0;
    NamespaceEntry entry;
    if (!fs || !num_entries || reach(connection_of(fs), path, true, entry) != Reach::kFound) return nullptr;
    const int fd = ::openat(entry.dir, entry.name.c_str(), O_RDONLY | O_DIRECTORY | entry.no_follow | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return nullptr;
    }
    std::vector<Listed> listed;
    bool complete = true;
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        struct stat st;
        // The namespace holds files and directories only; an entry removed meanwhile is not listed.
        if (::fstatat(::dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string name = entry_path(connection_of(fs), path, item->d_name);
        if (S_ISLNK(st.st_mode)) {
            // Listed as the file it leads to, which is what opening it reads.
            NamespaceEntry target;
            if (reach(connection_of(fs), name.c_str(), true, target) != Reach::kFound || !S_ISREG(target.st.st_mode)) {
                std::fprintf(stderr, "Link %s leads to no regular file inside the namespace!\n", name.c_str());
                complete = false;
                break;
            }
            st = target.st;
        }
        if (S_ISREG(st.st_mode)) {
            listed.push_back({name, kObjectKindFile, st});
        } else if (S_ISDIR(st.st_mode)) {
            listed.push_back({name, kObjectKindDirectory, st});
        }
    }
    ::closedir(dir);
    if (!complete) return nullptr;
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    hdfsFileInfo* infos = new hdfsFileInfo[listed.size()];
    OwnerNames owners;
    for (std::size_t i = 0; i < listed.size(); ++i) infos[i] = info_of(listed[i], owners);
    *num_entries = static_cast<int>(listed.size());
    return infos;
}

void hdfsFreeFileInfo(hdfsFileInfo* infos, int num_entries) {
    if (!infos) return;
    for (int i = 0; i < num_entries; ++i) {
        delete[] infos[i].mName;
        delete[] infos[i].mOwner;
        delete[] infos[i].mGroup;
    }
    delete[] infos;
}
