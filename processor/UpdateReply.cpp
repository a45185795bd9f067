#include "UpdateReply.h"

#include <json/json.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace zel
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

/*  jsoncpp reads a number with a fraction through a string stream in the
    process-wide C++ locale: once a host selects a locale whose decimal
    point is a comma, "1.5" no longer reads. A number written with an
    exponent and without a point (15e-1) reads the same in every locale, so
    each fraction is rewritten that way before jsoncpp sees it. Numbers must
    also follow JSON's own grammar (no leading zeros, no bare sign or point),
    and comments and plus signs are refused, which jsoncpp alone does not
    insist on. Returns false on a malformed number or a comment. */
bool rewriteNumbersWithoutPoint (const char* data, size_t size, std::string& out)
{
    out.clear();
    out.reserve (size + 32);
    bool inString = false;

    for (size_t i = 0; i < size;)
    {
        const char c = data[i];
        if (inString)
        {
            out += c;
            ++i;
            if (c == '\\' && i < size)
                out += data[i++];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
        {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '/')
            return false;   // a comment: jsoncpp skips those inside objects even in strict mode
        if (c == '+')
            return false;   // JSON numbers have no plus sign; jsoncpp reads "+.5" through the locale
        if (c != '-' && ! isDigit (c))
        {
            out += c;
            ++i;
            continue;
        }

        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        std::string digits;
        size_t j = i;
        if (data[j] == '-')
            digits += data[j++];
        if (j >= size || ! isDigit (data[j]))
            return false;
        if (data[j] == '0')
        {
            digits += data[j++];
            if (j < size && isDigit (data[j]))
                return false;
        }
        else
        {
            while (j < size && isDigit (data[j]))
                digits += data[j++];
        }

        long long fractionDigits = 0;
        const bool hasPoint = j < size && data[j] == '.';
        if (hasPoint)
        {
            ++j;
            while (j < size && isDigit (data[j]))
            {
                digits += data[j++];
                ++fractionDigits;
            }
            if (fractionDigits == 0)
                return false;
        }

        // Exponents beyond a million put any value of at most
        // UPDATE_REPLY_MAX_BYTES digits out of double's range either way.
        long long exponent = 0;
        if (j < size && (data[j] == 'e' || data[j] == 'E'))
        {
            ++j;
            bool negative = false;
            if (j < size && (data[j] == '+' || data[j] == '-'))
                negative = data[j++] == '-';
            if (j >= size || ! isDigit (data[j]))
                return false;
            while (j < size && isDigit (data[j]))
            {
                if (exponent < 1000000)
                    exponent = exponent * 10 + (data[j] - '0');
                ++j;
            }
            if (negative)
                exponent = -exponent;
        }

        if (hasPoint)
            out += digits + "e" + std::to_string (exponent - fractionDigits);
        else
            out.append (data + i, j - i);
        i = j;
    }
    return true;
}

// UTF-8 without a NUL, which would cut the text short in a juce::String.
bool isText (const char* begin, const char* end)
{
    const auto length = (size_t) (end - begin);
    return std::memchr (begin, 0, length) == nullptr
        && juce::CharPointer_UTF8::isValidString (begin, (int) length);
}

// Depth is bounded by the reader's stack limit.
bool toVar (const Json::Value& value, juce::var& out)
{
    switch (value.type())
    {
        case Json::nullValue:
            out = juce::var();
            return true;

        case Json::booleanValue:
            out = value.asBool();
            return true;

        case Json::intValue:
        {
            const auto i = value.asLargestInt();
            out = (i >= INT_MIN && i <= INT_MAX) ? juce::var ((int) i) : juce::var ((juce::int64) i);
            return true;
        }

        case Json::uintValue:
        {
            const auto u = value.asLargestUInt();
            out = u <= (Json::LargestUInt) INT64_MAX ? juce::var ((juce::int64) u) : juce::var ((double) u);
            return true;
        }

        case Json::realValue:
            if (! std::isfinite (value.asDouble()))
                return false;
            out = value.asDouble();
            return true;

        case Json::stringValue:
        {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (! value.getString (&begin, &end))
            {
                out = juce::String();
                return true;
            }
            if (! isText (begin, end))
                return false;
            out = juce::String::fromUTF8 (begin, (int) (end - begin));
            return true;
        }

        case Json::arrayValue:
        {
            juce::Array<juce::var> items;
            for (const auto& item : value)
            {
                juce::var converted;
                if (! toVar (item, converted))
                    return false;
                items.add (converted);
            }
            out = items;
            return true;
        }

        case Json::objectValue:
        {
            juce::DynamicObject::Ptr object (new juce::DynamicObject());
            for (auto it = value.begin(); it != value.end(); ++it)
            {
                const char* end = nullptr;
                const char* begin = it.memberName (&end);
                if (begin == nullptr || begin == end || ! isText (begin, end))
                    return false;   // keys are never empty, as for JUCE's reader
                juce::var converted;
                if (! toVar (*it, converted))
                    return false;
                object->setProperty (juce::String::fromUTF8 (begin, (int) (end - begin)), converted);
            }
            out = object.get();
            return true;
        }
    }
    return false;
}
}

