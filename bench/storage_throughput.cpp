// Reads a file of 60-byte lines through LineReader and copies it through LineReader and
// BufferedWriter, beside `cat FILE > /dev/null` and `cp` of the same file, and prints MB/s.
// Usage: storage_throughput CLUSTER_ROOT [MEGABYTES]; the root should be a fresh directory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/buffered_writer.h"
#include "storage/cluster_access.h"
#include "storage/line_reader.h"

// Writes one input file of short text lines, then in two rounds times cat, a bare LineReader pass,
// cp, and a LineReader to BufferedWriter copy over it. The commands reach the file by its full
// path while the storage calls use "/in/lines", so that name has to resolve below the directory
// set in CLUSTER_FS_ROOT. A child that fails ends the program, which is how the closing cmp of a
// round proves the copy equal to its source.
extern char** environ;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// MB here means 1,000,000 bytes: 1e9 bytes in 0.5 s prints 2000.0 MB/s.
void report(const char* what, double bytes, double seconds) {
    std::printf("%-44s %8.3f s  %9.1f MB/s\n", what, seconds, bytes / 1e6 / seconds);
}

// Runs a command with its arguments (no shell) and returns its wall time.
double timed(const char* const argv[], const char* stdout_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's stdout. The open has no O_CREAT, so the path must exist already,
    // as /dev/null does; with a null path the child shares this program's stdout.
    if (stdout_path) posix_spawn_file_actions_addopen(&actions, 1, stdout_path, O_WRONLY, 0);
    // Started before the spawn, so the cost of creating the process counts towards the command's
    // time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = seconds_since(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return seconds;
}

void make_input(const std::string& path, long long bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    char line[128];
    // The size is rounded up to whole lines: 1,000,000 bytes asked for become 16,667 lines, or
    // 1,000,020 bytes. That is why main takes the size for its rates from stat.
    for (long long written = 0, i = 0; written < bytes; written += 60, ++i) {
        std::snprintf(line, sizeof line, "%lld %lld.5 %lld.25\t%lld 1.0 %lld 2.0", i, i % 1000, i % 777, i + 1, i + 2);
        std::string padded(line);
        // Padding to 59 characters plus the newline gives the fixed 60 bytes that the loop's count
        // and the fwrite below rely on.
        padded.resize(59, ' ');
        padded += '\n';
        std::fwrite(padded.data(), 1, 60, out);
    }
    std::fclose(out);
}

void measure_round(hdfsFS fs, const std::string& root, double bytes) {
    const std::string input = root + "/in/lines";
    const char* const cat[] = {"cat", input.c_str(), nullptr};
    report("cat FILE > /dev/null", bytes, timed(cat, "/dev/null"));

    auto start = std::chrono::steady_clock::now();
    long long lines = 0;
    {
        hdfsFile file = getRHandle("/in/lines", fs);
        LineReader reader(fs, file);
        while (reader.getLine()) ++lines;
        hdfsCloseFile(fs, file);
    }
    report("LineReader, every line", bytes, seconds_since(start));

    const std::string cp_copy = root + "/out/cp_copy";
    const char* const cp[] = {"cp", input.c_str(), cp_copy.c_str(), nullptr};
    report("cp FILE COPY", bytes, timed(cp, nullptr));

    start = std::chrono::steady_clock::now();
    {
        hdfsFile file = getRHandle("/in/lines", fs);
        LineReader reader(fs, file);
        // The writer is destroyed at the end of this block, before the clock is read, so its
        // destructor's work is part of the measured time.
        BufferedWriter writer("/out/copy", fs);
        while (const char* line = reader.getLine()) {
            writer.check();
            writer.write(line, reader.line_len);
            // The reader's line length leaves out the newline, so it is put back here; without it
            // cmp would find a difference.
            writer.write("\n", 1);
        }
        hdfsCloseFile(fs, file);
    }
    report("LineReader -> BufferedWriter copy", bytes, seconds_since(start));

    const std::string copy = root + "/out/copy";
    const char* const cmp[] = {"cmp", "-s", input.c_str(), copy.c_str(), nullptr};
    // The time is of no interest here: cmp exits with 1 when the files differ, and timed then
    // stops the program before the next line can claim equality.
    timed(cmp, nullptr);
    std::printf("%lld lines; the copy equals the file\n", lines);
    hdfsDelete(fs, "/out/copy");
    hdfsDelete(fs, "/out/cp_copy");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CLUSTER_ROOT [MEGABYTES]\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 1000;
    setenv("CLUSTER_FS_ROOT", root.c_str(), 1);
    hdfsFS fs = getHdfsFS();
    hdfsCreateDirectory(fs, "/in");
    hdfsCreateDirectory(fs, "/out");
    const std::string input = root + "/in/lines";
    // This goes through plain fopen, which makes no directories, so "/in" has to be created first.
    make_input(input, megabytes * 1000000);
    struct stat st;
    stat(input.c_str(), &st);
    const double bytes = static_cast<double>(st.st_size);
    std::printf("file: %.0f bytes of 60-byte lines (page cache warm from writing it)\n", bytes);

    // The first round also pays for memory the machine touches for the first time; the second
    // shows the steady figures.
    for (int round = 1; round <= 2; ++round) {
        std::printf("round %d\n", round);
        measure_round(fs, root, bytes);
    }
    hdfsDisconnect(fs);
    return 0;
}
