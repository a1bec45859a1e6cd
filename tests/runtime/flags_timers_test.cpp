// Tests of the flag byte, hash_combine, the timers and the scoped timers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "runtime/flags.h"
#include "runtime/hash_combine.h"
#include "runtime/scoped_timers.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"
#include "runtime/worker_params.h"

// Position n stands for the mask 2 << n, so setBit(0) gives 0x02 and setBit(6) gives 0x80. Bits
// accumulate until clearBits: hasMsg and wakeAll together bring 0x02 to 0x0A, and forceTerminate
// adds 0x04 to make 0x0E.
TEST(FlagByte, PositionsAreShiftedByOneBit) {
    clearBits();
    setBit(0);
    EXPECT_EQ(global_bor_bitmap, 0x02);
    hasMsg();
    wakeAll();
    EXPECT_EQ(global_bor_bitmap, 0x0A);
    forceTerminate();
    EXPECT_EQ(global_bor_bitmap, 0x0E);
    clearBits();
    EXPECT_EQ(global_bor_bitmap, 0x00);
    setBit(6);
    // Where char is signed, 0x80 is held as -128 and would not equal the int 128; the cast makes
    // the comparison hold on either kind of platform.
    EXPECT_EQ(static_cast<unsigned char>(global_bor_bitmap), 0x80);
    clearBits();
}

TEST(FlagByte, GetBitTestsItsArgument) {
    EXPECT_EQ(getBit(1, 0x04), 1);
    EXPECT_EQ(getBit(1, 0x02), 0);
    // Position 0 reads 0x02, so a byte with just the lowest bit set answers 0 here.
    EXPECT_EQ(getBit(0, 0x01), 0);
    EXPECT_EQ(getBit(6, static_cast<char>(0x80)), 1);
}

// The expected values agree with seed ^= value + 0x9E3779B9 + (seed << 6) + (seed >> 2). From seed
// 0 the shifts add nothing, so the value 1 gives 0x9E3779BA, and the second call mixes that seed
// into its result.
TEST(HashCombine, KnownValues) {
    std::uint64_t seed = 0;
    hash_combine(seed, 1);
    EXPECT_EQ(seed, 0x9E3779BAull);
    hash_combine(seed, 2);
    EXPECT_EQ(seed, 0x28CD94BF13ull);
    std::uint64_t wrapped = 0;
    // 0x61C88647 + 0x9E3779B9 is exactly 2^32, so a result of 0 shows that the sum wraps at 32
    // bits before it reaches the 64-bit seed.
    hash_combine(wrapped, 0x61C88647);
    EXPECT_EQ(wrapped, 0u);
}

TEST(Timers, ResetZeroesAndStopAccumulatesFromTheSameStart) {
    reset_timer(TIMER_STEP);
    EXPECT_EQ(get_timer(TIMER_STEP), 0.0);
    usleep(20000);
    // No start_timer call comes before this stop, so the elapsed time shows that reset_timer also
    // sets the start instant.
    stop_timer(TIMER_STEP);
    const double once = get_timer(TIMER_STEP);
    EXPECT_GE(once, 0.015);
    stop_timer(TIMER_STEP);
    // The second stop counts the time since the same start again.
    EXPECT_GE(get_timer(TIMER_STEP), 2 * once);
}

TEST(Timers, InitZeroesTotalsButKeepsStartInstants) {
    start_timer(TIMER_PHASE);
    usleep(20000);
    init_timers();
    for (int i = 0; i < kTimerCount; ++i) EXPECT_EQ(get_timer(i), 0.0);
    // Had init_timers moved the start to the present, this stop would add almost nothing and miss
    // the 15 ms bound.
    stop_timer(TIMER_PHASE);
    EXPECT_GE(get_timer(TIMER_PHASE), 0.015);
}

TEST(Timers, CurrentTimeIsSecondsSinceTheEpoch) {
    const double now = get_current_time();
    EXPECT_NEAR(now, static_cast<double>(time(nullptr)), 2.0);
}

