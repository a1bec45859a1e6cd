#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime/flags.h"
#include "runtime/hash_combine.h"
#include "runtime/timers.h"
#include "runtime/worker_params.h"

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
    EXPECT_EQ(static_cast<unsigned char>(global_bor_bitmap), 0x80);
    clearBits();
}

TEST(FlagByte, GetBitTestsItsArgument) {
    EXPECT_EQ(getBit(1, 0x04), 1);
    EXPECT_EQ(getBit(1, 0x02), 0);
    EXPECT_EQ(getBit(0, 0x01), 0);
    EXPECT_EQ(getBit(6, static_cast<char>(0x80)), 1);
}

TEST(HashCombine, KnownValues) {
    std::uint64_t seed = 0;
    hash_combine(seed, 1);
    EXPECT_EQ(seed, 0x9E3779BAull);
    hash_combine(seed, 2);
    EXPECT_EQ(seed, 0x28CD94BF13ull);
    std::uint64_t wrapped = 0;
    hash_combine(wrapped, 0x61C88647);
    EXPECT_EQ(wrapped, 0u);
}

TEST(Timers, ResetZeroesAndStopAccumulatesFromTheSameStart) {
    reset_timer(TIMER_STEP);
    EXPECT_EQ(get_timer(TIMER_STEP), 0.0);
    usleep(20000);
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
    for (int i = 0; i < N_TIMERS; ++i) EXPECT_EQ(get_timer(i), 0.0);
    stop_timer(TIMER_PHASE);
    EXPECT_GE(get_timer(TIMER_PHASE), 0.015);
}

TEST(Timers, CurrentTimeIsSecondsSinceTheEpoch) {
    const double now = get_current_time();
    EXPECT_NEAR(now, static_cast<double>(time(nullptr)), 2.0);
}

TEST(WorkerParamsDefaults, EmptyPathsOverwriteOnLocalityOff) {
    WorkerParams p;
    EXPECT_TRUE(p.input_path.empty());
    EXPECT_TRUE(p.output_path.empty());
    EXPECT_TRUE(p.overwrite_output);
    EXPECT_FALSE(p.locality_dispatch);
}
