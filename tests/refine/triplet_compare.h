// Comparing and printing triplets in tests.
#pragma once

#include <ostream>
#include <vector>

#include "runtime/array_view.h"
#include "runtime/records.h"

// Lets tests compare and print triplets, alone or in vectors.
inline bool operator==(const triplet& a, const triplet& b) { return a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3; }

inline void PrintTo(const triplet& t, std::ostream* os) { *os << "(" << t.v1 << ", " << t.v2 << ", " << t.v3 << ")"; }

// Copies the entries, giving a vector that supports whole-list comparison.
inline std::vector<triplet> entries(ArrayView<triplet> span) { return std::vector<triplet>(span.begin(), span.end()); }
