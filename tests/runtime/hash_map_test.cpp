// Tests of hash_map's buckets and traversal order.
#include "runtime/hash_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {
template <class V>
std::vector<int> keys_in_order(const hash_map<int, V>& m) {
    std::vector<int> keys;
    for (const auto& e : m) keys.push_back(e.first);
    return keys;
}
}  // namespace

// Traversal follows key mod 193, the initial bucket count. The remainders of the expected keys are
// 10, 26, 29, 35, 67, 91, 100, 138 and 157, so they ascend although the keys themselves do not.
TEST(HashMap, PowersOfTenComeOutInBucketOrder) {
    hash_map<int, int> m;
    for (int bound : {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000}) m[bound] = 1;
    EXPECT_EQ(keys_in_order(m),
              (std::vector<int>{10, 100000, 1000000000, 1000, 1000000, 10000000, 100, 100000000, 10000}));
}

TEST(HashMap, SmallBlockIdsAscendAndNewEntriesLeadTheirChain) {
    hash_map<int, int> m;
    for (int id : {15, 3, 0, 7}) m[id] = id;
    EXPECT_EQ(keys_in_order(m), (std::vector<int>{0, 3, 7, 15}));

    hash_map<int, int> chain;
    // 5, 198 and 391 all leave remainder 5 and share one bucket; each insertion goes to the head
    // of the chain, so the latest comes out first.
    chain[5] = 1;
    chain[5 + 193] = 2;
    chain[5 + 386] = 3;
    EXPECT_EQ(keys_in_order(chain), (std::vector<int>{5 + 386, 5 + 193, 5}));
}

TEST(HashMap, NegativeKeysAreSignExtendedBeforeTheModulo) {
    // (2^64 - 1) mod 193 = 83 and (2^64 - 7) mod 193 = 77.
    hash_map<int, int> m;
    // The positive keys 82 and 84 enclose bucket 83 and so pin -1 to it. Widened as an unsigned
    // 32-bit number, -1 would land in bucket 107 and come out after 84.
    m[-1] = 1;
    m[84] = 2;
    m[82] = 3;
    m[-7] = 4;
    m[78] = 5;
    EXPECT_EQ(keys_in_order(m), (std::vector<int>{-7, 78, 82, -1, 84}));
    hash_map<int, int> extremes;
    extremes[-2147483647 - 1] = 1;
    extremes[2147483647] = 2;
    EXPECT_EQ(*extremes.find(-2147483647 - 1), 1);
    EXPECT_EQ(*extremes.find(2147483647), 2);
}

// Growth starts when the entries outnumber the buckets: the 193rd entry still fits, and the 194th
// moves the map to 389.
TEST(HashMap, KeepsItsBucketsUpTo193EntriesThenGrows) {
    hash_map<int, int> m;
    for (int k = 0; k < 193; ++k) m[k] = k;
    EXPECT_EQ(m.bucket_count(), 193u);
    m[193] = 193;
    EXPECT_EQ(m.bucket_count(), 389u);
}

TEST(HashMap, AgreesWithUnorderedMapOnManyRandomKeys) {
    hash_map<int, int> m;
    std::unordered_map<int, int> ref;
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> any(-2147483647 - 1, 2147483647);
    for (int i = 0; i < 200000; ++i) {
        // Two thirds of the keys fall in -4999 to 4999 and so repeat often, which exercises += on
        // existing entries; the others spread over the whole int range.
        const int k = i % 3 == 0 ? any(gen) : any(gen) % 5000;
        m[k] += i;
        ref[k] += i;
    }
    ASSERT_EQ(m.size(), ref.size());
    for (const auto& [k, v] : ref) {
        const int* found = m.find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(*found, v);
    }
    // Counting the steps catches an entry visited twice or skipped, which the value comparison
    // alone would miss.
    std::size_t traversed = 0;
    for (const auto& e : m) {
        EXPECT_EQ(ref.at(e.first), e.second);
        ++traversed;
    }
    EXPECT_EQ(traversed, ref.size());
    EXPECT_EQ(m.find(123456789), ref.count(123456789) ? m.find(123456789) : nullptr);
}

TEST(HashMap, ClearAndReleaseEmptyTheMap) {
    hash_map<int, int> m;
    for (int k = 0; k < 1000; ++k) m[k] = k;
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.begin(), m.end());
    EXPECT_EQ(m.find(5), nullptr);
    m[5] = 1;
    EXPECT_EQ(m.size(), 1u);
    // Unlike clear, release is also expected to bring the grown bucket array back to its initial
    // size, and look-ups must still work afterwards.
    m.release();
    EXPECT_EQ(m.bucket_count(), 193u);
    EXPECT_EQ(m.find(5), nullptr);
}
