// The Sort-Tile-Recursive cut of a sorted sample into nx slabs of ny cells.
#include "grid/sort_tile_cuts.h"

#include <algorithm>
#include <cmath>

namespace {
std::size_t group_size(std::size_t n, int parts) {
    const std::size_t p = static_cast<std::size_t>(parts);
    return n / p + (n % p != 0 ? 1 : 0);
}

// The positions of the cut values: the last of every complete group of `size` among n.
std::vector<std::size_t> cut_positions(std::size_t n, std::size_t size) {
    std::vector<std::size_t> at;
    if (size == 0) return at;
    for (std::size_t k = size - 1; k < n; k += size) at.push_back(k);
    return at;
}

// The values that an ascending sort would put at the ascending positions `at`; `values` is
// reordered. Each selection leaves the smaller values before its position, so the next one
// looks behind it only.
std::vector<double> values_at(std::vector<double>& values, const std::vector<std::size_t>& at) {
    std::vector<double> found;
    auto from = values.begin();
    for (std::size_t k : at) {
        const auto kth = values.begin() + static_cast<std::ptrdiff_t>(k);
        std::nth_element(from, kth, values.end());
        found.push_back(*kth);
        from = kth + 1;
    }
    return found;
}

// Two zeros of either sign compare equal, so which one a sort puts at a position is not fixed.
bool orders_by_value(double v) { return !std::isnan(v) && !(v == 0 && std::signbit(v)); }
}  // namespace

std::vector<double> group_cuts(const std::vector<double>& sorted, int parts) {
    std::vector<double> cuts;
    for (std::size_t k : cut_positions(sorted.size(), group_size(sorted.size(), parts))) cuts.push_back(sorted[k]);
    return cuts;
}

void sort_tile_cuts(const std::vector<STRWorker::point>& by_x, int nx, int ny, std::vector<double>& xsplit,
                    std::vector<std::vector<double>>& ysplit) {
    const std::size_t n = by_x.size();
    const std::size_t b = group_size(n, nx);
    xsplit.clear();
    ysplit.assign(static_cast<std::size_t>(nx), std::vector<double>());
    if (b == 0) return;
    for (std::size_t k : cut_positions(n, b)) xsplit.push_back(by_x[k].x);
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

void cut_sample(std::vector<STRWorker::point>& sample, int nx, int ny, std::vector<double>& xsplit,
                std::vector<std::vector<double>>& ysplit) {
    const std::size_t n = sample.size();
    const std::size_t b = group_size(n, nx);
    const auto sort_and_cut = [&] {
        std::sort(sample.begin(), sample.end(), STRWorker::x_less());
        sort_tile_cuts(sample, nx, ny, xsplit, ysplit);
    };
    std::vector<double> xs;
    xs.reserve(n);
    for (const STRWorker::point& p : sample) {
        if (!orders_by_value(p.x) || !orders_by_value(p.y)) return sort_and_cut();
        xs.push_back(p.x);
    }
    if (b == 0) return sort_and_cut();

    // The x values on both sides of every slab edge, and the cut values, in position order.
    std::vector<std::size_t> at = cut_positions(n, b);
    const std::size_t edges = (n - 1) / b;  // slab edges l * b < n, l >= 1
    for (std::size_t l = 1; l <= edges; ++l) at.push_back(l * b);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    const std::vector<double> found = values_at(xs, at);
    std::vector<double> last_of_slab;  // the x before each slab edge
    for (std::size_t l = 1; l <= edges; ++l) {
        const std::size_t i = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), l * b) - at.begin());
        if (found[i - 1] == found[i]) return sort_and_cut();
        last_of_slab.push_back(found[i - 1]);
    }

    xsplit.clear();
    for (std::size_t i = 0; i < at.size(); ++i)
        if (at[i] % b == b - 1) xsplit.push_back(found[i]);
    std::vector<std::vector<double>> slab_ys(static_cast<std::size_t>(nx));
    for (const STRWorker::point& p : sample) {
        const std::size_t slab = static_cast<std::size_t>(
            std::lower_bound(last_of_slab.begin(), last_of_slab.end(), p.x) - last_of_slab.begin());
        slab_ys[slab].push_back(p.y);
    }
    ysplit.assign(static_cast<std::size_t>(nx), std::vector<double>());
    for (std::size_t l = 0; l < slab_ys.size(); ++l) {
        const std::size_t h = slab_ys[l].size();
        ysplit[l] = values_at(slab_ys[l], cut_positions(h, group_size(h, ny)));
    }
}
