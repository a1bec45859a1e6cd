// Reads one round-1 input file of a cluster root through round 1's line layers, one layer more
// each time, and writes its vertices back as part-file lines, printing the seconds of each.
// Usage: round1_lines_bench CLUSTER_ROOT CLUSTER_PATH [ROUNDS]; pin it to a core of its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "grid/round1_lines.h"
#include "line_format/blank_line.h"
#include "line_format/input_line.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/line_reader.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every line of the file through LineReader, handed to on_line(text, length).
template <class OnLine>
void read_lines(const char* path, OnLine on_line) {
    hdfsFS fs = getHdfsFS();
    hdfsFile file = getRHandle(path, fs);
    LineReader reader(fs, file, path);
    while (char* line = reader.getLine()) {
        line[reader.line_len] = '\0';
        on_line(line, static_cast<std::size_t>(reader.line_len));
    }
    hdfsCloseFile(fs, file);
    hdfsDisconnect(fs);
}

// Every vertex's line into the writer; its pending text is dropped instead of written when
// `keep_in_memory`.
double write_lines(STRRnd1& worker, hdfsFS fs, bool keep_in_memory) {
    const auto start = std::chrono::steady_clock::now();
    BufferedWriter writer("/round1_lines_bench_out", fs);
    for (STRVertex* v : worker.vertices) {
        if (keep_in_memory && writer.buffer.size() > BufferedWriter::kLimit) writer.buffer.clear();
        writer.check();
        worker.toline(v, writer);
    }
    if (keep_in_memory) writer.buffer.clear();
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CLUSTER_ROOT CLUSTER_PATH [ROUNDS]\n", argv[0]);
        return 1;
    }
    setenv("CLUSTER_FS_ROOT", argv[1], 1);
    const char* path = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    // One worker: the vertices are made where they stay.
    _my_rank = 0;
    _num_workers = 1;

    std::printf("%-8s %10s %12s %12s %12s %14s %12s\n", "round", "lines", "read (s)", "+checks (s)", "+parse (s)",
                "load_graph (s)", "toline (s)");
    for (int round = 1; round <= rounds; ++round) {
        long long lines = 0;
        auto start = std::chrono::steady_clock::now();
        read_lines(path, [&](char*, std::size_t) { ++lines; });
        const double read = seconds_since(start);

        // The loader's NUL check and blank test.
        long long blank = 0;
        start = std::chrono::steady_clock::now();
        read_lines(path, [&](char* text, std::size_t length) {
            if (std::memchr(text, '\0', length)) std::exit(2);
            blank += is_blank_line(text, length);
        });
        const double checked = seconds_since(start);

        InputLine parsed;
        start = std::chrono::steady_clock::now();
        read_lines(path, [&](char* text, std::size_t length) {
            if (std::memchr(text, '\0', length)) std::exit(2);
            if (!is_blank_line(text, length) && parse_input_line(text, parsed) != InputLineFault::kNone) std::exit(3);
        });
        const double parse = seconds_since(start);

        auto worker = std::make_unique<STRRnd1>();
        start = std::chrono::steady_clock::now();
        worker->load_graph(path);
        const double load = seconds_since(start);

        // Blocks spread over 16 ids and 4 workers, as after a run's assignment.
        for (STRVertex* v : worker->vertices) {
            v->blk_id = static_cast<int>(static_cast<unsigned>(v->id) % 16);
            const ArrayView<const int> nbs = static_cast<const STRVertex*>(v)->nbs();
            for (std::size_t k = 0; k < nbs.size(); ++k)
                v->nb_info()[k] = static_cast<std::uint8_t>(static_cast<unsigned>(nbs[k]) % 16);
        }
        for (int b = 0; b < 16; ++b) worker->blk2slv[b] = b % 4;
        hdfsFS fs = getHdfsFS();
        const double in_memory = write_lines(*worker, fs, true);
        const double written = write_lines(*worker, fs, false);
        hdfsDelete(fs, "/round1_lines_bench_out");
        hdfsDisconnect(fs);
        std::printf("%-8d %10lld %12.3f %12.3f %12.3f %14.3f %12.3f  (toline and write %.3f s)\n", round, lines, read,
                    checked, parse, load, in_memory, written);
    }
    return 0;
}
