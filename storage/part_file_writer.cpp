// PartFileWriter: a worker's part file over a connection of its own.
#include "storage/part_file_writer.h"

#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"

// The path has no slash added after _my_rank: worker 3 and dir "/out" give "/out/part_3".
std::string own_part_file(const std::string& dir) { return dir + "/part_" + std::to_string(_my_rank); }

PartFileWriter::Connection::Connection() : fs(getHdfsFS()) {}

PartFileWriter::Connection::~Connection() { hdfsDisconnect(fs); }

// Members are initialized in declaration order, so target_ and connection_ are ready when writer_
// takes their pointers.
PartFileWriter::PartFileWriter(const std::string& dir, bool rolling)
    : target_(rolling ? dir : own_part_file(dir)),
      writer_(rolling ? BufferedWriter(target_.c_str(), connection_.fs, _my_rank)
                      : BufferedWriter(target_.c_str(), connection_.fs)) {}