namespace {
// Charges `slot` with about `ms` milliseconds.
void charge(int slot, int ms) {
    start_timer(slot);
    usleep(ms * 1000);
    stop_timer(slot);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // After a closing newline start equals text.size(); anything left over means that the last
    // line was cut short. Empty text passes and yields no lines.
    EXPECT_EQ(start, text.size()) << "unterminated line";
    return lines;
}

// The seconds of a "label : seconds" line, or -1 when the line has another form.
double total_in(const std::string& line, const std::string& label) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex("(.*) : ([0-9]+\\.[0-9]{6}) seconds")) || m[1] != label) return -1;
    return std::stod(m[2]);
}
}  // namespace

TEST(ScopedTimers, PhasesZeroWhatTheirLinesCoverAndTheMasterPrintsTheirTotals) {
    struct Case {
        RoundPhase phase;
        bool zeroes_totals;
        std::vector<std::string> labels;  // the last one is the phase's own total
    };
    const Case cases[] = {
        {RoundPhase::kLoad, true, {"Load Time"}},
        {RoundPhase::kComputation,
         true,
         {"Communication Time", "- Serialization Time", "- Transfer Time", "Total Computational Time"}},
        {RoundPhase::kDump, false, {"Dump Time"}},
    };
    _my_rank = 0;
    for (const Case& c : cases) {
        // Gives the slot a nonzero total, so that a phase which zeroes it can be told from kDump,
        // which must leave it alone.
        charge(TIMER_COMM, 2);
        testing::internal::CaptureStdout();
        {
            PhaseTimer phase(c.phase);
            EXPECT_EQ(get_timer(TIMER_COMM) == 0.0, c.zeroes_totals) << c.labels.back();
            EXPECT_EQ(get_timer(TIMER_PHASE), 0.0);
            charge(TIMER_COMM, 1);
            usleep(10000);
        }
        // The inner scope has ended, so the phase's destructor has already stopped the timer and
        // printed.
        const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
        ASSERT_EQ(lines.size(), c.labels.size()) << c.labels.back();
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_GE(total_in(lines[i], c.labels[i]), 0.0) << lines[i];
        EXPECT_GE(total_in(lines.back(), c.labels.back()), 0.009);
        // Passing the slot's total through to_string and stod rounds it to the six printed
        // decimals, which makes exact equality a fair check.
        EXPECT_EQ(total_in(lines.back(), c.labels.back()), std::stod(std::to_string(get_timer(TIMER_PHASE))));
    }
}

TEST(ScopedTimers, StepRestartsItsSlotAndClosesWithItsLines) {
    _my_rank = 0;
    charge(TIMER_STEP, 30);
    testing::internal::CaptureStdout();
    {
        StepTimer step("SYNC done in ", " seconds");
        usleep(10000);
    }
    { StepTimer step("== DONE ==", "Time elapsed: ", " seconds"); }
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 3u);
    std::smatch m;
    // The character class also admits an exponent, as in 1e-05, because very short times may be
    // printed that way.
    ASSERT_TRUE(std::regex_match(lines[0], m, std::regex("SYNC done in ([0-9.e-]+) seconds"))) << lines[0];
    // Restarted: the 30 ms charged before the step are not in it.
    EXPECT_GE(std::stod(m[1]), 0.009);
    EXPECT_LT(std::stod(m[1]), 0.03);
    EXPECT_EQ(lines[1], "== DONE ==");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("Time elapsed: [0-9.e-]+ seconds"))) << lines[2];
}

TEST(ScopedTimers, OtherWorkersPrintNothingButStillTime) {
    _my_rank = 2;
    testing::internal::CaptureStdout();
    {
        PhaseTimer phase(RoundPhase::kComputation);
        usleep(2000);
    }
    {
        StepTimer step("== DONE ==", "", " seconds elapsed");
        usleep(2000);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_GE(get_timer(TIMER_PHASE), 0.0015);
    EXPECT_GE(get_timer(TIMER_STEP), 0.0015);
    // The rank is a global that the tests in this process share, so the master's value is put
    // back.
    _my_rank = 0;
}

TEST(WorkerParamsDefaults, EmptyPathsOverwriteOnLocalityOff) {
    WorkerParams p;
    EXPECT_TRUE(p.input_path.empty());
    EXPECT_TRUE(p.output_path.empty());
    EXPECT_TRUE(p.overwrite_output);
    EXPECT_FALSE(p.locality_dispatch);
}
