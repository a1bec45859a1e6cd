#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Writes one whole line with a single output call and flushes, so that the launcher, which merges
// the outputs of all workers, never splits it with a line of another worker.
inline void emit_line(std::ostream& out, const std::string& text) { out << (text + "\n") << std::flush; }

// The line composed of the parts in the stream's default format.
template <class... Parts>
std::string stream_text(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}
