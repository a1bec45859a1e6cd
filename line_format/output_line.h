// The part-file line that both rounds write: "%d %d %d\t", one "%d %f %d %d " group per neighbour, "\n".
#pragma once

#include <algorithm>
#include <cstddef>

#include "line_format/fixed_format.h"
#include "storage/buffered_writer.h"

// Formats one line into a worker's scratch buffer and hands it to the writer piece by piece, so
// that a line of any length goes through a buffer of fixed size.
class OutputLine {
public:
    // The longest group: three ints of 11 characters, the longest "%f" text and four blanks.
    static constexpr std::size_t kMaxGroupChars = 3 * 11 + kMaxFixedChars + 4;

    template <std::size_t N>
    OutputLine(char (&scratch)[N], BufferedWriter& writer)
        : begin_(scratch), last_group_at_(scratch + N - kMaxGroupChars - 1), out_(scratch), writer_(writer) {
        static_assert(N >= 3 * 11 + 3 + kMaxGroupChars + 1,
                      "the scratch buffer holds the numbers of the vertex, a group and the newline");
    }
    OutputLine(const OutputLine&) = delete;
    OutputLine& operator=(const OutputLine&) = delete;

    // The vertex: its id, its block and the writing worker.
    void put_vertex(int id, int block, int worker) {
        out_ = put_int(out_, id);
        *out_++ = ' ';
        out_ = put_int(out_, block);
        *out_++ = ' ';
        out_ = put_int(out_, worker);
        *out_++ = '\t';
    }

    void put_group(int nb, double weight, int block, int worker) {
        char* out = room_for_group();
        out = put_int(out, nb);
        *out++ = ' ';
        out = put_fixed6(out, weight);
        *out++ = ' ';
        out_ = put_block_and_worker(out, block, worker);
    }

    // With the weight read from its text [weight_begin, weight_end).
    void put_group(int nb, const char* weight_begin, const char* weight_end, int block, int worker) {
        char* out = room_for_group();
        out = put_int(out, nb);
        *out++ = ' ';
        out = put_weight(out, weight_begin, weight_end);
        *out++ = ' ';
        out_ = put_block_and_worker(out, block, worker);
    }

    // With the text "nb weight " of a neighbour whose id and weight stand in their written forms.
    void put_group(const char* pair_begin, const char* pair_end, int block, int worker) {
        out_ = put_block_and_worker(std::copy(pair_begin, pair_end, room_for_group()), block, worker);
    }

    // The newline, and the rest of the line to the writer.
    void finish() {
        *out_++ = '\n';
        writer_.write(begin_, static_cast<std::size_t>(out_ - begin_));
        out_ = begin_;
    }

private:
    // Where the next group goes: behind the text so far, or at the start once that went to the
    // writer because a group and the newline might not fit behind it.
    char* room_for_group() {
        if (out_ <= last_group_at_) return out_;
        writer_.write(begin_, static_cast<std::size_t>(out_ - begin_));
        return begin_;
    }

    static char* put_block_and_worker(char* out, int block, int worker) {
        out = put_int(out, block);
        *out++ = ' ';
        out = put_int(out, worker);
        *out++ = ' ';
        return out;
    }

    char* const begin_;
    char* const last_group_at_;
    char* out_;
    BufferedWriter& writer_;
};
