// The cluster file system client's C interface: its public types, entries and operations.
#pragma once

// This stand-in keeps the cluster namespace in a directory of the local file system. It declares
// the client library's public names with C linkage, so that a real client's header and library
// can take its place (see the README); only storage/ calls it.

#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t tSize;    // byte counts of one read or write
typedef int64_t tOffset;  // sizes and positions in a file
typedef uint16_t tPort;
typedef time_t tTime;  // seconds since the epoch

typedef enum tObjectKind { kObjectKindFile = 'F', kObjectKindDirectory = 'D' } tObjectKind;

struct hdfs_internal;
typedef struct hdfs_internal* hdfsFS;
struct hdfsFile_internal;
typedef struct hdfsFile_internal* hdfsFile;

// One entry of a directory listing.
typedef struct {
    tObjectKind mKind;
    char* mName;  // full path, usable to open the entry
    tTime mLastMod;
    tOffset mSize;  // bytes; 0 for a directory
    short mReplication;
    tOffset mBlockSize;
    char* mOwner;
    char* mGroup;
    short mPermissions;  // the permission bits, as of chmod
    tTime mLastAccess;
} hdfsFileInfo;

// With a host: the cluster namespace; with no host (null): the local file system. Null on failure.
hdfsFS hdfsConnect(const char* host, tPort port);
int hdfsDisconnect(hdfsFS fs);
// 0 when the path exists.
int hdfsExists(hdfsFS fs, const char* path);
// Removes the path with everything below it; -1 on failure.
int hdfsDelete(hdfsFS fs, const char* path);
int hdfsCreateDirectory(hdfsFS fs, const char* path);
// Moves a file or directory to a new path in one step; -1 on failure, also when the new path
// exists: creating a file under another name and renaming it onto a path is an exclusive creation.
int hdfsRename(hdfsFS fs, const char* old_path, const char* new_path);
// Flags as on Linux: 0x40 read (creating nothing), 0x41 create and write, 0x42 read and write.
// A written file whose path is removed or replaced while it is open fails its next flush or close.
hdfsFile hdfsOpenFile(hdfsFS fs, const char* path, int flags, int buffer_size, short replication, tSize block_size);
// Fills the whole buffer while the file holds that many bytes; 0 at the end; -1 on failure.
tSize hdfsRead(hdfsFS fs, hdfsFile file, void* buffer, tSize length);
// Writes everything and returns the count, or -1.
tSize hdfsWrite(hdfsFS fs, hdfsFile file, const void* buffer, tSize length);
int hdfsFlush(hdfsFS fs, hdfsFile file);
int hdfsCloseFile(hdfsFS fs, hdfsFile file);
// Entries sorted by name; null on failure. A link is listed as the regular file it leads to;
// a listing that meets a link leading anywhere else fails after a line on standard error.
hdfsFileInfo* hdfsListDirectory(hdfsFS fs, const char* path, int* num_entries);
void hdfsFreeFileInfo(hdfsFileInfo* infos, int num_entries);

#ifdef __cplusplus
}
#endif
