#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Standard output may be unbuffered under the launcher, which merges all workers' output: every
// line goes out in one call, so that lines of different workers never mix.
inline void print_line(const std::string& text) { std::cout << (text + '\n') << std::flush; }

// The parts in the stream's default formatting, e.g. a double with six significant digits.
template <class... Parts>
std::string stream_text(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}
