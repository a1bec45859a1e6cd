// Walking a path of the namespace from its root without leaving it.
#include "cluster_client/namespace_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

namespace {

// As the kernel allows on one path.
constexpr int kMaxLinks = 40;

struct Component {
    std::string name;
    bool from_link;  // part of a link's target: never created
};

// A walk down from the root: the directories entered so far, each open, and what is left.
class Walk {
public:
    // Walks on a duplicate, so that the root can be closed or handed over like any other directory
    // while the connection keeps its own. A failed duplicate is stored as -1 and refused by run.
    explicit Walk(const ClusterConnection& conn) : conn_(conn) {
        dirs_.push_back(::fcntl(conn_.root_fd, F_DUPFD_CLOEXEC, 0));
    }
    // The walk owns its descriptors; a copy would close them a second time.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        for (int fd : dirs_)
            if (fd >= 0) ::close(fd);
    }

    // Empty parts are skipped, so "/a//b" gives a and b. The new parts go before what is left, in
    // their own order: x/y put in front of c leaves x, y, c.
    void push_front(const std::string& path, bool from_link) {
        std::vector<Component> parts;
        for (std::size_t at = 0; at <= path.size();) {
            std::size_t end = path.find('/', at);
            if (end == std::string::npos) end = path.size();
            if (end > at) parts.push_back({path.substr(at, end - at), from_link});
            at = end + 1;
        }
        todo_.insert(todo_.begin(), parts.begin(), parts.end());
    }

    // Puts the target of the link `name` in front of what is left; false when it leads out of
    // the root or the path holds too many links.
    bool follow_link(const std::string& name) {
        // Counted over the whole walk, so links that lead to each other end it at the 41st.
        if (++links_ > kMaxLinks) return false;
        char target[PATH_MAX];
        const ssize_t n = ::readlinkat(dirs_.back(), name.c_str(), target, sizeof target);
        // A completely filled buffer may hold a target that was cut short.
        if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return false;
        std::string to(target, static_cast<std::size_t>(n));
        if (to[0] == '/') {
            if (conn_.root != "/") {
                if (to.compare(0, conn_.root.size(), conn_.root) != 0) return false;
                // The prefix must end at a whole component. Under the root /tmp/ns, /tmp/ns/a
                // becomes /a, while /tmp/ns2 matches the prefix but is refused for the 2 after it.
                if (to.size() > conn_.root.size() && to[conn_.root.size()] != '/') return false;
                to.erase(0, conn_.root.size());
            }
            while (dirs_.size() > 1) leave();
        }
        // A relative target goes on from the directory that holds the link, which is still the
        // last one open.
        push_front(to, true);
        return true;
    }

    void leave() {
        ::close(dirs_.back());
        dirs_.pop_back();
    }

