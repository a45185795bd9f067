/*
 * Builds a chunk blob from a list of named, typed items, parses such a blob back into the list,
 * and looks items up by identifier. A blob is the four-byte kChunkDataSignature followed by
 * entries. Each entry is a two-character tag and an identifier with its NUL, padded to four bytes,
 * then a big-endian number or NUL-terminated text, also padded to four. The Append calls fill the
 * list, MeasureChunkData sizes it and GetChunkData writes it, while ParseChunk replaces the list
 * from a record. Every lookup goes through Locate, whose shared cursor makes repeated lookups of
 * one identifier cycle through its duplicates.
 */
#include "AAX_CChunkDataParser.h"

#include "AAX_IACFEffectParameters.h"
#include "AAX_Assert.h"
#include "AAX_HostInput.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
    // The parser looks for a name's NUL within this many bytes, so a tag plus identifier can have
    // at most 254 characters.
    constexpr int64_t kMaxNameBytes = 255;

    // Adds 3 and clears the two low bits, so 5 becomes 8, 8 stays 8, and 0 stays 0.
    int64_t round4 (int64_t n) { return (n + 3) & ~int64_t (3); }

    // None has no tag. GetChunkData then leaves its two tag bytes at the zero written by its
    // memset.
    const char* tagOf (AAX_EChunkItemKind kind)
    {
        switch (kind)
        {
            case AAX_eChunkItem_Float:  return "f_";
            case AAX_eChunkItem_Int32:  return "l_";
            case AAX_eChunkItem_Double: return "d_";
            case AAX_eChunkItem_Int16:  return "s_";
            case AAX_eChunkItem_String: return "r_";
            case AAX_eChunkItem_None:   break;
        }
        return nullptr;
    }

    // Writes the most significant byte first, keeping only the low bytes*8 bits. For example,
    // 0x0102 with a bytes value of 2 gives 0x01 0x02.
    void writeBigEndian (uint8_t* at, uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            at[i] = (uint8_t) (value >> (8 * (bytes - 1 - i)));
    }

    // This is the inverse of writeBigEndian: each byte is shifted in below the ones read before
    // it.
    uint64_t readBigEndian (const uint8_t* at, int bytes)
    {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | at[i];
        return value;
    }

    // Length of the NUL-terminated text at `at` within `limit` bytes, or -1
    // when no NUL lies within them.
    int64_t boundedLength (const uint8_t* at, int64_t limit)
    {
        const void* nul = std::memchr (at, 0, (size_t) limit);
        return nul != nullptr ? (const uint8_t*) nul - at : -1;
    }
}

// A cursor of -1 makes the next Locate start at index 0.
void AAX_CChunkDataParser::ResetItems()
{
    mCursor = -1;
    mVersion = -1;
    mItems.clear();
}

void AAX_CChunkDataParser::AppendInt32 (const char* identifier, int32_t value)
{
    AAX_SChunkItem item;
    item.kind = AAX_eChunkItem_Int32;
    item.identifier = AAX_CString (identifier);
    // The number holds the value's 32-bit pattern, so -1 is stored as 0xFFFFFFFF. LookupInt32
    // casts it back.
    item.number = (uint32_t) value;
    mItems.push_back (item);
}

void AAX_CChunkDataParser::AppendDouble (const char* identifier, double value)
{
    AAX_SChunkItem item;
    item.kind = AAX_eChunkItem_Double;
    item.identifier = AAX_CString (identifier);
    // The double's raw bit pattern is kept, and it is written out as an 8-byte big-endian integer.
    std::memcpy (&item.number, &value, sizeof value);
    mItems.push_back (item);
}

void AAX_CChunkDataParser::AppendText (const char* identifier, const AAX_CString& value)
{
    AAX_SChunkItem item;
    item.kind = AAX_eChunkItem_String;
    item.identifier = AAX_CString (identifier);
    item.text = value;
    mItems.push_back (item);
}

int32_t AAX_CChunkDataParser::MeasureChunkData() const
{
    // These four bytes are the signature.
    int64_t size = 4;

    for (const auto& item : mItems)
    {
        // A name is two tag bytes plus the identifier and its NUL, padded to four. For example,
        // "gain" takes round4(2+4+1) = 8.
        size += round4 (2 + (int64_t) item.identifier.TextLength() + 1);

        switch (item.kind)
        {
            case AAX_eChunkItem_Float:
            case AAX_eChunkItem_Int32:
            // Int16 also takes a full 4-byte slot. Text takes its length plus the NUL, padded, so
            // "hi" takes round4(3) = 4.
            case AAX_eChunkItem_Int16:  size += 4; break;
            case AAX_eChunkItem_Double: size += 8; break;
            case AAX_eChunkItem_String: size += round4 ((int64_t) item.text.TextLength() + 1); break;
            case AAX_eChunkItem_None:   break;
        }
    }

    // -1 is returned when the total would overflow int32. GetChunkData rejects that result through
    // its size < 4 test.
    return size > INT32_MAX ? -1 : (int32_t) size;
}

