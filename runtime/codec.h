// The wire encoding of values, records, strings, vectors and hash maps.
#pragma once

// The wire encoding: native byte order, no padding or tags; every count and string length
// is an unsigned 8-byte integer in front of its elements.

#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/binstream.h"
#include "runtime/hash_map.h"
#include "runtime/records.h"

// True for types whose wire form is exactly their bytes in memory, so that vectors of them
// travel as one copy; a record type opts in by specialising it.
template <class T>
struct WireIsMemory : std::false_type {};
template <>
struct WireIsMemory<int> : std::true_type {};
template <>
struct WireIsMemory<double> : std::true_type {};
template <>
struct WireIsMemory<triplet> : std::true_type {};
template <>
struct WireIsMemory<msgpair<int, triplet>> : std::true_type {};
template <>
struct WireIsMemory<intpair> : std::true_type {};
template <>
struct WireIsMemory<inttriplet> : std::true_type {};
template <>
struct WireIsMemory<vwpair> : std::true_type {};

static_assert(sizeof(triplet) == 12 && sizeof(msgpair<int, triplet>) == 16, "records must have no padding");

// Bulk copies carry byte counts that must fit a signed 32-bit int.
inline void check_bulk_size(std::uint64_t bytes) {
    if (bytes > static_cast<std::uint64_t>(INT_MAX))
        fatal_error("Value of %llu bytes is too large for one transfer (limit %d bytes)!\n",
                    static_cast<unsigned long long>(bytes), INT_MAX);
}

// ---- scalars

inline ibinstream& operator<<(ibinstream& m, char c) {
    m.raw_value(c);
    return m;
}
inline obinstream& operator>>(obinstream& m, char& c) {
    c = m.raw_value<char>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, bool b) {
    m.raw_value(b);
    return m;
}
inline obinstream& operator>>(obinstream& m, bool& b) {
    b = m.raw_value<char>() != 0;
    return m;
}

inline ibinstream& operator<<(ibinstream& m, int i) {
    m.raw_value(i);
    return m;
}
inline obinstream& operator>>(obinstream& m, int& i) {
    i = m.raw_value<int>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, std::size_t n) {
    m.raw_value(n);
    return m;
}
inline obinstream& operator>>(obinstream& m, std::size_t& n) {
    n = m.raw_value<std::size_t>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, double d) {
    m.raw_value(d);
    return m;
}
inline obinstream& operator>>(obinstream& m, double& d) {
    d = m.raw_value<double>();
    return m;
}

// ---- records

inline ibinstream& operator<<(ibinstream& m, const triplet& t) {
    m.raw_value(t);
    return m;
}
inline obinstream& operator>>(obinstream& m, triplet& t) {
    t = m.raw_value<triplet>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, const msgpair<int, triplet>& p) {
    m.raw_value(p);
    return m;
}
inline obinstream& operator>>(obinstream& m, msgpair<int, triplet>& p) {
    p = m.raw_value<msgpair<int, triplet>>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, const intpair& p) {
    m.raw_value(p);
    return m;
}
inline obinstream& operator>>(obinstream& m, intpair& p) {
    p = m.raw_value<intpair>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, const inttriplet& t) {
    m.raw_value(t);
    return m;
}
inline obinstream& operator>>(obinstream& m, inttriplet& t) {
    t = m.raw_value<inttriplet>();
    return m;
}

inline ibinstream& operator<<(ibinstream& m, const vwpair& p) {
    m.raw_value(p);
    return m;
}
inline obinstream& operator>>(obinstream& m, vwpair& p) {
    p = m.raw_value<vwpair>();
    return m;
}

// ---- strings

inline ibinstream& operator<<(ibinstream& m, const std::string& s) {
    check_bulk_size(s.size());
    m << s.size();
    m.raw_bytes(s.data(), s.size());
    return m;
}
inline obinstream& operator>>(obinstream& m, std::string& s) {
    std::size_t n;
    m >> n;
    check_bulk_size(n);
    const char* bytes = m.raw_bytes(n);
    s.assign(bytes, n);
    return m;
}

// ---- vectors

template <class T>
ibinstream& operator<<(ibinstream& m, const std::vector<T>& v) {
    m << v.size();
    if constexpr (WireIsMemory<T>::value) {
        check_bulk_size(static_cast<std::uint64_t>(v.size()) * sizeof(T));
        m.raw_bytes(v.data(), v.size() * sizeof(T));
    } else {
        for (const T& e : v) m << e;
    }
    return m;
}

template <class T>
obinstream& operator>>(obinstream& m, std::vector<T>& v) {
    std::size_t n;
    m >> n;
    if constexpr (WireIsMemory<T>::value) {
        if (n > (m.length - m.cursor) / sizeof(T))
            fatal_error("Stream read past its end: %zu elements of %zu bytes wanted at offset %zu of %zu!\n", n,
                        sizeof(T), m.cursor, m.length);
        check_bulk_size(static_cast<std::uint64_t>(n) * sizeof(T));
        const char* bytes = m.raw_bytes(n * sizeof(T));
        v.resize(n);
        if (n) std::memcpy(v.data(), bytes, n * sizeof(T));
    } else {
        // Every element takes at least one byte, so a larger count cannot be this stream's.
        if (n > m.length - m.cursor)
            fatal_error("Stream read past its end: %zu elements wanted at offset %zu of %zu!\n", n, m.cursor, m.length);
        v.resize(n);
        for (T& e : v) m >> e;
    }
    return m;
}

// A vertex pointer travels as the vertex; the reader allocates a new one per element and leaves
// the pointers the vector held before to their owner.
template <class T>
ibinstream& operator<<(ibinstream& m, const std::vector<T*>& v) {
    m << v.size();
    for (const T* e : v) m << *e;
    return m;
}

template <class T>
obinstream& operator>>(obinstream& m, std::vector<T*>& v) {
    std::size_t n;
    m >> n;
    if (n > m.length - m.cursor)
        fatal_error("Stream read past its end: %zu vertices wanted at offset %zu of %zu!\n", n, m.cursor, m.length);
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = new T();
        m >> *v[i];
    }
    return m;
}

// ---- hash maps: the entries in traversal order; a map read merges into its target.

template <class K, class V>
ibinstream& operator<<(ibinstream& m, const hash_map<K, V>& h) {
    m << h.size();
    for (const auto& e : h) m << e.first << e.second;
    return m;
}

template <class K, class V>
obinstream& operator>>(obinstream& m, hash_map<K, V>& h) {
    std::size_t n;
    m >> n;
    for (std::size_t i = 0; i < n; ++i) {
        K key;
        m >> key;
        m >> h[key];
    }
    return m;
}
