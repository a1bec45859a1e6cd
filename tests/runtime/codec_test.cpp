// Tests of the wire encoding.
#include "runtime/codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Pins down the wire format from both sides. Values go into an ibinstream, which is the writer
// here, and are then either compared byte by byte or copied into an obinstream, the reader, and
// read back. Reads must follow the order of the writes, because the bytes carry counts but no type
// marks. The death tests cover reads beyond the data and oversized bulk copies, both of which end
// the process.
std::vector<unsigned char> bytes_of(const ibinstream& m) {
    const auto* p = reinterpret_cast<const unsigned char*>(m.get_buffer());
    return std::vector<unsigned char>(p, p + m.size());
}

// A reader over a copy of what a writer produced.
obinstream reader_of(const ibinstream& m) {
    char* copy = new char[m.size()];
    // An empty writer may have no buffer to point to, so nothing is copied for size 0.
    if (m.size()) std::memcpy(copy, m.get_buffer(), m.size());
    return obinstream(copy, m.size());
}

// The receive-side form of a hash_map<int, triplet> entry.
struct IdAndTriplet {
    int id;
    triplet trip;
};
// Must read the key before the triplet, the order in which a map entry is written.
obinstream& operator>>(obinstream& m, IdAndTriplet& r) { return m >> r.id >> r.trip; }

// Stands for a user type inside a container. Its two operators must name the fields in the same
// order, or a reader would take one field's bytes for another's.
struct Record {
    int id = 0;
    std::vector<int> nbs;
    std::string line;
};
ibinstream& operator<<(ibinstream& m, const Record& r) { return m << r.id << r.nbs << r.line; }
obinstream& operator>>(obinstream& m, Record& r) { return m >> r.id >> r.nbs >> r.line; }
}  // namespace

