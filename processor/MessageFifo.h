#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/*  Lock-free single-producer, single-consumer ring of byte records.

    Each record is a 32-bit length, the payload and padding to a multiple of
    4 bytes; the length -1 at a record start sends the reader back to offset 0.
    Every record leaves at least 4 bytes free behind it, so a full ring never
    looks empty and there is always room for a wrap marker.

    One thread writes, one thread reads; neither ever waits. The write side
    allocates nothing.
*/
class MessageFifo
{
public:
    static constexpr int32_t FIFO_WRAP_MARKER = -1;

    explicit MessageFifo (unsigned capacityBytes);

    // Appends one record; false (and nothing changed) when there is no room
    // or the length is negative.
    bool write (const void* bytes, int numBytes) noexcept;

    // Takes the oldest record into dest; false when the ring is empty. A
    // zero-length record leaves dest as it was. A length that cannot belong
    // to this ring empties it instead of reading past the end.
    bool read (juce::MemoryBlock& dest);

    size_t getCapacity() const noexcept { return data.getSize(); }

    // For tests of the byte layout.
    const juce::MemoryBlock& getRawData() const noexcept { return data; }
    int32_t getWritePosition() const noexcept { return writePos.load (std::memory_order_acquire); }
    int32_t getReadPosition() const noexcept { return readPos.load (std::memory_order_acquire); }

private:
    static uint32_t recordSize (uint32_t payloadBytes) noexcept { return 4u + ((payloadBytes + 3u) & ~3u); }

    juce::MemoryBlock data;
    std::atomic<int32_t> writePos { 0 };
    std::atomic<int32_t> readPos { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageFifo)
};
