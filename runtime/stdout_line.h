// Whole lines on standard output, composed in the stream's default format.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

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

// A line that the master alone prints.
inline void master_line(const std::string& text) {
    if (_my_rank == 0) emit_line(std::cout, text);
}
