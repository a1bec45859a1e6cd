// Reading a round-1 part-file line: the general reading and the fast one for the form round 1 writes.
#include "line_format/part_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "line_format/part_line_fast_path.h"

namespace {

using Entry = std::array<int, 3>;

// Turns triplets into arrays, which compare by value, so one EXPECT_EQ covers a whole list.
std::vector<Entry> as_entries(const std::vector<triplet>& entries) {
    std::vector<Entry> out;
    for (const triplet& t : entries) out.push_back({t.v1, t.v2, t.v3});
    return out;
}

// The numbers in v count only when fault is kNone.
struct Parsed {
    PartLineFault fault;
    PartLine v;
};

// Takes the text by value because parse_part_line gets a mutable pointer, so the caller's string
// stays intact. With the default of 4 workers, neighbour workers 0 to 3 are accepted.
Parsed parse(std::string text, int workers = 4) {
    Parsed p;
    p.fault = parse_part_line(text.data(), workers, p.v);
    return p;
}

// A group is id, weight, block and worker, and its entry leaves out the weight: "7 1.500000 5 3"
// becomes {7, 5, 3}.
TEST(PartLine, ReadsTheLeadingNumbersAndOneEntryPerNeighbourGroup) {
    const Parsed p = parse("12 5 3\t7 1.500000 5 3 -8 0.250000 9 1 ");
    ASSERT_EQ(p.fault, PartLineFault::kNone);
    EXPECT_EQ(p.v.id, 12);
    EXPECT_EQ(p.v.blk_id, 5);
    EXPECT_EQ(p.v.wid, 3);
    EXPECT_EQ(as_entries(p.v.entries), (std::vector<Entry>{{7, 5, 3}, {-8, 9, 1}}));
}

// An integer reading would stop "1e2" at 1 instead of giving 100. The range applies after
// truncation, so 2147483647.5 still fits an int.
TEST(PartLine, TheNeighbourBlockIsADoubleTruncatedTowardZero) {
    const std::vector<std::pair<const char*, int>> cases = {{"3", 3},     {"3.9", 3}, {"-3.9", -3},
                                                            {"1e2", 100}, {"x", 0},   {"2147483647.5", 2147483647}};
    for (const auto& [token, block] : cases) {
        const Parsed p = parse(std::string("1 0 0\t2 1.0 ") + token + " 0 ");
        ASSERT_EQ(p.fault, PartLineFault::kNone) << token;
        EXPECT_EQ(p.v.entries[0].v2, block) << token;
    }
}

// The TAB is optional when no neighbour follows, and blanks after it do not begin a group that
// would then be too short.
TEST(PartLine, LinesWithoutNeighbours) {
    for (const char* text : {"5 1 2\t", "5 1 2", "5 1 2\t   "}) {
        const Parsed p = parse(text);
        EXPECT_EQ(p.fault, PartLineFault::kNone) << text;
        EXPECT_TRUE(p.v.entries.empty()) << text;
        EXPECT_EQ(p.v.wid, 2) << text;
    }
}

TEST(PartLine, RunsOfBlanksSeparateLikeOne) {
    const Parsed p = parse("  5  1 2\t  7   1.0  4  0  ");
    ASSERT_EQ(p.fault, PartLineFault::kNone);
    EXPECT_EQ(p.v.id, 5);
    EXPECT_EQ(as_entries(p.v.entries), (std::vector<Entry>{{7, 4, 0}}));
}

// Range checks have to come before narrowing to int: 4294967296 would turn into 0 and pass as a
// valid block or worker. In the line with the vertical tab, splitting at blanks gives eight
// tokens, two full groups, with "0\v99999999999" as one token. Splitting at all white space makes
// 99999999999 the fifth word, where the next neighbour id stands.
TEST(PartLine, LinesOutsideTheFormat) {
    const std::vector<std::pair<const char*, PartLineFault>> cases = {
        {"5", PartLineFault::kMissingLeadingTokens},
        {"5 1", PartLineFault::kMissingLeadingTokens},
        {"5 1 0\t7 ", PartLineFault::kShortNeighbourGroup},
        {"5 1 0\t7 1.0 0 ", PartLineFault::kShortNeighbourGroup},
        {"5 1 0\t7 1.0 0 0 8 2.0 ", PartLineFault::kShortNeighbourGroup},
        {"2147483648 1 0\t", PartLineFault::kIdOutOfRange},
        {"-2147483648 1 0\t", PartLineFault::kIdOutOfRange},
        {"5 1 0\t99999999999999999999 1.0 0 0 ", PartLineFault::kIdOutOfRange},
        {"5 1 0\t-2147483648 1.0 0 0 ", PartLineFault::kIdOutOfRange},
        // An id that only the writer's reading on all white space sees.
        {"5 1 0\t7 1.0 0 0\v99999999999 1.0 0 0 x ", PartLineFault::kIdOutOfRange},
        {"5 4294967296 0\t", PartLineFault::kNumberOutOfRange},
        {"5 1 2147483648\t", PartLineFault::kNumberOutOfRange},
        {"5 1 0\t7 1.0 1e10 0 ", PartLineFault::kNumberOutOfRange},
        {"5 1 0\t7 1.0 nan 0 ", PartLineFault::kNumberOutOfRange},
        {"5 1 0\t7 1.0 0 4 ", PartLineFault::kWorkerOutOfRange},
        {"5 1 0\t7 1.0 0 -1 ", PartLineFault::kWorkerOutOfRange},
        {"5 1 0\t7 1.0 0 4294967296 ", PartLineFault::kWorkerOutOfRange},
        {"2147483647 -2147483648 0\t-2147483647 1.0 -2147483648.9 3 ", PartLineFault::kNone},
    };
    for (const auto& [text, fault] : cases) EXPECT_EQ(parse(text).fault, fault) << text;
}

// A false return is no error; it only means that the general reading has to take the line. A
// weight may have at most nine digits before the point, so 999999999.999999 is read and
// 1234567890.000000 declined. "-0.000000" is accepted because "%f" writes it, while "%d" never
// writes "-0". The line's own worker, the third number, is not held against the worker count in
// either reading.
TEST(PlainPartLine, ReadsWhatTheGeneralReadingReadsAndDeclinesEveryOtherForm) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"12 5 3\t7 1.500000 5 3 -8 0.250000 9 1 ", true},
        {"5 1 2\t", true},
        {"-2147483647 -2147483648 2147483647\t2147483647 -999999999.999999 -2147483648 0 0 0.000000 0 3 ", true},
        {"5 1 2\t-0 1.000000 0 0 ", false},  // a neighbour id written otherwise than "%d" does
        {"5 1 2\t07 1.000000 0 0 ", false},
        {"5 1 2\t+7 1.000000 0 0 ", false},
        {"5 1 2\t7 1.5 0 0 ", false},  // a weight written otherwise than "%f" does
        {"5 1 2\t7 01.500000 0 0 ", false},
        {"5 1 2\t7 1234567890.000000 0 0 ", false},
        {"5 1 2\t7 -0.000000 0 0 ", true},
        {"5 1 2\t7 1.000000 0 0", false},  // no blank after the last group
        {"5 1 2\t7 1.000000 0 0  ", false},
        {"5 1 2\t7  1.000000 0 0 ", false},
        {"5 1 2\t7 1.000000\t0 0 ", false},
        {"5 1 2\t7 1.000000 0 0 \r", false},
        {"5 1  2\t", false},
        {" 5 1 2\t", false},
        {"5 1 2", false},
        {"5 1 2 3\t", false},
        {"5 1 2\t7 1.000000 0.5 0 ", false},  // a block read as a double
        {"5 1 2\t7 1.000000 0 4 ", false},    // worker out of range: the general reading reports it
        {"5 1 2\t2147483648 1.000000 0 0 ", false},
        {"5 1 2\t7 1.000000 0 ", false},
    };
    for (const auto& [text, plain] : cases) {
        PartLine line;
        std::string pairs;
        ASSERT_EQ(read_plain_part_line(text.c_str(), 4, line, pairs), plain) << text;
        // After a refusal the contents of line and pairs are not looked at, since they may be
        // partly filled.
        if (!plain) continue;
        const Parsed general = parse(text);
        ASSERT_EQ(general.fault, PartLineFault::kNone) << text;
        EXPECT_EQ(line.id, general.v.id) << text;
        EXPECT_EQ(line.blk_id, general.v.blk_id) << text;
        EXPECT_EQ(line.wid, general.v.wid) << text;
        EXPECT_EQ(as_entries(line.entries), as_entries(general.v.entries)) << text;
        std::string expected_pairs;
        // Rebuilds the pairs from the characters after the TAB, so a weight must be copied and not
        // printed anew. The first row gives "7 1.500000 -8 0.250000 ".
        std::istringstream groups(text.substr(text.find('\t') + 1));
        for (std::string nb, weight, blk, worker; groups >> nb >> weight >> blk >> worker;)
            expected_pairs += nb + " " + weight + " ";
        EXPECT_EQ(pairs, expected_pairs) << text;
    }
}

