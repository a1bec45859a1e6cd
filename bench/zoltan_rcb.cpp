// Zoltan's recursive coordinate bisection on a round-1 input directory, as a peer to time the job
// against: every rank reads its share of the files (split by size as the job splits them) and
// parses every line with the job's number conversions, and Zoltan cuts the points into 16 parts.
// Rank 0 prints the time of read + partition; nothing is written. With --cut the edge cut of the
// 16 parts is counted afterwards, outside the timed span.
//
// Usage: zoltan_rcb INPUT_DIR [--cut]   (built with Open MPI's wrapper, run under mpirun.openmpi)
#include <dirent.h>
#include <mpi.h>
#include <sys/stat.h>
#include <zoltan.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "line_format/text_numbers.h"

namespace {

// Each rank works out its own share of the input files, parses them into one Points and lets
// Zoltan read that through callbacks, which yields a part number per local vertex. Zoltan never
// sees the vertex ids of the input: it gets consecutive global numbers and, as local ids, indexes
// into Points, so Points must not change while partition runs. No vertex moves between ranks; the
// result is a vector parallel to Points::ids. The partition, the reductions and the edge cut are
// collective, so all ranks must reach them in the same order, even one that got no files.
constexpr int kParts = 16;

int rank = 0;
int ranks = 1;

// Ends the whole job, not just this rank, so no other rank is left waiting in a collective. It
// needs MPI to be initialized; the exit after MPI_Abort keeps the noreturn promise as far as the
// compiler can tell.
[[noreturn]] void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "zoltan_rcb: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    MPI_Abort(MPI_COMM_WORLD, 1);
    std::exit(1);
}

// The size serves twice: as the load when files are shared out and as the exact byte count
// read_file expects.
struct InputFile {
    std::string path;
    long long size;
};

// The regular files of dir, by name.
std::vector<InputFile> list_files(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) fail("cannot list the input directory %s", dir.c_str());
    std::vector<InputFile> files;
    while (const dirent* entry = readdir(d)) {
        const std::string path = dir + "/" + entry->d_name;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts as one, while ".", ".."
        // and subdirectories drop out.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back({path, static_cast<long long>(st.st_size)});
    }
    closedir(d);
    // readdir promises no order. The ranks share out the files without talking to each other, so
    // they must all start from the same sequence, or a file could be read twice or not at all.
    std::sort(files.begin(), files.end(), [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
    return files;
}

// This rank's files: largest first onto the least-loaded rank, as the job dispatches them.
std::vector<InputFile> my_share(std::vector<InputFile> files) {
    // Stable, so files of equal size stay in name order and the ranks still agree.
    std::stable_sort(files.begin(), files.end(),
                     [](const InputFile& a, const InputFile& b) { return a.size > b.size; });
    std::vector<long long> loads(ranks, 0);
    std::vector<InputFile> mine;
    for (const InputFile& f : files) {
        // min_element returns the first minimum, so a tie goes to the lowest rank. Sizes 50, 30,
        // 30, 10 on two ranks: 50 to rank 0, both 30s to rank 1, then 10 to rank 0, for loads of
        // 60 and 60.
        const int least = static_cast<int>(std::min_element(loads.begin(), loads.end()) - loads.begin());
        loads[least] += f.size;
        if (least == rank) mine.push_back(f);
    }
    return mine;
}

// The vertices of all of this rank's files, appended in reading order. Vertex i owns the entries
// from nb_begin[i] up to but not including nb_begin[i + 1], so nb_begin is one longer than ids:
// two neighbours for the first vertex and none for the second give {0, 2, 2}.
struct Points {
    std::vector<int> ids;
    std::vector<double> xy;                  // x and y of each vertex, interleaved
    std::vector<std::uint64_t> nb_begin{0};  // each vertex's neighbours and weights in nbs and weights
    std::vector<int> nbs;
    std::vector<double> weights;
    std::size_t size() const { return ids.size(); }
};

std::vector<char> read_file(const std::string& path, long long size) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail("cannot open %s", path.c_str());
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // A file that shrank since it was listed fails here; an empty one reads zero bytes and passes.
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail("cannot read %s", path.c_str());
    std::fclose(f);
    return bytes;
}

