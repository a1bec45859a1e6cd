// STRVertex: round 1's vertex record with its arrays in one block, and its wire forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "grid/vertex_chunks.h"
#include "runtime/array_view.h"
#include "runtime/binstream.h"

// One vertex of the coordinate graph during round 1, held in a single block of the vertex
// chunks: the fixed fields, then one array per neighbour (weights, ids, block of the neighbour),
// then the input line. The weights are read at load; the line is kept only when its neighbour pairs, read on
// all white space, are not the parsed ids (the line is then written from its own text).
enum class VertexWire;

class STRVertex {
public:
    // nb_info entry of a neighbour about which nothing arrived: written as block 0, worker 0.
    static constexpr std::uint8_t kUnknownBlock = 0xFF;

    // Chunk group of the vertices that stay on this worker (received, or loaded by one worker).
    static constexpr std::size_t kSettled = 0;
    // Chunk group of the vertices bound for `worker` in the next move.
    static std::size_t bound_for(int worker) { return kSettled + 1 + static_cast<std::size_t>(worker); }

    // A vertex with `degree` neighbours (all kUnknownBlock) and room for a kept line; the other
    // fields are zero, the creator's to set.
    static STRVertex* create(std::uint32_t degree, std::uint32_t line_len, std::size_t group = kSettled);
    // v itself when it lies in `group` already, else a copy of v in `group`, v deleted.
    static STRVertex* move_to_group(STRVertex* v, std::size_t group);
    static void operator delete(void* block) { vertex_chunks::release(block); }
    // Only create() makes a vertex: its arrays follow it in the same block.
    static void* operator new(std::size_t) = delete;
    STRVertex(const STRVertex&) = delete;
    STRVertex& operator=(const STRVertex&) = delete;

    int id;
    int blk_id;
    double x;
    double y;

    std::uint32_t degree() const { return degree_; }
    ArrayView<double> weights() { return {reinterpret_cast<double*>(this + 1), degree_}; }
    ArrayView<const double> weights() const { return {reinterpret_cast<const double*>(this + 1), degree_}; }
    ArrayView<int> nbs() { return {reinterpret_cast<int*>(weights().end()), degree_}; }
    ArrayView<const int> nbs() const { return {reinterpret_cast<const int*>(weights().end()), degree_}; }
    // The block of each neighbour (its worker follows from the block), or kUnknownBlock.
    ArrayView<std::uint8_t> nb_info() { return {reinterpret_cast<std::uint8_t*>(nbs().end()), degree_}; }
    ArrayView<const std::uint8_t> nb_info() const {
        return {reinterpret_cast<const std::uint8_t*>(nbs().end()), degree_};
    }
    // Empty for a vertex whose weights are enough to write it.
    ArrayView<char> line() { return {reinterpret_cast<char*>(nb_info().end()), line_len_}; }
    ArrayView<const char> line() const { return {reinterpret_cast<const char*>(nb_info().end()), line_len_}; }

    // The whole block.
    std::size_t byte_size() const { return block_size(degree_, line_len_); }

private:
    STRVertex() = default;
    static std::size_t block_size(std::uint32_t degree, std::uint32_t line_len) {
        return sizeof(STRVertex) + (sizeof(double) + sizeof(int) + 1) * std::size_t{degree} + line_len;
    }
    friend STRVertex* read_vertex(obinstream& m, VertexWire form);

    std::uint32_t degree_;
    std::uint32_t line_len_;
};
static_assert(sizeof(STRVertex) == 32, "the fixed fields have no padding");

// The fields a move carries: those its receiver still needs, as the wire costs more than the copy.
enum class VertexWire {
    // Before the blocks are known: no blk_id and no nb_info, which arrive as zero and unknown.
    // id, x, y, degree n, line length L, the n weights, the n ids, the L line bytes; 28 + 12n + L bytes.
    kById,
    // After the blocks are set: no x and y, which nothing reads any more and arrive as zero.
    // id, blk_id, n, L, the n weights, ids and neighbour blocks, the L line bytes; 16 + 13n + L bytes.
    kByBlock,
};

// A count, then each vertex in `form`.
void write_vertices(ibinstream& m, const std::vector<STRVertex*>& v, VertexWire form);
// New vertices for a count and vertices in `form`; the pointers v held before are left to their owner.
void read_vertices(obinstream& m, std::vector<STRVertex*>& v, VertexWire form);
