#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

/*  Reads a saved state blob without handing outside bytes to a general XML
    parser.

    The plug-in writes exactly one form: the version byte 1, then JUCE's
    binary XML framing ("VC2!", a little-endian length, UTF-8 text, a zero
    byte) around

        <?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id=".." value=".."/>...</PARAMETERS>

    The reader accepts that form and the XML spellings of it that a hand
    edit produces (whitespace and line breaks between markup, single or
    double quotes, attributes in either order, <PARAM ...></PARAM>, a root
    written in another case). It refuses anything else: a DTD, comments,
    processing instructions other than the declaration, text, entity or
    character references, elements other than PARAM, anything nested in a
    PARAM, attributes other than one id and at most one value, control
    characters and invalid UTF-8.

    The work is one pass over the bytes, without recursion.
*/
namespace zel
{
// One PARAM element. The views point into the scanned bytes. A PARAM
// without a value attribute (an older version saved those) has no value.
struct SavedParameter
{
    std::string_view id;
    std::optional<std::string_view> value;
};

// True when every byte of text is one that names are made of here (ASCII
// letters, digits, '_', '-', '.', ':'), which JUCE's XML writer writes as
// itself.
bool isSavedName (std::string_view text) noexcept;

// The PARAM elements of a saved state blob in document order, or nothing
// when the blob is not the form described above.
std::optional<std::vector<SavedParameter>> readSavedState (const void* data, int sizeInBytes);

// The same for the XML text alone (the bytes between the length and the
// terminating zero).
std::optional<std::vector<SavedParameter>> scanSavedStateXml (std::string_view text);
}
