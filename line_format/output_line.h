// The part-file line that both rounds write: "%d %d %d\t", one "%d %f %d %d " group per neighbour, "\n".
#pragma once

#include <algorithm>
#include <cstddef>

#include "line_format/fixed_format.h"
#include "storage/buffered_writer.h"

// Formats one line straight into the writer's pending text, group by group, so that a line of
// any length needs no buffer of its own.
class OutputLine {
public:
    // The longest group: three ints of 11 characters, the longest "%f" text and four blanks.
    static constexpr std::size_t kMaxGroupChars = 3 * 11 + kMaxFixedChars + 4;
    // The vertex: three ints of 11 characters, two blanks and the TAB.
    static constexpr std::size_t kMaxVertexChars = 3 * 11 + 3;

    // Room for the vertex and the newline.
    explicit OutputLine(BufferedWriter& writer) : writer_(writer), out_(writer.room(kMaxVertexChars + 1)) {}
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

    // The newline; the line joins the writer's pending text.
    void finish() {
        *out_++ = '\n';
        writer_.commit(out_);
    }

private:
    // Where the next group goes, with room for it and the newline behind the text so far.
    char* room_for_group() {
        writer_.commit(out_);
        return writer_.room(kMaxGroupChars + 1);
    }

    static char* put_block_and_worker(char* out, int block, int worker) {
        out = put_int(out, block);
        *out++ = ' ';
        out = put_int(out, worker);
        *out++ = ' ';
        return out;
    }

    BufferedWriter& writer_;
    char* out_;
};
