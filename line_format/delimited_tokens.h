// The tokens of a line as strtok cuts them, one delimiter character at a time, read without cutting.
#pragma once

#include <cstddef>

struct Token {
    const char* begin = nullptr;  // null when there is none
    const char* end = nullptr;

    explicit operator bool() const { return begin != nullptr; }
};

// Over a NUL-terminated text: a token is a maximal run of characters other than the delimiter,
// the delimiters before it are skipped, and the next token starts after the delimiter that ends
// it. The text stays as it is, so that it can still be kept or read again.
class DelimitedTokens {
public:
    explicit DelimitedTokens(const char* text) : next_(text) {}

    Token next(char delimiter) {
        const char* p = next_;
        while (*p == delimiter) ++p;
        if (*p == '\0') {
            next_ = p;
            return {};
        }
        const char* const begin = p;
        while (*p != '\0' && *p != delimiter) ++p;
        const char* const end = p;
        if (*p != '\0') ++p;
        next_ = p;
        return {begin, end};
    }

    // Tokens left before the end of the text.
    std::size_t count_left(char delimiter) const {
        std::size_t count = 0;
        for (const char* p = next_; *p != '\0'; ++p)
            if (*p != delimiter && (p == next_ || p[-1] == delimiter)) ++count;
        return count;
    }

private:
    const char* next_;
};
