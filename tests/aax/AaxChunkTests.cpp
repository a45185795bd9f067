/*
 * Tests an AAX effect's controls chunk and AAX_CChunkDataParser against chunk data laid out byte
 * by byte. DataBuilder writes the signature and entries with their padding. fillControls measures
 * a chunk and fills a buffer of exactly that size. The controls tests check the header and the
 * exact bytes, the error codes, and that a size changed since the measure is refused. They also
 * check that a corrupt chunk changes no parameter and makes no host call, and when a chunk
 * compares equal. The parser tests cover round trips of every kind, the order in which items are
 * located, and writing back what was read without passing the measured size.
 */
#include "AaxTestEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // This is the only chunk identifier the effect answers for. Every other identifier used below
    // is refused.
    constexpr AAX_CTypeID kElck = 0x656C636B;

    // Chunk data written by hand: the signature, then entries made of a tag
    // and identifier (NUL, padding) and raw value bytes (padding added).
    struct DataBuilder
    {
        // Every chunk built here starts with these four signature bytes.
        std::vector<uint8_t> bytes { 1, 1, 1, 1 };

        // Padding counts the whole buffer, signature included. For example, a 8-character tag and
        // identifier plus its NUL ends at byte 13 and is padded to 16, so the entry's name takes
        // 12 bytes.
        DataBuilder& name (const std::string& tagAndIdentifier)
        {
            bytes.insert (bytes.end(), tagAndIdentifier.begin(), tagAndIdentifier.end());
            bytes.push_back (0);
            pad();
            return *this;
        }

        // No padding is added here. Callers that need alignment call pad themselves.
        DataBuilder& raw (std::vector<uint8_t> value)
        {
            bytes.insert (bytes.end(), value.begin(), value.end());
            return *this;
        }

        // The double is written most significant byte first, whatever the host's byte order.
        DataBuilder& real (double value)
        {
            uint64_t bits;
            std::memcpy (&bits, &value, 8);
            for (int i = 7; i >= 0; --i)
                bytes.push_back ((uint8_t) (bits >> (8 * i)));
            return *this;
        }

        DataBuilder& pad()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back (0);
            return *this;
        }
    };

    // EXPECT rather than ASSERT is used, so that the function still returns the bytes after a
    // failed check.
    std::vector<uint8_t> fillControls (TestEffect& effect)
    {
        uint32_t size = 0;
        EXPECT_EQ (effect.iface().MeasureChunk (kElck, &size), 0);
        ChunkBuffer buffer (size);
        EXPECT_EQ (effect.iface().FillChunk (kElck, buffer.record()), 0);
        EXPECT_EQ ((uint32_t) buffer.record()->fSize, size);
        return buffer.data();
    }
}

