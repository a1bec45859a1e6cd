// The graph generator's command line.
#include "tools/generator_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Turns the generator's command line into a GeneratorOptions, or into no value plus an exit code.
// Arguments are read left to right: --help and the two switches stand alone, and any other flag
// consumes the next argument. The first error stops the parse, and a repeated flag keeps its last
// value.
const char* const kUsageText =
    "usage: generate_graph --out DIR [options]\n"
    "Writes a random planar graph in the round-1 input format to DIR/part_0 .. part_{K-1}\n"
    "and removes every other file of DIR whose name begins with part_.\n"
    "  --vertices N        number of vertices (default 1000)\n"
    "  --seed S            random seed (default 1)\n"
    "  --neighbours K      nearest neighbours linked per vertex, 1..8 (default 3)\n"
    "  --files K           number of part files, contiguous split (default 1)\n"
    "  --sparse-ids        ids with gaps instead of 0..N-1\n"
    "  --negative-share P  share of the ids made negative, 0..1 (default 0)\n"
    "  --int-weights       integer edge weights (rounded lengths, at least 1)\n"
    "  --metis PATH        also write the graph in METIS format to PATH\n"
    "  --threads T         worker threads (default min(8, cores))\n"
    "  --help              this text\n";

// Succeeds only if the whole text is one number in range: "12x" stops at the x, and an empty text
// leaves `end` at its start. On failure `value` is untouched.
bool parse_int64(const char* text, int64_t& value) {
    char* end = nullptr;
    // strtoll does not clear errno, so an old error would otherwise look like an overflow.
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') return false;
    value = parsed;
    return true;
}

// Unlike parse_int64 it writes `value` even on failure, and it accepts "inf" and "nan", so callers
// must check the range.
bool parse_double(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

std::optional<GeneratorOptions> parse_generator_options(int argc, char** argv, int& exit_code) {
    GeneratorOptions options;
    // The count may be 0 when it is unknown, which becomes one thread; 6 cores give 6 threads, 32
    // give 8.
    unsigned cores = std::thread::hardware_concurrency();
    options.threads = cores == 0 ? 1 : static_cast<int>(cores < 8 ? cores : 8);
    auto fail = [&](const char* what, const char* arg) -> std::optional<GeneratorOptions> {
        std::fprintf(stderr, "generate_graph: %s%s\n%s", what, arg, kUsageText);
        exit_code = 2;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const char* flag = argv[i];
        if (std::strcmp(flag, "--help") == 0) {
            std::fputs(kUsageText, stdout);
            exit_code = 0;
            return std::nullopt;
        }
        if (std::strcmp(flag, "--sparse-ids") == 0) {
            options.sparse_ids = true;
            continue;
        }
        if (std::strcmp(flag, "--int-weights") == 0) {
            options.integer_weights = true;
            continue;
        }
        // The value is taken before the flag is recognised, so an unknown flag in last place is
        // reported as missing its value, and one followed by a word as a bad number.
        if (i + 1 >= argc) return fail("missing value after ", flag);
        const char* value = argv[++i];
        int64_t number = 0;
        if (std::strcmp(flag, "--out") == 0) {
            options.out_dir = value;
        } else if (std::strcmp(flag, "--metis") == 0) {
            options.metis_path = value;
        } else if (std::strcmp(flag, "--negative-share") == 0) {
            // Negating the in-range test also rejects NaN, for which both comparisons are false.
            if (!parse_double(value, options.negative_share) ||
                !(options.negative_share >= 0.0 && options.negative_share <= 1.0))
                return fail("bad share: ", value);
        } else if (!parse_int64(value, number)) {
            return fail("bad number: ", value);
        } else if (std::strcmp(flag, "--vertices") == 0) {
            if (number < 0) return fail("bad vertex count: ", value);
            options.vertices = number;
        } else if (std::strcmp(flag, "--seed") == 0) {
            // A negative seed is valid and wraps modulo 2^64, so -1 becomes the largest seed.
            options.seed = static_cast<uint64_t>(number);
        } else if (std::strcmp(flag, "--neighbours") == 0) {
            if (number < 1 || number > 8) return fail("neighbours must lie in 1..8: ", value);
            options.neighbours = static_cast<int>(number);
        } else if (std::strcmp(flag, "--files") == 0) {
            if (number < 1 || number > 100000) return fail("bad file count: ", value);
            options.files = static_cast<int>(number);
        } else if (std::strcmp(flag, "--threads") == 0) {
            if (number < 1 || number > 256) return fail("bad thread count: ", value);
            options.threads = static_cast<int>(number);
        } else {
            return fail("unknown option ", flag);
        }
    }
    // Checked after the loop so that --out may stand anywhere; an empty DIR counts as missing.
    if (options.out_dir.empty()) return fail("--out DIR is required", "");
    return options;
}