// Lines `id x y<TAB>nb w nb w ...`; blank lines are skipped, as the job skips them.
void parse(const std::string& path, const std::vector<char>& bytes, Points& points) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    long long line_number = 0;
    while (p < end) {
        const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        // The last line may lack its newline.
        if (!line_end) line_end = end;
        ++line_number;
        const char* cursor = p;
        const char *id_begin, *id_end, *x_begin, *x_end, *y_begin, *y_end;
        if (next_word(cursor, line_end, id_begin, id_end)) {
            if (!next_word(cursor, line_end, x_begin, x_end) || !next_word(cursor, line_end, y_begin, y_end))
                fail("line %lld of %s lacks the id, x and y of a vertex", line_number, path.c_str());
            points.ids.push_back(static_cast<int>(parse_long(id_begin, id_end)));
            points.xy.push_back(parse_double(x_begin, x_end));
            points.xy.push_back(parse_double(y_begin, y_end));
            const char *nb_begin, *nb_end, *w_begin, *w_end;
            while (next_word(cursor, line_end, nb_begin, nb_end)) {
                points.nbs.push_back(static_cast<int>(parse_long(nb_begin, nb_end)));
                // A trailing neighbour without a weight gets 0.0, which keeps weights as long as
                // nbs.
                points.weights.push_back(next_word(cursor, line_end, w_begin, w_end) ? parse_double(w_begin, w_end)
                                                                                     : 0.0);
            }
            // Pushed for a vertex without neighbours too, otherwise the ranges of all later
            // vertices would shift.
            points.nb_begin.push_back(points.nbs.size());
        }
        p = line_end < end ? line_end + 1 : end;
    }
}

int num_objects(void* data, int* ierr) {
    *ierr = ZOLTAN_OK;
    return static_cast<int>(static_cast<Points*>(data)->size());
}

// What object_list needs beyond the points themselves; partition keeps it alive until Zoltan is
// destroyed.
struct Numbering {
    Points* points;
    ZOLTAN_ID_TYPE first_gid;  // this rank's first global id
};

// Numbers the local vertices by position: with first_gid 100 and three vertices the global ids are
// 100, 101, 102 and the local ids 0, 1, 2. They are therefore unique even if the input's own ids
// are negative or repeated. The weight array stays unfilled because OBJ_WEIGHT_DIM is 0.
void object_list(void* data, int, int, ZOLTAN_ID_PTR gids, ZOLTAN_ID_PTR lids, int, float*, int* ierr) {
    const Numbering& numbering = *static_cast<Numbering*>(data);
    for (std::size_t i = 0; i < numbering.points->size(); ++i) {
        gids[i] = numbering.first_gid + i;
        lids[i] = i;
    }
    *ierr = ZOLTAN_OK;
}

// Must match the two values per object that coordinates writes.
int num_dimensions(void*, int* ierr) {
    *ierr = ZOLTAN_OK;
    return 2;
}

// Looks each object up by its local id, so the result does not depend on the order in which Zoltan
// asks.
void coordinates(void* data, int, int, int num_obj, ZOLTAN_ID_PTR, ZOLTAN_ID_PTR lids, int, double* xy, int* ierr) {
    const Points& points = *static_cast<Points*>(data);
    for (int i = 0; i < num_obj; ++i) {
        xy[2 * i] = points.xy[2 * lids[i]];
        xy[2 * i + 1] = points.xy[2 * lids[i] + 1];
    }
    *ierr = ZOLTAN_OK;
}

