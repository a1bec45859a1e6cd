// VertexStore: the storage behind a round-2 worker's vertices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "refine/arena.h"
#include "refine/kept_line.h"
#include "refine/str2_vertex.h"
#include "runtime/array_view.h"

// The storage behind a worker's vertices: the records, their entries as loaded and their kept
// text, each in an arena of its own, all given back when the store goes.
class VertexStore {
public:
    STR2Vertex* new_vertex() { return new (records_.take(1)) STR2Vertex; }

    ArrayView<triplet> keep_entries(const std::vector<triplet>& entries) {
        triplet* run = entries_.take(entries.size());
        std::copy(entries.begin(), entries.end(), run);
        return ArrayView<triplet>(run, entries.size());
    }

    KeptLine keep_text(const char* text, std::size_t size, bool id_weight_pairs) {
        char* run = text_.take(size);
        std::copy(text, text + size, run);
        return KeptLine{run, static_cast<std::uint32_t>(size), id_weight_pairs};
    }

    // Moves the vertex at index i of `vertices`, in the order the store made them, to index
    // moved_to[i], copying the records and their entries into new storage in that order: the
    // passes after the move then read them in order instead of all over memory. The copies are
    // written, not read, out of order, which costs far less, and the old storage is given back
    // chunk by chunk as the reading passes it. The text stays where it is: only the dump reads
    // it, once, and asks for it ahead (see prefetch_text), which costs less than a copy. The
    // vertices move range by range, each range one that moved_to maps onto itself (a block, when
    // the moves keep to blocks), and each gets its new storage only when the move reaches it:
    // the pages of the ranges before it, given back by then, take its copies.
    void move_into_order(std::vector<STR2Vertex*>& vertices, const std::vector<int>& moved_to) {
        const std::size_t n = vertices.size();
        // Where the entries of the vertex moving to k start.
        std::vector<std::size_t> first(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) first[moved_to[i] + 1] = vertices[i]->edges.size();
        for (std::size_t k = 0; k < n; ++k) first[k + 1] += first[k];
        Arena<STR2Vertex> records;
        Arena<triplet> entries;
        for (std::size_t begin = 0; begin < n;) {
            const std::size_t end = closed_range_end(moved_to, begin);
            // What the ranges before left behind serves the new storage of this one.
            release_chunks_before(*vertices[begin]);
            // The range's new storage: a vertex moving to k finds its places at k's less the first's.
            STR2Vertex* const placed = records.take(end - begin);
            triplet* const placed_entries = entries.take(first[end] - first[begin]);
            for (std::size_t i = begin; i < end; ++i) {
                // The places written are asked for ahead: where the vertex moving this far ahead
                // finds its start, its record, and (at half the distance) its entries.
                if (i + kWriteAhead < end) {
                    __builtin_prefetch(&first[moved_to[i + kWriteAhead]]);
                    __builtin_prefetch(placed + (moved_to[i + kWriteAhead] - begin), 1);
                }
                if (i + kWriteAhead / 2 < end)
                    __builtin_prefetch(placed_entries + (first[moved_to[i + kWriteAhead / 2]] - first[begin]), 1);
                const STR2Vertex* v = vertices[i];
                if (i % kReleaseStride == 0) release_chunks_before(*v);
                STR2Vertex* copy = new (placed + (moved_to[i] - begin)) STR2Vertex(*v);
                triplet* const copied_entries = placed_entries + (first[moved_to[i]] - first[begin]);
                std::copy(v->edges.begin(), v->edges.end(), copied_entries);
                copy->edges = ArrayView<triplet>(copied_entries, v->edges.size());
            }
            // The range holds every index that its vertices moved to, and no later one reads them.
            for (std::size_t k = begin; k < end; ++k) vertices[k] = placed + (k - begin);
            begin = end;
        }
        records_ = std::move(records);
        entries_ = std::move(entries);
    }

    // Asks for the kept text of v, for a pass that reads the texts in an order of its own.
    static void prefetch_text(const STR2Vertex& v) {
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(v.line.text);
        for (std::uintptr_t line = begin & ~(kCacheLine - 1); line < begin + v.line.size; line += kCacheLine)
            __builtin_prefetch(reinterpret_cast<const char*>(line));
    }

private:
    static constexpr std::size_t kReleaseStride = 1 << 16;
    static constexpr std::size_t kWriteAhead = 16;
    static constexpr std::uintptr_t kCacheLine = 64;
    // The fewest vertices a range of the move takes, so that short ranges cost no storage runs of
    // their own.
    static constexpr std::size_t kLeastRange = 1 << 14;

    // The end of the shortest range from `begin` on, of at least kLeastRange vertices or up to the
    // end, that moved_to maps onto itself; the ranges before `begin` are such ranges.
    static std::size_t closed_range_end(const std::vector<int>& moved_to, std::size_t begin) {
        const std::size_t n = moved_to.size();
        std::size_t end = begin;
        std::size_t reach = begin;
        do {
            reach = std::max(reach, static_cast<std::size_t>(moved_to[end]));
            ++end;
        } while (end < n && (end <= reach || end - begin < kLeastRange));
        return end;
    }

    // The storage of the vertices made before v, which a pass in that order no longer needs.
    void release_chunks_before(const STR2Vertex& v) {
        records_.release_chunks_before(&v);
        if (!v.edges.empty()) entries_.release_chunks_before(v.edges.begin());
    }

    Arena<STR2Vertex> records_;
    Arena<triplet> entries_;
    Arena<char> text_;
};
