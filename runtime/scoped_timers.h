// PhaseTimer and StepTimer: timers over a scope that print their totals on the master.
#pragma once

// Timers that cover a scope: a round's phases in TIMER_PHASE and its single steps in TIMER_STEP.
// Each restarts its slot when constructed and stops it when destroyed; the master then prints
// the slot's total. What a scope prints or frees before its timer ends is charged to it.

enum class RoundPhase {
    // The load and computation phases zero all five totals first, so that the communication
    // totals printed at the end of the computation cover it alone.
    kLoad,
    kComputation,
    kDump,
};

// At its end the master prints "Load Time", the three communication totals and "Total
// Computational Time", or "Dump Time".
class PhaseTimer {
public:
    explicit PhaseTimer(RoundPhase phase);
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;
    ~PhaseTimer();

private:
    RoundPhase phase_;
};

// At its end the master prints `done_line`, if there is one, then the line of `before`, the
// step's seconds in the stream's default format, and `after`.
class StepTimer {
public:
    StepTimer(const char* before, const char* after);
    StepTimer(const char* done_line, const char* before, const char* after);
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
    ~StepTimer();

private:
    const char* done_line_;
    const char* before_;
    const char* after_;
};
