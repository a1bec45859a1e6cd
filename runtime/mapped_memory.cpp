// Mapping the job's large memory, and the pages kept for the next mappings.
#include "runtime/mapped_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/fatal.h"

namespace {

std::size_t page_bytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t whole_pages(std::size_t bytes) { return (bytes + page_bytes() - 1) & ~(page_bytes() - 1); }

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

char* align_up(char* at, std::size_t alignment) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(at);
    return reinterpret_cast<char*>((address + alignment - 1) & ~(alignment - 1));
}

void fault_in(char* memory, std::size_t bytes) {
    if (madvise(memory, bytes, MADV_POPULATE_WRITE) == 0) return;
    // A kernel without it: one write per page does the same.
    for (std::size_t i = 0; i < bytes; i += page_bytes()) reinterpret_cast<volatile char*>(memory)[i] = 0;
}

// `bytes` (whole pages) of fresh zero pages at a multiple of `alignment`.
char* map_fresh(std::size_t bytes, std::size_t alignment, MappedPages pages) {
    // A larger alignment is cut out of a mapping that is larger by as much.
    const std::size_t span = alignment > page_bytes() ? bytes + alignment : bytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) fatal_error("Failed to map %zu bytes of memory!\n", span);
    char* const start = static_cast<char*>(raw);
    char* const aligned = align_up(start, alignment);
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail = static_cast<std::size_t>(start + span - (aligned + bytes));
    if (tail > 0) munmap(aligned + bytes, tail);
    // Large mappings ask for huge pages: a fault and a zeroing per 2 MiB instead of per page. A
    // system that offers none ignores the advice.
    if (bytes >= kHugePageBytes) madvise(aligned, bytes, MADV_HUGEPAGE);
    if (pages == MappedPages::kFaultedIn) fault_in(aligned, bytes);
    return aligned;
}

// Moves the pages at `from` to `to`, which held a mapping of its own, without copying them. By the
// system call itself: the MPI library's memory hooks take the place of mremap with one that drops
// the address to move to.
bool move_pages(char* from, std::size_t bytes, char* to) {
    return syscall(SYS_mremap, from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to) != -1;
}

// Consecutive pages inside one mapping of the system, which one mremap can move as a whole.
struct PageRun {
    char* begin;
    std::size_t bytes;
    char* end() const { return begin + bytes; }
};

// The pages given back, handed out again before any fresh ones. A mapping is cut out of one
// kept run where one is large enough, else put together from several runs, each moved by the
// kernel into a fresh range of addresses; such a mapping remembers its runs, as each is a
// mapping of its own to the system and must be moved alone again.
class KeptPages {
public:
    char* take(std::size_t bytes, std::size_t alignment, MappedPages pages, MappedContents contents) {
        if (char* memory = cut_out(bytes, alignment)) {
            if (contents == MappedContents::kZeroFilled) {
                std::memset(memory, 0, bytes);
            } else if (pages == MappedPages::kFaultedIn) {
                fault_in(memory, bytes);
            }
            return memory;
        }
        if (runs_.empty()) return map_fresh(bytes, alignment, pages);
        return put_together(bytes, alignment, pages, contents);
    }

    void keep(char* memory, std::size_t bytes) {
        const auto parts = put_together_.find(memory);
        if (parts == put_together_.end()) {
            keep_run(PageRun{memory, bytes});
            return;
        }
        for (const PageRun& part : parts->second) keep_run(part);
        put_together_.erase(parts);
    }

    std::size_t bytes() const { return kept_bytes_; }

private:
    void keep_run(PageRun run) {
        runs_.push_back(run);
        kept_bytes_ += run.bytes;
    }

    // From the run that leaves the least over, or null when no run holds it.
    char* cut_out(std::size_t bytes, std::size_t alignment) {
        std::size_t best = runs_.size();
        std::size_t least_over = 0;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const PageRun& run = runs_[i];
            char* const at = align_up(run.begin, alignment);
            if (at > run.end() || static_cast<std::size_t>(run.end() - at) < bytes) continue;
            const std::size_t over = run.bytes - bytes;
            if (best == runs_.size() || over < least_over) {
                best = i;
                least_over = over;
            }
        }
        if (best == runs_.size()) return nullptr;
        const PageRun run = runs_[best];
        runs_[best] = runs_.back();
        runs_.pop_back();
        kept_bytes_ -= run.bytes;
        char* const at = align_up(run.begin, alignment);
        if (at > run.begin) keep_run(PageRun{run.begin, static_cast<std::size_t>(at - run.begin)});
        if (at + bytes < run.end()) keep_run(PageRun{at + bytes, static_cast<std::size_t>(run.end() - (at + bytes))});
        return at;
    }

    // The runs given back last first, then fresh pages for what they do not cover.
    char* put_together(std::size_t bytes, std::size_t alignment, MappedPages pages, MappedContents contents) {
        char* const memory = map_fresh(bytes, alignment, MappedPages::kOnFirstTouch);
        std::vector<PageRun> parts;
        std::size_t filled = 0;
        while (filled < bytes && !runs_.empty()) {
            PageRun& run = runs_.back();
            const std::size_t n = std::min(run.bytes, bytes - filled);
            char* const to = memory + filled;
            if (!move_pages(run.begin, n, to)) {
                // Pages that cannot be moved go back to the system; fresh ones stand in.
                munmap(run.begin, run.bytes);
                kept_bytes_ -= run.bytes;
                runs_.pop_back();
                continue;
            }
            if (contents == MappedContents::kZeroFilled) std::memset(to, 0, n);
            parts.push_back(PageRun{to, n});
            filled += n;
            kept_bytes_ -= n;
            if (n == run.bytes) {
                runs_.pop_back();
            } else {
                run.begin += n;
                run.bytes -= n;
            }
        }
        if (filled < bytes) {
            parts.push_back(PageRun{memory + filled, bytes - filled});
            if (pages == MappedPages::kFaultedIn) fault_in(memory + filled, bytes - filled);
        }
        if (parts.size() > 1) put_together_.emplace(memory, std::move(parts));
        return memory;
    }

    std::vector<PageRun> runs_;
    std::size_t kept_bytes_ = 0;
    // The runs of every mapping handed out that was put together from several.
    std::unordered_map<const char*, std::vector<PageRun>> put_together_;
};

KeptPages& kept_pages() {
    static KeptPages kept;
    return kept;
}

}  // namespace

void* map_memory(std::size_t bytes, std::size_t alignment, MappedPages pages, MappedContents contents) {
    return kept_pages().take(whole_pages(bytes), alignment, pages, contents);
}

void unmap_memory(void* memory, std::size_t bytes) {
    kept_pages().keep(static_cast<char*>(memory), whole_pages(bytes));
}

std::size_t kept_memory_bytes() { return kept_pages().bytes(); }

void keep_freed_heap_memory() {
    // No block in a mapping of its own, which free unmaps; no trimming of the heap's top.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

MappedMemory::MappedMemory(std::size_t bytes, MappedPages pages, MappedContents contents) : size_(bytes) {
    if (bytes > 0) data_ = map_memory(bytes, 1, pages, contents);
}

MappedMemory::MappedMemory(MappedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedMemory& MappedMemory::operator=(MappedMemory&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

MappedMemory::~MappedMemory() {
    if (data_ != nullptr) unmap_memory(data_, size_);
}
