// parallel_for: a loop split over threads.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

// Runs body(begin, end) on `threads` contiguous slices of [0, count).
template <class Body>
void parallel_for(int threads, int64_t count, Body body) {
    if (threads <= 1 || count < 4096) {
        body(int64_t{0}, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        int64_t begin = count * t / threads;
        int64_t end = count * (t + 1) / threads;
        pool.emplace_back([=] { body(begin, end); });
    }
    for (auto& thread : pool) thread.join();
}
