// ibinstream and obinstream: the byte streams that messages are encoded into and decoded from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/fatal.h"
#include "runtime/mapped_memory.h"

// A stream of this many bytes or more keeps them in mapped memory, whose pages those of the
// streams before it were: an exchange then writes and receives into pages that are already there.
constexpr std::size_t kMappedStreamBytes = std::size_t{1} << 20;

// Writer stream: a byte array that every operator<< appends to, growing geometrically.
class ibinstream {
public:
    ibinstream() = default;
    ibinstream(const ibinstream&) = delete;
    ibinstream& operator=(const ibinstream&) = delete;
    ~ibinstream() { release(buf_, cap_); }

    std::size_t size() const { return size_; }
    char* get_buffer() const { return buf_; }

    void raw_bytes(const void* bytes, std::size_t n) {
        if (n == 0) return;
        if (size_ + n > cap_) grow(size_ + n);
        std::memcpy(buf_ + size_, bytes, n);
        size_ += n;
    }

    template <class T>
    void raw_value(const T& v) {
        raw_bytes(&v, sizeof(T));
    }

private:
    void grow(std::size_t need) {
        std::size_t cap = cap_ ? cap_ : 64;
        while (cap < need) cap *= 2;
        char* grown;
        if (cap < kMappedStreamBytes) {
            grown = static_cast<char*>(std::realloc(buf_, cap));
            if (grown == nullptr) fatal_error("Out of memory growing a stream to %zu bytes!\n", cap);
        } else {
            grown = static_cast<char*>(map_memory(cap, 1, MappedPages::kOnFirstTouch, MappedContents::kUnspecified));
            if (size_ > 0) std::memcpy(grown, buf_, size_);
            release(buf_, cap_);
        }
        buf_ = grown;
        cap_ = cap;
    }

    static void release(char* buf, std::size_t cap) {
        if (cap < kMappedStreamBytes) {
            std::free(buf);
        } else {
            unmap_memory(buf, cap);
        }
    }

    char* buf_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
};

// Reader stream over a byte array that it owns; decodes in place from `cursor`.
class obinstream {
public:
    // Over an array made with new[], which it takes over.
    obinstream(char* bytes, std::size_t n) : data(bytes), length(n), cursor(0) {}
    // Over n bytes of its own, which the creator fills through `data` before anything is read:
    // mapped memory from kMappedStreamBytes on.
    explicit obinstream(std::size_t n) : obinstream(n < kMappedStreamBytes ? new char[n] : nullptr, n) {
        if (n >= kMappedStreamBytes) {
            mapped_ = MappedMemory(n, MappedPages::kOnFirstTouch, MappedContents::kUnspecified);
            data = static_cast<char*>(mapped_.data());
        }
    }
    obinstream(const obinstream&) = delete;
    obinstream& operator=(const obinstream&) = delete;
    obinstream(obinstream&& o) noexcept
        : data(o.data), length(o.length), cursor(o.cursor), mapped_(std::move(o.mapped_)) {
        o.data = nullptr;
    }
    obinstream& operator=(obinstream&& o) noexcept {
        std::swap(data, o.data);
        length = o.length;
        cursor = o.cursor;
        std::swap(mapped_, o.mapped_);
        return *this;
    }
    ~obinstream() {
        if (mapped_.data() == nullptr) delete[] data;
    }

    bool end() const { return cursor == length; }

    // The next n bytes; reading past the end of the stream ends the job.
    const char* raw_bytes(std::size_t n) {
        if (n > length - cursor)
            fatal_error("Stream read past its end: %zu bytes wanted at offset %zu of %zu!\n", n, cursor, length);
        const char* at = data + cursor;
        cursor += n;
        return at;
    }

    template <class T>
    T raw_value() {
        T v;
        std::memcpy(&v, raw_bytes(sizeof(T)), sizeof(T));
        return v;
    }

    char* data;
    std::size_t length;
    std::size_t cursor;

private:
    // The bytes of `data`, when they are mapped.
    MappedMemory mapped_;
};
