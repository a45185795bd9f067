#include "ThemeStore.h"

#include "EmbeddedResource.h"
#include "JsonText.h"

#include <sstream>

Json::Value baseTheme;
Json::Value effectiveTheme;
std::string themeVariant;

namespace
{
// Handed out where a theme value cannot exist (a member of a number, say),
// so that such a read sees null instead of throwing. Reset on every hand-out
// because a caller may have written to it.
Json::Value& scratchValue()
{
    static Json::Value scratch;
    return scratch;
}

Json::Value& detachedNull()
{
    scratchValue() = Json::Value();
    return scratchValue();
}

// A member of the detached value is the detached value itself, so that no
// reference handed out earlier can dangle when it is reset.
bool isDetached (const Json::Value& value)
{
    return &value == &scratchValue();
}

float numberOrZero (const Json::Value& value)
{
    return (value.isNumeric() || value.isBool()) ? value.asFloat() : 0.0f;
}

// Element i of an array, or null for anything that is not an array or is too
// short: a colour or font of the wrong shape reads as its default.
const Json::Value& elementOrNull (const Json::Value& value, Json::ArrayIndex i)
{
    static const Json::Value nullValue;
    return (value.isArray() && i < value.size()) ? value[i] : nullValue;
}

// jsoncpp reads a fractional number through the C++ global locale: where a
// host has set a decimal-comma locale, "1.5" is no number and the whole
// theme would fail. The text's numbers are first written in a form that
// every locale reads alike. The theme is our own text, read with jsoncpp's
// default settings: comments are allowed, and its root may be any value
// (the readers see a root that is no object as a theme without keys).
bool parseThemeText (const std::string& jsonText, Json::Value& result)
{
    std::string text;
    if (! zel::jsonTextForAnyLocale (jsonText.data(), jsonText.size(), zel::JsonSyntax::lenient, text))
        return false;

    std::istringstream stream (text);
    Json::Value parsed;
    stream >> parsed;   // throws on text that is no JSON

    result.swap (parsed);
    return true;
}
} // namespace

void loadTheme()
{
    int size = 0;
    const char* data = findEmbeddedResource ("config.json", size);

    if (data == nullptr)
        return;

    loadThemeText (std::string (data, (size_t) size));
}

void loadThemeText (const std::string& jsonText)
{
    try
    {
        Json::Value parsed;
        if (! parseThemeText (jsonText, parsed))
            return;

        // Parse and merge before touching the store, so a failure anywhere
        // keeps the previous theme whole.
        Json::Value merged = parsed;
        if (parsed.isObject() && parsed.isMember (themeVariant) && parsed[themeVariant].isObject())
            merged = mergeThemeObjects (parsed, parsed[themeVariant]);

        baseTheme.swap (parsed);
        effectiveTheme.swap (merged);
    }
    catch (...)
    {
    }
}

bool setThemeVariant (const char* name)
{
    const std::string newName (name != nullptr ? name : "");

    if (newName == themeVariant)
        return false;

    themeVariant = newName;
    updateEffectiveTheme();
    return true;
}

void updateEffectiveTheme()
{
    if (baseTheme.isObject() && baseTheme.isMember (themeVariant) && baseTheme[themeVariant].isObject())
        effectiveTheme = mergeThemeObjects (baseTheme, baseTheme[themeVariant]);
    else
        effectiveTheme = baseTheme;
}

Json::Value mergeThemeObjects (const Json::Value& base, const Json::Value& overrides)
{
    Json::Value result;

    if (! base.isObject())
        return result;

    const bool canOverride = overrides.isObject();

    for (const auto& key : base.getMemberNames())
    {
        const Json::Value& baseMember = base[key];

        if (canOverride && overrides.isMember (key))
        {
            const Json::Value& overrideMember = overrides[key];

            if (baseMember.isObject() && overrideMember.isObject())
                result[key] = mergeThemeObjects (baseMember, overrideMember);
            else
                result[key] = overrideMember;
        }
        else
        {
            result[key] = baseMember;
        }
    }

    return result;
}

juce::Colour themeColour (const Json::Value& value)
{
    if (value.isString())
    {
        juce::uint32 argb = 0;

        for (const char c : value.asString())
        {
            int digit = -1;
            if (c >= '0' && c <= '9')      digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;

            if (digit >= 0)
                argb = (argb << 4) | (juce::uint32) digit;
        }

        return juce::Colour (argb);
    }

    const float hue = numberOrZero (elementOrNull (value, 0));
    const float saturation = numberOrZero (elementOrNull (value, 1));
    const float brightness = numberOrZero (elementOrNull (value, 2));
    const float alpha = (value.isArray() && value.size() >= 4) ? numberOrZero (value[3]) / 100.0f : 1.0f;

    return juce::Colour (hue / 360.0f, saturation / 100.0f, brightness / 100.0f, alpha);
}

juce::Font themeFont (const Json::Value& value)
{
    const Json::Value& textValue = elementOrNull (value, 0);
    const juce::String text (textValue.isString() ? juce::String::fromUTF8 (textValue.asCString()) : juce::String());
    const float height = numberOrZero (elementOrNull (value, 1));

    const int blank = text.indexOfChar (' ');
    const juce::String name = blank >= 0 ? text.substring (0, blank) : text;
    const juce::String style = blank >= 0 ? text.substring (blank + 1) : juce::String();

    return juce::Font (name, style, height);
}

float themeNumber (const Json::Value& value)
{
    return numberOrZero (value);
}

Json::Value& themeMember (Json::Value& parent, const char* key)
{
    if (key == nullptr || isDetached (parent) || ! (parent.isNull() || parent.isObject()))
        return detachedNull();

    return parent[key];
}

Json::Value& themeElement (Json::Value& parent, int index)
{
    // Never grows the array: a band the theme lacks reads as null.
    if (index < 0 || isDetached (parent) || ! parent.isArray() || (Json::ArrayIndex) index >= parent.size())
        return detachedNull();

    return parent[(Json::ArrayIndex) index];
}

Json::Value& themeValue (const char* key)
{
    return themeMember (effectiveTheme, key);
}

Json::Value& themeValue (const char* object, const char* key)
{
    return themeMember (themeMember (effectiveTheme, object), key);
}

Json::Value& bandThemeValue (int band, const char* key)
{
    return themeMember (themeElement (themeMember (effectiveTheme, "band_colors"), band), key);
}

const char* themeVariantForSize (int width, int height)
{
    const bool narrow = themeNumber (themeValue ("narrow_cutoff")) > (float) width;
    const bool isShort = themeNumber (themeValue ("short_cutoff")) > (float) height;

    if (narrow && isShort)
        return "narrow_short_overrides";
    if (narrow)
        return "narrow_overrides";
    if (isShort)
        return "short_overrides";
    return "";
}
