// Which lines of a vertex file carry no vertex.
#include "line_format/blank_line.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BlankLine, IsBlanksTabsAndCarriageReturnsOnly) {
    for (const char* text : {"", " ", "\t", "\r", "  \t \r"})
        EXPECT_TRUE(is_blank_line(text, std::strlen(text))) << '"' << text << '"';
    for (const char* text : {"0", " \v", "\f", "\n", " \t x"})
        EXPECT_FALSE(is_blank_line(text, std::strlen(text))) << '"' << text << '"';
}

}  // namespace
