// Inserts and looks up N keys in the system's hash_map and in std::unordered_map, the pattern
// of the vertex id to position maps, and prints the seconds of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

#include "runtime/hash_map.h"

namespace {
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Map>
void run(const char* name, const std::vector<int>& keys, bool reserve) {
    auto start = std::chrono::steady_clock::now();
    Map map;
    if (reserve) map.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) map[keys[i]] = static_cast<int>(i);
    const double insert = seconds_since(start);
    start = std::chrono::steady_clock::now();
    long long sum = 0;
    for (int k : keys) sum += map.find(k) != map.end() ? 1 : 0;
    const double lookup = seconds_since(start);
    std::printf("%-28s insert %.3f s  lookup %.3f s  (%lld found)\n", name, insert, lookup, sum);
}

// The system's map returns a pointer from find; this adapter lets one loop time both maps.
struct SystemMap {
    hash_map<int, int> m;
    void reserve(std::size_t n) { m.reserve(n); }
    int& operator[](int k) { return m[k]; }
    const int* find(int k) const { return m.find(k); }
    const int* end() const { return nullptr; }
};
}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    std::vector<int> sequential(n), shuffled(n);
    for (std::size_t i = 0; i < n; ++i) sequential[i] = static_cast<int>(i * 3 + 1);
    shuffled = sequential;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
    std::printf("%zu distinct keys\n", n);
    for (const auto& [label, keys] : {std::pair{"ascending ids", &sequential}, std::pair{"shuffled ids", &shuffled}}) {
        std::printf("-- %s\n", label);
        run<SystemMap>("hash_map", *keys, false);
        run<SystemMap>("hash_map (reserved)", *keys, true);
        run<std::unordered_map<int, int>>("std::unordered_map", *keys, false);
        run<std::unordered_map<int, int>>("std::unordered_map (reserved)", *keys, true);
    }
}
