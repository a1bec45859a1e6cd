// The cluster file system client's C interface, as the job uses it.
#pragma once

// Client of the cluster file system: the operations the job calls and the results it relies on.
// This stand-in keeps the cluster namespace in a directory of the local file system; a real client
// library with these operations can take its place here alone.

#include <cstdint>

typedef void* hdfsFS;
typedef void* hdfsFile;

struct hdfsFileInfo {
    char kind;     // 'F' for a regular file, 'D' for a directory
    char* name;    // full path, usable to open the entry
    int64_t size;  // bytes
};

// With a host: the cluster namespace; with no host (null): the local file system. Null on failure.
hdfsFS hdfsConnect(const char* host, uint16_t port);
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
hdfsFile hdfsOpenFile(hdfsFS fs, const char* path, int flags, int buffer_size, short replication, int32_t block_size);
// Fills the whole buffer while the file holds that many bytes; 0 at the end; -1 on failure.
int32_t hdfsRead(hdfsFS fs, hdfsFile file, void* buffer, int32_t length);
// Writes everything and returns the count, or -1.
int32_t hdfsWrite(hdfsFS fs, hdfsFile file, const void* buffer, int32_t length);
int hdfsFlush(hdfsFS fs, hdfsFile file);
int hdfsCloseFile(hdfsFS fs, hdfsFile file);
// Entries sorted by name; null on failure. A link is listed as the regular file it leads to;
// a listing that meets a link leading anywhere else fails after a line on standard error.
hdfsFileInfo* hdfsListDirectory(hdfsFS fs, const char* path, int* num_entries);
void hdfsFreeFileInfo(hdfsFileInfo* infos, int num_entries);
