#include "runtime/scoped_timers.h"

#include <cstdio>
#include <iostream>

#include "runtime/stdout_line.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"

namespace {
// The master's "label : seconds" line of a slot's total.
void print_total(const char* label, int slot) {
    if (_my_rank != 0) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s : %f seconds", label, get_timer(slot));
    emit_line(std::cout, text);
}
}  // namespace

phase_timer::phase_timer(round_phase phase) : phase_(phase) {
    if (phase != round_phase::dump) init_timers();
    reset_timer(TIMER_PHASE);
}

phase_timer::~phase_timer() {
    stop_timer(TIMER_PHASE);
    switch (phase_) {
        case round_phase::load:
            print_total("Load Time", TIMER_PHASE);
            break;
        case round_phase::computation:
            print_total("Communication Time", TIMER_COMM);
            print_total("- Serialization Time", TIMER_SERIALIZE);
            print_total("- Transfer Time", TIMER_TRANSFER);
            print_total("Total Computational Time", TIMER_PHASE);
            break;
        case round_phase::dump:
            print_total("Dump Time", TIMER_PHASE);
            break;
    }
}

step_timer::step_timer(const char* before, const char* after) : step_timer(nullptr, before, after) {}

step_timer::step_timer(const char* done_line, const char* before, const char* after)
    : done_line_(done_line), before_(before), after_(after) {
    reset_timer(TIMER_STEP);
}

step_timer::~step_timer() {
    stop_timer(TIMER_STEP);
    if (done_line_) master_line(done_line_);
    master_line(stream_text(before_, get_timer(TIMER_STEP), after_));
}
