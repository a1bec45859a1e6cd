#pragma once

// Timers that cover a scope: a round's phases in TIMER_PHASE and its single steps in TIMER_STEP.
// Each restarts its slot when constructed and stops it when destroyed; the master then prints
// the slot's total. What a scope prints or frees before its timer ends is charged to it.

enum class round_phase {
    // The load and computation phases zero all five totals first, so that the communication
    // totals printed at the end of the computation cover it alone.
    load,
    computation,
    dump,
};

// At its end the master prints "Load Time", the three communication totals and "Total
// Computational Time", or "Dump Time".
class phase_timer {
public:
    explicit phase_timer(round_phase phase);
    phase_timer(const phase_timer&) = delete;
    phase_timer& operator=(const phase_timer&) = delete;
    ~phase_timer();

private:
    round_phase phase_;
};

// At its end the master prints `done_line`, if there is one, then the line of `before`, the
// step's seconds in the stream's default format, and `after`.
class step_timer {
public:
    step_timer(const char* before, const char* after);
    step_timer(const char* done_line, const char* before, const char* after);
    step_timer(const step_timer&) = delete;
    step_timer& operator=(const step_timer&) = delete;
    ~step_timer();

private:
    const char* done_line_;
    const char* before_;
    const char* after_;
};