TEST(PlainPartLine, WalksTheKeptPairsWithoutReadingPastThem) {
    // Ids and weights of every length, each pair alone in storage of its own size, so that a
    // read past it is caught under AddressSanitizer; then all of them in one text.
    std::vector<std::pair<int, std::string>> pairs;
    // Grows as 1, 12, 123 up to 1234567890, giving ids of one to ten digits that all fit an int.
    long long magnitude = 0;
    for (int digits = 1; digits <= 10; ++digits) {
        magnitude = magnitude * 10 + digits % 10;
        const int id = static_cast<int>(std::min(magnitude, 2147483647LL));
        // The remainder keeps the weight within nine digits before the point, the most the plain
        // form allows.
        std::string weight = std::to_string(magnitude % 1000000000) + ".000123";
        // The minus sign is added after the first pass, so 12 goes with "12.000123" and -12 with
        // "-12.000123".
        for (const int nb : {id, -id}) {
            pairs.emplace_back(nb, std::to_string(nb) + " " + weight + " ");
            weight = "-" + weight;
        }
    }
    pairs.emplace_back(0, "0 0.000000 ");
    // The vector holds exactly the text, without the terminating zero of a string, which would
    // hide a read one character past the end.
    auto walk = [](const std::string& text) {
        const std::vector<char> storage(text.begin(), text.end());
        std::vector<std::pair<int, std::string>> seen;
        // The range passed to the callback covers the whole pair, from the first character of the
        // id through the blank after the weight.
        for_each_plain_pair(
            storage.data(), storage.data() + storage.size(),
            [&](int nb, const char* begin, const char* end) { seen.emplace_back(nb, std::string(begin, end)); });
        return seen;
    };
    std::string all;
    for (const auto& pair : pairs) {
        EXPECT_EQ(walk(pair.second), (std::vector<std::pair<int, std::string>>{pair})) << pair.second;
        all += pair.second;
    }
    // In one text, each pair must end exactly where the next begins, or a later id would be
    // misread.
    EXPECT_EQ(walk(all), pairs);
}

}  // namespace
