// The stand-in client's file operations: open, read, write, flush and close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cluster_client/connection.h"
#include "cluster_client/namespace_path.h"

namespace {

// Small writes gather up to this many bytes before they reach the operating system.
constexpr std::size_t kWriteBuffer = 1 << 16;

// One write may take fewer bytes than asked, so the loop goes on from where it stopped. A signal
// that interrupts before anything was written just repeats the call.
bool write_all(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool write_pending(ClusterFile& f) {
    if (f.pending.empty()) return true;
    const bool ok = write_all(f.fd, f.pending.data(), f.pending.size());
    // Emptied after a failure too: some of the bytes may already be in the file, and sending them
    // all again would repeat those.
    f.pending.clear();
    return ok;
}

// A written file whose path was removed or now leads elsewhere has lost its place, as a writer
// on a cluster loses its lease: what it wrote is gone.
bool still_at_its_path(const ClusterConnection& conn, const ClusterFile& f) {
    if (!f.writable) return true;
    NamespaceEntry entry;
    // Device and inode together identify a file. The open descriptor keeps the inode from being
    // reused, so a replacement at the same path can't match.
    return reach(conn, f.path.c_str(), true, entry) == Reach::kFound && entry.st.st_dev == f.device &&
           entry.st.st_ino == f.inode;
}

// Only the access mode counts; other bits from the caller are dropped. 0x41 gives write-only with
// creation and truncation, 0x42 read and write with creation but the old content kept.
int open_flags(int flags) {
    switch (flags & O_ACCMODE) {
        case O_RDONLY: return O_RDONLY;
        case O_WRONLY: return O_WRONLY | O_CREAT | O_TRUNC;
        case O_RDWR: return O_RDWR | O_CREAT;
        default: return -1;
    }
}

}  // namespace

hdfsFile hdfsOpenFile(hdfsFS fs, const char* path, int flags, int, short, tSize) {
    const int os_flags = open_flags(flags);
    if (!fs || os_flags < 0) return nullptr;
    NamespaceEntry entry;
    // A missing parent directory fails the open rather than being created.
    const Reach found = reach(connection_of(fs), path, true, entry);
    // A null path also ends here, since reach answers kUnreachable for it.
    if (found == Reach::kUnreachable || (found == Reach::kAbsent && !(os_flags & O_CREAT))) return nullptr;
    const int fd = ::openat(entry.dir, entry.name.c_str(), os_flags | entry.no_follow | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const bool writable = (os_flags & O_ACCMODE) != O_RDONLY;
    // The path is kept for writers only; still_at_its_path returns before using it for a reader.
    hdfsFile file = new hdfsFile_internal{{fd, writable, std::string(), writable ? path : "", st.st_dev, st.st_ino}};
    if (file->writable) file->pending.reserve(kWriteBuffer);
    return file;
}

tSize hdfsRead(hdfsFS fs, hdfsFile file, void* buffer, tSize length) {
    if (!fs || !file || length < 0) return -1;
    ClusterFile& f = *file;
    // Reads and writes share one file position, so gathered bytes must go out first or the read
    // would start too early.
    if (!write_pending(f)) return -1;
    char* out = static_cast<char*>(buffer);
    tSize got = 0;
    while (got < length) {
        const ssize_t n = ::read(f.fd, out + got, static_cast<std::size_t>(length - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // The end of the file ends the loop with a short count, or 0 when nothing was left.
        if (n == 0) break;
        got += static_cast<tSize>(n);
    }
    return got;
}

tSize hdfsWrite(hdfsFS fs, hdfsFile file, const void* buffer, tSize length) {
    if (!fs || !file || length < 0) return -1;
    ClusterFile& f = *file;
    if (!f.writable) return -1;
    const char* bytes = static_cast<const char*>(buffer);
    const std::size_t n = static_cast<std::size_t>(length);
    // With 65,000 bytes pending, a write of 1,000 would exceed 65,536, so the 65,000 go out first
    // and the 1,000 are gathered.
    if (f.pending.size() + n > kWriteBuffer && !write_pending(f)) return -1;
    // Nothing is pending here, because a write this large has always passed through write_pending
    // above. The order of bytes is kept.
    if (n > kWriteBuffer) return write_all(f.fd, bytes, n) ? length : -1;
    f.pending.append(bytes, n);
    return length;
}

int hdfsFlush(hdfsFS fs, hdfsFile file) {
    if (!fs || !file) return -1;
    ClusterFile& f = *file;
    return write_pending(f) && still_at_its_path(connection_of(fs), f) ? 0 : -1;
}

int hdfsCloseFile(hdfsFS fs, hdfsFile file) {
    if (!fs || !file) return -1;
    // Checked before the descriptor is closed, while the inode is still held. Whatever the result,
    // the handle is freed below and must not be used again.
    const bool written = write_pending(*file) && still_at_its_path(connection_of(fs), *file);
    const bool closed = ::close(file->fd) == 0;
    delete file;
    return written && closed ? 0 : -1;
}