int32_t AAX_CChunkDataParser::GetChunkData (AAX_SPlugInChunk* record) const
{
    const int32_t size = MeasureChunkData();

    // An empty list measures 4, which is a blob holding only the signature.
    if (size < 4 || record == nullptr)
        return kChunkDataWriteError;

    try
    {
        // fData must have room for size bytes. Zeroing all of them first leaves every pad byte at
        // zero.
        auto* data = reinterpret_cast<uint8_t*> (record->fData);
        std::memset (data, 0, (size_t) size);
        std::memcpy (data, kChunkDataSignature, 4);
        int64_t position = 4;

        for (const auto& item : mItems)
        {
            // Numbers are staged big-endian in this buffer. Text is copied straight from the
            // string, including its NUL.
            uint8_t number[8] = {};
            const uint8_t* value = number;
            int64_t valueLength = 4;

            switch (item.kind)
            {
                case AAX_eChunkItem_Double: writeBigEndian (number, item.number, 8); valueLength = 8; break;
                // Only the low 16 bits are kept, in the first two bytes of the 4-byte slot. The
                // other two bytes stay zero.
                case AAX_eChunkItem_Int16:  writeBigEndian (number, item.number & 0xFFFF, 2); valueLength = 2; break;
                case AAX_eChunkItem_String:
                    value = reinterpret_cast<const uint8_t*> (item.text.TextPointer());
                    valueLength = (int64_t) item.text.TextLength() + 1;
                    break;
                // Float, Int32 and None write the low 32 bits.
                default: writeBigEndian (number, item.number & 0xFFFFFFFFu, 4); break;
            }

            const int64_t identifierLength = item.identifier.TextLength();

            // The value starts after the identifier's padding: an entry the
            // measure does not cover whole (one of a kind only the reader
            // knows) must not reach past the data through that padding.
            if (round4 (position + 2 + identifierLength + 1) + valueLength > size)
                throw std::out_of_range ("aborting: chunk data will overflow buffer");

            if (const char* tag = tagOf (item.kind))
                std::memcpy (data + position, tag, 2);

            position += 2;
            std::memcpy (data + position, item.identifier.TextPointer(), (size_t) identifierLength + 1);
            // The value starts at the next four-byte boundary after the identifier's NUL. For
            // example, at position 4 the identifier "gain" ends at 11, so its value starts at 12.
            position = round4 (position + identifierLength + 1);
            std::memcpy (data + position, value, (size_t) valueLength);

            switch (item.kind)
            {
                case AAX_eChunkItem_Double: position += 8; break;
                // Text advances by its padded length, so "hi" plus its NUL advances by 4.
                case AAX_eChunkItem_String: position = round4 (position + valueLength); break;
                default:                    position += 4; break;
            }
        }

        // fSize is set only on success. After a throw the buffer may be partly written while fSize
        // is left unchanged.
        record->fSize = size;
        return 0;
    }
    catch (const std::exception& e)
    {
        // Every failure path still returns kChunkDataWriteError below.
        AAX_EmitTrace (0x08000000, "AAX_CChunkDataParser::GetChunkData ERROR: %s", e.what());
    }
    catch (...)
    {
    }

    return kChunkDataWriteError;
}

