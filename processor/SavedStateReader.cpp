#include "SavedStateReader.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Strict UTF-8, and no control character other than tab, line feed and
// carriage return.
bool isCleanUtf8 (std::string_view text) noexcept
{
    for (const char ch : text)
    {
        const auto c = (unsigned char) ch;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
            return false;
    }
    return isStrictUtf8 (text);
}

// A cursor over the XML text. Every step either consumes what it expects or
// fails; nothing backtracks, so the scan is linear in the text.
class Scanner
{
public:
    explicit Scanner (std::string_view textToScan) noexcept : text (textToScan) {}

    std::optional<std::vector<SavedParameter>> document()
    {
        if (! declaration())
            return std::nullopt;
        skipSpace();

        std::vector<SavedParameter> parameters;
        if (! rootElement (parameters))
            return std::nullopt;
        skipSpace();
        if (pos != text.size())
            return std::nullopt;
        return parameters;
    }

private:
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

    // name = "value" or name = 'value'; the value holds no markup and no
    // reference, so its bytes are its text.
    bool attribute (std::string_view& attributeName, std::string_view& value) noexcept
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
        const auto start = ++pos;
        while (more() && text[pos] != quote)
        {
            if (text[pos] == '<' || text[pos] == '&')
                return false;
            ++pos;
        }
        if (! more())
            return false;
        value = text.substr (start, pos - start);
        ++pos;
        return true;
    }

    // <?xml version="1.0"?> or <?xml version="1.0" encoding="UTF-8"?>
    bool declaration() noexcept
    {
        if (! literal ("<?xml") || ! skipSpace())
            return false;

        std::string_view attributeName, value;
        if (! attribute (attributeName, value) || attributeName != "version" || value != "1.0")
            return false;

        const bool spaced = skipSpace();
        if (spaced && peek() != '?')
        {
            if (! attribute (attributeName, value) || attributeName != "encoding" || ! equalsIgnoringAsciiCase (value, "UTF-8"))
                return false;
            skipSpace();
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
            skipSpace();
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

        std::optional<std::string_view> id, value;
        while (skipSpace() && peek() != '/' && peek() != '>')
        {
            std::string_view attributeName, attributeValue;
            if (! attribute (attributeName, attributeValue))
                return false;

            auto* slot = attributeName == "id" ? &id : attributeName == "value" ? &value : nullptr;
            if (slot == nullptr || slot->has_value())
                return false;
            *slot = attributeValue;
        }

        if (! id.has_value() || ! closeLeaf (PARAM_NAME))
            return false;
        parameters.push_back ({ *id, value });
        return true;
    }
};
}

bool isSavedName (std::string_view text) noexcept
{
    return std::all_of (text.begin(), text.end(), isNameChar);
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
