// Reading the update service's reply from its bytes, without a network: the
// reply is untrusted, so bad JSON, deep nesting, numbers out of range and
// text that is not UTF-8 must all come to nothing, the same in every locale.
#include "UpdateReply.h"
#include "Utf8Text.h"
#include "../../common/ScopedProcessLocale.h"
#include "../../common/StrictJsonWriter.h"
#include <gtest/gtest.h>
#include <clocale>
#include <optional>
#include <string>

namespace
{
constexpr int runningVersion = 65797;

std::string nestedArrays (int depth)
{
    return std::string ((size_t) depth, '[') + "1" + std::string ((size_t) depth, ']');
}

std::string validWith (const std::string& extraMember)
{
    return "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\", \"x\": " + extraMember + "}";
}

std::string paddedTo (size_t size)
{
    const std::string head = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\", \"pad\": \"";
    const std::string tail = "\"}";
    return head + std::string (size - head.size() - tail.size(), 'x') + tail;
}

struct ReplyCase
{
    const char* name;
    std::string body;
    int status;
    const char* offered;   // nullptr: the reply must change nothing
};

std::vector<ReplyCase> replyCases()
{
    const std::string valid = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}";
    std::string quoteThenBrackets = "['\"', ";
    quoteThenBrackets += std::string (8192 - quoteThenBrackets.size(), '[');

