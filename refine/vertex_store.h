#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "refine/arena.h"
#include "refine/kept_line.h"
#include "refine/str2_vertex.h"
#include "refine/triplet_span.h"

// The storage behind a worker's vertices: the records, their entries as loaded and their kept
// text, each in an arena of its own, all given back when the store goes.
class VertexStore {
public:
    STR2Vertex* new_vertex() { return new (records_.take(1)) STR2Vertex; }

    TripletSpan keep_entries(const std::vector<triplet>& entries) {
        triplet* run = entries_.take(entries.size());
        std::copy(entries.begin(), entries.end(), run);
        return TripletSpan(run, entries.size());
    }

    KeptLine keep_text(const char* text, std::size_t size, bool id_weight_pairs) {
        char* run = text_.take(size);
        std::copy(text, text + size, run);
        return KeptLine{run, static_cast<std::uint32_t>(size), id_weight_pairs};
    }

private:
    Arena<STR2Vertex> records_;
    Arena<triplet> entries_;
    Arena<char> text_;
};