// The part of every local vertex.
std::vector<int> partition(Points& points) {
    long long count = static_cast<long long>(points.size()), before = 0;
    // Sums the counts of the lower ranks: 5, 3 and 4 vertices give first ids 0, 5 and 8. MPI
    // leaves the result undefined on rank 0, hence the explicit 0 below.
    MPI_Exscan(&count, &before, 1, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
    Numbering numbering{&points, rank == 0 ? 0 : static_cast<ZOLTAN_ID_TYPE>(before)};

    Zoltan_Struct* zz = Zoltan_Create(MPI_COMM_WORLD);
    // The number of parts is fixed at kParts whatever the number of ranks. RETURN_LISTS set to
    // PARTS makes the export lists name all local vertices with their parts, not just those that
    // would move; the loop filling parts depends on it.
    const std::pair<const char*, std::string> params[] = {
        {"DEBUG_LEVEL", "0"},      {"LB_METHOD", "RCB"},    {"NUM_GID_ENTRIES", "1"},
        {"NUM_LID_ENTRIES", "1"},  {"OBJ_WEIGHT_DIM", "0"}, {"NUM_GLOBAL_PARTS", std::to_string(kParts)},
        {"RETURN_LISTS", "PARTS"}, {"KEEP_CUTS", "0"},
    };
    for (const auto& param : params)
        if (Zoltan_Set_Param(zz, param.first, param.second.c_str()) != ZOLTAN_OK)
            fail("Zoltan refuses %s", param.first);
    Zoltan_Set_Num_Obj_Fn(zz, num_objects, &points);
    Zoltan_Set_Obj_List_Fn(zz, object_list, &numbering);
    Zoltan_Set_Num_Geom_Fn(zz, num_dimensions, nullptr);
    Zoltan_Set_Geom_Multi_Fn(zz, coordinates, &points);

    int changes, gid_entries, lid_entries, num_import, num_export;
    ZOLTAN_ID_PTR import_gids, import_lids, export_gids, export_lids;
    int *import_procs, *import_parts, *export_procs, *export_parts;
    if (Zoltan_LB_Partition(zz, &changes, &gid_entries, &lid_entries, &num_import, &import_gids, &import_lids,
                            &import_procs, &import_parts, &num_export, &export_gids, &export_lids, &export_procs,
                            &export_parts) != ZOLTAN_OK)
        fail("Zoltan_LB_Partition failed");
    std::vector<int> parts(points.size(), -1);
    for (int i = 0; i < num_export; ++i) parts[export_lids[i]] = export_parts[i];
    // A leftover -1 would later be used as an index into part_sizes.
    if (std::count(parts.begin(), parts.end(), -1) > 0) fail("Zoltan left vertices without a part");
    Zoltan_LB_Free_Part(&import_gids, &import_lids, &import_procs, &import_parts);
    Zoltan_LB_Free_Part(&export_gids, &export_lids, &export_procs, &export_parts);
    Zoltan_Destroy(&zz);
    return parts;
}

// Widened before the negation, since -INT_MIN does not fit an int. On 4 ranks both 7 and -7 belong
// to rank 3.
int owner_of(int id) { return static_cast<int>((id < 0 ? -static_cast<long long>(id) : id) % ranks); }

using Pair = std::array<int, 2>;

// Sends every pair to the rank that owner_of its first element names; returns what arrived.
std::vector<Pair> exchange(const std::vector<Pair>& pairs) {
    std::vector<int> send_counts(ranks, 0), recv_counts(ranks), send_displs(ranks), recv_displs(ranks);
    // Counts and displacements are in ints, two per pair, to match MPI_INT in the exchange.
    for (const Pair& p : pairs) send_counts[owner_of(p[0])] += 2;
    MPI_Alltoall(send_counts.data(), 1, MPI_INT, recv_counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
    long long sent = 0, received = 0;
    for (int r = 0; r < ranks; ++r) {
        // The sums run in 64 bits and are checked before they are narrowed to int displacements.
        if (sent > INT32_MAX || received > INT32_MAX) fail("too many edges for one exchange");
        send_displs[r] = static_cast<int>(sent);
        recv_displs[r] = static_cast<int>(received);
        sent += send_counts[r];
        received += recv_counts[r];
    }
    std::vector<Pair> sorted(pairs.size());
    // The next free place for each destination, so pairs are grouped by rank in one pass. With
    // counts 2 and 4 the cursors start at 0 and 2, and the second rank's pairs land in sorted[1]
    // and sorted[2]; halving turns an int offset into a pair index.
    std::vector<int> next(send_displs);
    for (const Pair& p : pairs) {
        int& slot = next[owner_of(p[0])];
        sorted[slot / 2] = p;
        slot += 2;
    }
    std::vector<Pair> arrived(static_cast<std::size_t>(received / 2));
    MPI_Alltoallv(sorted.data(), send_counts.data(), send_displs.data(), MPI_INT, arrived.data(), recv_counts.data(),
                  recv_displs.data(), MPI_INT, MPI_COMM_WORLD);
    return arrived;
}

// Edges whose ends lie in different parts: the arcs that cross, halved, since every edge is
// listed at both ends. Arcs to ids that no line defines are left out.
long long edge_cut(const Points& points, const std::vector<int>& parts) {
    std::vector<Pair> owned(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) owned[i] = {points.ids[i], parts[i]};
    // Each rank now holds the (id, part) entries of the ids it owns, sorted for the binary search
    // below. Arcs are sent by neighbour id under the same rule, so each meets its neighbour's
    // entry without further messages.
    std::vector<Pair> directory = exchange(owned);
    std::sort(directory.begin(), directory.end());

    std::vector<Pair> arcs;
    arcs.reserve(points.nbs.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::uint64_t k = points.nb_begin[i]; k < points.nb_begin[i + 1]; ++k)
            arcs.push_back({points.nbs[k], parts[i]});
    long long crossing = 0;
    for (const Pair& arc : exchange(arcs)) {
        // INT32_MIN sorts before any real part, so this finds the first entry of the id. With
        // entries {5, 2} and {9, 0}, arc {9, 3} finds {9, 0}, and as 0 differs from 3 it crosses.
        const auto found = std::lower_bound(directory.begin(), directory.end(), Pair{arc[0], INT32_MIN});
        if (found != directory.end() && (*found)[0] == arc[0] && (*found)[1] != arc[1]) ++crossing;
    }
    long long total = 0;
    // Only rank 0 receives the sum; the other ranks return 0.
    MPI_Reduce(&crossing, &total, 1, MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
    return total / 2;
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    bool with_cut = false;
    const char* input_dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cut") == 0) {
            with_cut = true;
        } else if (!input_dir) {
            input_dir = argv[i];
        } else {
            // A second directory clears the first, so the check below ends with the usage message.
            input_dir = nullptr;
            break;
        }
    }
    if (!input_dir) fail("usage: zoltan_rcb INPUT_DIR [--cut]");
    float version;
    if (Zoltan_Initialize(argc, argv, &version) != ZOLTAN_OK) fail("Zoltan_Initialize failed");

    MPI_Barrier(MPI_COMM_WORLD);
    const double start = MPI_Wtime();
    Points points;
    for (const InputFile& f : my_share(list_files(input_dir))) parse(f.path, read_file(f.path, f.size), points);
    // Taken before partition's first collective call, so it holds this rank's own reading time
    // without waiting for others.
    double read_time = MPI_Wtime() - start, slowest_read = 0;
    std::vector<int> parts = partition(points);
    // The clock is read once the slowest rank has finished partitioning.
    MPI_Barrier(MPI_COMM_WORLD);
    const double done = MPI_Wtime();

    long long vertices = static_cast<long long>(points.size()), total_vertices = 0;
    MPI_Reduce(&read_time, &slowest_read, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
    MPI_Reduce(&vertices, &total_vertices, 1, MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
    std::vector<long long> part_sizes(kParts, 0), total_part_sizes(kParts, 0);
    for (int part : parts) ++part_sizes[part];
    MPI_Reduce(part_sizes.data(), total_part_sizes.data(), kParts, MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
    // Called on all ranks, outside the rank 0 branch, because its exchanges would otherwise wait
    // forever.
    const long long cut = with_cut ? edge_cut(points, parts) : -1;
    if (rank == 0) {
        const auto [smallest, largest] = std::minmax_element(total_part_sizes.begin(), total_part_sizes.end());
        std::printf("%d ranks, %lld vertices, %d parts of %lld to %lld vertices\n", ranks, total_vertices, kParts,
                    *smallest, *largest);
        std::printf("Read Time (slowest rank) : %f seconds\n", slowest_read);
        std::printf("Read + Partition Time : %f seconds\n", done - start);
        if (with_cut) std::printf("Edge Cut : %lld\n", cut);
    }
    MPI_Finalize();
    return 0;
}
