/*
 * Checks MessageFifo, a byte ring that stores each record as a 4-byte length word followed by the
 * payload padded to a multiple of four bytes, and reads each record back whole into a
 * juce::MemoryBlock. A record goes at the write position only if it ends strictly below the
 * capacity. Otherwise a wrap marker is written there and the record goes to offset 0, which it may
 * only do if it ends strictly before the read position, so the writer never reaches the reader and
 * a full ring never looks empty. The tests trace positions byte by byte through the raw storage.
 * They also try bad lengths, both passed in and planted in the ring, and end with one producer
 * thread and one consumer thread.
 */
#include "MessageFifo.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Copies the four bytes at a byte offset of the ring's storage into an int32_t instead of casting
// the pointer.
int32_t wordAt (const MessageFifo& fifo, int offset)
{
    int32_t v;
    std::memcpy (&v, static_cast<const char*> (fifo.getRawData().getData()) + offset, 4);
    return v;
}

// Writes the characters without the terminating zero, so "abcd" makes a 4-byte payload and an
// 8-byte record.
bool writeText (MessageFifo& fifo, const char* text)
{
    return fifo.write (text, (int) std::strlen (text));
}

// A failed read shows as "<empty>", so an empty ring can be told apart from an empty record, which
// reads as "".
juce::String readText (MessageFifo& fifo)
{
    juce::MemoryBlock block;
    return fifo.read (block) ? block.toString() : juce::String ("<empty>");
}
}

