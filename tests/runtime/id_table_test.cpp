// IdTable: look-ups, replacements and remapping at both loads.
#include "runtime/id_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr IdTable::Load kLoads[] = {IdTable::Load::kHalf, IdTable::Load::kThreeQuartersAtMost};

TEST(IdTable, FindsTheLastValueOfEveryIdAndNothingElse) {
    // Each table holds as many ids as it was sized for; 12 ids fill three quarters of 16 slots,
    // and the larger counts far more than the smallest tables, so that probe runs wrap around
    // the end.
    for (IdTable::Load load : kLoads) {
        for (std::size_t ids : {1u, 3u, 5u, 12u, 1000u}) {
            IdTable table(ids, load);
            std::vector<int> keys;
            for (std::size_t k = 0; k < ids; ++k)
                keys.push_back(k % 2 ? -2147483647 + static_cast<int>(k) : 7919 * static_cast<int>(k));
            for (std::size_t k = 0; k < ids; ++k) EXPECT_TRUE(table.assign(keys[k], 100)) << keys[k];
            for (std::size_t k = 0; k < ids; ++k) EXPECT_FALSE(table.assign(keys[k], static_cast<int>(k))) << keys[k];
            for (std::size_t k = 0; k < ids; ++k) EXPECT_EQ(table.find(keys[k]), static_cast<int>(k)) << keys[k];
            for (int missing : {1, -1, 2147483647, -2147483647}) EXPECT_EQ(table.find(missing), IdTable::kNotFound);
        }
    }
    EXPECT_EQ(IdTable().find(0), IdTable::kNotFound);
}

TEST(IdTable, RemappingMovesEveryValueAndLeavesMissingIdsMissing) {
    for (IdTable::Load load : kLoads) {
        IdTable table(40, load);
        std::vector<int> moved_to(40);
        for (int k = 0; k < 40; ++k) {
            table.assign(1000 - 37 * k, k);
            moved_to[k] = (k * 7) % 40;
        }
        table.remap(moved_to);
        for (int k = 0; k < 40; ++k) EXPECT_EQ(table.find(1000 - 37 * k), (k * 7) % 40) << k;
        EXPECT_EQ(table.find(1001), IdTable::kNotFound);
    }
}

}  // namespace
