// IdTable: look-ups, replacements and remapping at both loads.
#include "runtime/id_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class Table>
class IdTableTest : public ::testing::Test {};
using BothLoads = ::testing::Types<IdTable<IdTableLoad::kHalf>, IdTable<IdTableLoad::kThreeQuartersAtMost>>;
TYPED_TEST_SUITE(IdTableTest, BothLoads);

TYPED_TEST(IdTableTest, FindsTheLastValueOfEveryIdAndNothingElse) {
    // Each table holds as many ids as it was sized for; 12 ids fill three quarters of 16 slots,
    // and the larger counts far more than the smallest tables, so that probe runs wrap around
    // the end.
    for (std::size_t ids : {1u, 3u, 5u, 12u, 1000u}) {
        TypeParam table(ids);
        std::vector<int> keys;
        for (std::size_t k = 0; k < ids; ++k)
            keys.push_back(k % 2 ? -2147483647 + static_cast<int>(k) : 7919 * static_cast<int>(k));
        for (std::size_t k = 0; k < ids; ++k) EXPECT_TRUE(table.assign(keys[k], 100)) << keys[k];
        for (std::size_t k = 0; k < ids; ++k) EXPECT_FALSE(table.assign(keys[k], static_cast<int>(k))) << keys[k];
        for (std::size_t k = 0; k < ids; ++k) EXPECT_EQ(table.find(keys[k]), static_cast<int>(k)) << keys[k];
        for (int missing : {1, -1, 2147483647, -2147483647}) EXPECT_EQ(table.find(missing), TypeParam::kNotFound);
    }
    EXPECT_EQ(TypeParam().find(0), TypeParam::kNotFound);
}

TYPED_TEST(IdTableTest, RemappingMovesEveryValueAndLeavesMissingIdsMissing) {
    TypeParam table(40);
    std::vector<int> moved_to(40);
    for (int k = 0; k < 40; ++k) {
        table.assign(1000 - 37 * k, k);
        moved_to[k] = (k * 7) % 40;
    }
    table.remap(moved_to);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(table.find(1000 - 37 * k), (k * 7) % 40) << k;
    EXPECT_EQ(table.find(1001), TypeParam::kNotFound);
}

}  // namespace
