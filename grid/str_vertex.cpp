// Creating, moving and encoding round 1's vertex records.
#include "grid/str_vertex.h"

#include <cstring>
#include <new>

#include "runtime/codec.h"

// Sizes the block once for the fixed fields and arrays together, so degree and line length are
// final from here on. The empty parentheses zero the fixed fields, but weights, ids and line bytes
// stay unset until the caller fills them.
STRVertex* STRVertex::create(std::uint32_t degree, std::uint32_t line_len, std::size_t group) {
    STRVertex* v = ::new (vertex_chunks::allocate(block_size(degree, line_len), group)) STRVertex();
    // Both lengths go in before nb_info() is called, because the accessors work out where each
    // array starts from degree_.
    v->degree_ = degree;
    v->line_len_ = line_len;
    std::memset(v->nb_info().begin(), kUnknownBlock, degree);
    return v;
}

// A plain byte copy is enough, since the arrays are found relative to the vertex itself and no
// pointer into the block is stored. After a real move the old pointer and every view taken from it
// are dead, so callers must go on with the returned one.
STRVertex* STRVertex::move_to_group(STRVertex* v, std::size_t group) {
    if (vertex_chunks::group_of(v) == group) return v;
    const std::size_t bytes = v->byte_size();
    void* block = vertex_chunks::allocate(bytes, group);
    std::memcpy(block, static_cast<const void*>(v), bytes);
    delete v;
    return static_cast<STRVertex*>(block);
}

namespace {

// The fixed fields of the move by block; those of the move by id go one by one, as their
// doubles would leave a gap after the id.
struct ByBlockFields {
    int id;
    int blk_id;
    std::uint32_t degree;
    std::uint32_t line_len;
};
// The struct crosses the wire as raw memory, so padding would send unset bytes and change the
// layout.
static_assert(sizeof(ByBlockFields) == 16, "ByBlockFields has no padding");

template <class T>
void put(char*& at, const T& value) {
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}
template <class T>
T take(const char*& at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}
// 4 + 16 + 8 = 28 bytes.
constexpr std::size_t kByIdBytes = sizeof(int) + 2 * sizeof(double) + 2 * sizeof(std::uint32_t);

void write_vertex(ibinstream& m, const STRVertex& v, VertexWire form) {
    const char* weights = reinterpret_cast<const char*>(v.weights().begin());
    const std::uint32_t line_len = static_cast<std::uint32_t>(v.line().size());
    if (form == VertexWire::kById) {
        char fixed[kByIdBytes];
        char* at = fixed;
        put(at, v.id);
        put(at, v.x);
        put(at, v.y);
        put(at, v.degree());
        put(at, line_len);
        m.raw_bytes(fixed, kByIdBytes);
        // Ids directly follow weights in the block, so one write takes both: 36 bytes for degree
        // 3.
        m.raw_bytes(weights, (sizeof(double) + sizeof(int)) * std::size_t{v.degree()});
        m.raw_bytes(v.line().begin(), line_len);
    } else {
        const ByBlockFields fixed{v.id, v.blk_id, v.degree(), line_len};
        m.raw_bytes(&fixed, sizeof(fixed));
        // Runs from the first weight to the end of the line, taking in ids and neighbour blocks:
        // 13 * 3 + 10 = 49 bytes for degree 3 and a line of 10.
        m.raw_bytes(weights, static_cast<std::size_t>(v.line().end() - weights));
    }
}

}  // namespace

// Takes the pieces in the order write_vertex put them. The form is not in the stream, so both
// sides must agree on it.
STRVertex* read_vertex(obinstream& m, VertexWire form) {
    STRVertex* v;
    if (form == VertexWire::kById) {
        const char* at = m.raw_bytes(kByIdBytes);
        const int id = take<int>(at);
        const double x = take<double>(at);
        const double y = take<double>(at);
        const std::uint32_t degree = take<std::uint32_t>(at);
        const std::uint32_t line_len = take<std::uint32_t>(at);
        const std::size_t pairs = (sizeof(double) + sizeof(int)) * std::size_t{degree};
        const char* arrays = m.raw_bytes(pairs);
        const char* line = m.raw_bytes(line_len);
        v = STRVertex::create(degree, line_len);
        v->id = id;
        v->x = x;
        v->y = y;
        std::memcpy(static_cast<void*>(v + 1), arrays, pairs);
        std::memcpy(v->line().begin(), line, line_len);
    } else {
        ByBlockFields fixed;
        std::memcpy(&fixed, m.raw_bytes(sizeof(ByBlockFields)), sizeof(ByBlockFields));
        const std::size_t rest = STRVertex::block_size(fixed.degree, fixed.line_len) - sizeof(STRVertex);
        const char* arrays = m.raw_bytes(rest);
        v = STRVertex::create(fixed.degree, fixed.line_len);
        v->id = fixed.id;
        v->blk_id = fixed.blk_id;
        // Also replaces the unknown marks that create() put into nb_info.
        std::memcpy(static_cast<void*>(v + 1), arrays, rest);
    }
    return v;
}

void write_vertices(ibinstream& m, const std::vector<STRVertex*>& v, VertexWire form) {
    m << v.size();
    for (const STRVertex* e : v) write_vertex(m, *e, form);
}

void read_vertices(obinstream& m, std::vector<STRVertex*>& v, VertexWire form) {
    std::size_t n;
    m >> n;
    // Every vertex takes at least its fixed fields, so a larger count cannot be this stream's.
    if (n > (m.length - m.cursor) / sizeof(ByBlockFields))
        fatal_error("Stream read past its end: %zu vertices wanted at offset %zu of %zu!\n", n, m.cursor, m.length);
    // The check above bounds this allocation: with 160 bytes left, at most 10 vertices pass.
    v.resize(n);
    for (STRVertex*& e : v) e = read_vertex(m, form);
}
