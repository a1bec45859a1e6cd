#pragma once

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "runtime/timers.h"
#include "runtime/worker_identity.h"

// Writes one whole line with a single output call and flushes, so that the launcher, which merges
// the outputs of all workers, never splits it with a line of another worker.
inline void emit_line(std::ostream& out, const std::string& text) { out << (text + "\n") << std::flush; }

// The line composed of the parts in the stream's default format (a double with six significant digits).
template <class... Parts>
std::string stream_text(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

// The master's "label : seconds" line of a timer slot's total.
inline void print_phase_total(const char* label, int slot) {
    if (_my_rank != 0) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s : %f seconds", label, get_timer(slot));
    emit_line(std::cout, text);
}

// The master's four lines that close a round's computation phase.
inline void print_computation_totals() {
    print_phase_total("Communication Time", TIMER_COMM);
    print_phase_total("- Serialization Time", TIMER_SERIALIZE);
    print_phase_total("- Transfer Time", TIMER_TRANSFER);
    print_phase_total("Total Computational Time", TIMER_PHASE);
}