juce::Result parseUpdateReply (const void* data, size_t size, juce::var& json)
{
    json = juce::var();
    if (size > (size_t) UPDATE_REPLY_MAX_BYTES)
        return juce::Result::fail ("HTTP reply too long");
    if (data == nullptr && size > 0)
        return juce::Result::fail ("HTTP reply missing");

    std::string text;
    if (! rewriteNumbersWithoutPoint (static_cast<const char*> (data), size, text))
        return juce::Result::fail ("HTTP reply holds a malformed number or a comment");

    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode (&builder.settings_);
    builder.settings_["stackLimit"] = UPDATE_REPLY_MAX_DEPTH;

    Json::Value root;
    std::string errors;
    try
    {
        const std::unique_ptr<Json::CharReader> reader (builder.newCharReader());
        if (! reader->parse (text.data(), text.data() + text.size(), &root, &errors))
            return juce::Result::fail ("HTTP reply is not JSON: " + juce::String (errors).trim());
    }
    catch (const std::exception& e)
    {
        // The stack limit is reported by an exception.
        return juce::Result::fail ("HTTP reply is not JSON: " + juce::String (e.what()));
    }

    juce::var converted;
    if (! toVar (root, converted))
        return juce::Result::fail ("HTTP reply holds text that is not UTF-8 or a number out of range");
    json = converted;
    return juce::Result::ok();
}

namespace
{
bool isDottedVersion (const juce::String& text)
{
    // One to four numbers of at most five digits, joined by single dots.
    const auto parts = juce::StringArray::fromTokens (text, ".", "");
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    for (auto& part : parts)
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return false;
    return true;
}
}

std::optional<juce::String> versionToOffer (int statusCode, const juce::var& json, int runningVersionCode)
{
    if (statusCode < 200 || statusCode > 299)
        return std::nullopt;

    const auto* object = json.getDynamicObject();
    if (object == nullptr || ! json.isObject())
        return std::nullopt;

    const auto& code = object->getProperty ("latestVersionInt");
    if (! (code.isInt() || code.isInt64()))
        return std::nullopt;
    if ((juce::int64) code == (juce::int64) runningVersionCode)
        return std::nullopt;

    const auto& version = object->getProperty ("latestVersion");
    if (! version.isString() || ! isDottedVersion (version.toString()))
        return std::nullopt;

    return version.toString();
}

std::optional<juce::String> versionToOfferFromReply (const void* data, size_t size, int statusCode, int runningVersionCode)
{
    juce::var json;
    if (parseUpdateReply (data, size, json).failed())
        return std::nullopt;
    return versionToOffer (statusCode, json, runningVersionCode);
}
}
