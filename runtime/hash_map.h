// hash_map: the chained int-keyed map whose traversal order is part of the output.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Chained hash map keyed by int whose traversal order is part of the system's output:
// a key's bucket is the key sign-extended to 64 bits, taken unsigned, modulo the bucket count;
// a new entry goes to the front of its chain; traversal is bucket by bucket, each chain from the
// front. A new map has 193 buckets; once it holds more entries than buckets it grows to the next
// prime of the classic table, moving each chain's entries to the fronts of their new chains.
// Entries live in one array and chain by index, so an insert allocates only when the array grows.
template <class K, class V>
class hash_map {
    static_assert(sizeof(K) == 4, "keys are 32-bit ints");

public:
    struct Entry {
        K first;
        V second;
        std::int32_t next;
    };

    class ConstIterator {
    public:
        const Entry& operator*() const { return map_->entries_[node_]; }
        const Entry* operator->() const { return &map_->entries_[node_]; }
        ConstIterator& operator++() {
            node_ = map_->entries_[node_].next;
            if (node_ < 0) advance_from(bucket_ + 1);
            return *this;
        }
        bool operator==(const ConstIterator& o) const { return node_ == o.node_ && bucket_ == o.bucket_; }
        bool operator!=(const ConstIterator& o) const { return !(*this == o); }

    private:
        friend class hash_map;
        ConstIterator(const hash_map* map, std::size_t bucket) : map_(map), bucket_(bucket), node_(-1) {
            advance_from(bucket);
        }
        void advance_from(std::size_t bucket) {
            const std::size_t n = map_->heads_.size();
            for (bucket_ = bucket; bucket_ < n; ++bucket_) {
                node_ = map_->heads_[bucket_];
                if (node_ >= 0) return;
            }
            node_ = -1;
        }
        const hash_map* map_;
        std::size_t bucket_;
        std::int32_t node_;
    };

    hash_map() { set_bucket_count(193); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::size_t bucket_count() const { return heads_.size(); }

    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, heads_.size()); }

    V* find(K key) {
        for (std::int32_t i = heads_[bucket_of(key)]; i >= 0; i = entries_[i].next)
            if (entries_[i].first == key) return &entries_[i].second;
        return nullptr;
    }
    const V* find(K key) const { return const_cast<hash_map*>(this)->find(key); }
    bool count(K key) const { return find(key) != nullptr; }

    // The entry of key, inserted with a value-initialised V when absent.
    V& operator[](K key) {
        if (V* found = find(key)) return *found;
        grow_for(entries_.size() + 1);
        const std::size_t b = bucket_of(key);
        entries_.push_back(Entry{key, V{}, heads_[b]});
        heads_[b] = static_cast<std::int32_t>(entries_.size() - 1);
        return entries_.back().second;
    }

    void reserve(std::size_t n) {
        grow_for(n);
        entries_.reserve(n);
    }

    // Drops every entry and keeps the bucket count.
    void clear() {
        entries_.clear();
        std::fill(heads_.begin(), heads_.end(), -1);
    }

    // Drops every entry and gives back all storage.
    void release() {
        std::vector<Entry>().swap(entries_);
        std::vector<std::int32_t>().swap(heads_);
        set_bucket_count(193);
    }

private:
    static std::uint64_t next_prime(std::uint64_t n) {
        static const std::uint64_t primes[] = {
            53ul,        97ul,        193ul,       389ul,       769ul,        1543ul,       3079ul,
            6151ul,      12289ul,     24593ul,     49157ul,     98317ul,      196613ul,     393241ul,
            786433ul,    1572869ul,   3145739ul,   6291469ul,   12582917ul,   25165843ul,   50331653ul,
            100663319ul, 201326611ul, 402653189ul, 805306457ul, 1610612741ul, 3221225473ul, 4294967291ul};
        for (std::uint64_t p : primes)
            if (p >= n) return p;
        return 4294967291ul;
    }

    void set_bucket_count(std::uint64_t n) {
        heads_.assign(n, -1);
        divisor_ = n;
        reciprocal_ = ~std::uint64_t{0} / n + 1;
        two64_mod_ = (~std::uint64_t{0} % n + 1) % n;
    }

    // x mod divisor for any 32-bit x, by multiplication (exact for 32-bit x and divisor).
    std::uint64_t mod32(std::uint32_t x) const {
        const std::uint64_t low = reciprocal_ * x;
        __extension__ typedef unsigned __int128 Uint128;
        return static_cast<std::uint64_t>((static_cast<Uint128>(low) * divisor_) >> 64);
    }

    std::size_t bucket_of(K key) const {
        const std::int64_t k = static_cast<std::int32_t>(key);
        if (k >= 0) return mod32(static_cast<std::uint32_t>(k));
        // (2^64 - |k|) mod n, without a 64-bit division.
        const std::uint64_t r = mod32(static_cast<std::uint32_t>(-k));
        return r <= two64_mod_ ? two64_mod_ - r : two64_mod_ + divisor_ - r;
    }

    void grow_for(std::size_t wanted) {
        if (wanted <= heads_.size()) return;
        std::vector<std::int32_t> old_heads;
        old_heads.swap(heads_);
        set_bucket_count(next_prime(wanted));
        for (std::int32_t first : old_heads) {
            while (first >= 0) {
                Entry& e = entries_[first];
                const std::int32_t rest = e.next;
                const std::size_t b = bucket_of(e.first);
                e.next = heads_[b];
                heads_[b] = first;
                first = rest;
            }
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::int32_t> heads_;
    std::uint64_t divisor_ = 0;
    std::uint64_t reciprocal_ = 0;
    std::uint64_t two64_mod_ = 0;
};
