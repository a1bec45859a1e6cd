// The Sort-Tile-Recursive cut of a sorted sample into nx slabs of ny cells.
#include "grid/sort_tile_cuts.h"

#include <algorithm>

namespace {
std::size_t group_size(std::size_t n, int parts) {
    const std::size_t p = static_cast<std::size_t>(parts);
    return n / p + (n % p != 0 ? 1 : 0);
}
}  // namespace

std::vector<double> group_cuts(const std::vector<double>& sorted, int parts) {
    std::vector<double> cuts;
    const std::size_t n = sorted.size();
    const std::size_t b = group_size(n, parts);
    if (b == 0) return cuts;
    for (std::size_t k = b - 1; k < n; k += b) cuts.push_back(sorted[k]);
    return cuts;
}

void sort_tile_cuts(const std::vector<STRWorker::point>& by_x, int nx, int ny, std::vector<double>& xsplit,
                    std::vector<std::vector<double>>& ysplit) {
    const std::size_t n = by_x.size();
    const std::size_t b = group_size(n, nx);
    xsplit.clear();
    ysplit.assign(static_cast<std::size_t>(nx), std::vector<double>());
    if (b == 0) return;
    for (std::size_t k = b - 1; k < n; k += b) xsplit.push_back(by_x[k].x);
    // Slabs go by position in the x order, not by comparison with the x cut values.
    std::vector<double> ys;
    for (std::size_t l = 0; l < static_cast<std::size_t>(nx); ++l) {
        const std::size_t first = l * b;
        if (first >= n) break;
        const std::size_t last = std::min(first + b, n);
        ys.clear();
        for (std::size_t i = first; i < last; ++i) ys.push_back(by_x[i].y);
        std::sort(ys.begin(), ys.end());
        ysplit[l] = group_cuts(ys, ny);
    }
}
