/*
 * Tests the process-wide theme store: the embedded base theme, the variant chosen for a panel size
 * and its merge into the effective theme, and reloading. It also covers the refusal of unparsable
 * text, colour and font forms, missing and wrongly typed keys, and reading under a decimal-comma
 * locale. baseTheme, effectiveTheme and themeVariant are globals shared by every test, so the
 * fixture empties them and reloads the embedded theme before each test, then drops the variant
 * after it. Values are looked up with themeValue, themeElement or bandThemeValue and converted by
 * themeNumber, themeColour or themeFont, which give defaults for missing or wrongly typed values.
 */
#include "ThemeStore.h"
#include "../common/ScopedProcessLocale.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Every test starts from the embedded theme with no variant, whatever the
// previous test left behind (the store is process-wide).
class ThemeStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptying both documents first means a loadTheme that failed to parse would leave
        // baseTheme null, which the assertion catches, instead of the previous test's theme
        // passing for it.
        baseTheme = Json::Value();
        effectiveTheme = Json::Value();
        themeVariant.clear();
        loadTheme();
        ASSERT_TRUE (baseTheme.isObject()) << "embedded theme did not parse";
    }

    void TearDown() override
    {
        // The variant is reset as well as reloaded, because loadTheme alone keeps it.
        setThemeVariant ("");
        loadTheme();
    }
};

Json::Value parse (const std::string& text)
{
    Json::Value v;
    std::istringstream stream (text);
    stream >> v;
    return v;
}

// Shortcuts that read a top-level member, or a member of a member object, as a float through the
// store's defaulting reader.
float number (const char* object, const char* key) { return themeNumber (themeValue (object, key)); }
float number (const char* key)                      { return themeNumber (themeValue (key)); }
} // namespace

TEST_F (ThemeStoreTest, EmbeddedThemeHasEveryTopLevelKey)
{
    const char* keys[] = { "background_color", "border_color", "border_rounding", "border_width", "margin",
                           "band_controls_height", "band_controls_margin", "above_threshold_height",
                           "below_threshold_margin", "gain_meter_width", "crossovers", "toggles", "gain_editors",
                           "labels", "meter_color", "meter_fade_color", "meter_fall_rate", "meter_font",
                           "meter_db_spacing", "grid_label_font", "bypass_color", "bypass_text", "bypass_on_color",
                           "bypass_on_text", "solo_color", "solo_text", "solo_on_color", "solo_on_text",
                           "band_pointer_width", "band_pointer_height", "slider", "spinners", "band_colors",
                           "narrow_cutoff", "narrow_overrides", "short_cutoff", "short_overrides",
                           "narrow_short_overrides" };

    // The size check fails if the embedded theme gains or loses a top-level key without this list
    // changing too.
    EXPECT_EQ (baseTheme.size(), std::size (keys));
    for (auto* key : keys)
        EXPECT_TRUE (baseTheme.isMember (key)) << key;

    ASSERT_TRUE (baseTheme["band_colors"].isArray());
    EXPECT_EQ (baseTheme["band_colors"].size(), 4u);
}