TEST (MessageFifo, CapacityIsRoundedUpAndRecordsArePaddedToFourBytes)
{
    struct Case { unsigned requested; size_t capacity; int payload; int32_t writePosAfter; };
    const Case cases[] = {
        { 10, 12, 5, 0 },     // a 12-byte record never fits a 12-byte ring
        { 32, 32, 5, 12 },    // 4 + 5 rounded up to 8
        { 64, 64, 0, 4 },     // empty payload: just the length word
        { 64, 64, 4, 8 },
        { 64, 64, 7, 12 },
        { 0, 0, 0, 0 },       // a ring of nothing accepts nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("requested " + std::to_string (c.requested) + ", payload " + std::to_string (c.payload));
        MessageFifo fifo (c.requested);
        EXPECT_EQ (fifo.getCapacity(), c.capacity);
        const char payload[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        // The record size is the length word plus the payload rounded up to four bytes, and it
        // must stay strictly below the capacity: a payload of 5 gives 4 + 8 = 12, which fits 32
        // but not 12.
        const bool fits = c.capacity > 0 && 4u + ((unsigned) c.payload + 3u) / 4u * 4u < c.capacity;
        EXPECT_EQ (fifo.write (payload, c.payload), fits);
        EXPECT_EQ (fifo.getWritePosition(), c.writePosAfter);
        if (fits)
        {
            // The length word holds the unpadded payload length, 7 rather than 8.
            EXPECT_EQ (wordAt (fifo, 0), c.payload);
        }
    }
}

TEST (MessageFifo, KeepsFourBytesFreeSoAFullRingNeverLooksEmpty)
{
    MessageFifo fifo (16);
    ASSERT_TRUE (writeText (fifo, "abcd"));
    EXPECT_EQ (readText (fifo), "abcd");
    // The reader has reached the writer at 8, so the ring is empty.
    EXPECT_EQ (fifo.getReadPosition(), 8);

    // Empty, yet 8 + 8 is not below 16 and 8 is not below 8.
    EXPECT_FALSE (writeText (fifo, "wxyz"));
    // A bare length word ends at 12, below 16, so it needs no wrap and fits.
    EXPECT_TRUE (writeText (fifo, ""));
}

TEST (MessageFifo, WrapMarkerSendsTheReaderBackToTheStart)
{
    MessageFifo fifo (32);
    ASSERT_TRUE (writeText (fifo, "0123456789ab"));   // 16 bytes at 0
    ASSERT_EQ (readText (fifo), "0123456789ab");       // readPos 16
    ASSERT_TRUE (writeText (fifo, "cdef"));            // 8 bytes at 16, writePos 24
    ASSERT_TRUE (writeText (fifo, "ghij"));            // 24 + 8 is not below 32: wraps to 0

    // The marker sits at the old write position, so a reader arriving at 24 jumps to 0, where the
    // new record starts with its length word 4.
    EXPECT_EQ (wordAt (fifo, 24), MessageFifo::FIFO_WRAP_MARKER);
    EXPECT_EQ (wordAt (fifo, 0), 4);
    EXPECT_EQ (fifo.getWritePosition(), 8);

    EXPECT_EQ (readText (fifo), "cdef");
    EXPECT_EQ (readText (fifo), "ghij");   // one read takes the marker and the record
    EXPECT_EQ (fifo.getReadPosition(), 8);
    EXPECT_EQ (readText (fifo), "<empty>");
}

TEST (MessageFifo, FullRingRefusesUntilTheReaderCatchesUpAndKeepsOrder)
{
    MessageFifo fifo (64);
    int written = 0;
    while (fifo.write (&written, 4))
        ++written;
    // Records land at 0, 8, up to 48; an eighth at 56 would end at 64, which is not below the
    // capacity, and its wrap is refused while the reader sits at 0.
    EXPECT_EQ (written, 7);   // 7 records of 8 bytes; an eighth would leave no gap

    // The next record needs the wrap, which needs more than its own size
    // free in front of the reader.
    juce::MemoryBlock block;
    ASSERT_TRUE (fifo.read (block));
    // With the reader at 8, the wrapped record would end at 8, which is not before it, so it is
    // refused; after the next read the reader is at 16 and the record fits.
    EXPECT_FALSE (fifo.write (&written, 4));
    ASSERT_TRUE (fifo.read (block));
    EXPECT_TRUE (fifo.write (&written, 4));
    EXPECT_EQ (fifo.getWritePosition(), 8);

    // Record 7 went in after the wrap, yet it comes out last, after records 2 to 6.
    for (int expected = 2; expected <= 7; ++expected)
    {
        ASSERT_TRUE (fifo.read (block));
        int value;
        std::memcpy (&value, block.getData(), 4);
        EXPECT_EQ (value, expected);
    }
    EXPECT_FALSE (fifo.read (block));
}

TEST (MessageFifo, ZeroLengthRecordLeavesTheDestinationAsItWas)
{
    MessageFifo fifo (64);
    ASSERT_TRUE (fifo.write (nullptr, 0));
    juce::MemoryBlock block ("keep", 4);
    // A zero-length record still counts as a successful read, but it copies nothing, so the block
    // keeps its old contents.
    EXPECT_TRUE (fifo.read (block));
    EXPECT_EQ (block.toString(), "keep");
}

TEST (MessageFifo, RejectsNegativeLengthsAndOversizedPayloads)
{
    MessageFifo fifo (64);
    const char bytes[64] = {};
    EXPECT_FALSE (fifo.write (bytes, -1));
    EXPECT_FALSE (fifo.write (bytes, -100));
    EXPECT_FALSE (fifo.write (nullptr, 3));
    // 60 bytes make a 64-byte record, which is not below 64; 52 bytes make a 56-byte record, which
    // fits and leaves the writer at 56.
    EXPECT_FALSE (fifo.write (bytes, 64 - 4));   // more than capacity - 8
    EXPECT_TRUE (fifo.write (bytes, 64 - 12));
    EXPECT_EQ (fifo.getWritePosition(), 56);
}

TEST (MessageFifo, CorruptLengthInTheRingEmptiesItInsteadOfReadingPastTheEnd)
{
    // Each length is impossible in a 32-byte ring: far too large, 29 padding to 32 plus the length
    // word, or negative.
    for (int32_t length : { 1 << 20, 29, -7 })
    {
        SCOPED_TRACE (length);
        MessageFifo fifo (32);
        ASSERT_TRUE (writeText (fifo, "abcd"));
        std::memcpy (const_cast<void*> (fifo.getRawData().getData()), &length, 4);

        juce::MemoryBlock block ("keep", 4);
        EXPECT_FALSE (fifo.read (block));
        EXPECT_EQ (block.toString(), "keep");
        // On a bad length the reader drops everything by jumping to the write position, the block
        // stays untouched, and the ring then works normally.
        EXPECT_EQ (fifo.getReadPosition(), fifo.getWritePosition());

        ASSERT_TRUE (writeText (fifo, "next"));
        EXPECT_EQ (readText (fifo), "next");
    }
}

TEST (MessageFifo, OneProducerAndOneConsumerOnTwoThreadsSeeEveryRecordInOrder)
{
    MessageFifo fifo (256);
    constexpr int count = 200000;
    std::thread producer ([&fifo]
    {
        for (int i = 0; i < count;)
        {
            // Vary the length so records wrap at every offset.
            int payload[4] = { i, i, i, i };
            // Lengths cycle through 4, 8, 12 and 16 bytes; a refused write is retried with the
            // same i until the consumer frees room.
            if (fifo.write (payload, 4 * (1 + i % 4)))
                ++i;
        }
    });

    juce::MemoryBlock block;
    int expected = 0;
    while (expected < count)
    {
        // Both sides spin on failure; each record's size and every word must match its index, so a
        // lost, repeated or mixed record fails the test.
        if (! fifo.read (block))
            continue;
        ASSERT_EQ ((int) block.getSize(), 4 * (1 + expected % 4)) << "record " << expected;
        for (size_t k = 0; k < block.getSize() / 4; ++k)
        {
            int value;
            std::memcpy (&value, static_cast<const char*> (block.getData()) + 4 * k, 4);
            ASSERT_EQ (value, expected) << "record " << expected;
        }
        ++expected;
    }
    producer.join();
}
