// The k nearest neighbours of every point, found on a grid of cells.
#include "tools/nearest_neighbours.h"

#include <algorithm>
#include <cmath>

#include "tools/parallel_for.h"

namespace {

// Uniform grid of about two points per cell, points listed cell by cell.
struct CellGrid {
    int64_t side = 1;  // cells per axis
    int64_t cell_width = 1;
    std::vector<int64_t> start;   // side * side + 1 offsets into the arrays below
    std::vector<int32_t> points;  // point indices, cell by cell
    std::vector<int64_t> x;       // their coordinates in the same order, for cache-friendly scans
    std::vector<int64_t> y;

    int64_t cell_of(int64_t coordinate) const { return std::min(side - 1, coordinate / cell_width); }
};

CellGrid build_grid(const PointSet& points) {
    CellGrid grid;
    int64_t n = points.size();
    // 1000 points give side 22, and an extent of 1000000 then gives width (1000000 + 21) / 22 =
    // 45455. Rounding the width up lets the cells cover the whole extent.
    grid.side = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(n) / 2.0)));
    grid.cell_width = std::max<int64_t>(1, (points.extent + grid.side - 1) / grid.side);
    grid.start.assign(grid.side * grid.side + 1, 0);
    std::vector<int64_t> cell(n);
    for (int64_t i = 0; i < n; ++i) {
        cell[i] = grid.cell_of(points.y[i]) * grid.side + grid.cell_of(points.x[i]);
        // Counted one place later, so the running sum below yields start offsets: counts 2, 0, 3
        // become 0, 2, 2, 5.
        ++grid.start[cell[i] + 1];
    }
    for (size_t c = 1; c < grid.start.size(); ++c) grid.start[c] += grid.start[c - 1];
    std::vector<int64_t> fill(grid.start.begin(), grid.start.end() - 1);
    grid.points.resize(n);
    // Advances a copy of the offsets, since start itself is still needed; points within a cell
    // stay in index order.
    for (int64_t i = 0; i < n; ++i) grid.points[fill[cell[i]]++] = static_cast<int32_t>(i);
    grid.x.resize(n);
    grid.y.resize(n);
    for (int64_t p = 0; p < n; ++p) {
        grid.x[p] = points.x[grid.points[p]];
        grid.y[p] = points.y[grid.points[p]];
    }
    return grid;
}

struct Candidate {
    double distance2;
    int32_t index;
    // Breaking ties by index makes the result independent of the order in which cells are scanned.
    bool operator<(const Candidate& other) const {
        return distance2 != other.distance2 ? distance2 < other.distance2 : index < other.index;
    }
};

// Keeps the k best candidates in ascending order.
class BestList {
public:
    explicit BestList(int k) : k_(k) {}

    // Insertion into a sorted list whose last entry gives way once it is full: with k = 3 and
    // squared distances 4, 9, 16, offering 5 leaves 4, 5, 9. k must be at least 1.
    void offer(Candidate candidate) {
        if (size_ == k_ && !(candidate < best_[size_ - 1])) return;
        int slot = size_ < k_ ? size_++ : size_ - 1;
        while (slot > 0 && candidate < best_[slot - 1]) {
            best_[slot] = best_[slot - 1];
            --slot;
        }
        best_[slot] = candidate;
    }

    bool full() const { return size_ == k_; }
    double worst() const { return best_[size_ - 1].distance2; }
    const Candidate& operator[](int i) const { return best_[i]; }

private:
    int k_;
    int size_ = 0;
    Candidate best_[8];
};

// `slot` is the point's position in the grid's cell order.
void search_point(const CellGrid& grid, int64_t slot, int k, int32_t* out) {
    BestList best(k);
    const int64_t px = grid.x[slot];
    const int64_t py = grid.y[slot];
    int64_t cx = grid.cell_of(px);
    int64_t cy = grid.cell_of(py);
    auto visit_cell = [&](int64_t gx, int64_t gy) {
        if (gx < 0 || gy < 0 || gx >= grid.side || gy >= grid.side) return;
        int64_t cell = gy * grid.side + gx;
        for (int64_t p = grid.start[cell]; p < grid.start[cell + 1]; ++p) {
            if (p == slot) continue;
            double dx = static_cast<double>(grid.x[p] - px);
            double dy = static_cast<double>(grid.y[p] - py);
            best.offer({dx * dx + dy * dy, grid.points[p]});
        }
    };
    for (int64_t ring = 0;; ++ring) {
        if (ring == 0) {
            visit_cell(cx, cy);
        } else {
            // The rows take the corners and the columns below leave them out, so no cell is
            // visited twice and no point is offered twice.
            for (int64_t gx = cx - ring; gx <= cx + ring; ++gx) {
                visit_cell(gx, cy - ring);
                visit_cell(gx, cy + ring);
            }
            for (int64_t gy = cy - ring + 1; gy <= cy + ring - 1; ++gy) {
                visit_cell(cx - ring, gy);
                visit_cell(cx + ring, gy);
            }
        }
        // Every point beyond this ring lies at least ring cell widths away.
        double reach = static_cast<double>(ring * grid.cell_width);
        // A point outside the ring is strictly farther than reach, so it cannot even tie with the
        // worst entry. At ring 0 reach is 0, so distinct points always need ring 1 as well.
        if (best.full() && best.worst() <= reach * reach) break;
        // By now the rings have covered the whole grid; as k is at most n - 1, the list is full
        // and the loop below reads only filled entries.
        if (ring > grid.side) break;
    }
    for (int i = 0; i < k; ++i) out[i] = best[i].index;
}

}  // namespace

NearestNeighbours find_nearest_neighbours(const PointSet& points, int requested, int threads) {
    NearestNeighbours result;
    int64_t n = points.size();
    // Zero or one point gives k = 0 and an empty result; 3 points with 5 requested give k = 2.
    result.k = static_cast<int>(std::min<int64_t>(requested, std::max<int64_t>(0, n - 1)));
    if (result.k == 0) return result;
    result.index.resize(n * result.k);
    CellGrid grid = build_grid(points);
    // Slots follow cell order, so successive searches touch nearby cells; each writes only its own
    // point's row, so the threads need no lock.
    parallel_for(threads, n, [&](int64_t begin, int64_t end) {
        for (int64_t slot = begin; slot < end; ++slot)
            search_point(grid, slot, result.k, result.index.data() + int64_t{grid.points[slot]} * result.k);
    });
    return result;
}