// The expected bytes are those of a little-endian machine with 4-byte int and 8-byte size_t.
TEST(WireEncoding, ByteExamples) {
    using Bytes = std::vector<unsigned char>;
    {
        ibinstream m;
        m << std::string("abc");
        // The count takes eight bytes and the characters follow without a terminating zero.
        EXPECT_EQ(bytes_of(m), (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}));
    }
    {
        ibinstream m;
        m << std::vector<int>{1, -1};
        EXPECT_EQ(bytes_of(m), (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
    {
        ibinstream m;
        m << msgpair<int, triplet>{7, {1, 2, 3}};
        // A pair has a fixed size and so no count: four ints make 16 bytes.
        EXPECT_EQ(bytes_of(m), (Bytes{7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    }
    {
        ibinstream m;
        m << std::string() << std::vector<int>() << hash_map<int, int>();
        // Each empty container is just its eight-byte count of zero, and three of them make 24
        // bytes.
        EXPECT_EQ(bytes_of(m), Bytes(24, 0));
    }
    {
        ibinstream m;
        m << std::vector<std::vector<double>>(1);
        // The outer count 1 is followed by the count 0 of the one empty inner vector.
        EXPECT_EQ(bytes_of(m), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    {
        ibinstream m;
        m << 'x' << true << 2.5 << std::size_t{9} << intpair{1, 2} << inttriplet{1, 2, 3} << vwpair{4, 5};
        // Fields are packed without padding: the sum is 46 bytes.
        EXPECT_EQ(m.size(), 1u + 1 + 8 + 8 + 8 + 12 + 8);
    }
}

TEST(WireEncoding, EveryTypeRoundTrips) {
    ibinstream m;
    const std::vector<double> doubles{0.5, -1e300};
    const std::vector<std::vector<double>> nested{{1.0}, {}, {2.0, 3.0}};
    const std::vector<std::string> strings{"", "x y", std::string(5000, 'z')};
    const std::vector<msgpair<int, triplet>> messages{{1, {2, 3, 4}}, {-5, {6, 7, 8}}};
    m << 'q' << false << -42 << std::size_t{1} << 3.25 << doubles << nested << strings << messages << intpair{-1, 1}
      << inttriplet{7, 8, 9} << vwpair{10, 11};
    obinstream in = reader_of(m);
    char c;
    bool b;
    int i;
    std::size_t n;
    double d;
    // This target and the two below it start with other contents and sizes, so leftovers would
    // show up in the comparisons.
    std::vector<double> doubles2{9, 9, 9};
    std::vector<std::vector<double>> nested2(7, std::vector<double>{4.0});
    std::vector<std::string> strings2{"old"};
    std::vector<msgpair<int, triplet>> messages2;
    intpair ip;
    inttriplet it;
    vwpair vw;
    in >> c >> b >> i >> n >> d >> doubles2 >> nested2 >> strings2 >> messages2 >> ip >> it >> vw;
    EXPECT_EQ(c, 'q');
    EXPECT_FALSE(b);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(doubles2, doubles);
    EXPECT_EQ(nested2, nested);
    EXPECT_EQ(strings2, strings);
    ASSERT_EQ(messages2.size(), 2u);
    EXPECT_EQ(messages2[1].key, -5);
    EXPECT_EQ(messages2[1].msg.v3, 8);
    EXPECT_EQ(ip.v1, -1);
    EXPECT_EQ(it.v3, 9);
    EXPECT_EQ(vw.wid, 11);
    // Nothing is left over, so the readers consumed exactly the bytes that were written.
    EXPECT_TRUE(in.end());
}

TEST(WireEncoding, ReadersReplaceVectorsAndStringsButMergeMaps) {
    ibinstream m;
    hash_map<int, int> sent;
    sent[1] = 10;
    sent[2] = 20;
    m << std::vector<int>() << std::string("new") << sent;
    obinstream in = reader_of(m);
    std::vector<int> ints{1, 2, 3, 4, 5};
    std::string text = "a much longer old text";
    hash_map<int, int> target;
    // Key 2 is on both sides and takes the received 20, key 3 is only here and keeps 7, and key 1
    // is added, which gives three entries.
    target[2] = 5;
    target[3] = 7;
    in >> ints >> text >> target;
    EXPECT_TRUE(ints.empty());
    EXPECT_EQ(text, "new");
    EXPECT_EQ(target.size(), 3u);
    EXPECT_EQ(*target.find(1), 10);
    EXPECT_EQ(*target.find(2), 20);
    EXPECT_EQ(*target.find(3), 7);
}

// A map is written as a count and its entries, just like a vector of id and triplet records, so a
// receiver can read it without building a map.
TEST(WireEncoding, TripletMapReadsAsRecordsInTraversalOrder) {
    hash_map<int, triplet> sent;
    sent[7] = {7, 5, 0};
    sent[200] = {200, 3, 1};
    ibinstream m;
    m << sent;
    obinstream in = reader_of(m);
    std::vector<IdAndTriplet> records;
    in >> records;
    ASSERT_EQ(records.size(), 2u);
    // 200 shares bucket 7 with key 7 and, inserted later, leads the chain.
    EXPECT_EQ(records[0].id, 200);
    EXPECT_EQ(records[0].trip.v2, 3);
    EXPECT_EQ(records[1].id, 7);
    EXPECT_EQ(records[1].trip.v2, 5);
    EXPECT_EQ(records[1].trip.v3, 0);
}

TEST(WireEncoding, PointerVectorsAllocateNewRecords) {
    Record a{1, {2, 3}, "one"}, b{4, {}, ""}, c{5, {6}, "five"};
    std::vector<Record*> sent{&a, &b, &c};
    ibinstream m;
    m << sent;
    obinstream in = reader_of(m);
    Record kept;
    // Starts with the address of a local object. The reader must replace that pointer, neither
    // filling nor deleting what it points to.
    std::vector<Record*> slots{&kept};
    in >> slots;
    ASSERT_EQ(slots.size(), 3u);
    for (Record* r : slots) EXPECT_NE(r, &kept);
    EXPECT_EQ(slots[0]->nbs, (std::vector<int>{2, 3}));
    EXPECT_EQ(slots[2]->line, "five");
    // The records were allocated by the reader and belong to the caller.
    for (Record* r : slots) delete r;
}

TEST(WireEncodingDeathTest, ReadingPastTheEndEndsTheJob) {
    ibinstream m;
    // Four bytes are written, while the double read below needs eight.
    m << 5;
    EXPECT_EXIT(
        {
            obinstream in = reader_of(m);
            double d;
            in >> d;
        },
        ::testing::ExitedWithCode(255), "past its end");
    ibinstream lying;
    // A count of a million strings with no data behind it: the reader must stop at the missing
    // bytes.
    lying << std::size_t{1000000};
    EXPECT_EXIT(
        {
            obinstream in = reader_of(lying);
            std::vector<std::string> v;
            in >> v;
        },
        ::testing::ExitedWithCode(255), "past its end");
}

TEST(WireEncodingDeathTest, BulkCopiesBeyond32BitCountsEndTheJob) {
    // The limit is 2^31 - 1. The first call, one above it, runs in a child process; the second
    // runs in the test itself, where a refusal would end the whole test program.
    EXPECT_EXIT(check_bulk_size(2147483648ull), ::testing::ExitedWithCode(255), "too large");
    check_bulk_size(2147483647ull);
}
