#include "grid/str_vertex.h"

#include <cstring>
#include <new>

#include "runtime/codec.h"

STRVertex* STRVertex::create(std::uint32_t degree, std::uint32_t line_len, std::size_t group) {
    STRVertex* v = ::new (vertex_chunks::allocate(block_size(degree, line_len), group)) STRVertex();
    v->degree_ = degree;
    v->line_len_ = line_len;
    std::memset(v->nb_info().begin(), UNKNOWN_BLOCK, degree);
    return v;
}

STRVertex* STRVertex::move_to_group(STRVertex* v, std::size_t group) {
    const std::size_t bytes = v->byte_size();
    void* block = vertex_chunks::allocate(bytes, group);
    std::memcpy(block, static_cast<const void*>(v), bytes);
    delete v;
    return static_cast<STRVertex*>(block);
}

ibinstream& operator<<(ibinstream& m, const STRVertex& v) {
    m.raw_bytes(&v, v.byte_size());
    return m;
}

STRVertex* read_vertex(obinstream& m) {
    STRVertex fixed;
    std::memcpy(static_cast<void*>(&fixed), m.raw_bytes(sizeof(STRVertex)), sizeof(STRVertex));
    const std::size_t rest = fixed.byte_size() - sizeof(STRVertex);
    const char* arrays = m.raw_bytes(rest);
    STRVertex* v = STRVertex::create(fixed.degree_, fixed.line_len_);
    std::memcpy(static_cast<void*>(v), &fixed, sizeof(STRVertex));
    std::memcpy(static_cast<void*>(v + 1), arrays, rest);
    return v;
}

obinstream& operator>>(obinstream& m, std::vector<STRVertex*>& v) {
    std::size_t n;
    m >> n;
    // Every vertex takes at least its fixed fields, so a larger count cannot be this stream's.
    if (n > (m.length - m.cursor) / sizeof(STRVertex))
        fatal_error("Stream read past its end: %zu vertices wanted at offset %zu of %zu!\n", n, m.cursor, m.length);
    v.resize(n);
    for (STRVertex*& e : v) e = read_vertex(m);
    return m;
}
