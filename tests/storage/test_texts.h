// Texts of the storage tests: lines of a set length, and a pattern matching one text exactly.
#pragma once

#include <cstddef>
#include <string>

// A regular expression matching exactly `text`, for the stderr of death tests.
inline std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Lines of `length` bytes (newline included) until `total` bytes are reached; the last line
// may be shorter and ends without a newline when `total` falls inside it.
inline std::string short_lines(std::size_t total, std::size_t length = 60) {
    std::string text;
    text.reserve(total);
    for (std::size_t i = 0; text.size() < total; ++i) {
        std::string line = std::to_string(i);
        line.resize(length - 1, 'x');
        text += line + "\n";
    }
    text.resize(total);
    return text;
}
