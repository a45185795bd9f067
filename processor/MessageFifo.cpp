/*
 * Ring of length-prefixed records for one writer and one reader, each moving only its own
 * position. write stores a 4-byte length and the payload, then publishes the new end with a
 * release store. read acquires that end, copies one record out and advances its own position.
 * Equal positions mean empty, so the writer never lets its position reach the reader's. A record
 * that would not fit before the end is put at 0, after a FIFO_WRAP_MARKER.
 */
#include "MessageFifo.h"

MessageFifo::MessageFifo (unsigned capacityBytes)
{
    // Size rounded up to a multiple of 4, e.g. 10 becomes 12.
    const auto rounded = (static_cast<size_t> (capacityBytes) + 3u) & ~static_cast<size_t> (3u);
    // Positions are 32-bit; a ring that large would make them wrap.
    jassert (rounded <= (size_t) std::numeric_limits<int32_t>::max());
    if (rounded > 0)
        data.setSize (juce::jmin (rounded, (size_t) 0x7ffffffc), false);
}

bool MessageFifo::write (const void* bytes, int numBytes) noexcept
{
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0))
        return false;

    const auto capacity = static_cast<uint64_t> (data.getSize());
    const auto r = static_cast<uint64_t> (recordSize (static_cast<uint32_t> (numBytes)));
    const auto w = static_cast<uint64_t> (static_cast<uint32_t> (writePos.load (std::memory_order_relaxed)));
    const auto rd = static_cast<uint64_t> (static_cast<uint32_t> (readPos.load (std::memory_order_acquire)));

    auto* base = static_cast<char*> (data.getData());
    uint64_t at = 0;

    if (rd > w)
    {
        // The writer is behind the reader after a wrap: the record must end strictly before rd,
        // since ending on it would make the ring look empty.
        if (w + r >= rd)
            return false;
        at = w;
    }
    else if (w + r < capacity)
    {
        at = w;
    }
    else if (r < rd)
    {
        const int32_t marker = FIFO_WRAP_MARKER;
        std::memcpy (base + w, &marker, 4);
        at = 0;
    }
    else
    {
        return false;
    }

    const int32_t length = numBytes;
    std::memcpy (base + at, &length, 4);
    if (numBytes > 0)
        std::memcpy (base + at + 4, bytes, static_cast<size_t> (numBytes));

    writePos.store (static_cast<int32_t> (at + r), std::memory_order_release);
    return true;
}

bool MessageFifo::read (juce::MemoryBlock& dest)
{
    const auto w = writePos.load (std::memory_order_acquire);
    const auto rd = readPos.load (std::memory_order_relaxed);
    if (rd == w)
        return false;

    const auto capacity = static_cast<int64_t> (data.getSize());
    const auto* base = static_cast<const char*> (data.getData());

    int64_t start = rd;
    int32_t n = 0;
    std::memcpy (&n, base + start, 4);
    // The writer wrapped here, so the record starts at offset 0.
    if (n == FIFO_WRAP_MARKER)
    {
        start = 0;
        std::memcpy (&n, base, 4);
    }

    // Only this ring's own writer fills it, but a length that runs past the
    // end would make the copy below read outside the block: drop everything
    // written so far rather than trust it.
    if (n < 0 || start + 4 + static_cast<int64_t> (n) > capacity)
    {
        readPos.store (w, std::memory_order_release);
        return false;
    }

    if (n > 0)
        dest.replaceAll (base + start + 4, static_cast<size_t> (n));

    readPos.store (static_cast<int32_t> (start + recordSize (static_cast<uint32_t> (n))), std::memory_order_release);
    return true;
}
