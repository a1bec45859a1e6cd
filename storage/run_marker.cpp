// The run marker: taking, checking and releasing it.
#include "storage/run_marker.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/fatal.h"
#include "runtime/worker_identity.h"
#include "storage/buffered_writer.h"
#include "storage/cluster_access.h"

namespace {

const char* const kMarker = "/OL_STR_running";
// Runs that start and end around the same marker may make an attempt miss; a few suffice.
constexpr int kAttempts = 4;

// A run's master process: its host, process id and start time, the last in clock ticks after
// the host's boot, so that a later process with the same id is told apart.
struct Holder {
    std::string host;
    long pid = 0;
    unsigned long long start = 0;

    bool operator==(const Holder& o) const { return host == o.host && pid == o.pid && start == o.start; }
    std::string text() const {
        return "host " + host + " process " + std::to_string(pid) + " started " + std::to_string(start) +
               " ticks after boot\n";
    }
};

enum class Read { kMissing, kUnreadable, kHeld };

enum class State { kFree, kHeld, kRefused };
State state = State::kFree;
Holder own;

// The start of a process of this host; false when there is no such process.
bool process_start(long pid, unsigned long long& start) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The command name in parentheses may hold blanks; the start is the 20th field after it.
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos) return false;
    std::istringstream fields(line.substr(paren + 1));
    std::string field;
    for (int i = 0; i < 19; ++i) fields >> field;
    return static_cast<bool>(fields >> start);
}

Holder this_process() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) fatal_error("Failed to read the host name!\n");
    Holder me{host, static_cast<long>(::getpid()), 0};
    if (!process_start(me.pid, me.start)) fatal_error("Failed to read the start time of process %ld!\n", me.pid);
    return me;
}

Read read_holder(hdfsFS fs, const std::string& path, Holder& holder) {
    hdfsFile file = hdfsOpenFile(fs, path.c_str(), 0x40, 0, 0, 0);
    if (!file) return hdfsExists(fs, path.c_str()) == 0 ? Read::kUnreadable : Read::kMissing;
    char bytes[512];
    const tSize n = hdfsRead(fs, file, bytes, sizeof bytes - 1);
    hdfsCloseFile(fs, file);
    if (n < 0) fatal_error("Failed to read %s!\n", path.c_str());
    bytes[n] = '\0';
    char host[256];
    if (std::sscanf(bytes, "host %255s process %ld started %llu", host, &holder.pid, &holder.start) != 3)
        return Read::kUnreadable;
    holder.host = host;
    return Read::kHeld;
}

// A process of this host that no longer runs: its id is free or taken by a later process.
bool gone(const Holder& holder, const Holder& me) {
    if (holder.host != me.host) return false;
    unsigned long long start = 0;
    return !process_start(holder.pid, start) || start != holder.start;
}

void remove_or_fail(hdfsFS fs, const std::string& path) {
    if (hdfsDelete(fs, path.c_str()) == -1) fatal_error("Error deleting %s!\n", path.c_str());
}

// A complete marker is written under a name of this process and renamed onto the marker, which
// fails while a marker exists: at most one run ever holds it.
bool create_marker(hdfsFS fs, const Holder& me) {
    const std::string mine = std::string(kMarker) + "." + me.host + "." + std::to_string(me.pid);
    {
        BufferedWriter writer(mine.c_str(), fs);
        writer.write(me.text().c_str());
    }
    if (hdfsRename(fs, mine.c_str(), kMarker) == 0) return true;
    remove_or_fail(fs, mine);
    return false;
}

// Moves the marker of a run that died out of the way, unless another run took it over first:
// the marker moved aside is then that run's and goes back.
bool set_aside(hdfsFS fs, const Holder& dead, const Holder& me) {
    const std::string aside = std::string(kMarker) + "." + me.host + "." + std::to_string(me.pid) + ".stale";
    if (hdfsRename(fs, kMarker, aside.c_str()) != 0) return false;
    Holder moved;
    if (read_holder(fs, aside, moved) == Read::kHeld && moved == dead) {
        remove_or_fail(fs, aside);
        return true;
    }
    hdfsRename(fs, aside.c_str(), kMarker);
    return false;
}

}  // namespace

void take_run_marker() {
    if (_my_rank != 0) return;
    const Holder me = this_process();
    hdfsFS fs = getHdfsFS();
    std::string holder_text = "another run";
    for (int attempt = 0; attempt < kAttempts && state == State::kFree; ++attempt) {
        if (create_marker(fs, me)) {
            own = me;
            state = State::kHeld;
            break;
        }
        Holder holder;
        const Read read = read_holder(fs, kMarker, holder);
        if (read == Read::kMissing) continue;
        if (read == Read::kUnreadable) {
            holder_text = "an unknown run";
            break;
        }
        holder_text = "process " + std::to_string(holder.pid) + " on host " + holder.host;
        if (!gone(holder, me)) break;
        if (set_aside(fs, holder, me))
            std::fprintf(stderr, "Run marker %s of process %ld on host %s, which no longer runs, is taken over!\n",
                         kMarker, holder.pid, holder.host.c_str());
    }
    if (state != State::kHeld) {
        state = State::kRefused;
        std::fprintf(stderr, "Run marker %s is held by %s: another run is using this namespace!\n", kMarker,
                     holder_text.c_str());
    }
    hdfsDisconnect(fs);
}

bool run_marker_refused() { return state == State::kRefused; }

void release_run_marker() {
    // Another run may start only once every worker has written all it writes.
    worker_barrier();
    if (state != State::kHeld) return;
    hdfsFS fs = getHdfsFS();
    Holder holder;
    if (read_holder(fs, kMarker, holder) == Read::kHeld && holder == own) remove_or_fail(fs, kMarker);
    hdfsDisconnect(fs);
    state = State::kFree;
}
