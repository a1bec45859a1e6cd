// BVertex: the base of the vertex records.
#pragma once

#include <vector>

// Base of the vertex records: one compute hook over the vertex's messages. Records are deleted
// through their own type, so the base has no virtual destructor.
template <class KeyT, class ValueT, class MessageT>
class BVertex {
public:
    // Not called by the job; part of the vertex records' interface.
    virtual void compute(std::vector<MessageT>& messages) = 0;

protected:
    BVertex() = default;
    BVertex(const BVertex&) = default;
    BVertex& operator=(const BVertex&) = default;
    ~BVertex() = default;
};
