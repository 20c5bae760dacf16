/*
 * Manages the reference-counted block behind copy-on-write attribute values. Copies only raise the
 * count, the last release destroys the values and frees the memory, and a write to a shared block
 * goes through detachShared() first.
 */
#include "platform/store/AttributeValues.h"

#include <new>

AttributeValues::AttributeValues(size_t count) : m_block(allocate(count))
{
    for (size_t i = 0; i < count; ++i)
        new (m_block->values() + i) QVariant();
}

AttributeValues::AttributeValues(const AttributeValues &other) noexcept : m_block(other.m_block)
{
    if (m_block)
        m_block->references.fetch_add(1, std::memory_order_relaxed);
}

AttributeValues &AttributeValues::operator=(const AttributeValues &other) noexcept
{
    // Counted up before the release, so that assigning a holder to itself cannot free its own
    // block.
    if (other.m_block)
        other.m_block->references.fetch_add(1, std::memory_order_relaxed);
    release(m_block);
    m_block = other.m_block;
    return *this;
}

AttributeValues &AttributeValues::operator=(AttributeValues &&other) noexcept
{
    if (this != &other) {
        release(m_block);
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

AttributeValues::~AttributeValues()
{
    release(m_block);
}

AttributeValues::Block *AttributeValues::allocate(size_t count)
{
    // One allocation holds the header and the slots behind it; the slots are raw memory until the
    // caller constructs them.
    void *memory = ::operator new(sizeof(Block) + count * sizeof(QVariant));
    Block *block = new (memory) Block;
    block->references.store(1, std::memory_order_relaxed);
    block->size = uint32_t(count);
    return block;
}

void AttributeValues::release(Block *block)
{
    if (!block || block->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    QVariant *values = block->values();
    for (uint32_t i = 0; i < block->size; ++i)
        values[i].~QVariant();
    block->~Block();
    ::operator delete(block);
}

void AttributeValues::detachShared()
{
    Block *own = allocate(m_block->size);
    const QVariant *from = m_block->values();
    uint32_t built = 0;
    try {
        for (; built < m_block->size; ++built)
            new (own->values() + built) QVariant(from[built]);
    } catch (...) {
        // Limits release() to the slots already built. The old block is still held, so the holder
        // keeps its values.
        own->size = built;
        release(own);
        throw;
    }
    release(m_block);
    m_block = own;
}
