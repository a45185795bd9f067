#include "SavedStateReader.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace zel
{
namespace
{
constexpr unsigned char STATE_FORMAT_VERSION = 1;
constexpr size_t STATE_HEADER_BYTES = 9;     // version byte, "VC2!", 32-bit length
constexpr std::string_view ROOT_NAME = "PARAMETERS";
constexpr std::string_view PARAM_NAME = "PARAM";

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        auto lower = [] (char c) { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; };
        if (lower (a[i]) != lower (b[i]))
            return false;
    }
    return true;
}

bool isControlCharacter (unsigned char c) noexcept
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
}

// True when one of the eight bytes may be a control character: some byte is
// below 0x20 or equals 0x7f (exact bit tricks; tab, line feed and carriage
// return also set it).
bool mayHoldControlCharacter (std::uint64_t word) noexcept
{
    constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    const auto below20 = (word - 0x20 * ONES) & ~word & HIGHS;
    const auto del = word ^ (0x7f * ONES);
    const auto is7f = (del - ONES) & ~del & HIGHS;
    return (below20 | is7f) != 0;
}

// Strict UTF-8, and no control character other than tab, line feed and
// carriage return.
bool isCleanUtf8 (std::string_view text) noexcept
{
    // Eight bytes at a time: a hostile blob can be megabytes long.
    const auto* s = reinterpret_cast<const unsigned char*> (text.data());
    const auto n = text.size();
    for (size_t i = 0; i < n;)
    {
        if (n - i >= 8)
        {
            std::uint64_t word;
            std::memcpy (&word, s + i, 8);
            if (! mayHoldControlCharacter (word))
            {
                i += 8;
                continue;
            }
        }
        if (isControlCharacter (s[i]))
            return false;
        ++i;
    }
    return isStrictUtf8 (text);
}

// A code point up to U+10FFFF that a reference may stand for: any but NUL
// (JUCE's strings end there) and the surrogates, which are no characters.
bool isReferableCharacter (std::uint32_t code) noexcept
{
    return code != 0 && ! (code >= 0xd800 && code <= 0xdfff);
}

void appendUtf8 (std::string& out, std::uint32_t code)
{
    if (code < 0x80)
    {
        out += (char) code;
        return;
    }
    if (code < 0x800)
    {
        out += (char) (0xc0 | (code >> 6));
    }
    else
    {
        if (code < 0x10000)
        {
            out += (char) (0xe0 | (code >> 12));
        }
        else
        {
            out += (char) (0xf0 | (code >> 18));
            out += (char) (0x80 | ((code >> 12) & 0x3f));
        }
        out += (char) (0x80 | ((code >> 6) & 0x3f));
    }
    out += (char) (0x80 | (code & 0x3f));
}

int digitValue (char c, bool hexadecimal) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A cursor over the XML text. Every step either consumes what it expects or
// fails; nothing backtracks, so the scan is linear in the text.
class Scanner
{
public:
    explicit Scanner (std::string_view textToScan) noexcept : text (textToScan) {}

    std::optional<std::vector<SavedParameter>> document()
    {
        literal (BYTE_ORDER_MARK);
        if (! declaration() || ! miscellany())
            return std::nullopt;

        std::vector<SavedParameter> parameters;
        if (! rootElement (parameters) || ! miscellany())
            return std::nullopt;
        if (pos != text.size())
            return std::nullopt;
        return parameters;
    }

private:
    static constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

    // JUCE's reader gives up on a reference with more digits than these, so
    // this one does too: both then read every reference it takes alike.
    static constexpr size_t MAX_DECIMAL_REFERENCE_DIGITS = 12;
    static constexpr size_t MAX_HEX_REFERENCE_DIGITS = 8;

    std::string_view text;
    size_t pos = 0;

    bool more() const noexcept { return pos < text.size(); }
    char peek() const noexcept { return more() ? text[pos] : '\0'; }

    bool skipSpace() noexcept
    {
        const auto start = pos;
        while (more() && isSpace (text[pos]))
            ++pos;
        return pos > start;
    }

    bool literal (std::string_view expected) noexcept
    {
        if (text.substr (pos, expected.size()) != expected)
            return false;
        pos += expected.size();
        return true;
    }

    std::string_view name() noexcept
    {
        const auto start = pos;
        while (more() && isNameChar (text[pos]))
            ++pos;
        return text.substr (start, pos - start);
    }

    // Whitespace and comments, where the document may hold them. A comment
    // ends at the first "-->", as in JUCE's reader.
    bool miscellany() noexcept
    {
        for (;;)
        {
            skipSpace();
            if (! literal ("<!--"))
                return true;
            const auto end = text.find ("-->", pos);
            if (end == std::string_view::npos)
                return false;
            pos = end + 3;
        }
    }

