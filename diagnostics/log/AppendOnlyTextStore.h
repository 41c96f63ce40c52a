#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <deque>
#include <memory>

// Byte strings that are only ever appended, packed into large chunks: a log of
// millions of entries costs little more than its text, and appending never moves
// what is already stored.
//
// With a capacity the store is a ring: once its chunks and entry records would hold
// more than that many bytes, the oldest chunk leaves with every entry in it, oldest
// first, and the store counts what left. The newest entry always stays, however large.
class AppendOnlyTextStore {
public:
    static constexpr std::size_t Unbounded = SIZE_MAX;

    explicit AppendOnlyTextStore(std::size_t capacity = Unbounded) : capacity_(capacity) {}

    // `tag`: a number kept beside the text (the communication line's colour).
    void append(QByteArrayView text, std::uint32_t tag = 0);
    // The entries held now, oldest first; `index` counts from the oldest held.
    qsizetype size() const { return static_cast<qsizetype>(spans_.size()); }
    QByteArray at(qsizetype index) const;
    std::uint32_t tagAt(qsizetype index) const;

    // The entries that left the ring so far.
    qsizetype droppedEntries() const { return droppedEntries_; }

    // The memory the store has taken for its chunks and entries.
    std::size_t heldBytes() const;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    struct Span {
        // Counted from the first chunk the store ever made.
        std::uint32_t chunk;
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t tag;
    };

    Chunk& chunkFor(std::size_t length);
    void dropOldestChunk();
    const Span& span(qsizetype index) const { return spans_.at(static_cast<std::size_t>(index)); }

    std::size_t capacity_;
    std::deque<Chunk> chunks_;
    std::deque<Span> spans_;
    // The number of the oldest chunk held.
    std::uint32_t firstChunk_ = 0;
    std::size_t chunkBytes_ = 0;
    qsizetype droppedEntries_ = 0;
};
