// A reply from the update service as the network delivers it: the first
// input byte picks the HTTP status, the rest is the body.
//
// What must hold for any input: parsing returns (bounded depth and work, no
// crash or undefined behaviour); a failed parse leaves nothing behind; the
// outcome is the same in a decimal-comma locale as in the C locale; the
// version offered from the raw bytes is the one offered from the parsed
// reply, comes only with a 2xx status and is one to four numbers of at most
// five digits; and a parsed reply, written back as JSON, parses again to the
// same offer.
#include "UpdateReply.h"
#include "FuzzCheck.h"
#include "../common/StrictJsonWriter.h"

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

namespace
{
constexpr int RUNNING_VERSION = 65797;
constexpr int STATUSES[] = { 200, 204, 299, 199, 300, 302, 404, 500, 0, -1 };

void useLocale (const char* name, const std::locale& cpp)
{
    std::setlocale (LC_ALL, name);
    std::locale::global (cpp);
}

struct Locales
{
    Locales()
    {
        try
        {
            german = std::locale ("de_DE.UTF-8");
            haveGerman = true;
        }
        catch (const std::runtime_error&)
        {
            std::fprintf (stderr, "fuzz: de_DE.UTF-8 is not installed; the locale comparison is off\n");
        }
    }

    std::locale german = std::locale::classic();
    bool haveGerman = false;
};

bool isOfferableVersion (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ".", "");
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return false;
    return true;
}

std::string textOf (const juce::var& json)
{
    std::string text;
    zelfuzz::check (zeltest::writeStrictJson (json, text), "a parsed reply holds only JSON's kinds of value");
    return text;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const Locales locales;
    if (size == 0)
        return 0;

    const int status = STATUSES[data[0] % (sizeof STATUSES / sizeof STATUSES[0])];
    const auto* body = data + 1;
    const auto bodySize = size - 1;

    useLocale ("C", std::locale::classic());
    juce::var json;
    const auto result = zel::parseUpdateReply (body, bodySize, json);
    zelfuzz::check (result.wasOk() || json.isVoid(), "a failed parse leaves no value");

    const auto offer = zel::versionToOffer (status, json, RUNNING_VERSION);
    zelfuzz::check (zel::versionToOfferFromReply (body, bodySize, status, RUNNING_VERSION) == offer,
                    "the offer from the bytes is the offer from the parsed reply");
    zelfuzz::check (! offer.has_value() || (status >= 200 && status <= 299), "an offer comes only with a 2xx status");
    zelfuzz::check (! offer.has_value() || isOfferableVersion (*offer), "an offer is one to four short numbers");

    if (locales.haveGerman)
    {
        useLocale ("de_DE.UTF-8", locales.german);
        juce::var inGerman;
        const auto germanResult = zel::parseUpdateReply (body, bodySize, inGerman);
        const auto germanOffer = zel::versionToOffer (status, inGerman, RUNNING_VERSION);
        useLocale ("C", std::locale::classic());
        zelfuzz::check (germanResult.wasOk() == result.wasOk(), "a reply parses or fails alike in every locale");
        zelfuzz::check (textOf (inGerman) == textOf (json), "a reply reads the same in every locale");
        zelfuzz::check (germanOffer == offer, "a reply offers the same in every locale");
    }

    if (result.wasOk())
    {
        const auto written = textOf (json);
        juce::var again;
        const auto reread = zel::parseUpdateReply (written.data(), written.size(), again);
        if (reread.failed())
            std::fprintf (stderr, "fuzz: %s\nfuzz: written as %s\n", reread.getErrorMessage().toRawUTF8(), written.c_str());
        zelfuzz::check (reread.wasOk(), "a parsed reply written as JSON parses again");
        zelfuzz::check (textOf (again) == written, "a parsed reply written as JSON reads back the same");
        zelfuzz::check (zel::versionToOffer (status, again, RUNNING_VERSION) == offer,
                        "a parsed reply written as JSON offers the same");
    }
    return 0;
}
