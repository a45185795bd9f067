/*
 * Turns the update service's reply body into a juce::var and picks from it the version to offer.
 * parseUpdateReply checks the size and the pointer, has jsonTextForAnyLocale check the bytes as
 * strict JSON and produce the text the reader gets, and parses that with jsoncpp in strict mode
 * under a depth limit. It then converts the tree with toVar, which refuses non-finite numbers and
 * any string or key that is not text. versionToOffer checks the status, the object's shape, the
 * integer code and the dotted version text, and versionToOfferFromReply chains the two steps,
 * turning any failure into no offer.
 */
#include "UpdateReply.h"
#include "JsonText.h"
#include "Utf8Text.h"

#include <json/json.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace zel
{
namespace
{
// Strict UTF-8 without a NUL, which would cut the text short in a
// juce::String. JUCE's own check lets overlong forms through, which its
// decoder reads as other characters: a key then meets a different one in
// JUCE's process-wide identifier pool, which compares decoded characters,
// and the reply reads differently depending on what the process saw before.
bool isText (const char* begin, const char* end)
{
    // The length comes from the pointer pair, and the NUL search runs before the UTF-8 check.
    const auto length = (size_t) (end - begin);
    return std::memchr (begin, 0, length) == nullptr
        && isStrictUtf8 (std::string_view (begin, length));
}

// The reader's message can quote the reply's raw bytes (a key met twice).
juce::Result notJson (std::string_view readerMessage)
{
    // The message is checked before it reaches juce::String::fromUTF8, so raw reply bytes quoted
    // in it never enter the failure text.
    if (! isStrictUtf8 (readerMessage))
        return juce::Result::fail ("HTTP reply is not JSON, and the reader's message quotes bytes that are not UTF-8");
    return juce::Result::fail ("HTTP reply is not JSON: "
                               + juce::String::fromUTF8 (readerMessage.data(), (int) readerMessage.size()).trim());
}

// Depth is bounded by the reader's stack limit.
bool toVar (const Json::Value& value, juce::var& out)
{
    // A false return anywhere below makes the caller drop the whole tree. out is only meaningful
    // when the result is true.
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
            // Values in 32-bit range become int vars and the rest become int64. For example,
            // 3000000000 stays an int64.
            out = (i >= INT_MIN && i <= INT_MAX) ? juce::var ((int) i) : juce::var ((juce::int64) i);
            return true;
        }

        case Json::uintValue:
        {
            const auto u = value.asLargestUInt();
            // A value above INT64_MAX, such as 2^64-1, becomes a double and loses precision.
            // versionToOffer, which wants isInt or isInt64, then refuses it as a version code.
            out = u <= (Json::LargestUInt) INT64_MAX ? juce::var ((juce::int64) u) : juce::var ((double) u);
            return true;
        }

        case Json::realValue:
            // A value that is not finite is refused rather than stored.
            if (! std::isfinite (value.asDouble()))
                return false;
            out = value.asDouble();
            return true;

        case Json::stringValue:
        {
            const char* begin = nullptr;
            const char* end = nullptr;
            // When getString reports no buffer, the string is read as empty rather than as a
            // failure.
            if (! value.getString (&begin, &end))
            {
                out = juce::String();
                return true;
            }
            // A string with a NUL or non-strict UTF-8 fails the whole conversion.
            if (! isText (begin, end))
                return false;
            out = juce::String::fromUTF8 (begin, (int) (end - begin));
            return true;
        }

        case Json::arrayValue:
        {
            juce::Array<juce::var> items;
            // One bad item fails the whole array, so no partial array is ever returned.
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
                // Duplicate keys never reach this point, because the strict reader refuses them.
                object->setProperty (juce::String::fromUTF8 (begin, (int) (end - begin)), converted);
            }
            out = object.get();
            return true;
        }
    }
    // Any value type the switch does not handle fails.
    return false;
}
}

juce::Result parseUpdateReply (const void* data, size_t size, juce::var& json)
{
    // json is cleared first so that every failure below leaves it void.
    json = juce::var();
    // The size is checked before data is touched, so an over-long body is never read.
    if (size > (size_t) UPDATE_REPLY_MAX_BYTES)
        return juce::Result::fail ("HTTP reply too long");
    // A null pointer with size 0 is passed on as empty input.
    if (data == nullptr && size > 0)
        return juce::Result::fail ("HTTP reply missing");

    std::string text;
    // The reader parses text, not the raw bytes.
    if (! jsonTextForAnyLocale (static_cast<const char*> (data), size, JsonSyntax::strict, text))
        return juce::Result::fail ("HTTP reply is not JSON as written: a malformed number, a comment, "
                                   "a control character or a lone surrogate escape");

    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode (&builder.settings_);
    // The stack limit must be set after strictMode, because strictMode writes its own stackLimit
    // into the same settings.
    builder.settings_["stackLimit"] = UPDATE_REPLY_MAX_DEPTH;

    Json::Value root;
    std::string errors;
    try
    {
        // The reader is built and used inside the try, because exceeding the stack limit throws.
        const std::unique_ptr<Json::CharReader> reader (builder.newCharReader());
        if (! reader->parse (text.data(), text.data() + text.size(), &root, &errors))
            return notJson (errors);
    }
    catch (const std::exception& e)
    {
        // The stack limit is reported by an exception.
        return notJson (e.what());
    }

    juce::var converted;
    if (! toVar (root, converted))
        return juce::Result::fail ("HTTP reply holds text that is not UTF-8 or a number out of range");
    // json is assigned only after the whole tree has converted.
    json = converted;
    return juce::Result::ok();
}

namespace
{
bool isDottedVersion (const juce::String& text)
{
    // One to four numbers of at most five digits, joined by single dots.
    const auto parts = juce::StringArray::fromTokens (text, ".", "");
    // For example, "1.10.300" passes, while "123456" (six digits) and "1.2.3.4.5" (five parts)
    // fail.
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
    // Both checks must pass. An array or a plain value gives no object here.
    if (object == nullptr || ! json.isObject())
        return std::nullopt;

    const auto& code = object->getProperty ("latestVersionInt");
    // A code written as 5 reads as an int, but 5.0 reads as a double and is refused.
    if (! (code.isInt() || code.isInt64()))
        return std::nullopt;
    // Both sides are widened to int64, so a code beyond int's range is compared in full. Any
    // difference, higher or lower, leads to an offer.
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
    // The failure reason is discarded, and any failure simply means no offer.
    if (parseUpdateReply (data, size, json).failed())
        return std::nullopt;
    return versionToOffer (statusCode, json, runningVersionCode);
}
}