bool AAX_CChunkDataParser::ParseChunk (const AAX_SPlugInChunk* record)
{
    // mVersion takes the record's version before the signature is checked, so it keeps that
    // version even when parsing fails.
    ResetItems();

    if (record == nullptr)
        return false;

    mVersion = record->fVersion;
    const int64_t size = record->fSize;
    const auto* data = reinterpret_cast<const uint8_t*> (record->fData);

    if (size < 4 || std::memcmp (data, kChunkDataSignature, 4) != 0)
        return false;

    // Entries go into this local list and are swapped in only if the whole blob parses. After a
    // failure mItems stays empty.
    std::vector<AAX_SChunkItem> items;
    int64_t position = 4;

    while (position < size)
    {
        // The name's NUL must lie within both the remaining bytes and kMaxNameBytes.
        const int64_t nameLength = boundedLength (data + position, std::min (size - position, kMaxNameBytes));

        if (nameLength < 2)
            return false; // unterminated name, or a tag shorter than its two characters

        const char* name = reinterpret_cast<const char*> (data + position);
        // This mirrors the writer's padding. For example, "d_gain" at position 4 moves to
        // round4(11) = 12.
        position = round4 (position + nameLength + 1);

        // The identifier and a text value go on to the parameters' own code.
        if (! AAX_IsReadableHostText (name + 2))
            return false;

        AAX_SChunkItem item;
        item.identifier = AAX_CString (name + 2);
        int64_t valueLength = 0;

        // Only the first tag character is checked. An unknown character gives None, which has no
        // value, so the next entry is read straight after the padding.
        switch (name[0])
        {
            case 'd': item.kind = AAX_eChunkItem_Double; valueLength = 8; break;
            case 'f': item.kind = AAX_eChunkItem_Float;  valueLength = 4; break;
            case 'l': item.kind = AAX_eChunkItem_Int32;  valueLength = 4; break;
            // The slot is 4 bytes, but only its first two bytes are read, most significant first.
            case 's': item.kind = AAX_eChunkItem_Int16;  valueLength = 4; break;
            case 'r': item.kind = AAX_eChunkItem_String; break;
            default:  item.kind = AAX_eChunkItem_None;   break;
        }

        if (item.kind == AAX_eChunkItem_String)
        {
            // The text needs a NUL before the end of the data. A name whose padding already
            // reaches the end counts as unterminated.
            const int64_t textLength = position < size ? boundedLength (data + position, size - position) : -1;

            if (textLength < 0 || ! AAX_IsReadableHostText (reinterpret_cast<const char*> (data + position)))
                return false;

            item.text = AAX_CString (reinterpret_cast<const char*> (data + position));
            // Moves past the text, its NUL and the padding, as the writer does.
            position = round4 (position + textLength + 1);
        }
        else if (valueLength > 0)
        {
            // A number whose slot extends past fSize fails the whole parse.
            if (position + valueLength > size)
                return false;

            switch (item.kind)
            {
                case AAX_eChunkItem_Double: item.number = readBigEndian (data + position, 8); break;
                case AAX_eChunkItem_Int16:  item.number = readBigEndian (data + position, 2); break;
                default:                    item.number = readBigEndian (data + position, 4); break;
            }

            position += valueLength;
        }

        items.push_back (item);
    }

    mItems.swap (items);
    return true;
}

int32_t AAX_CChunkDataParser::LocateItem (const AAX_CString& identifier) const
{
    return Locate (identifier.TextPointer());
}

int32_t AAX_CChunkDataParser::Locate (const char* identifier) const
{
    if (identifier == nullptr)
        identifier = "";

    const int32_t n = (int32_t) mItems.size();

    // When the cursor is at the last item, or past it after the list shrank, the search restarts
    // from 0. With no items the cursor stays -1 and nothing is found.
    if (mCursor >= n - 1)
        mCursor = -1;

    // The search looks after the cursor first. For items a, b, a with the cursor at 0, Locate("a")
    // returns 2. The next call restarts, because 2 is the last index, and returns 0.
    for (int32_t i = mCursor + 1; i < n; ++i)
        if (std::strcmp (mItems[(size_t) i].identifier.TextPointer(), identifier) == 0)
            return mCursor = i;

    // When the first loop started at 0 it has already checked every item.
    if (mCursor == -1)
        return -1;

    // The wrap includes the cursor's own index, so an identifier that matches only the current
    // item is found again.
    for (int32_t i = 0; i <= mCursor; ++i)
        if (std::strcmp (mItems[(size_t) i].identifier.TextPointer(), identifier) == 0)
            return mCursor = i;

    return -1;
}

bool AAX_CChunkDataParser::LookupInt32 (const char* identifier, int32_t* out) const
{
    const int32_t index = Locate (identifier);

    // Locate has already moved the cursor, even when the kind does not match. out must not be
    // null.
    if (index < 0 || mItems[(size_t) index].kind != AAX_eChunkItem_Int32)
        return false;

    *out = (int32_t) (uint32_t) mItems[(size_t) index].number;
    return true;
}

bool AAX_CChunkDataParser::LookupDouble (const char* identifier, double* out) const
{
    const int32_t index = Locate (identifier);

    if (index < 0 || mItems[(size_t) index].kind != AAX_eChunkItem_Double)
        return false;

    // This copies the stored bit pattern back, reversing AppendDouble.
    std::memcpy (out, &mItems[(size_t) index].number, sizeof (double));
    return true;
}

bool AAX_CChunkDataParser::LookupText (const char* identifier, AAX_IString* out) const
{
    const int32_t index = Locate (identifier);

    // A null out is rejected only after Locate, so the cursor moves even then.
    if (index < 0 || mItems[(size_t) index].kind != AAX_eChunkItem_String || out == nullptr)
        return false;

    out->ReplaceText (mItems[(size_t) index].text.TextPointer());
    return true;
}
