/*
 * Packs appended byte strings into chunks of at least 1 MiB and records each entry as a span of
 * chunk number, offset, length and tag; reading an entry copies its bytes out. Under a capacity,
 * append drops whole oldest chunks with their spans, so entries leave in the order they came.
 */
#include "diagnostics/log/AppendOnlyTextStore.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kChunkCapacity = std::size_t{1} << 20;
}

AppendOnlyTextStore::Chunk& AppendOnlyTextStore::chunkFor(std::size_t length) {
    // Only the newest chunk takes new entries: if it has 100 bytes free and the entry needs 200, a
    // new chunk is made and those 100 bytes stay unused.
    if (!chunks_.empty() && chunks_.back().capacity - chunks_.back().used >= length)
        return chunks_.back();
    // An entry larger than a chunk gets a chunk of its own size.
    const std::size_t capacity = std::max(kChunkCapacity, length);
    // The bytes are left uninitialised; only those written by append are ever read.
    chunks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    chunkBytes_ += capacity;
    return chunks_.back();
}

void AppendOnlyTextStore::append(QByteArrayView text, std::uint32_t tag) {
    const auto length = static_cast<std::size_t>(text.size());
    // Either step may fail for lack of memory; neither leaves a half-stored entry
    // (a fresh chunk left unused is taken by the next entry).
    Chunk& chunk = chunkFor(length);
    // The chunk number is absolute, so it stays valid as older chunks leave; at subtracts
    // firstChunk_ to find the deque position.
    spans_.push_back({static_cast<std::uint32_t>(firstChunk_ + chunks_.size() - 1),
                      static_cast<std::uint32_t>(chunk.used), static_cast<std::uint32_t>(length),
                      tag});
    if (length > 0)
        std::memcpy(chunk.bytes.get() + chunk.used, text.data(), length);
    chunk.used += length;
    // The last chunk, which holds the entry just stored, is never dropped. With a 16 MiB capacity
    // and 1 MiB chunks, making the sixteenth chunk drops the first, since 16 MiB of chunks plus
    // any span exceeds it.
    while (chunks_.size() > 1 && chunkBytes_ + spans_.size() * sizeof(Span) > capacity_)
        dropOldestChunk();
}

void AppendOnlyTextStore::dropOldestChunk() {
    // Spans are in chunk order, so those of the oldest chunk are all at the front.
    while (!spans_.empty() && spans_.front().chunk == firstChunk_) {
        ++droppedEntries_;
        spans_.pop_front();
    }
    chunkBytes_ -= chunks_.front().capacity;
    chunks_.pop_front();
    ++firstChunk_;
}

QByteArray AppendOnlyTextStore::at(qsizetype index) const {
    const Span& entry = span(index);
    return QByteArray(chunks_[entry.chunk - firstChunk_].bytes.get() + entry.offset, entry.length);
}

std::uint32_t AppendOnlyTextStore::tagAt(qsizetype index) const {
    return span(index).tag;
}

std::size_t AppendOnlyTextStore::heldBytes() const {
    return chunkBytes_ + chunks_.size() * sizeof(Chunk) + spans_.size() * sizeof(Span);
}