TEST (AaxControlsChunk, WritesTheKnownBytesAndHeader)
{
    // The bypass parameter is left out of the chunk, so only WetMix is written.
    TestEffect effect { { "WetMix", 0.5f }, { "MasterBypassID", 0.0f } };

    uint32_t size = 0;
    ASSERT_EQ (effect.iface().MeasureChunk (kElck, &size), 0);
    // The 24 bytes are the 4-byte signature, a 12-byte padded name and 8 bytes of double.
    EXPECT_EQ (size, 24u);

    ChunkBuffer buffer (size);
    ASSERT_EQ (effect.iface().FillChunk (kElck, buffer.record()), 0);
    EXPECT_EQ (buffer.record()->fVersion, -1);
    EXPECT_EQ (buffer.record()->fSize, 24);
    EXPECT_EQ (std::string (buffer.record()->fName), "Complete Controls State");

    // Every byte of the 32-byte name field after the text must be zero.
    for (size_t i = std::strlen ("Complete Controls State"); i < 32; ++i)
        EXPECT_EQ (buffer.record()->fName[i], 0) << i;

    const std::vector<uint8_t> expected { 1, 1, 1, 1,
                                          0x64, 0x5F, 0x57, 0x65, 0x74, 0x4D, 0x69, 0x78, 0, 0, 0, 0,
                                          0x3F, 0xE0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (buffer.data(), expected);
    // The test takes the data to start 56 bytes into the buffer. The byte just after the measured
    // data must still hold the fill value.
    EXPECT_EQ (buffer.bytes[56 + 24], 0xEE) << "nothing written past the measured size";
}

TEST (AaxControlsChunk, OnlyTheBypassGivesTheBareSignature)
{
    TestEffect effect { { "MasterBypassID", 1.0f } };
    EXPECT_EQ (fillControls (effect), (std::vector<uint8_t> { 1, 1, 1, 1 }));
}

TEST (AaxControlsChunk, AnswersIndexIdAndSizeErrors)
{
    TestEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

    int32_t count = 0;
    EXPECT_EQ (fx.CountChunks (&count), 0);
    EXPECT_EQ (count, 1);

    AAX_CTypeID id = 123;
    EXPECT_EQ (fx.FetchChunkID (0, &id), 0);
    EXPECT_EQ (id, kElck);
    EXPECT_EQ (fx.FetchChunkID (1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    // A failed call resets its output, here the id to 0, and below the size to 0.
    EXPECT_EQ (id, 0u);

    uint32_t size = 7;
    EXPECT_EQ (fx.MeasureChunk (0x6A756365, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (size, 0u);

    ChunkBuffer buffer (64);
    // The 64-byte buffer was never measured for, so the fill is refused.
    EXPECT_EQ (fx.FillChunk (kElck, buffer.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE) << "no measure before";
    EXPECT_EQ (fx.FillChunk (0x6A756365, buffer.record()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (fx.SetChunk (0x6A756365, buffer.record()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (fx.FillChunk (kElck, nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ (fx.SetChunk (kElck, nullptr), AAX_ERROR_NULL_ARGUMENT);
}

// The host sized its record from the last measure: a chunk that has grown
// since is refused before a byte is written, and fits again after a new measure.
TEST (AaxControlsChunk, FillRefusesAChunkWhoseSizeChangedSinceTheMeasure)
{
    TestEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

    uint32_t measured = 0;
    ASSERT_EQ (fx.MeasureChunk (kElck, &measured), 0);
    // Appending a parameter after the measure grows the chunk past the measured size.
    effect.roster().AppendParameter (new AAX_CParameter<float> ("Crossover1", AAX_CString ("Crossover 1"), 0.25f,
                                                                AAX_CLinearTaperDelegate<float, 0>(),
                                                                AAX_CNumberDisplayDelegate<float, 3>(), true));

    ChunkBuffer buffer (measured + 256);   // room, so that an overrun would show as bytes, not as a crash
    // A copy of the whole buffer is kept, to prove that the refused fill wrote nothing.
    const auto untouched = buffer.bytes;
    EXPECT_EQ (fx.FillChunk (kElck, buffer.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ (buffer.bytes, untouched);

    uint32_t remeasured = 0;
    ASSERT_EQ (fx.MeasureChunk (kElck, &remeasured), 0);
    // The new entry's 12-character name plus NUL is 13 bytes, padded to 16, and its value adds 8,
    // giving 24 more.
    EXPECT_EQ (remeasured, measured + 24);
    EXPECT_EQ (fx.FillChunk (kElck, buffer.record()), 0);
    EXPECT_EQ ((uint32_t) buffer.record()->fSize, remeasured);
}

TEST (AaxControlsChunk, RestoresAndComparesWhatItWrote)
{
    TestEffect source { { "Band1Threshold", 0.3f }, { "WetMix", 0.8f }, { "MasterBypassID", 1.0f } };
    const auto data = fillControls (source);

    TestEffect target { { "Band1Threshold", 0.0f }, { "WetMix", 0.0f }, { "MasterBypassID", 0.0f } };
    auto chunk = ChunkBuffer::withData (data);

    // equal starts true, so a false result shows that the call did write it.
    AAX_CBoolean equal = true;
    EXPECT_EQ (target.iface().CompareActiveChunk (chunk.record(), &equal), 0);
    EXPECT_FALSE (equal);

    ASSERT_EQ (target.iface().SetChunk (kElck, chunk.record()), 0);
    EXPECT_FLOAT_EQ ((float) target.value ("Band1Threshold"), 0.3f);
    EXPECT_FLOAT_EQ ((float) target.value ("WetMix"), 0.8f);
    EXPECT_EQ (target.value ("MasterBypassID"), 0.0) << "the bypass is not part of the controls";

    EXPECT_EQ (target.iface().CompareActiveChunk (chunk.record(), &equal), 0);
    EXPECT_TRUE (equal);

    // A change of 0.01 in one parameter is enough to break equality.
    target.iface().ApplyParameterNormalized ("WetMix", 0.81, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ (target.iface().CompareActiveChunk (chunk.record(), &equal), 0);
    EXPECT_FALSE (equal);

    chunk.record()->fChunkID = 0x6A756365; // not the controls chunk: always equal
    EXPECT_EQ (target.iface().CompareActiveChunk (chunk.record(), &equal), 0);
    EXPECT_TRUE (equal);
}

TEST (AaxControlsChunk, RejectsCorruptChunksWithoutChangingAnything)
{
    // A sizeOverride of -1 keeps the record's own size.
    struct Case { const char* what; std::vector<uint8_t> data; int32_t sizeOverride; };

    auto wet = [] (double value) { return DataBuilder().name ("d_WetMix").real (value).bytes; };
    auto truncated = wet (0.25);
    // Removing 3 bytes leaves only 5 of the double's 8.
    truncated.resize (truncated.size() - 3);
    auto unterminated = DataBuilder().raw ({ 'd', '_', 'W', 'e', 't' }).bytes;
    // The string "abc" ends the data with no terminating NUL.
    auto openString = DataBuilder().name ("r_Text").raw ({ 'a', 'b', 'c' }).bytes;

    const Case cases[] = {
        { "no signature", { 0, 1, 1, 1 }, -1 },
        { "shorter than the signature", { 1, 1, 1 }, -1 },
        { "negative size", wet (0.25), -5 },
        { "value cut off", truncated, -1 },
        { "name without its NUL", unterminated, -1 },
        { "tag shorter than its prefix", DataBuilder().name ("d").real (0.25).bytes, -1 },
        { "empty tag", DataBuilder().name ("").real (0.25).bytes, -1 },
        { "string without its NUL", openString, -1 },
        { "not a number", wet (std::nan ("")), -1 },
        { "infinite", wet (std::numeric_limits<double>::infinity()), -1 },
        { "too large for a float", wet (1e300), -1 },
        { "a good entry then a bad one", DataBuilder().name ("d_Band1Threshold").real (0.9).name ("d_WetMix").real (std::nan ("")).bytes, -1 },
        // The string's value would start past the data: nothing is left to read.
        { "a string entry last in data of 9 bytes", { 1, 1, 1, 1, 'r', '_', 'a', 'b', 0 }, -1 },
        { "an identifier that is not UTF-8", DataBuilder().name ("d_Band1Threshold").real (0.9).name ("d_Wet\xE9Mix").real (0.25).bytes, -1 },
        { "a text that is not UTF-8", DataBuilder().name ("d_Band1Threshold").real (0.9).name ("r_Note").raw ({ 0xC0, 0xAF, 0 }).pad().bytes, -1 },
    };

    for (const auto& c : cases)
    {
        TestEffect effect { { "Band1Threshold", 0.1f }, { "WetMix", 0.5f } };
        auto chunk = ChunkBuffer::withData (c.data, kElck, 0);   // exactly the record

        if (c.sizeOverride != -1)
            chunk.record()->fSize = c.sizeOverride;

        // Each case must be refused as a whole. Even "a good entry then a bad one" must not apply
        // its good first entry.
        EXPECT_EQ (effect.iface().SetChunk (kElck, chunk.record()), AAX_ERROR_MALFORMED_CHUNK) << c.what;
        EXPECT_FLOAT_EQ ((float) effect.value ("WetMix"), 0.5f) << c.what;
        EXPECT_FLOAT_EQ ((float) effect.value ("Band1Threshold"), 0.1f) << c.what;
        EXPECT_TRUE (effect.host.calls.empty()) << c.what;
    }
}

// A chunk compares equal only when it holds every chunked parameter, in the
// parameter's own kind, at the parameter's value (in single precision).
TEST (AaxControlsChunk, ComparesEqualOnlyWithEveryParameterAtItsValue)
{
    // Builds data with both chunked parameters as doubles, in this order.
    auto both = [] (double threshold, double wet) {
        return DataBuilder().name ("d_Band1Threshold").real (threshold).name ("d_WetMix").real (wet).bytes;
    };

    struct Case { const char* what; std::vector<uint8_t> data; bool equal; };
    const Case cases[] = {
        { "every parameter at its value", both (0.0, 0.5), true },
        { "in another order", DataBuilder().name ("d_WetMix").real (0.5).name ("d_Band1Threshold").real (0.0).bytes, true },
        { "off by less than a float can tell", both (0.0, 0.5 + 1e-12), true },
        { "off by more than a float can tell", both (0.0, 0.5 + 1e-6), false },
        { "a parameter at 0 left out", DataBuilder().name ("d_WetMix").real (0.5).bytes, false },
        { "the signature alone", { 1, 1, 1, 1 }, false },
        { "a parameter at 0 as another kind",
          DataBuilder().name ("l_Band1Threshold").raw ({ 0, 0, 0, 0 }).name ("d_WetMix").real (0.5).bytes, false },
        { "not a number", both (std::nan (""), 0.5), false },
    };

    TestEffect effect { { "Band1Threshold", 0.0f }, { "WetMix", 0.5f }, { "MasterBypassID", 1.0f } };

    for (const auto& c : cases)
    {
        auto chunk = ChunkBuffer::withData (c.data, kElck, 0);
        // equal starts as the opposite of the expected answer, so each case proves that the call
        // wrote it.
        AAX_CBoolean equal = ! c.equal;
        EXPECT_EQ (effect.iface().CompareActiveChunk (chunk.record(), &equal), 0) << c.what;
        EXPECT_EQ (equal, c.equal) << c.what;
    }
}

TEST (AaxControlsChunk, RestoresOnlyEntriesOfTheParametersOwnType)
{
    const auto data = DataBuilder()
                          .name ("f_Band1Threshold").raw ({ 0x3F, 0, 0, 0 })   // float: read, never restored
                          .name ("l_WetMix").raw ({ 0, 0, 0, 1 })              // int for a float parameter
                          .name ("x_Unknown")                                  // unknown kind: no value
                          .name ("r_Note").raw ({ 'h', 'i', 0 }).pad()         // string, 3 bytes padded to 4
                          .name ("d_InputGain").real (0.75)
                          .bytes;

    TestEffect effect { { "Band1Threshold", 0.1f }, { "WetMix", 0.5f }, { "InputGain", 0.0f } };
    auto chunk = ChunkBuffer::withData (data);

    // Only the double entry matches its parameter's kind, so only InputGain changes.
    ASSERT_EQ (effect.iface().SetChunk (kElck, chunk.record()), 0);
    EXPECT_FLOAT_EQ ((float) effect.value ("Band1Threshold"), 0.1f);
    EXPECT_FLOAT_EQ ((float) effect.value ("WetMix"), 0.5f);
    EXPECT_FLOAT_EQ ((float) effect.value ("InputGain"), 0.75f) << "entries after the unknown and the string are found";
}

TEST (AaxChunkDataParser, WritesEveryKindAndReadsItBack)
{
    AAX_CChunkDataParser writer;
    writer.AppendDouble ("d", -2.5);
    writer.AppendInt32 ("int", -7);
    writer.AppendText ("text", AAX_CString ("hello"));
    writer.AppendDouble ("last", 1.0);

    const int32_t size = writer.MeasureChunkData();
    // Each entry is its name with NUL, padded to four bytes, then its value. For example, the text
    // "hello" with its NUL is 6 bytes, padded to 8.
    EXPECT_EQ (size, 4 + (4 + 8) + (8 + 4) + (8 + 8) + (8 + 8));

    ChunkBuffer buffer ((size_t) size);
    ASSERT_EQ (writer.GetChunkData (buffer.record()), 0);

    AAX_CChunkDataParser reader;
    ASSERT_TRUE (reader.ParseChunk (buffer.record()));
    ASSERT_EQ (reader.Items().size(), 4u);

    double d = 0;
    int32_t i = 0;
    AAX_CString text;
    EXPECT_TRUE (reader.LookupDouble ("d", &d));
    EXPECT_EQ (d, -2.5);
    EXPECT_TRUE (reader.LookupInt32 ("int", &i));
    EXPECT_EQ (i, -7);
    EXPECT_TRUE (reader.LookupText ("text", &text));
    EXPECT_STREQ (text.TextPointer(), "hello");
    EXPECT_TRUE (reader.LookupDouble ("last", &d));
    EXPECT_EQ (d, 1.0);

    // A lookup must match both the identifier and the kind.
    EXPECT_FALSE (reader.LookupInt32 ("d", &i)) << "another kind under the identifier";
    EXPECT_FALSE (reader.LookupDouble ("missing", &d));
    EXPECT_FALSE (reader.LookupDouble (nullptr, &d));
}

TEST (AaxChunkDataParser, LocatesRoundFromTheLastFind)
{
    AAX_CChunkDataParser parser;
    parser.AppendInt32 ("a", 1);
    parser.AppendInt32 ("b", 2);
    parser.AppendInt32 ("c", 3);

    // The search starts after the last item found and wraps around. So after finding c at 2, the
    // search for a wraps round to 0.
    EXPECT_EQ (parser.LocateItem (AAX_CString ("c")), 2);
    EXPECT_EQ (parser.LocateItem (AAX_CString ("a")), 0) << "starts again at the first after the last";
    EXPECT_EQ (parser.LocateItem (AAX_CString ("a")), 0) << "the same identifier twice";
    EXPECT_EQ (parser.LocateItem (AAX_CString ("b")), 1);
    // A missing identifier gives -1, and the following search still finds c.
    EXPECT_EQ (parser.LocateItem (AAX_CString ("z")), -1);
    EXPECT_EQ (parser.LocateItem (AAX_CString ("c")), 2);
}

// A chunk read and written back by the same parser: what the reader kept is
// written whole, or not at all, and never past the measured size.
TEST (AaxChunkDataParser, WritesBackWhatItReadWithinTheMeasuredSize)
{
    struct Case { const char* what; std::vector<uint8_t> data; bool written; };

    const Case cases[] = {
        { "every kind it can write",
          DataBuilder().name ("f_F").raw ({ 0x3F, 0, 0, 0 }).name ("l_L").raw ({ 0, 0, 0, 1 })
              .name ("s_S").raw ({ 0x12, 0x34, 0, 0 }).name ("r_R").raw ({ 'h', 'i', 0 }).pad().name ("d_D").real (0.5).bytes,
          true },
        // The unknown entry has no value in the measure; the string's padding
        // then hid the overflow from the writer's bounds check.
        { "an unknown kind before a string",
          DataBuilder().name ("x_A").name ("r_BB").raw ({ 0 }).pad().bytes, false },
        { "an unknown kind last", DataBuilder().name ("d_D").real (0.5).name ("x_A").bytes, false },
    };

    for (const auto& c : cases)
    {
        auto in = ChunkBuffer::withData (c.data);
        AAX_CChunkDataParser parser;
        ASSERT_TRUE (parser.ParseChunk (in.record())) << c.what;

        // The chunk is measured from what the parser kept, and a buffer of exactly that size is
        // filled.
        const int32_t size = parser.MeasureChunkData();
        ChunkBuffer out ((size_t) size);
        const int32_t result = parser.GetChunkData (out.record());

        // Every byte past the measured size must still hold the fill value, whether or not the
        // write succeeded.
        for (size_t i = 56 + (size_t) size; i < out.bytes.size(); ++i)
            ASSERT_EQ (out.bytes[i], 0xEE) << c.what << ": byte " << i - 56 << " written past the measured " << size;

        if (! c.written)
        {
            // A chunk that cannot be written whole must report the write error.
            EXPECT_EQ (result, kChunkDataWriteError) << c.what;
            continue;
        }

        ASSERT_EQ (result, 0) << c.what;
        // A successful write must reproduce the input bytes exactly.
        EXPECT_EQ (out.data(), c.data) << c.what;
    }
}