    // After an '&' in an attribute value: one of the five predefined
    // entities, or a character reference, appended to value decoded.
    bool reference (std::string& value)
    {
        static constexpr struct { std::string_view name; char character; } predefined[] = {
            { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' },
        };
        for (const auto& entity : predefined)
        {
            if (literal (entity.name))
            {
                value += entity.character;
                return true;
            }
        }

        if (! literal ("#"))
            return false;
        const bool hexadecimal = literal ("x");
        const auto maxDigits = hexadecimal ? MAX_HEX_REFERENCE_DIGITS : MAX_DECIMAL_REFERENCE_DIGITS;
        std::uint32_t code = 0;
        size_t digits = 0;
        for (; more() && text[pos] != ';'; ++pos)
        {
            const auto digit = digitValue (text[pos], hexadecimal);
            if (digit < 0 || ++digits > maxDigits)
                return false;
            code = code * (hexadecimal ? 16u : 10u) + (std::uint32_t) digit;
            if (code > 0x10ffff)
                return false;   // beyond Unicode, and before the sum could wrap
        }
        if (digits == 0 || ! literal (";") || ! isReferableCharacter (code))
            return false;
        appendUtf8 (value, code);
        return true;
    }

    // name = "value" or name = 'value'. The value holds no markup; where
    // references are allowed they are decoded.
    bool attribute (std::string_view& attributeName, std::string& value, bool referencesAllowed)
    {
        attributeName = name();
        if (attributeName.empty())
            return false;
        skipSpace();
        if (! literal ("="))
            return false;
        skipSpace();
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;

        value.clear();
        for (;;)
        {
            const auto stop = std::min (text.find_first_of (quote == '"' ? "\"<&" : "'<&", pos), text.size());
            value.append (text.substr (pos, stop - pos));
            pos = stop;
            if (! more() || text[pos] == '<')
                return false;
            if (text[pos] == quote)
            {
                ++pos;
                return true;
            }
            ++pos;
            if (! referencesAllowed || ! reference (value))
                return false;
        }
    }

    // None, or <?xml version="1.0"?> with, in this order, an optional
    // encoding="UTF-8" and an optional standalone="yes" or "no".
    bool declaration()
    {
        if (! literal ("<?xml"))
            return true;
        if (! skipSpace())
            return false;

        std::string_view attributeName;
        std::string value;
        if (! attribute (attributeName, value, false) || attributeName != "version" || value != "1.0")
            return false;

        static constexpr std::string_view optionalNames[] = { "encoding", "standalone" };
        size_t next = 0;
        while (skipSpace() && peek() != '?')
        {
            if (! attribute (attributeName, value, false))
                return false;
            while (next < std::size (optionalNames) && optionalNames[next] != attributeName)
                ++next;
            if (next == std::size (optionalNames))
                return false;
            if (next == 0 && ! equalsIgnoringAsciiCase (value, "UTF-8"))
                return false;
            if (next == 1 && value != "yes" && value != "no")
                return false;
            ++next;
        }
        return literal ("?>");
    }

    // After the element's name: either "/>" (true, empty) or ">" followed
    // by whitespace only up to the end tag of the same name.
    bool closeLeaf (std::string_view elementName) noexcept
    {
        if (literal ("/>"))
            return true;
        if (! literal (">"))
            return false;
        skipSpace();
        return endTag (elementName);
    }

    bool endTag (std::string_view elementName) noexcept
    {
        if (! literal ("</") || name() != elementName)
            return false;
        skipSpace();
        return literal (">");
    }

    bool rootElement (std::vector<SavedParameter>& parameters)
    {
        if (! literal ("<"))
            return false;
        const auto rootName = name();
        // The root's name is compared without case, as the plug-in always has.
        if (! equalsIgnoringAsciiCase (rootName, ROOT_NAME))
            return false;
        skipSpace();
        if (literal ("/>"))
            return true;
        if (! literal (">"))
            return false;

        for (;;)
        {
            if (! miscellany())
                return false;
            if (text.substr (pos, 2) == "</")
                return endTag (rootName);
            if (! paramElement (parameters))
                return false;
        }
    }

    bool paramElement (std::vector<SavedParameter>& parameters)
    {
        if (! literal ("<") || name() != PARAM_NAME)
            return false;

        std::optional<std::string> id, value;
        while (skipSpace() && peek() != '/' && peek() != '>')
        {
            std::string_view attributeName;
            std::string attributeValue;
            if (! attribute (attributeName, attributeValue, true))
                return false;

            auto* slot = attributeName == "id" ? &id : attributeName == "value" ? &value : nullptr;
            if (slot == nullptr || slot->has_value())
                return false;
            *slot = std::move (attributeValue);
        }

        if (! id.has_value() || ! closeLeaf (PARAM_NAME))
            return false;
        parameters.push_back ({ std::move (*id), std::move (value) });
        return true;
    }
};
}

std::optional<std::vector<SavedParameter>> scanSavedStateXml (std::string_view text)
{
    if (! isCleanUtf8 (text))
        return std::nullopt;
    return Scanner (text).document();
}

std::optional<std::vector<SavedParameter>> readSavedState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto size = (size_t) sizeInBytes;
    if (bytes[0] != STATE_FORMAT_VERSION || size < STATE_HEADER_BYTES + 1)
        return std::nullopt;
    if (std::memcmp (bytes + 1, "VC2!", 4) != 0)
        return std::nullopt;

    const auto declared = (std::int32_t) ((std::uint32_t) bytes[5] | ((std::uint32_t) bytes[6] << 8)
                                          | ((std::uint32_t) bytes[7] << 16) | ((std::uint32_t) bytes[8] << 24));
    if (declared <= 0)
        return std::nullopt;

    // A length beyond the data is cut to what is present; the text ends at
    // its first zero byte, as JUCE's own reader ends it.
    const auto length = std::min ((size_t) declared, size - STATE_HEADER_BYTES);
    const auto* xml = reinterpret_cast<const char*> (bytes + STATE_HEADER_BYTES);
    const auto* zero = static_cast<const char*> (std::memchr (xml, 0, length));
    return scanSavedStateXml (std::string_view (xml, zero != nullptr ? (size_t) (zero - xml) : length));
}
}