// The numbers every layout reads, for a table of panel sizes: the size picks
// the variant, the variant decides the effective values.
TEST_F (ThemeStoreTest, VariantForPanelSizeGivesEffectiveNumbers)
{
    struct Case
    {
        int width, height;
        const char* variant;
        float gainMeterWidth, bandControlsHeight, bandControlsMargin, aboveThreshold, belowThreshold, dbSpacing;
        float spinnerHeight, spinnerWidth, fontHeight, editorWidth, editorHeight, labelHeight;
    };

    // Narrow means a width below 700 and short a height below 400: 700 x 400 stays on the base
    // theme, while 699 or 399 switches. The three override objects give the same numbers except
    // meter_db_spacing, which only the short variants raise to 20.
    const Case cases[] = {
        { 720, 480, "",                       50, 176, 20, 40, 8, 10, 40, 80, 17, 60, 25, 20 },
        { 700, 400, "",                       50, 176, 20, 40, 8, 10, 40, 80, 17, 60, 25, 20 },
        { 699, 480, "narrow_overrides",       30, 120, 16, 26, 4, 10, 30, 55, 13, 50, 20, 16 },
        { 700, 399, "short_overrides",        30, 120, 16, 26, 4, 20, 30, 55, 13, 50, 20, 16 },
        { 699, 399, "narrow_short_overrides", 30, 120, 16, 26, 4, 20, 30, 55, 13, 50, 20, 16 },
        { 440, 300, "narrow_short_overrides", 30, 120, 16, 26, 4, 20, 30, 55, 13, 50, 20, 16 },
        { 4096, 4096, "",                     50, 176, 20, 40, 8, 10, 40, 80, 17, 60, 25, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        // Go through another variant first so every case really switches.
        setThemeVariant ("unused");
        // After the detour through 'unused', the expected variant always differs from the current
        // one, so setThemeVariant must return true. Without it, the base-size cases would repeat
        // the empty variant and report no change.
        const char* variant = themeVariantForSize (c.width, c.height);
        EXPECT_STREQ (variant, c.variant);
        EXPECT_TRUE (setThemeVariant (variant));

        EXPECT_EQ (number ("gain_meter_width"), c.gainMeterWidth);
        EXPECT_EQ (number ("band_controls_height"), c.bandControlsHeight);
        EXPECT_EQ (number ("band_controls_margin"), c.bandControlsMargin);
        EXPECT_EQ (number ("above_threshold_height"), c.aboveThreshold);
        EXPECT_EQ (number ("below_threshold_margin"), c.belowThreshold);
        EXPECT_EQ (number ("meter_db_spacing"), c.dbSpacing);
        EXPECT_EQ (number ("spinners", "height"), c.spinnerHeight);
        EXPECT_EQ (number ("spinners", "width"), c.spinnerWidth);
        EXPECT_EQ (themeFont (themeValue ("spinners", "font")).getHeight(), c.fontHeight);
        EXPECT_EQ (themeFont (themeValue ("gain_editors", "font")).getHeight(), c.fontHeight);
        EXPECT_EQ (number ("gain_editors", "width"), c.editorWidth);
        EXPECT_EQ (number ("gain_editors", "height"), c.editorHeight);
        EXPECT_EQ (number ("labels", "height"), c.labelHeight);

        // Members the override objects lack keep their base values.
        EXPECT_EQ (number ("spinners", "groove_spacing"), 4.0f);
        EXPECT_EQ (number ("spinners", "vertical_text_nudge"), -7.0f);
        EXPECT_EQ (themeColour (themeValue ("gain_editors", "background")).getARGB(), 0xff1d3466u);
        EXPECT_EQ (number ("margin"), 16.0f);
        EXPECT_EQ (themeColour (bandThemeValue (3, "meter")).getARGB(), 0xe0a727aau);
    }
}

TEST_F (ThemeStoreTest, SetThemeVariantReportsOnlyRealChanges)
{
    // A name equal to the current variant returns false and changes nothing.
    EXPECT_TRUE (setThemeVariant ("narrow_overrides"));
    EXPECT_FALSE (setThemeVariant ("narrow_overrides"));
    EXPECT_EQ (number ("spinners", "height"), 30.0f);

    EXPECT_TRUE (setThemeVariant (""));
    EXPECT_EQ (effectiveTheme, baseTheme);
    EXPECT_EQ (number ("meter_db_spacing"), 10.0f);
    EXPECT_EQ (number ("gain_meter_width"), 50.0f);

    // A name without a member, and a member that is no object, leave an
    // unmerged copy.
    EXPECT_TRUE (setThemeVariant ("no_such_overrides"));
    EXPECT_EQ (effectiveTheme, baseTheme);
    EXPECT_TRUE (setThemeVariant ("margin"));
    EXPECT_EQ (effectiveTheme, baseTheme);
    // Although 'margin' merged nothing, it is now the current name, so repeating it reports no
    // change.
    EXPECT_FALSE (setThemeVariant ("margin"));
}

TEST_F (ThemeStoreTest, LoadingAgainKeepsTheVariantAndItsMerge)
{
    setThemeVariant ("short_overrides");
    // A copy, since loadTheme rebuilds effectiveTheme.
    const Json::Value before = effectiveTheme;

    loadTheme();

    EXPECT_EQ (themeVariant, "short_overrides");
    EXPECT_EQ (effectiveTheme, before);
}

TEST_F (ThemeStoreTest, UnparsableThemeLeavesTheStoreAsItWas)
{
    setThemeVariant ("narrow_overrides");
    // The copies are taken after a variant is applied, so the check covers the merged effective
    // theme as well as the base.
    const Json::Value base = baseTheme, effective = effectiveTheme;

    // A number outside JSON's grammar would read differently in another
    // locale: the theme is refused rather than read one way here.
    for (const char* bad : { "{ \"margin\": ", "", "not json", "{ \"a\": [1, 2 }", "/* only a comment */",
                             "{ \"margin\": 01 }", "{ \"margin\": +.5 }", "{ \"margin\": 1. }" })
    {
        // Truncated, empty, malformed and comment-only texts fail to parse, and so do a leading
        // zero, a plus before a bare fraction and a trailing dot. Each leaves both documents as
        // they were.
        loadThemeText (bad);
        EXPECT_EQ (baseTheme, base) << bad;
        EXPECT_EQ (effectiveTheme, effective) << bad;
    }
}

TEST_F (ThemeStoreTest, MergeReplacesArraysAndKeepsOnlyBaseMembers)
{
    // Values in the override replace the base whole: 'y' becomes [9], not [9, 2, 3], and 'arr'
    // becomes an object even though it was an array. Nested objects merge member by member, so 'x'
    // survives. Members only the override has, like 'extra', are dropped.
    const auto merged = mergeThemeObjects (parse (R"({ "a": 1, "o": { "x": 1, "y": [1, 2, 3] }, "arr": [1, 2] })"),
                                           parse (R"({ "a": 2, "o": { "y": [9] }, "arr": { "k": 1 }, "extra": 5 })"));

    EXPECT_EQ (merged, parse (R"({ "a": 2, "o": { "x": 1, "y": [9] }, "arr": { "k": 1 } })"));
    // A base with no members, or a base that is not an object, merges to null. An override that is
    // not an object leaves the base unchanged.
    EXPECT_TRUE (mergeThemeObjects (parse ("{}"), parse (R"({ "a": 1 })")).isNull());
    EXPECT_TRUE (mergeThemeObjects (parse ("[1, 2]"), parse (R"({ "a": 1 })")).isNull());
    EXPECT_EQ (mergeThemeObjects (parse (R"({ "a": 1 })"), parse ("[3]")), parse (R"({ "a": 1 })"));
}

TEST_F (ThemeStoreTest, ColourForms)
{
    struct Case
    {
        const char* json;
        juce::uint32 argb;
    };

    // Strings are hex ARGB, in either case, with '#' and '-' ignored. Arrays give hue in degrees,
    // then saturation, brightness and optional alpha in percent. [0, 0, 100, 60, 99] is white at
    // 0.6 * 255 = 153, or 0x99, and its fifth element is ignored.
    const Case cases[] = {
        { R"("ff1d3466")", 0xff1d3466 },
        { R"("#ff1d3466")", 0xff1d3466 },
        { R"("ff-1d-34-66")", 0xff1d3466 },
        { R"("FF1D3466")", 0xff1d3466 },
        { R"("e0f46a4a")", 0xe0f46a4a },
        { R"("123456789")", 0x23456789 },   // only the low 32 bits stay
        { R"("")", 0x00000000 },
        { "[0, 0, 100, 70]", 0xb2ffffff },  // 0.7 * 255 = 178.5 rounds to even
        { "[0, 0, 100]", 0xffffffff },
        { "[0, 0, 100, 60, 99]", 0x99ffffff },
        { "[0, 100, 100]", 0xffff0000 },
        { "[120, 100, 100]", 0xff00ff00 },
        { "[240, 100, 100, 100]", 0xff0000ff },
        { "[0, 0, 0, 0]", 0x00000000 },
        { "[0, 0, 100, 150]", 0xffffffff }, // alpha clamps
        // Wrong forms read as opaque black, never throw.
        { "null", 0xff000000 },
        { "12", 0xff000000 },
        { R"({ "h": 1 })", 0xff000000 },
        { "[]", 0xff000000 },
        { R"(["red", "x", "y"])", 0xff000000 },
        { R"([0, 0, "100"])", 0xff000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (themeColour (parse (c.json)).getARGB(), c.argb) << c.json;

    // The embedded background is opaque with a hue near 224 degrees, which JUCE gives as a
    // fraction of a full turn.
    const auto background = themeColour (themeValue ("background_color"));
    EXPECT_TRUE (background.isOpaque());
    EXPECT_NEAR (background.getHue(), 224.0f / 360.0f, 0.01f);
}

TEST_F (ThemeStoreTest, FontForms)
{
    struct Case
    {
        const char* json;
        const char* name;
        const char* style;
        float height;
        bool bold;
    };

    // The first word is the family and the rest is the style. Bold is set only when the style
    // holds 'bold' as a whole word, in any case: 'extra Bold italic' is bold, but 'boldface' is
    // not. A name without a space, like 'aileron+', keeps an empty style.
    const Case cases[] = {
        { R"(["aileron bold", 17])", "aileron", "bold", 17, true },
        { R"(["aileron+", 12])", "aileron+", "", 12, false },
        { R"(["quicksand bold", 16])", "quicksand", "bold", 16, true },
        { R"(["quicksand extra Bold italic", 9])", "quicksand", "extra Bold italic", 9, true },
        { R"(["quicksand boldface", 9])", "quicksand", "boldface", 9, false },
    };

    for (const auto& c : cases)
    {
        const auto font = themeFont (parse (c.json));
        EXPECT_EQ (font.getTypefaceName(), c.name) << c.json;
        EXPECT_EQ (font.getTypefaceStyle(), c.style) << c.json;
        EXPECT_EQ (font.getHeight(), c.height) << c.json;
        EXPECT_EQ (font.isBold(), c.bold) << c.json;
    }

    // Wrong forms: an empty name (which JUCE turns into its default sans-serif
    // name), no bold, the smallest height JUCE allows.
    for (const char* bad : { "null", "3", R"("aileron bold")", R"({ "a": 1 })", "[17, \"aileron\"]", "[]" })
    {
        const auto font = themeFont (parse (bad));
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << bad;
        EXPECT_FALSE (font.isBold()) << bad;
        EXPECT_LT (font.getHeight(), 1.0f) << bad;
    }
}

TEST_F (ThemeStoreTest, MissingKeysReadAsDefaultsAndAreCreatedAsNull)
{
    // Reading a missing key inserts it into effectiveTheme as null, as the checks below show. An
    // out-of-range band index like 7 reads as black but leaves band_colors at four entries.
    EXPECT_EQ (themeColour (themeValue ("no_colour")).getARGB(), 0xff000000u);
    EXPECT_EQ (themeNumber (themeValue ("spinners", "no_number")), 0.0f);
    EXPECT_EQ (themeFont (themeValue ("no_object", "font")).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (themeColour (bandThemeValue (7, "meter")).getARGB(), 0xff000000u);

    EXPECT_TRUE (effectiveTheme.isMember ("no_colour"));
    EXPECT_TRUE (effectiveTheme["no_colour"].isNull());
    EXPECT_TRUE (effectiveTheme["spinners"].isMember ("no_number"));
    EXPECT_EQ (effectiveTheme["band_colors"].size(), 4u);
}

// A theme whose values have the wrong types must read as defaults: the
// readers run inside paint and layout, where a throw would end the host.
TEST_F (ThemeStoreTest, WrongTypesReadAsDefaults)
{
    // Every value here has a type the readers do not expect.
    loadThemeText (R"({ "margin": "16", "spinners": 3, "labels": [1, 2], "band_colors": { "meter": "ff000000" },
                        "crossovers": { "color": { "h": 1 }, "font": 12 }, "slider": "x",
                        "narrow_cutoff": [700], "short_cutoff": null })");

    // A number given as a string is not converted; it reads as 0.
    EXPECT_EQ (number ("margin"), 0.0f);
    EXPECT_EQ (number ("spinners", "height"), 0.0f);
    EXPECT_EQ (themeColour (themeValue ("spinners", "outline_color")).getARGB(), 0xff000000u);
    EXPECT_EQ (number ("labels", "height"), 0.0f);
    EXPECT_EQ (themeColour (bandThemeValue (0, "meter")).getARGB(), 0xff000000u);
    EXPECT_EQ (themeColour (themeValue ("crossovers", "color")).getARGB(), 0xff000000u);
    EXPECT_EQ (themeFont (themeValue ("crossovers", "font")).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (themeColour (themeValue ("slider", "outline")).getARGB(), 0xff000000u);
    // Cutoffs that are not numbers give no variant, even for a 10 x 10 panel.
    EXPECT_STREQ (themeVariantForSize (10, 10), "");

    // The store's own values were not altered by the failed reads.
    EXPECT_EQ (effectiveTheme["spinners"], Json::Value (3));
    // The string stays a string; the failed numeric read did not coerce it.
    EXPECT_EQ (effectiveTheme["margin"], Json::Value ("16"));

    // A root that is no object at all.
    loadThemeText ("[1, 2, 3]");
    EXPECT_EQ (number ("margin"), 0.0f);
    EXPECT_EQ (themeColour (bandThemeValue (1, "idle")).getARGB(), 0xff000000u);
    // On a root that is not an object, a new variant name still reports a change but merges
    // nothing.
    EXPECT_TRUE (setThemeVariant ("narrow_overrides"));
    EXPECT_EQ (effectiveTheme, baseTheme);
}

TEST_F (ThemeStoreTest, DetachedValuesStayValidAcrossReads)
{
    loadThemeText (R"({ "spinners": 3 })");

    // Both reads fail because 'spinners' is not an object. The first reference is only used after
    // the second read, so it must still refer to a valid null value then.
    const Json::Value& first = themeValue ("spinners", "height");
    const Json::Value& second = themeValue ("spinners", "width");
    EXPECT_TRUE (first.isNull());
    EXPECT_TRUE (second.isNull());
    EXPECT_EQ (themeNumber (first), 0.0f);
}

TEST_F (ThemeStoreTest, ReadsTheSameNumbersUnderADecimalCommaLocale)
{
    // A host may set a decimal-comma locale for the whole process before the
    // editor opens; the theme's fractional numbers must still read as such.
    zeltest::ScopedProcessLocale german (zeltest::DECIMAL_COMMA_LOCALE);
    // Asserted so that the test fails if the locale could not be set, instead of passing under the
    // usual decimal point.
    ASSERT_TRUE (german.active) << "scripts/bootstrap generates " << zeltest::DECIMAL_COMMA_LOCALE;

    // Cleared so that a parse failure under this locale leaves baseTheme null and trips the
    // assertion.
    baseTheme = Json::Value();
    loadTheme();
    ASSERT_TRUE (baseTheme.isObject()) << "the embedded theme did not parse";
    EXPECT_EQ (number ("border_width"), 1.5f);
    EXPECT_EQ (themeColour (themeValue ("meter_color")).getARGB(), 0xff428bf4u);

    // Fractions, an exponent and a negative exponent, which a comma-decimal locale could misread,
    // placed at the top level, in an array and in a nested object.
    loadThemeText (R"({ "a": 0.25, "b": [1.5, 2e1, -3.75e-1], "c": { "d": 1234.5 } })");
    EXPECT_EQ (number ("a"), 0.25f);
    EXPECT_EQ (themeNumber (themeElement (themeValue ("b"), 0)), 1.5f);
    EXPECT_EQ (themeNumber (themeElement (themeValue ("b"), 1)), 20.0f);
    EXPECT_EQ (themeNumber (themeElement (themeValue ("b"), 2)), -0.375f);
    EXPECT_EQ (number ("c", "d"), 1234.5f);
}

// The theme is read with jsoncpp's default settings: comments anywhere
// jsoncpp takes them, a plus sign before a number, and any value as its
// root. Under a decimal-comma locale, so that a fraction after a comment
// holding a quote must still be rewritten as a fraction.
TEST_F (ThemeStoreTest, ThemeTextMayHoldCommentsPlusSignsAndAnyRoot)
{
    zeltest::ScopedProcessLocale german (zeltest::DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.active) << "scripts/bootstrap generates " << zeltest::DECIMAL_COMMA_LOCALE;

    struct Case
    {
        const char* name;
        const char* text;
        float margin, borderWidth;
    };

    // Quotes and numbers inside comments must not be read as strings or values: in the
    // line-comment case, '3.5 "x' lies inside a comment. A plus sign before a digit is accepted
    // (+25e-1 gives 2.5), even though '+.5' is refused in UnparsableThemeLeavesTheStoreAsItWas.
    const Case cases[] = {
        { "block comments", "/* the \"theme */ { \"margin\": 1.5, /* 2 */ \"border_width\": 2.5 } /* end */", 1.5f, 2.5f },
        { "line comments", "// \"theme\n{ \"margin\": 1.5, // 3.5 \"x\r\n \"border_width\": 2.5 // end\n}", 1.5f, 2.5f },
        { "plus signs", "{ \"margin\": +1.5, \"border_width\": +25e-1 }", 1.5f, 2.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared so that a case that fails to parse leaves a null root and trips the assertion,
        // instead of keeping the previous case's theme.
        baseTheme = Json::Value();
        loadThemeText (c.text);
        ASSERT_TRUE (baseTheme.isObject());
        EXPECT_EQ (number ("margin"), c.margin);
        EXPECT_EQ (number ("border_width"), c.borderWidth);
    }

    // A root that is no object replaces the theme; every read gives its default.
    for (const char* root : { "[1, 2]", "12", "\"theme\"", "null", "true" })
    {
        SCOPED_TRACE (root);
        // Reloading the embedded theme first makes each root a real replacement, not a repeat of
        // the previous case.
        loadTheme();
        loadThemeText (root);
        EXPECT_EQ (baseTheme, parse (root));
        EXPECT_EQ (effectiveTheme, baseTheme);
        EXPECT_EQ (number ("margin"), 0.0f);
        EXPECT_EQ (themeColour (themeValue ("spinners", "outline_color")).getARGB(), 0xff000000u);
    }
    // A root that is not an object is still stored as parsed: element 0 of this array reads as
    // -12.5 under the comma locale.
    loadThemeText ("[-12.5]");
    EXPECT_EQ (themeNumber (themeElement (baseTheme, 0)), -12.5f);
}
