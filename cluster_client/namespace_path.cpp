#include "cluster_client/namespace_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// realpath of the deepest part of `local` that exists: where the path really leads so far.
bool realExistingPrefix(std::string local, std::string& real) {
    char resolved[PATH_MAX];
    for (;;) {
        if (::realpath(local.c_str(), resolved)) {
            real = resolved;
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) return false;
        const std::size_t slash = local.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return false;
        local.resize(slash);
    }
}

bool underRoot(const std::string& real, const std::string& root) {
    if (root == "/") return true;
    return real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/');
}

}  // namespace

bool normalClusterPath(const char* path, std::string& normal) {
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

bool localPath(const ClusterConnection& conn, const char* path, std::string& local) {
    if (!path) return false;
    if (!conn.cluster) {
        local = path;
        return true;
    }
    std::string normal;
    if (!normalClusterPath(path, normal)) return false;
    local = normal == "/" ? conn.root : conn.root + normal;
    std::string real;
    return realExistingPrefix(local, real) && underRoot(real, conn.root);
}

bool makeDirectories(const std::string& local) {
    struct stat st;
    if (::stat(local.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::size_t slash = local.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(local.substr(0, slash))) return false;
    if (::mkdir(local.c_str(), 0755) == 0) return true;
    return errno == EEXIST && ::stat(local.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
