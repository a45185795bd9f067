#include "HttpReplyReader.h"
#include "HttpExchange.h"
#include "Utf8Text.h"

#include <cctype>
#include <map>
#include <string_view>
#include <vector>

namespace zel
{
namespace
{
// curl ends a reply's headers at the first line that begins with CR or LF,
// whatever follows on that line ("\r junk\r\n" too).
bool endsHeaders (const char* data, size_t bytes)
{
    return bytes > 0 && (data[0] == '\r' || data[0] == '\n');
}

// Whether the status line curl has just read starts an interim reply. curl
// reads "HTTP/1.1  100" (two spaces) or "HTTP/1.1 100x" as a 100 too, so the
// decision is curl's own: it has taken the status code from the line by the
// time the line reaches the header callback.
bool isInterimReply (CURL* easy)
{
    long status = 0;
    return curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 100 && status <= 199;
}

std::string_view trimmed (std::string_view text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

juce::String textOf (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
}

HttpReplyReader::HttpReplyReader (size_t maxBody, const HttpConnections& c) : maxBodyBytes (maxBody), connections (c) {}

bool HttpReplyReader::applyTo (CURL* e)
{
    easy = e;
    return curl_easy_setopt (e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBodyBytes) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_WRITEDATA, this) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_HEADERFUNCTION, countHeader) == CURLE_OK
        && curl_easy_setopt (e, CURLOPT_HEADERDATA, this) == CURLE_OK;
}

size_t HttpReplyReader::writeBody (char* data, size_t size, size_t count, void* self)
{
    auto& reader = *static_cast<HttpReplyReader*> (self);
    const auto bytes = size * count;
    if (! reader.mustStop() && reader.body.getSize() + bytes > reader.maxBodyBytes)
        reader.overCap = true;
    if (reader.mustStop())
        return 0;   // curl stops the transfer
    reader.body.append (data, bytes);
    return bytes;
}

// Counts every header line against the caps and keeps the final reply's
// lines. Only the status line after the end of an interim reply starts a new
// count; interim replies together have a cap of their own, and lines after
// the final reply's headers (trailers) count against its cap.
size_t HttpReplyReader::countHeader (char* data, size_t size, size_t count, void* self)
{
    auto& reader = *static_cast<HttpReplyReader*> (self);
    const auto bytes = size * count;
    bool over = false;

    switch (reader.place)
    {
        case Place::statusLine:
            reader.interim = isInterimReply (reader.easy);
            reader.replyBytes = 0;
            reader.finalLines.clear();
            reader.place = Place::headerLines;
            if (reader.interim)
                reader.interimBytes += bytes;
            over = bytes > HTTP_EXCHANGE_MAX_HEADER_BYTES || reader.interimBytes > HTTP_EXCHANGE_MAX_INTERIM_BYTES;
            break;

        case Place::headerLines:
            reader.replyBytes += bytes;
            if (reader.interim)
                reader.interimBytes += bytes;
            else
                reader.finalLines.append (data, bytes);
            over = reader.replyBytes > HTTP_EXCHANGE_MAX_HEADER_BYTES || reader.interimBytes > HTTP_EXCHANGE_MAX_INTERIM_BYTES;
            if (endsHeaders (data, bytes))
                reader.place = reader.interim ? Place::statusLine : Place::afterFinalHeaders;
            break;

        case Place::afterFinalHeaders:
            reader.replyBytes += bytes;
            over = reader.replyBytes > HTTP_EXCHANGE_MAX_HEADER_BYTES;
            break;
    }
    reader.overCap = reader.overCap || over;
    return reader.mustStop() ? 0 : bytes;   // 0 makes curl stop the transfer
}

juce::StringPairArray HttpReplyReader::finalHeaders() const
{
    struct Header { std::string name, value; };
    std::vector<Header> found;
    std::map<std::string, size_t> byLowerName;
    size_t last = SIZE_MAX;   // the header a folded line continues

    for (size_t start = 0; start < finalLines.size();)
    {
        auto end = finalLines.find ('\n', start);
        end = end == std::string::npos ? finalLines.size() : end;
        auto line = std::string_view (finalLines).substr (start, end - start);
        start = end + 1;
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.empty())
            continue;

        if (line.front() == ' ' || line.front() == '\t')
        {
            if (last != SIZE_MAX)
                found[last].value.append (" ").append (trimmed (line));
            continue;
        }

        const auto colon = line.find (':');
        last = SIZE_MAX;
        if (colon == std::string_view::npos || colon == 0)
            continue;
        const auto name = line.substr (0, colon);
        const auto value = trimmed (line.substr (colon + 1));

        auto lower = std::string (name);
        for (auto& c : lower)
            c = (char) std::tolower ((unsigned char) c);
        const auto [it, isNew] = byLowerName.emplace (std::move (lower), found.size());
        if (isNew)
            found.push_back ({ std::string (name), std::string (value) });
        else
            found[it->second].value.append (",").append (value);
        last = it->second;
    }

    std::map<juce::String, juce::String> headers;
    for (const auto& h : found)
        if (isStrictUtf8 (h.name) && isStrictUtf8 (h.value))
            headers.emplace (textOf (h.name), textOf (h.value));

    juce::StringPairArray result;   // ignores case in its keys
    result.addMap (headers);
    return result;
}
}
