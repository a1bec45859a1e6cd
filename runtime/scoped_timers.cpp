// PhaseTimer and StepTimer: their restarts and the lines the master prints.
#include "runtime/scoped_timers.h"

#include <cstdio>
#include <iostream>

#include "runtime/stdout_line.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"

namespace {
// The master's "label : seconds" line of a slot's total.
void print_total(const char* label, int slot) {
    // The slots belong to this process, so the printed seconds are rank 0's own, not a sum or
    // maximum over the workers.
    if (_my_rank != 0) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s : %f seconds", label, get_timer(slot));
    emit_line(std::cout, text);
}
}  // namespace

PhaseTimer::PhaseTimer(RoundPhase phase) : phase_(phase) {
    // The dump prints TIMER_PHASE alone, which the next line restarts anyway, so it can leave the
    // other totals standing.
    if (phase != RoundPhase::kDump) init_timers();
    reset_timer(TIMER_PHASE);
}

PhaseTimer::~PhaseTimer() {
    stop_timer(TIMER_PHASE);
    switch (phase_) {
        case RoundPhase::kLoad: print_total("Load Time", TIMER_PHASE); break;
        case RoundPhase::kComputation:
            print_total("Communication Time", TIMER_COMM);
            print_total("- Serialization Time", TIMER_SERIALIZE);
            print_total("- Transfer Time", TIMER_TRANSFER);
            print_total("Total Computational Time", TIMER_PHASE);
            break;
        case RoundPhase::kDump: print_total("Dump Time", TIMER_PHASE); break;
    }
}

StepTimer::StepTimer(const char* before, const char* after) : StepTimer(nullptr, before, after) {}

// The texts are kept as pointers and read in the destructor, so they must outlive the timer, as
// string literals do.
StepTimer::StepTimer(const char* done_line, const char* before, const char* after)
    : done_line_(done_line), before_(before), after_(after) {
    // A step has its own slot and can run inside a phase. Two live StepTimers would share it, the
    // inner one restarting the outer.
    reset_timer(TIMER_STEP);
}

StepTimer::~StepTimer() {
    // Stopping before the lines are printed keeps their output out of the step's seconds.
    stop_timer(TIMER_STEP);
    if (done_line_) master_line(done_line_);
    master_line(stream_text(before_, get_timer(TIMER_STEP), after_));
}
