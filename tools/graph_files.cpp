// Writing a generated graph as part files and as a METIS file, formatted in parallel.
#include "tools/graph_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

#include "tools/text_format.h"

namespace {

// Turns a generated graph into text on disk, either as several part files or as one METIS file.
// Both writers cut the vertices into chunks, tie each chunk to an open output and pass a lambda
// that formats one vertex. A shared loop formats a batch of chunks on several threads while one
// writer thread puts the batch before it on disk. Chunks must be listed in file and vertex order,
// because they are written in list order without seeking.
constexpr int64_t kVerticesPerChunk = 1 << 16;

// Subtracts as integers, then divides the thousandths away: differences of 3000 and 4000 give 5.0.
// Squaring makes the length the same from either end of an edge.
double edge_length(const PointSet& points, int64_t u, int64_t v) {
    double dx = static_cast<double>(points.x[u] - points.x[v]);
    double dy = static_cast<double>(points.y[u] - points.y[v]);
    return std::sqrt(dx * dx + dy * dy) / 1000.0;
}

struct Chunk {
    int file;
    int64_t begin;
    int64_t end;
};

class OutputFile {
public:
    explicit OutputFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) std::fprintf(stderr, "generate_graph: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    }
    ~OutputFile() {
        if (file_) std::fclose(file_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return file_ != nullptr; }

    // Chunk buffers are sized by an upper bound, so `length` says how much of the front is text.
    bool write(const std::vector<char>& bytes, size_t length) {
        if (std::fwrite(bytes.data(), 1, length, file_) == length) return true;
        std::fprintf(stderr, "generate_graph: cannot write %s: %s\n", path_.c_str(), std::strerror(errno));
        return false;
    }

    bool close() {
        // Cleared before fclose, so the destructor does not close it again even when closing
        // fails.
        FILE* file = file_;
        file_ = nullptr;
        if (std::fclose(file) == 0) return true;
        std::fprintf(stderr, "generate_graph: cannot close %s: %s\n", path_.c_str(), std::strerror(errno));
        return false;
    }

private:
    std::string path_;
    FILE* file_;
};

// Formats up to `threads` chunks at a time in parallel and writes them in chunk order; the writing of one
// batch overlaps the formatting of the next.
template <class FormatVertex>
bool write_chunks(const GraphText& text, const std::vector<Chunk>& chunks, std::deque<OutputFile>& outputs,
                  FormatVertex format_vertex) {
    const size_t threads = static_cast<size_t>(std::max(1, text.threads));
    std::vector<char> buffers[2][256];
    size_t lengths[2][256] = {};
    bool written = true;
    std::thread writer;
    // Runs on the writer thread; after a failed write, later batches are still formatted but not
    // written.
    auto write_batch = [&](int side, size_t first, size_t batch) {
        for (size_t t = 0; t < batch && written; ++t)
            written = outputs[chunks[first + t].file].write(buffers[side][t], lengths[side][t]);
    };
    int side = 0;
    for (size_t first = 0; first < chunks.size(); first += threads, side ^= 1) {
        size_t batch = std::min(chunks.size() - first, threads);
        std::vector<std::thread> pool;
        for (size_t t = 0; t < batch; ++t) {
            // t and side are copied because the loops change them; first can be a reference, as
            // the pool is joined within this pass.
            pool.emplace_back([&, t, side] {
                const Chunk& chunk = chunks[first + t];
                int64_t entries = text.graph.offset[chunk.end] - text.graph.offset[chunk.begin];
                auto& buffer = buffers[side][t];
                // The formatters do not check for room, so this must cover the longest text: 10
                // vertices with 40 entries reserve 10 * 64 + 40 * 48 = 2560 bytes.
                buffer.resize((chunk.end - chunk.begin) * kMaxLineHead + entries * kMaxNeighbourText);
                char* out = buffer.data();
                for (int64_t v = chunk.begin; v < chunk.end; ++v) out = format_vertex(out, v);
                lengths[side][t] = static_cast<size_t>(out - buffer.data());
            });
        }
        for (auto& thread : pool) thread.join();
        // Waiting here keeps the writes in order and frees the other side for the next pass. With
        // 8 threads and 20 chunks, batches start at 0, 8 and 16 on sides 0, 1 and 0, and the third
        // fills side 0 only after the first has been written.
        if (writer.joinable()) writer.join();
        writer = std::thread(write_batch, side, first, batch);
    }
    if (writer.joinable()) writer.join();
    if (!written) return false;
    // fclose flushes buffered data, so a full disk may show only here.
    for (auto& output : outputs)
        if (!output.close()) return false;
    return true;
}

void add_chunks(int file, int64_t begin, int64_t end, std::vector<Chunk>& chunks) {
    // 150000 vertices give chunks ending at 65536, 131072 and 150000; an empty range adds none.
    for (int64_t at = begin; at < end; at += kVerticesPerChunk)
        chunks.push_back({file, at, std::min(end, at + kVerticesPerChunk)});
}

std::string part_file_name(int file) { return "part_" + std::to_string(file); }

// Whether `name` is one of part_0 .. part_{files-1}, which are written anew.
bool is_written(const std::string& name, int files) {
    // The caller has checked the prefix. Comparing with the rebuilt name turns down spellings such
    // as part_01 or a bare part_, which strtol reads as 1 and 0.
    const std::string digits = name.substr(std::strlen("part_"));
    char* end = nullptr;
    const long file = std::strtol(digits.c_str(), &end, 10);
    return *end == '\0' && file >= 0 && file < files && name == part_file_name(static_cast<int>(file));
}

// Removes every other part_* file of `dir`, so that files of an earlier graph that this one does
// not overwrite are not read with it. Directories and other names stay.
bool remove_other_part_files(const std::string& dir, int files) {
    std::error_code error;
    // Collected first and removed later, so the directory does not change while it is being
    // listed.
    std::vector<std::filesystem::path> others;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename();
        // symlink_status does not follow links, so a link to a directory counts as a file and is
        // removed.
        if (name.rfind("part_", 0) == 0 && !is_written(name, files) &&
            !std::filesystem::is_directory(std::filesystem::symlink_status(it->path())))
            others.push_back(it->path());
    }
    if (error) {
        std::fprintf(stderr, "generate_graph: cannot list %s: %s\n", dir.c_str(), error.message().c_str());
        return false;
    }
    for (const auto& path : others) {
        // remove returns false without an error when the path is already gone, which counts as
        // done.
        if (std::filesystem::remove(path, error) || !error) continue;
        std::fprintf(stderr, "generate_graph: cannot remove %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

bool write_part_files(const GraphText& text, const std::string& out_dir, int files) {
    std::error_code error;
    std::filesystem::create_directories(out_dir, error);
    if (error) {
        std::fprintf(stderr, "generate_graph: cannot create %s: %s\n", out_dir.c_str(), error.message().c_str());
        return false;
    }
    if (!remove_other_part_files(out_dir, files)) return false;
    const int64_t n = text.graph.vertex_count();
    // A deque does not relocate its elements on emplace_back, which matters because OutputFile can
    // be neither copied nor moved.
    std::deque<OutputFile> outputs;
    std::vector<Chunk> chunks;
    int64_t begin = 0;
    for (int f = 0; f < files; ++f) {
        // 10 vertices over 3 files give [0, 4), [4, 7) and [7, 10).
        int64_t end = begin + n / files + (f < n % files ? 1 : 0);
        outputs.emplace_back(out_dir + "/" + part_file_name(f));
        if (!outputs.back().ok()) return false;
        add_chunks(f, begin, end, chunks);
        begin = end;
    }
    const auto& graph = text.graph;
    return write_chunks(text, chunks, outputs, [&](char* out, int64_t v) {
        out = append_int(out, text.ids[v]);
        *out++ = ' ';
        out = append_thousandths(out, text.points.x[v]);
        *out++ = ' ';
        out = append_thousandths(out, text.points.y[v]);
        *out++ = '\t';
        for (int64_t e = graph.offset[v]; e < graph.offset[v + 1]; ++e) {
            int32_t u = graph.adjacent[e];
            if (e != graph.offset[v]) *out++ = ' ';
            out = append_int(out, text.ids[u]);
            *out++ = ' ';
            out = append_weight(out, edge_length(text.points, v, u), text.integer_weights);
        }
        *out++ = '\n';
        return out;
    });
}

bool write_metis_file(const GraphText& text, const std::string& path) {
    std::deque<OutputFile> outputs;
    outputs.emplace_back(path);
    if (!outputs.back().ok()) return false;
    const auto& graph = text.graph;
    // Each edge stands in the lists of both its ends, while METIS counts it once.
    std::string header = std::to_string(graph.vertex_count()) + " " + std::to_string(graph.entry_count() / 2) +
                         (text.integer_weights ? " 001\n" : "\n");
    if (!outputs.back().write(std::vector<char>(header.begin(), header.end()), header.size())) return false;
    std::vector<Chunk> chunks;
    add_chunks(0, 0, graph.vertex_count(), chunks);
    return write_chunks(text, chunks, outputs, [&](char* out, int64_t v) {
        for (int64_t e = graph.offset[v]; e < graph.offset[v + 1]; ++e) {
            int32_t u = graph.adjacent[e];
            if (e != graph.offset[v]) *out++ = ' ';
            out = append_int(out, int64_t{u} + 1);
            if (text.integer_weights) {
                *out++ = ' ';
                out = append_weight(out, edge_length(text.points, v, u), true);
            }
        }
        *out++ = '\n';
        return out;
    });
}
