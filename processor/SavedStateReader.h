#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/*  Reads a saved state blob without handing outside bytes to a general XML
    parser.

    The plug-in writes exactly one form: the version byte 1, then JUCE's
    binary XML framing ("VC2!", a little-endian length, UTF-8 text, a zero
    byte) around

        <?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id=".." value=".."/>...</PARAMETERS>

    The reader accepts that form and the spellings of the same tree that
    JUCE's writer, other versions and hand edits produce: a UTF-8 byte order
    mark; no declaration, or one with standalone="yes" or "no"; whitespace
    and line breaks between markup; comments outside PARAM; single or double
    quotes; attributes in either order; <PARAM ...></PARAM>; a root written
    in another case; and in attribute values the five predefined entities
    and decimal or hexadecimal character references, which are decoded.
    It refuses anything else: a DTD or any other entity, processing
    instructions other than the declaration, CDATA, text, elements other
    than PARAM, anything nested in a PARAM, attributes other than one id and
    at most one value, control characters other than tab and line breaks
    written as themselves, invalid UTF-8, and references to NUL, to a
    surrogate, beyond U+10FFFF or with more digits than JUCE's reader takes.

    The work is one pass over the bytes, without recursion or backtracking.
*/
namespace zel
{
// One PARAM element, its attribute values decoded. A PARAM without a value
// attribute (an older version saved those) has no value.
struct SavedParameter
{
    std::string id;
    std::optional<std::string> value;
};

// The PARAM elements of a saved state blob in document order, or nothing
// when the blob is not the form described above.
std::optional<std::vector<SavedParameter>> readSavedState (const void* data, int sizeInBytes);

// The same for the XML text alone (the bytes between the length and the
// terminating zero).
std::optional<std::vector<SavedParameter>> scanSavedStateXml (std::string_view text);
}
