#include "ReplyLayout.h"

#include <optional>
#include <string>

namespace zelfuzz
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

char lower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return true;
}

// Text after a token or status code: anything but CR, LF and NUL.
bool isPlainText (std::string_view text)
{
    return text.find_first_of (std::string_view ("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view trimmed (std::string_view text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

// Reads plain lines that end in CRLF, one at a time.
struct Lines
{
    std::string_view bytes;
    size_t pos = 0;

    // The next line without its CRLF; nothing when the bytes end first.
    std::optional<std::string_view> next()
    {
        const auto end = bytes.find ("\r\n", pos);
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto line = bytes.substr (pos, end - pos);
        pos = end + 2;
        return line;
    }
};

// "HTTP/1.1 200 reason": the code, or -1 when the line is not that plain.
int plainStatusCode (std::string_view line, bool& isHttp11)
{
    if (line.size() < 13 || line.substr (0, 7) != "HTTP/1." || (line[7] != '0' && line[7] != '1') || line[8] != ' '
        || ! isDigit (line[9]) || ! isDigit (line[10]) || ! isDigit (line[11]) || line[12] != ' '
        || line[9] < '1' || line[9] > '5' || ! isPlainText (line.substr (13)))
        return -1;
    isHttp11 = line[7] == '1';
    return (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

struct Header { std::string_view name, value; };

// A name of visible bytes, a colon, and a value. curl reads any such line
// after a status line as a header line, one that looks like a status line
// ("HTTP/x: y") too; only its name has to be a token for curl to act on it.
std::optional<Header> plainHeader (std::string_view line)
{
    const auto colon = line.find (':');
    if (colon == 0 || colon == std::string_view::npos || ! isPlainText (line))
        return std::nullopt;
    for (size_t i = 0; i < colon; ++i)
        if ((unsigned char) line[i] <= ' ' || line[i] == 0x7f)
            return std::nullopt;
    return Header { line.substr (0, colon), trimmed (line.substr (colon + 1)) };
}

// The trailers' lines, their blank line left out, after a plain chunked
// body that starts at lines.pos; nothing when the body is not that plain.
std::optional<size_t> plainTrailerBytes (Lines lines)
{
    for (;;)
    {
        const auto sizeLine = lines.next();
        if (! sizeLine || sizeLine->empty() || sizeLine->size() > 7)
            return std::nullopt;
        size_t size = 0;
        for (const char c : *sizeLine)
        {
            const auto digit = isDigit (c) ? c - '0' : (lower (c) >= 'a' && lower (c) <= 'f') ? lower (c) - 'a' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            size = size * 16 + (size_t) digit;
        }
        if (size == 0)
            break;
        if (lines.pos + size + 2 > lines.bytes.size() || lines.bytes.substr (lines.pos + size, 2) != "\r\n")
            return std::nullopt;
        lines.pos += size + 2;
    }

    size_t bytes = 0;
    for (;;)
    {
        const auto line = lines.next();
        if (! line)
            return std::nullopt;
        if (line->empty())
            return bytes;
        if (! plainHeader (*line))
            return std::nullopt;
        bytes += line->size() + 2;
    }
}

// curl ends the headers at a line that begins with CR, LF or NUL and fails
// on other NULs; other control characters are read as header bytes, but
// nothing is assumed about them either.
bool mayEndHeaders (std::string_view line)
{
    const auto first = (unsigned char) line.front();
    return (first < 0x20 && first != '\t') || first == 0x7f || line.find ('\0') != std::string_view::npos;
}

void readBounds (std::string_view bytes, ReplyLayout& layout)
{
    const auto firstEnd = bytes.find ('\n');
    if (firstEnd == std::string_view::npos || bytes.substr (0, firstEnd).find ('\0') != std::string_view::npos)
        return;
    layout.firstLineBytes = firstEnd + 1;

    for (auto pos = layout.firstLineBytes; pos < bytes.size();)
    {
        const auto end = bytes.find ('\n', pos);
        if (end == std::string_view::npos || mayEndHeaders (bytes.substr (pos, end + 1 - pos)))
            break;
        layout.firstHeaderBytes += end + 1 - pos;
        pos = end + 1;
    }
}

void readPlainly (std::string_view bytes, ReplyLayout& layout)
{
    Lines lines { bytes };
    for (;;)
    {
        const auto statusLine = lines.next();
        bool isHttp11 = false;
        const auto code = statusLine ? plainStatusCode (*statusLine, isHttp11) : -1;
        const bool interim = code >= 100 && code <= 199;
        // A 101 switches protocols; a 1xx of HTTP/1.0 is no plain case either.
        if (code < 0 || code == 101 || (interim && ! isHttp11))
            return;

        size_t headerBytes = 0;
        int transferEncodings = 0, contentLengths = 0;
        bool chunked = false;
        for (;;)
        {
            const auto line = lines.next();
            if (! line)
                return;
            headerBytes += line->size() + 2;
            if (line->empty())
                break;
            const auto header = plainHeader (*line);
            if (! header)
                return;
            if (equalsIgnoringCase (header->name, "Transfer-Encoding"))
            {
                ++transferEncodings;
                chunked = equalsIgnoringCase (header->value, "chunked");
            }
            contentLengths += equalsIgnoringCase (header->name, "Content-Length") ? 1 : 0;
        }

        const auto statusBytes = statusLine->size() + 2;
        if (interim)
        {
            layout.interimBytes += statusBytes + headerBytes;
            continue;
        }

        layout.finalStatus = code;
        layout.finalStatusBytes = statusBytes;
        layout.finalHeaderBytes = headerBytes;
        // Trailers only where the body is surely read as one chunked body.
        const bool hasBody = code >= 200 && code <= 299 && code != 204 && code != 205;
        if (hasBody && isHttp11 && transferEncodings == 1 && chunked && contentLengths == 0)
            if (const auto trailers = plainTrailerBytes (lines))
                layout.finalHeaderBytes += *trailers;
        layout.plain = true;
        return;
    }
}
}

ReplyLayout readReplyLayout (std::string_view bytes)
{
    ReplyLayout layout;
    readBounds (bytes, layout);
    readPlainly (bytes, layout);
    return layout;
}
}