    // Handles one component per round, always relative to the last open directory. On kFound and
    // kAbsent the entry takes over that directory's descriptor.
    Reach run(bool follow_last, NamespaceEntry& entry) {
        if (dirs_[0] < 0) return Reach::kUnreachable;
        while (!todo_.empty()) {
            const Component part = todo_.front();
            todo_.pop_front();
            if (part.name == ".") continue;
            if (part.name == "..") {
                // Only link targets bring ".." here, since reach has already resolved those in the
                // caller's path. Going above the root fails.
                if (dirs_.size() == 1) return Reach::kUnreachable;
                leave();
                continue;
            }
            const bool last = todo_.empty();
            struct stat st;
            if (::fstatat(dirs_.back(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Only a last component that the caller named can be absent. A link to a missing
                // file is unreachable, so nothing gets created through it.
                if (!last || errno != ENOENT || part.from_link) return Reach::kUnreachable;
                give(entry, part.name);
                return Reach::kAbsent;
            }
            if (S_ISLNK(st.st_mode) && (!last || follow_last)) {
                if (!follow_link(part.name)) return Reach::kUnreachable;
                continue;
            }
            if (last) {
                give(entry, part.name);
                entry.st = st;
                return Reach::kFound;
            }
            if (!S_ISDIR(st.st_mode)) return Reach::kUnreachable;
            // If a link has replaced the directory since the check above, these flags make the
            // open fail instead of following it.
            const int fd = ::openat(dirs_.back(), part.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return Reach::kUnreachable;
            dirs_.push_back(fd);
        }
        // The walk ended on a directory itself (the root, or a link's target ending in "..").
        if (::fstat(dirs_.back(), &entry.st) != 0) return Reach::kUnreachable;
        give(entry, ".");
        return Reach::kFound;
    }

private:
    void give(NamespaceEntry& entry, const std::string& name) {
        entry.place(dirs_.back(), name, O_NOFOLLOW);
        // Dropped without closing, because the entry now owns the descriptor.
        dirs_.pop_back();
    }

    const ClusterConnection& conn_;
    std::vector<int> dirs_;
    std::deque<Component> todo_;
    int links_ = 0;
};

Reach reach_local(const char* path, bool follow_last, NamespaceEntry& entry) {
    // AT_FDCWD is negative, so the entry never tries to close it.
    entry.place(AT_FDCWD, path, 0);
    if (::fstatat(AT_FDCWD, path, &entry.st, follow_last ? 0 : AT_SYMLINK_NOFOLLOW) == 0) return Reach::kFound;
    if (errno != ENOENT) return Reach::kUnreachable;
    // kAbsent only in a directory that exists.
    std::string parent(path);
    const std::size_t slash = parent.find_last_of('/');
    // The parent of "a" is ".", of "/a" it is "/", and of "/a/b" it is "/a".
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Reach::kAbsent : Reach::kUnreachable;
}

// The path one level up ("/" and "." stay as they are).
std::string parent_of(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

NamespaceEntry::~NamespaceEntry() {
    if (dir >= 0) ::close(dir);
}

void NamespaceEntry::place(int fd, std::string entry_name, int follow_flag) {
    // Lets one entry be filled repeatedly without leaking the earlier descriptor, as
    // make_directories does.
    if (dir >= 0) ::close(dir);
    dir = fd;
    name = std::move(entry_name);
    no_follow = follow_flag;
}

Reach reach(const ClusterConnection& conn, const char* path, bool follow_last, NamespaceEntry& entry) {
    if (!path) return Reach::kUnreachable;
    if (!conn.cluster) return reach_local(path, follow_last, entry);
    std::string normal;
    if (!normal_cluster_path(path, normal)) return Reach::kUnreachable;
    Walk walk(conn);
    walk.push_front(normal, false);
    return walk.run(follow_last, entry);
}

// The entry describes the link, not its target, but a link that leads nowhere inside the namespace
// is refused. The second walk fills a separate entry to keep the first intact.
Reach reach_itself(const ClusterConnection& conn, const char* path, NamespaceEntry& entry) {
    const Reach found = reach(conn, path, false, entry);
    if (found != Reach::kFound || !S_ISLNK(entry.st.st_mode)) return found;
    NamespaceEntry target;
    return reach(conn, path, true, target) == Reach::kFound ? Reach::kFound : Reach::kUnreachable;
}

// Works on the text alone: "/a/../b" becomes "/b" whether or not a exists, "a//b/" becomes "/a/b",
// and "/.." fails. The path must not be null.
bool normal_cluster_path(const char* path, std::string& normal) {
    std::vector<std::string> parts;
    const char* p = path;
    while (*p) {
        while (*p == '/') ++p;
        const char* end = p;
        while (*end && *end != '/') ++end;
        const std::string part(p, end);
        p = end;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    normal.clear();
    for (const std::string& part : parts) normal += "/" + part;
    if (normal.empty()) normal = "/";
    return true;
}

// Tries the full path first and goes up only when its parent can't be reached. For /a/b/c with
// only /a present, the call for /a/b creates b, then the second reach finds c absent and it is
// made.
bool make_directories(const ClusterConnection& conn, const std::string& path) {
    NamespaceEntry entry;
    Reach found = reach(conn, path.c_str(), true, entry);
    if (found == Reach::kUnreachable) {
        const std::string parent = parent_of(path);
        // A path that is its own parent, "/" or ".", ends the recursion.
        if (parent == path || !make_directories(conn, parent)) return false;
        found = reach(conn, path.c_str(), true, entry);
    }
    if (found == Reach::kFound) return S_ISDIR(entry.st.st_mode);
    if (found == Reach::kUnreachable) return false;
    if (::mkdirat(entry.dir, entry.name.c_str(), 0755) == 0) return true;
    struct stat st;
    // Another process may have created the entry since the walk; that counts as success if it is a
    // directory.
    return errno == EEXIST && ::fstatat(entry.dir, entry.name.c_str(), &st, entry.stat_flag()) == 0 &&
           S_ISDIR(st.st_mode);
}
