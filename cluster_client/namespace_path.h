// Paths of a connection: where they lead, their plain form, and making directories.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "cluster_client/connection.h"

// What a path of a connection leads to: an existing entry, a name that a new entry may take in an
// existing directory, or nothing that may be reached.
enum class Reach { kFound, kAbsent, kUnreachable };

// The entry `name` of the directory `dir`, where a path led. On a cluster connection `dir` is an
// open directory inside the root, and `name` no link once links were followed: it is opened
// with `no_follow`, so that a link planted there meanwhile fails the call instead of being
// followed. On a local connection `dir` is the working directory and `name` the path as given.
class NamespaceEntry {
public:
    NamespaceEntry() = default;
    NamespaceEntry(const NamespaceEntry&) = delete;
    NamespaceEntry& operator=(const NamespaceEntry&) = delete;
    ~NamespaceEntry();

    // Takes over `fd` (closed by the destructor unless it is the working directory).
    void place(int fd, std::string entry_name, int follow_flag);
    // The flag that makes fstatat look at the entry as opening it would.
    int stat_flag() const { return no_follow ? AT_SYMLINK_NOFOLLOW : 0; }

    int dir = -1;
    std::string name;
    int no_follow = 0;  // O_NOFOLLOW on a cluster connection
    struct stat st {};  // the entry itself, when found
};

// Walks `path` of the connection. On a cluster connection every component is opened without
// following links; a link met on the way (and the last component too with follow_last) is
// followed by its target only while that stays inside the root, and a link that dangles
// leads nowhere. `entry` is set for kFound and kAbsent.
Reach reach(const ClusterConnection& conn, const char* path, bool follow_last, NamespaceEntry& entry);

// The entry at `path` itself, not the target of a link there, for removing or renaming it:
// kFound only when the path leads somewhere that may be reached.
Reach reach_itself(const ClusterConnection& conn, const char* path, NamespaceEntry& entry);

// The cluster path in its plain form ("/a/b"), or false when it would leave the root.
bool normal_cluster_path(const char* path, std::string& normal);

// Creates a directory and its missing parents; true when it exists as a directory afterwards,
// also when another process created it meanwhile.
bool make_directories(const ClusterConnection& conn, const std::string& path);
