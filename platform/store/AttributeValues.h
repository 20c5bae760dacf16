#pragma once

#include <QVariant>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The attribute values of one stored object, by attribute index, in one block shared
// copy-on-write: a copy (a report context's counterpart, the last saved state kept for undo and
// change tracking) costs one reference count, and the first write to either side gives that side
// its own block. A shared block is never written, so contexts on different threads may read the
// values they share.
//
// A reference read from it holds until the next write through the same holder.
class AttributeValues
{
public:
    AttributeValues() = default;
    explicit AttributeValues(size_t count); // that many missing values
    AttributeValues(const AttributeValues &other) noexcept;
    AttributeValues(AttributeValues &&other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    AttributeValues &operator=(const AttributeValues &other) noexcept;
    AttributeValues &operator=(AttributeValues &&other) noexcept;
    ~AttributeValues();

    size_t size() const { return m_block ? m_block->size : 0; }
    const QVariant &operator[](size_t index) const { return m_block->values()[index]; }
    // The slot to write, after taking a block of its own when this one is shared.
    QVariant &writable(size_t index)
    {
        detach();
        return m_block->values()[index];
    }
    void set(size_t index, QVariant value) { writable(index) = std::move(value); }
    // Whether both hold the very same block (then every value is the same).
    bool sharesBlockWith(const AttributeValues &other) const { return m_block && m_block == other.m_block; }

private:
    struct Block
    {
        std::atomic<int> references;
        uint32_t size;
        QVariant *values() { return reinterpret_cast<QVariant *>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(QVariant) == 0);

    static Block *allocate(size_t count);
    static void release(Block *block);
    void detach()
    {
        // Acquire: the other holders' reads of the block happen before it is written here.
        if (m_block && m_block->references.load(std::memory_order_acquire) != 1)
            detachShared();
    }
    void detachShared();

    Block *m_block = nullptr;
};
