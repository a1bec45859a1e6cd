// Block: the base of the block records.
#pragma once

#include <vector>

// Base of the block records: one compute hook over the block's messages and vertices. Blocks
// are deleted through their own type, so the base has no virtual destructor.
template <class ValueT, class VertexT, class MessageT>
class Block {
public:
    // Not called by the job; part of the block records' interface.
    virtual void compute(std::vector<MessageT>& messages, std::vector<VertexT*>& vertices) = 0;

protected:
    Block() = default;
    Block(const Block&) = default;
    Block& operator=(const Block&) = default;
    ~Block() = default;
};
