// Tests of the sort-tile cuts and of the block id of a point.
#include "grid/sort_tile_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "grid/block_id.h"

namespace {

using Cuts = std::vector<double>;

// n samples sorted by x with x = position and y = n - position, so every slab's y values have to
// be sorted before they are cut.
std::vector<STRWorker::point> reversed_sample(int n) {
    std::vector<STRWorker::point> s;
    for (int i = 0; i < n; ++i) s.push_back({static_cast<double>(i), static_cast<double>(n - i)});
    return s;
}

struct CutCase {
    int n;
    Cuts xsplit;
    std::vector<Cuts> ysplit;
};

TEST(SortTileCuts, WorkedExamplesAndTooFewSamples) {
    const std::vector<CutCase> cases = {
        {10, {2, 5, 8}, {{8, 9, 10}, {5, 6, 7}, {2, 3, 4}, {1}}},
        {12, {2, 5, 8, 11}, {{10, 11, 12}, {7, 8, 9}, {4, 5, 6}, {1, 2, 3}}},
        {13, {3, 7, 11}, {{10, 11, 12, 13}, {6, 7, 8, 9}, {2, 3, 4, 5}, {1}}},
        {100, {24, 49, 74, 99}, {{82, 89, 96}, {57, 64, 71}, {32, 39, 46}, {7, 14, 21}}},
        {101, {25, 51, 77}, {{82, 89, 96}, {56, 63, 70}, {30, 37, 44}, {6, 12, 18}}},
        // Slabs that get no sample keep an empty list.
        {0, {}, {{}, {}, {}, {}}},
        {1, {0}, {{1}, {}, {}, {}}},
        {5, {1, 3}, {{4, 5}, {2, 3}, {1}, {}}},
        {9, {2, 5, 8}, {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {}}},
    };
    for (const CutCase& c : cases) {
        Cuts xsplit = {-1};
        std::vector<Cuts> ysplit;
        sort_tile_cuts(reversed_sample(c.n), 4, 4, xsplit, ysplit);
        EXPECT_EQ(xsplit, c.xsplit) << "n = " << c.n;
        EXPECT_EQ(ysplit, c.ysplit) << "n = " << c.n;
    }
}

TEST(SortTileCuts, GroupCutsTakeTheLastOfEveryCompleteGroup) {
    EXPECT_EQ(group_cuts({}, 4), Cuts{});
    EXPECT_EQ(group_cuts({1, 2, 3}, 4), (Cuts{1, 2, 3}));
    EXPECT_EQ(group_cuts({1, 2, 3, 4, 5, 6, 7}, 4), (Cuts{2, 4, 6}));
}

bool same_bits(const Cuts& a, const Cuts& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(SortTileCuts, SelectedCutsAreThoseOfTheSortedSample) {
    // Coordinates from small sets give equal x values on both sides of slab edges and equal cut
    // values; NaN, zeros of both signs and infinities take the sort.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> odd = {{-0.0, 0.0}, {nan, inf, -inf}};
    std::mt19937 random(5);
    for (int round = 0; round < 4000; ++round) {
        const std::size_t n = round < 3000 ? random() % 40 : random() % 5000;
        const int distinct = 1 + static_cast<int>(random() % (round % 3 == 0 ? 4 : 1000));
        std::vector<STRWorker::point> sample;
        for (std::size_t i = 0; i < n; ++i) {
            auto coordinate = [&] {
                const std::vector<double>& some = odd[round % 2];
                if (round % 5 == 0 && random() % 3 == 0) return some[random() % some.size()];
                return static_cast<double>(random() % distinct) + 0.5;
            };
            const double x = coordinate();
            sample.push_back({x, coordinate()});
        }
        std::vector<STRWorker::point> sorted = sample;
        std::sort(sorted.begin(), sorted.end(), STRWorker::x_less());
        Cuts expected_x;
        std::vector<Cuts> expected_y;
        sort_tile_cuts(sorted, 4, 4, expected_x, expected_y);

        Cuts xsplit = {-1};
        std::vector<Cuts> ysplit;
        cut_sample(sample, 4, 4, xsplit, ysplit);
        ASSERT_TRUE(same_bits(xsplit, expected_x)) << "round " << round << ", n = " << n;
        ASSERT_EQ(ysplit.size(), expected_y.size()) << "round " << round;
        for (std::size_t l = 0; l < ysplit.size(); ++l)
            ASSERT_TRUE(same_bits(ysplit[l], expected_y[l])) << "round " << round << ", n = " << n << ", slab " << l;
    }
}

TEST(BlockId, ColumnsRowsAndTheirEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Cuts xsplit = {1.0, 2.0, 3.0};
    const std::vector<Cuts> ysplit = {{5.0}, {10.0, 20.0, 30.0, 40.0}, {}, {0.0, 1.0}};
    struct Case {
        double x, y;
        int block;
    } cases[] = {
        // clang-format off
        {2.0, 20.0, 5},   // equal to a cut value: the lower column and row
        {1.5, 45.0, 7},   // above the last y cut: the last row
        {1.5, 40.0, 7},   // equal to the last y cut: that value's row
        {1.0, 5.0, 0},    // equal to the first x cut: column 0
        {-inf, 6.0, 3},   // one y cut only: everything above it is the last row
        {2.5, -1.0, 11},  // a slab without cut values: the last row
        {3.5, 0.5, 13},   // beyond the last x cut: the last column
        {9.0, 1.5, 15},
        {nan, 0.5, 13},   // NaN x: the last column
        {0.0, nan, 3},    // NaN y: the last row
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(block_id(c.x, c.y, xsplit, ysplit, 4, 4), c.block) << c.x << ", " << c.y;
    // Without any cut value everything lands in the last cell.
    EXPECT_EQ(block_id(0.0, 0.0, {}, std::vector<Cuts>(4), 4, 4), 15);
}

}  // namespace