    return {
        { "another version", valid, 200, "1.1.6" },
        { "this version", "{\"latestVersionInt\": 65797, \"latestVersion\": \"1.1.5\"}", 200, nullptr },
        { "2xx other than 200", valid, 299, "1.1.6" },
        { "1xx", valid, 199, nullptr },
        { "3xx", valid, 300, nullptr },
        { "4xx", valid, 404, nullptr },

        // Nesting: a value may sit 16 deep, counting itself; the object is the first level.
        { "nested 16 deep", validWith (nestedArrays (14)), 200, "1.1.6" },
        { "nested 17 deep", validWith (nestedArrays (15)), 200, nullptr },
        { "single quote then 8 KB of brackets", quoteThenBrackets, 200, nullptr },
        { "100000 brackets", std::string (100000, '['), 200, nullptr },

        // Numbers: bounded, and only what JSON allows.
        { "fraction elsewhere", validWith ("1.5"), 200, "1.1.6" },
        { "exponent elsewhere", validWith ("-2.5E+3"), 200, "1.1.6" },
        { "exponent out of range", validWith ("1e999"), 200, nullptr },
        { "fraction with an exponent out of range", validWith ("1.5e99999999999999999999"), 200, nullptr },
        // Exponents that 64 bits would wrap to 1 and to a negative number.
        { "exponent of two to the 64 plus one", validWith ("1.5e18446744073709551617"), 200, nullptr },
        { "exponent of two to the 63", validWith ("1.5e9223372036854775808"), 200, nullptr },
        { "integer too long for any integer type", validWith (std::string (400, '9')), 200, nullptr },
        { "code too long for 64 bits", "{\"latestVersionInt\": 123456789012345678901234567890, \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "code at the 64-bit limit", "{\"latestVersionInt\": 9223372036854775807, \"latestVersion\": \"1.1.6\"}", 200, "1.1.6" },
        // Unsigned 64-bit codes above the signed limit would wrap to negative ones (the largest to -1).
        { "code one above the signed 64-bit limit", "{\"latestVersionInt\": 9223372036854775808, \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "code at the unsigned 64-bit limit", "{\"latestVersionInt\": 18446744073709551615, \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "code with a fraction", "{\"latestVersionInt\": 65798.5, \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "code written as a whole fraction", "{\"latestVersionInt\": 65798.0, \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "code as text", "{\"latestVersionInt\": \"65798\", \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "leading zero", validWith ("01"), 200, nullptr },
        { "bare minus", validWith ("-"), 200, nullptr },
        { "point without digits", validWith ("1."), 200, nullptr },
        { "exponent without digits", validWith ("1.5e"), 200, nullptr },
        { "plus sign", validWith ("+1"), 200, nullptr },
        { "plus sign before a point", validWith ("+.5e1"), 200, nullptr },

        // Strict JSON only.
        { "single-quoted strings", "{'latestVersionInt': 65798, 'latestVersion': '1.1.6'}", 200, nullptr },
        { "comment", "{\"latestVersionInt\": 65798, /* x */ \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "trailing comma", "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\",}", 200, nullptr },
        { "text after the value", valid + " x", 200, nullptr },
        { "NUL then garbage after the value", valid + std::string ("\0garbage", 8), 200, nullptr },
        { "NUL after the value", valid + std::string (1, '\0'), 200, nullptr },
        { "a second value", valid + valid, 200, nullptr },
        { "key twice", "{\"latestVersionInt\": 65797, \"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}", 200, nullptr },
        { "empty key", validWith ("{\"\": 1}"), 200, nullptr },
        { "not JSON", "<html>update</html>", 200, nullptr },
        { "empty body", "", 200, nullptr },
        { "not an object", "[65798, \"1.1.6\"]", 200, nullptr },
        { "byte order mark", "\xef\xbb\xbf" + valid, 200, "1.1.6" },
        { "whitespace around", " \r\n\t" + valid + "\r\n", 200, "1.1.6" },

        // Text: JSON escapes control characters and writes a surrogate only
        // as the first half of a pair; UTF-8 in its shortest form only.
        { "raw control character in a string", validWith ("\"a\x01z\""), 200, nullptr },
        { "raw tab in a string", validWith ("\"a\tz\""), 200, nullptr },
        { "raw line break in a key", "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\", \"a\nz\": 1}", 200, nullptr },
        { "escaped control characters", validWith ("\"\\u0001\\t\\n\""), 200, "1.1.6" },
        { "DEL in a string", validWith ("\"\x7f\""), 200, "1.1.6" },
        { "surrogate pair", validWith ("\"\\ud83d\\ude00\""), 200, "1.1.6" },
        { "lone low surrogate", validWith ("\"\\udc00\""), 200, nullptr },
        { "lone high surrogate", validWith ("\"\\ud800\""), 200, nullptr },
        { "high surrogate before a letter", validWith ("\"\\ud800x\""), 200, nullptr },
        { "high surrogate before another escape", validWith ("\"\\ud800\\u0041\""), 200, nullptr },
        { "two high surrogates", validWith ("\"\\ud800\\ud800\""), 200, nullptr },
        { "surrogates in the wrong order", validWith ("\"\\udc00\\ud800\""), 200, nullptr },
        { "lone low surrogate in a key", "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\", \"\\udc00\": 1}", 200, nullptr },
        { "escaped backslash before u", validWith ("\"\\\\udc00\""), 200, "1.1.6" },
        { "overlong form in a key", "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\", \"\xc1\xa7\": 1}", 200, nullptr },
        { "overlong NUL in a string", validWith ("\"a\xc0\x80\""), 200, nullptr },
        { "surrogate as UTF-8 bytes", validWith ("\"\xed\xa0\x80\""), 200, nullptr },
        { "code point above U+10FFFF", validWith ("\"\xf4\x90\x80\x80\""), 200, nullptr },
        { "largest code point", validWith ("\"\xf4\x8f\xbf\xbf\""), 200, "1.1.6" },
        { "invalid UTF-8 elsewhere", validWith ("\"\xff\""), 200, nullptr },
        { "cut UTF-8 sequence elsewhere", validWith ("\"\xe2\x82\""), 200, nullptr },
        { "UTF-8 elsewhere", validWith ("\"\xe2\x82\xac\""), 200, "1.1.6" },
        { "NUL escape in the version", "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\\u0000<b>\"}", 200, nullptr },
        { "escaped version", "{\"latestVersionInt\": 65798, \"latestVersion\": \"1\\u002e1.6\"}", 200, "1.1.6" },
        { "version with markup", "{\"latestVersionInt\": 65798, \"latestVersion\": \"<b>1.1.6</b>\"}", 200, nullptr },
        { "version missing", "{\"latestVersionInt\": 65798}", 200, nullptr },
        { "code missing", "{\"latestVersion\": \"1.1.6\"}", 200, nullptr },

        // Size.
        { "body at the cap", paddedTo ((size_t) zel::UPDATE_REPLY_MAX_BYTES), 200, "1.1.6" },
        { "body one byte over the cap", paddedTo ((size_t) zel::UPDATE_REPLY_MAX_BYTES + 1), 200, nullptr },
    };
}

void expectEveryCase()
{
    for (const auto& c : replyCases())
    {
        SCOPED_TRACE (c.name);
        const auto offered = zel::versionToOfferFromReply (c.body.data(), c.body.size(), c.status, runningVersion);
        if (c.offered == nullptr)
            EXPECT_FALSE (offered.has_value()) << offered.value_or ("");
        else
            EXPECT_EQ (offered.value_or ("<nothing>"), c.offered);
    }
}
}

TEST (UpdateReply, WhatEachReplyOffers)
{
    expectEveryCase();
}

TEST (UpdateReply, EveryLocaleReadsTheSame)
{
    const zeltest::ScopedProcessLocale german (zeltest::DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.active) << "the de_DE.UTF-8 locale is missing; scripts/bootstrap generates it";
    ASSERT_EQ (std::use_facet<std::numpunct<char>> (std::locale()).decimal_point(), ',');
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");

    expectEveryCase();

    const std::string numbers = "{\"a\": 1.5, \"b\": -2.5e3, \"c\": 65798, \"d\": 0.125E-2}";
    juce::var json;
    ASSERT_TRUE (zel::parseUpdateReply (numbers.data(), numbers.size(), json).wasOk());
    EXPECT_EQ ((double) json["a"], 1.5);
    EXPECT_EQ ((double) json["b"], -2500.0);
    EXPECT_TRUE (json["c"].isInt());
    EXPECT_EQ ((int) json["c"], 65798);
    EXPECT_EQ ((double) json["d"], 0.00125);
}

TEST (UpdateReply, TheDeepestRepliesFitInAOneMegabyteThreadStack)
{
    // Windows gives a host's threads 1 MB by default; a parser that recursed
    // once per bracket would overflow it well inside the size cap.
    const auto cap = (size_t) zel::UPDATE_REPLY_MAX_BYTES;
    std::string quoteThenBrackets = "['\"', ";
    quoteThenBrackets += std::string (cap - quoteThenBrackets.size(), '[');
    std::string objects;
    while (objects.size() + 5 <= cap)
        objects += "{\"a\":";

    struct SmallStackReader : juce::Thread
    {
        SmallStackReader() : juce::Thread ("Small stack", 1024 * 1024) {}
        void run() override
        {
            for (const auto* body : bodies)
                if (zel::versionToOfferFromReply (body->data(), body->size(), 200, runningVersion).has_value())
                    ++offered;
            finished = true;
        }
        std::vector<const std::string*> bodies;
        std::atomic<int> offered { 0 };
        std::atomic<bool> finished { false };
    } reader;

    const std::string brackets (cap, '[');
    reader.bodies = { &quoteThenBrackets, &objects, &brackets };
    ASSERT_TRUE (reader.startThread());
    ASSERT_TRUE (reader.waitForThreadToExit (10000));
    EXPECT_TRUE (reader.finished.load());
    EXPECT_EQ (reader.offered.load(), 0);
}

TEST (UpdateReply, ParsedValuesKeepTheirTypes)
{
    const std::string body = "{\"i\": -7, \"big\": 4294967296, \"f\": 0.5, \"t\": true, \"n\": null, "
                             "\"s\": \"\xe2\x82\xac\", \"e\": \"\", \"a\": [1, \"x\"], \"o\": {\"k\": false}}";
    juce::var json;
    const auto result = zel::parseUpdateReply (body.data(), body.size(), json);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (json["i"].isInt());
    EXPECT_EQ ((int) json["i"], -7);
    EXPECT_TRUE (json["big"].isInt64());
    EXPECT_EQ ((juce::int64) json["big"], (juce::int64) 4294967296LL);
    EXPECT_TRUE (json["f"].isDouble());
    EXPECT_TRUE (json["t"].isBool());
    EXPECT_TRUE (json["n"].isVoid());
    EXPECT_EQ (json["s"].toString(), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")));
    EXPECT_TRUE (json["e"].isString());
    ASSERT_TRUE (json["a"].isArray());
    EXPECT_EQ (json["a"].size(), 2);
    EXPECT_EQ (json["a"][1].toString(), "x");
    EXPECT_FALSE ((bool) json["o"]["k"]);

    juce::var untouched (42);
    const std::string bad = "{\"a\": [}";
    EXPECT_TRUE (zel::parseUpdateReply (bad.data(), bad.size(), untouched).failed());
    EXPECT_TRUE (untouched.isVoid());
}

// JUCE keeps the keys of every parsed object in one process-wide identifier
// pool, which compares them by their decoded characters. Were a key accepted
// whose bytes decode like another key's (an overlong form, or one ending in
// an overlong NUL), a reply would take the bytes of whichever of the two the
// process met first, and read one way alone and another after something else.
// Each case reads a reply in a pool cleared of unused entries, then again
// while a reply read before holds such a twin of one of its keys.
TEST (UpdateReply, AReplyReadsTheSameWhateverTheProcessReadBefore)
{
    struct Case
    {
        const char* name;
        std::string readBefore;
        std::string reply;
    };

    // Both found by fuzzing, each after its status byte.
    const std::string overlongKey = "{\"\xc1\xa7\":\"\",\"lztn\":\"\",\"lzt\":2}";
    const std::string plainKeys =
        "{\"tsionInt\":131072,\"latestVer\":131072,\"notes\":[\"fixes\",{\"Y\":null,\"b\":true,\"ces\":[\"fix%s\","
        "{\"a\":null,\"siones\":[\"fixes\",{\"a\":null,\"b\":true,\"c\":false}],\"siznotes\":[\"fix%s\",{\"a\":null,"
        "\"b\":true,\"tes\":[\"fixes\",{\"a\":null,\"b\":true,\"onnt\":65799,\"latesc\":false}],\"sizonnt\":65797,"
        "\"latesc\":false}],\"sizeb\":true,\"tes\":[\"fixes\",{\"a\":null,\"b\":true,\"onnt\":65799,\"latesc\":false}],"
        "\"sizonnt\":65797,\"latesc\":false}],\"latesc\":false}],\"size\":2.5e-3,\"neg\":-0}";

    const Case cases[] = {
        { "an overlong key after its plain form", "{\"g\": 1}", overlongKey },
        { "a plain key after its overlong form", "{\"\xc1\xac" "atestVer\": 1}", plainKeys },
        { "a plain key after itself with an overlong NUL", "{\"latestVer\xc0\x80\": 1}", plainKeys },
    };

    // The reply as strict JSON with its keys' bytes as parsed; nothing when it is refused.
    const auto readAndWrite = [] (const std::string& body) -> std::optional<std::string>
    {
        juce::var json;
        if (zel::parseUpdateReply (body.data(), body.size(), json).failed())
            return std::nullopt;
        std::string text;
        EXPECT_TRUE (zeltest::writeStrictJson (json, text));
        return text;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringPool::getGlobalPool().garbageCollect();
        const auto alone = readAndWrite (c.reply);

        juce::StringPool::getGlobalPool().garbageCollect();
        juce::var before;
        (void) zel::parseUpdateReply (c.readBefore.data(), c.readBefore.size(), before);
        const auto afterwards = readAndWrite (c.reply);

        EXPECT_EQ (afterwards.value_or ("<refused>"), alone.value_or ("<refused>"));
        if (afterwards.has_value())
        {
            EXPECT_EQ (readAndWrite (*afterwards).value_or ("<refused>"), *afterwards) << "written back, it reads differently";
        }
    }
}

// A refused reply's failure text is ours or the JSON reader's, whose message
// for a key met twice quotes the key's raw bytes: it is kept only when it is
// UTF-8, so that the text can be shown or logged like any other; else every
// such reply fails with one fixed text.
TEST (UpdateReply, FailureTextsAreUtf8)
{
    struct Case { const char* name; std::string body; const char* quoted; };
    const Case cases[] = {
        { "UTF-8 key twice", "{\"caf\xc3\xa9\": 1, \"caf\xc3\xa9\": 2}", "caf\xc3\xa9" },
        { "Latin-1 key twice", "{\"caf\xe9\": 1, \"caf\xe9\": 2}", nullptr },
        { "Latin-1 before ASCII in a key twice", "{\"\xe0" "bc\": 1, \"\xe0" "bc\": 2}", nullptr },
        { "overlong NUL before ASCII in a key twice", "{\"\xc0\x80" "abc\": 1, \"\xc0\x80" "abc\": 2}", nullptr },
        { "invalid bytes in a key twice", "{\"\xc0\xff\": 1, \"\xc0\xff\": 2}", nullptr },
        { "UTF-8 cut short in a key twice", "{\"a\xe2\x82\": 1, \"a\xe2\x82\": 2}", nullptr },
        { "surrogate as UTF-8 bytes in a key twice", "{\"\xed\xa0\x80\": 1, \"\xed\xa0\x80\": 2}", nullptr },
        { "code point above U+10FFFF in a key twice", "{\"\xf4\x90\x80\x80\": 1, \"\xf4\x90\x80\x80\": 2}", nullptr },
    };

    std::optional<juce::String> fixed;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::var json;
        const auto result = zel::parseUpdateReply (c.body.data(), c.body.size(), json);
        ASSERT_TRUE (result.failed());

        const auto message = result.getErrorMessage();
        const std::string bytes (message.toRawUTF8(), message.getNumBytesAsUTF8());
        EXPECT_TRUE (zel::isStrictUtf8 (bytes)) << bytes;
        EXPECT_TRUE (message.startsWith ("HTTP reply is not JSON")) << bytes;

        if (c.quoted != nullptr)
            EXPECT_NE (bytes.find (c.quoted), std::string::npos) << bytes;
        else
            EXPECT_EQ (message, fixed.value_or (message));

        if (c.quoted == nullptr && ! fixed.has_value())
            fixed = message;
    }
}
