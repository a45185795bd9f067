#pragma once

#include <juce_graphics/juce_graphics.h>
#include <json/json.h>

#include <string>

/*  The theme store: the embedded JSON theme ("config.json") and its readers.

    One process-wide theme with an optional size variant. The variant names an
    override object of the base theme ("narrow_overrides", "short_overrides",
    "narrow_short_overrides", or empty for none); effectiveTheme is the base
    with that object laid over it, and it is the value every reader uses.

    Value forms:
      colour  [hue deg, saturation %, brightness %, optional alpha %]
              or "aarrggbb" (hex digits; anything else in the text is skipped)
      font    ["typeface style", height]  e.g. ["aileron bold", 17]
      number  a JSON number read as float

    Reading:
        themeColour (themeValue ("spinners", "outline_color"))
        themeFont   (themeValue ("crossovers", "font"))
        themeNumber (themeValue ("margin"))
        themeColour (bandThemeValue (band, "meter"))

    Missing keys and values of the wrong type never throw: a colour defaults
    to opaque black, a number to 0, a font to an empty name at height 0 (JUCE
    turns the empty name into its default sans-serif name, which the
    look-and-feel maps to Quicksand).

    Message thread only. The one exception is a reader on the OpenGL render
    thread that holds the MessageManagerLock while it reads.
*/

// The parsed embedded theme; null until the first successful loadTheme.
extern Json::Value baseTheme;
// baseTheme merged with its member named by themeVariant; what readers use.
extern Json::Value effectiveTheme;
// The active override object's name; empty for none.
extern std::string themeVariant;

// Parses the embedded theme into baseTheme and recomputes effectiveTheme.
// A theme that fails to parse leaves the store as it was.
void loadTheme();

// Same as loadTheme, from the given JSON text, read as jsoncpp's default
// reader reads it (comments allowed, any value as its root); its numbers
// read the same whatever locale the process has.
void loadThemeText (const std::string& jsonText);

// Makes name the active variant. Returns false, and changes nothing, when it
// is already the active one.
bool setThemeVariant (const char* name);

// Recomputes effectiveTheme from baseTheme and themeVariant.
void updateEffectiveTheme();

// base with every member that overrides also has replaced by the override,
// objects merged member by member. Members found only in overrides are not
// taken over; arrays are replaced whole.
Json::Value mergeThemeObjects (const Json::Value& base, const Json::Value& overrides);

juce::Colour themeColour (const Json::Value& value);
juce::Font themeFont (const Json::Value& value);
// The value as float; 0 when it is no number (or bool).
float themeNumber (const Json::Value& value);

// Member access in effectiveTheme. A missing member is created as null.
// Where the parent is not an object, or the band is not in "band_colors",
// the result is a null value that belongs to no theme.
Json::Value& themeValue (const char* key);
Json::Value& themeValue (const char* object, const char* key);
// Member key of element band (0 to 3) of "band_colors".
Json::Value& bandThemeValue (int band, const char* key);

// The same safe access below any value of the theme.
Json::Value& themeMember (Json::Value& parent, const char* key);
Json::Value& themeElement (Json::Value& parent, int index);

// The variant a panel of this size picks: narrow when narrower than
// "narrow_cutoff", short when lower than "short_cutoff".
const char* themeVariantForSize (int width, int height);
