#pragma once

#include "AAX.h"
#include "AAX_CString.h"

#include <cstdint>
#include <vector>

struct AAX_SPlugInChunk;

// The four bytes every chunk of this format starts with.
static const uint8_t kChunkDataSignature[4] = { 1, 1, 1, 1 };

// What GetChunkData gives when the data cannot be written.
static const int32_t kChunkDataWriteError = -333;

enum AAX_EChunkItemKind : int32_t
{
    AAX_eChunkItem_None   = 0,
    AAX_eChunkItem_Float  = 1,
    AAX_eChunkItem_Int32  = 2,
    AAX_eChunkItem_Double = 3,
    AAX_eChunkItem_Int16  = 4,
    AAX_eChunkItem_String = 5
};

// One typed, named value of a chunk.
struct AAX_SChunkItem
{
    AAX_EChunkItemKind kind = AAX_eChunkItem_None;
    AAX_CString identifier;
    uint64_t number = 0; // int32, double bits, float bits or 16-bit pattern, by kind
    AAX_CString text;
};

// Reads and writes the typed, self-describing chunk format: a signature, then
// entries of a two-character kind tag, the identifier, and a big-endian value,
// each aligned to four bytes.
class AAX_CChunkDataParser
{
public:
    AAX_CChunkDataParser() = default;
    virtual ~AAX_CChunkDataParser() = default;

    void ResetItems();
    void AppendInt32 (const char* identifier, int32_t value);
    void AppendDouble (const char* identifier, double value);
    void AppendText (const char* identifier, const AAX_CString& value);

    int32_t MeasureChunkData() const;
    int32_t GetChunkData (AAX_SPlugInChunk* record) const;

    // Replaces the entries by those of the record. A record that is not
    // well formed (no signature, a truncated or unterminated entry, a tag
    // shorter than its prefix, an identifier or text that is not UTF-8)
    // leaves no entries and gives false.
    bool ParseChunk (const AAX_SPlugInChunk* record);

    int32_t LocateItem (const AAX_CString& identifier) const;
    bool LookupInt32 (const char* identifier, int32_t* out) const;
    bool LookupDouble (const char* identifier, double* out) const;
    bool LookupText (const char* identifier, AAX_IString* out) const;

    int32_t Version() const { return mVersion; }
    const std::vector<AAX_SChunkItem>& Items() const { return mItems; }

private:
    int32_t Locate (const char* identifier) const;

    mutable int32_t mCursor = -1;
    int32_t mVersion = -1;
    std::vector<AAX_SChunkItem> mItems;
};
