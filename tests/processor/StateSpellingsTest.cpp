// Other spellings of the saved tree, as JUCE's reader takes them: what
// JUCE's writer gives under a host's locale or for odd characters, and what
// other versions and hand edits give. Each restores every value of the state
// it was made from, and the next save is the plain form again.
#include "SavedStateSupport.h"
#include <gtest/gtest.h>

using namespace zeltest;

namespace
{
// The three bytes of a UTF-8 byte order mark, put in front of some blobs below so the reader has
// to skip it before the declaration or the root.
const std::string BYTE_ORDER_MARK = "\xef\xbb\xbf";

// A state with a value of its own in every parameter. Under de_DE JUCE's
// writer gives it "-24,0" (Band1Threshold), "0," (the gains left at 0),
// "2.000,0" (Crossover2) and "12.345,669921875" (Crossover3).
void setSourceValues (Tarvx_zelAudioProcessor& p)
{
    // The three band settings come after setNonDefaults, so they override whatever it left in
    // those parameters.
    setNonDefaults (p);
    p.setBandGain (1, 0.3f);
    p.setBandRelease (2, 999.9f);
    p.setBandThreshold (3, -100.0f);
}

// Every parameter at the end of its range away from where reference has
// it, so that a restore that misses any value shows.
void moveEveryParameterAwayFrom (Tarvx_zelAudioProcessor& target, Tarvx_zelAudioProcessor& reference)
{
    // Value i is taken to belong to getParameters()[i]. A normalised value below 0.5 sends the
    // target to 1 and any other to 0, e.g. 0.3 gives 1.0 and 0.5 gives 0.0. So the target's
    // normalised value never equals the reference's.
    const auto values = allValues (reference);
    for (int i = 0; i < values.size(); ++i)
        target.getParameters()[i]->setValueNotifyingHost (values[i] < 0.5f ? 1.0f : 0.0f);
}

juce::String parameterName (Tarvx_zelAudioProcessor& p, int index)
{
    // Gives the name, cut to 64 characters, to label a failing comparison.
    return p.getParameters()[index]->getName (64);
}

void expectSameValues (Tarvx_zelAudioProcessor& actual, Tarvx_zelAudioProcessor& expected)
{
    // Both lists come from allValues and are compared exactly, so a restore that rounds a value
    // differently fails as well.
    const auto a = allValues (actual), e = allValues (expected);
    // Checked first, so the loop below can index both lists up to the same size.
    ASSERT_EQ (a.size(), e.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ (a[i], e[i]) << parameterName (expected, i);
}

// In xml, every from that stands between two digits (a group separator in
// a number) replaced by to.
juce::String withGroupSeparator (const juce::String& xml, juce::juce_wchar from, const juce::String& to)
{
    // The result is built character by character, so a replacement may be longer than the
    // character it takes over, as "&#160;" is.
    juce::String result;
    for (int i = 0; i < xml.length(); ++i)
    {
        const auto c = xml[i];
        // A character counts only when both of its neighbours are digits. In "2 000,0" the space
        // is swapped, but the spaces around attributes and tags stay. For the last character the
        // next read is past the text, which is no digit.
        const bool betweenDigits = i > 0 && juce::CharacterFunctions::isDigit (xml[i - 1]) && juce::CharacterFunctions::isDigit (xml[i + 1]);
        if (c == from && betweenDigits)
            result << to;
        else
            result << juce::String::charToString (c);
    }
    // Where no character matches, the result has the same characters as xml.
    return result;
}

// Gives UTF-8 bytes, so the text can be joined to the raw byte order mark in a std::string.
std::string utf8 (const juce::String& text) { return text.toStdString(); }

// Builds text from code points one at a time, so the expected value of an unknown parameter can be
// written as numbers.
juce::String charactersOf (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String text;
    for (const auto c : characters)
        text << juce::String::charToString (c);
    return text;
}

// The saved PARAMs of a blob the plug-in wrote, as (id, value) in order.
std::vector<std::pair<juce::String, juce::String>> savedParams (const juce::MemoryBlock& blob)
{
    // Empty when the text does not parse, so the size check of the caller then fails. Every child
    // of the root counts, whatever its tag, and a missing attribute reads as empty.
    std::vector<std::pair<juce::String, juce::String>> params;
    if (const auto xml = juce::parseXML (xmlTextOf (blob)))
        for (auto* child : xml->getChildIterator())
            params.emplace_back (child->getStringAttribute ("id"), child->getStringAttribute ("value"));
    return params;
}
}

//==============================================================================
TEST (StateRestore, EverySpellingOfTheSavedTreeRestoresEveryValue)
{
    // The reference state. Each case below must restore exactly its values, and the plain text of
    // its save.
    Tarvx_zelAudioProcessor source;
    setSourceValues (source);
    const auto sourceSave = saveState (source);
    const auto plain = xmlTextOf (sourceSave);
    const auto sourceTree = source.getValueTreeState().copyState();
    // The declaration, "?>" included, and the root after it are kept apart so variants can be put
    // together with or without a declaration.
    const auto declaration = plain.upToFirstOccurrenceOf ("?>", true, false);
    const auto root = plain.fromFirstOccurrenceOf ("?>", false, false).trimStart();
    // The replace calls below use these tags as anchors, and replace leaves the text as it is when
    // an anchor is absent.
    ASSERT_TRUE (root.startsWith ("<PARAMETERS><PARAM id=\"")) << plain;

    // The same parameters with other values, as a stale copy of each.
    Tarvx_zelAudioProcessor other;
    // Every value of other differs from source, so its PARAMs are copies that a reader keeping the
    // first one it meets would get wrong.
    moveEveryParameterAwayFrom (other, source);
    // Only the PARAM elements between the tags, ready to be put in front of the saved ones.
    const auto otherParams = xmlTextOf (saveState (other)).fromFirstOccurrenceOf ("<PARAMETERS>", false, false)
                                                          .upToLastOccurrenceOf ("</PARAMETERS>", false, false);

    // Written by JUCE under the locales whose numbers differ from the plain form.
    const juce::MemoryBlock german = blobAsJuceWritesIt (sourceTree, DECIMAL_COMMA_LOCALE),
                            french = blobAsJuceWritesIt (sourceTree, SPACE_GROUPS_LOCALE),
                            swiss = blobAsJuceWritesIt (sourceTree, APOSTROPHE_GROUPS_LOCALE),
                            american = blobAsJuceWritesIt (sourceTree, COMMA_GROUPS_LOCALE),
                            taiwanese = blobAsJuceWritesIt (sourceTree, FOUR_DIGIT_GROUPS_LOCALE),
                            unami = blobAsJuceWritesIt (sourceTree, TWO_DIGIT_GROUPS_LOCALE);
    // An empty blob means the writer could not switch to that locale, and the locale cases would
    // then test nothing.
    for (const auto* blob : { &german, &french, &swiss, &american, &taiwanese, &unami })
        ASSERT_FALSE (blob->isEmpty()) << "a test locale is missing; scripts/bootstrap generates them";
    const auto germanXml = xmlTextOf (german), frenchXml = xmlTextOf (french), swissXml = xmlTextOf (swiss);
    // Confirms that the locale really changed the numbers, in the forms the comment on
    // setSourceValues gives.
    for (const auto* form : { "\"-24,0\"", "\"0,\"", "\"2.000,0\"", "\"12.345,669921875\"" })
        ASSERT_TRUE (germanXml.contains (form)) << form << " missing from " << germanXml;
    ASSERT_TRUE (frenchXml.contains ("\"2 000,0\"")) << frenchXml;
    ASSERT_TRUE (swissXml.contains ("\"2'000.0\"")) << swissXml;
    ASSERT_TRUE (xmlTextOf (american).contains ("\"2,000.0\"")) << xmlTextOf (american);
    ASSERT_TRUE (xmlTextOf (taiwanese).contains ("\"1,2345.669921875\"")) << xmlTextOf (taiwanese);
    // Unami groups by two: 12345.67 becomes "1 23 45.669921875", and even "-100.0" gets a group
    // space.
    for (const auto* form : { "\"1 50.0\"", "\"20 00.0\"", "\"1 23 45.669921875\"", "\"9 99.8999633789062\"", "\"-1 00.0\"" })
        ASSERT_TRUE (xmlTextOf (unami).contains (form)) << form << " missing from " << xmlTextOf (unami);

    // Parameters this version does not know, with every character JUCE's
    // writer turns into a reference, as an earlier version kept and saved them.
    const std::vector<std::pair<juce::String, juce::String>> oddUnknowns = {
        { "Gain & Mix", "1 & 2" },
        { "say \"hi\"", "\"quoted\"" },
        { "a<b>c", "<tag>" },
        { "B^nd1Release", "80.0" },
        { juce::String::fromUTF8 ("B\xc3\xa4nd \xe2\x82\xac \xf0\x9f\x8e\x9b"), juce::String::fromUTF8 ("line\nbreak\ttab\r\xc2\xa0") },
    };
    // A copy, so sourceTree stays as it is for the other blobs.
    auto withUnknowns = sourceTree.createCopy();
    for (const auto& [id, value] : oddUnknowns)
        withUnknowns.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    // Written under the C locale, so the numbers stay plain and only the characters in the unknown
    // ids and values differ.
    const auto escaped = blobAsJuceWritesIt (withUnknowns, "C");
    // Each reference shows that JUCE's writer escaped that character, so the case below reads
    // references and not raw characters.
    for (const auto* reference : { "&amp;", "&quot;", "&lt;", "&gt;", "&#94;", "&#228;", "&#127899;", "&#10;", "&#9;", "&#13;", "&#160;" })
        ASSERT_TRUE (xmlTextOf (escaped).contains (reference)) << reference << " missing from " << xmlTextOf (escaped);

    // Adds comments between the PARAMs, an empty comment, and a last comment that holds a quoted
    // PARAM for InputGain with 24. That PARAM must not be read, or InputGain would leave the
    // source value.
    const auto commented = root.replace ("/><PARAM", "/>\n  <!-- one parameter -->\n  <PARAM")
                               .replace ("<PARAMETERS>", "<PARAMETERS><!---->")
                               .replace ("</PARAMETERS>", "<!-- \"<PARAM id=\"InputGain\" value=\"24\"/>\" & -- <![CDATA[ -->\n</PARAMETERS>");
    // Decimal and hex character references, with and without leading zeros, in ids and values, and
    // single-quoted attributes. Each one must decode to the saved text for the value to land on
    // the right parameter.
    const auto referenced = root.replace ("id=\"InputGain\" value=\"-3.5\"", "id=\"Input&#71;ain\" value=\"&#x2D;3&#x2e;5\"")
                                .replace ("id=\"Crossover1\"", "id=\"Crossover&#x0031;\"")
                                .replace ("id=\"NumBands\" value=\"3.0\"", "id='Num&#66;ands' value='&#51;&#46;&#48;'")
                                .replace ("id=\"OutputGain\"", "id=\"Output&#000000000071;ain\"")   // as many digits as JUCE's reader takes
                                .replace ("id=\"Crossover2\"", "id=\"Crossover&#x00000032;\"");
    // Checks that the two long references found their anchors, since a missed replace would leave
    // a case that tests nothing new.
    ASSERT_TRUE (referenced.contains ("&#000000000071;") && referenced.contains ("&#x00000032;")) << referenced;

    // Empty unknowns means the next save must equal plain byte for byte. Otherwise it lists the
    // unknown PARAMs that must survive, with their decoded values.
    struct Case { const char* name; juce::MemoryBlock blob; std::vector<std::pair<juce::String, juce::String>> unknowns; };
    const Case cases[] = {
        { "as saved", sourceSave, {} },
        { "no declaration", blobWithXml (root), {} },
        { "byte order mark before the declaration", blobWithBytes (BYTE_ORDER_MARK + utf8 (plain)), {} },
        { "byte order mark without a declaration", blobWithBytes (BYTE_ORDER_MARK + "\n" + utf8 (root)), {} },
        { "standalone declaration", blobWithXml (plain.replace ("encoding=\"UTF-8\"?>", "encoding=\"UTF-8\" standalone=\"yes\"?>")), {} },
        { "standalone without encoding", blobWithXml ("<?xml version='1.0' standalone='no' ?>\n" + root), {} },
        { "comments outside the parameters", blobWithXml (declaration + "\n<!-- Tarvexa Zel, edited by hand -->\n" + commented + "\n<!-- end -->\n"), {} },
        { "a comment first, no declaration", blobWithXml ("<!-- saved state -->" + root), {} },
        { "references in ids and values", blobWithXml (declaration + referenced), {} },
        { "each parameter named twice, the saved value last", blobWithXml (declaration + root.replace ("<PARAMETERS>", "<PARAMETERS>" + otherParams)), {} },
        { "one parameter named three times", blobWithXml (declaration + root.replace ("<PARAMETERS>", "<PARAMETERS><PARAM id=\"InputGain\" value=\"24.0\"/>"
                                                                                                      "<PARAM id=\"InputGain\"/>")), {} },
        { "written by JUCE under de_DE", german, {} },
        { "written by JUCE under fr_FR", french, {} },
        { "written by JUCE under de_CH", swiss, {} },
        { "written by JUCE under en_US", american, {} },
        { "written by JUCE under hak_TW", taiwanese, {} },
        { "written by JUCE under unm_US", unami, {} },
        { "groups parted by a no-break space", blobWithXml (withGroupSeparator (frenchXml, ' ', juce::String::charToString (0xa0))), {} },
        { "groups parted by a no-break space reference", blobWithXml (withGroupSeparator (frenchXml, ' ', "&#160;")), {} },
        { "groups parted by a narrow no-break space", blobWithXml (withGroupSeparator (frenchXml, ' ', juce::String::charToString (0x202f))), {} },
        { "groups parted by a narrow no-break space reference", blobWithXml (withGroupSeparator (frenchXml, ' ', "&#x202F;")), {} },
        { "groups parted by a right single quotation mark", blobWithXml (withGroupSeparator (swissXml, '\'', juce::String::charToString (0x2019))), {} },
        { "groups parted by a right single quotation mark reference", blobWithXml (withGroupSeparator (swissXml, '\'', "&#8217;")), {} },
        { "odd characters in unknown parameters, written by JUCE", escaped, oddUnknowns },
        { "predefined entities in an unknown parameter, by hand",
          blobWithXml (declaration + root.replace ("</PARAMETERS>", "<PARAM id='Band1Knee' value='it&apos;s &lt;soft&gt; &amp; &quot;warm&quot;'/></PARAMETERS>")),
          { { "Band1Knee", "it's <soft> & \"warm\"" } } },
        { "references to the first and last characters of each UTF-8 length, in an unknown parameter",
          blobWithXml (declaration + root.replace ("</PARAMETERS>", "<PARAM id='Band1Knee' value='&#x7F;&#128;&#2047;&#2048;&#xFFFF;&#65536;&#x10FFFF;'/></PARAMETERS>")),
          { { "Band1Knee", charactersOf ({ 0x7f, 0x80, 0x7ff, 0x800, 0xffff, 0x10000, 0x10ffff }) } } },
        { "an unknown parameter named twice",
          blobWithXml (declaration + root.replace ("</PARAMETERS>", "<PARAM id=\"Band1Knee\" value=\"1.0\"/><PARAM id=\"Band1Knee\" value=\"2.5\"/></PARAMETERS>")),
          { { "Band1Knee", "2.5" } } },
        { "all at once", blobWithBytes (BYTE_ORDER_MARK + "<!-- hand edit -->\n" + utf8 (germanXml.fromFirstOccurrenceOf ("?>", false, false).trim()
                                                                                              .replace ("<PARAMETERS>", "<PARAMETERS>" + otherParams + "<!-- -->")
                                                                                              .replace ("\"InputGain\"", "\"Input&#x47;ain\""))),
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor target;
        // Every parameter starts away from the source, so any value the restore skips makes
        // expectSameValues fail.
        moveEveryParameterAwayFrom (target, source);
        restoreState (target, c.blob);
        expectSameValues (target, source);

        const auto saved = saveState (target);
        if (c.unknowns.empty())
        {
            // Comments, references, duplicate PARAMs, a byte order mark and locale forms must all
            // be gone once the state is saved again.
            EXPECT_EQ (xmlTextOf (saved), plain) << "the next save is not the plain form";
            continue;
        }

        // The plain form, each id once, the unknown ones as they were read.
        const auto params = savedParams (saved);
        // Each known parameter once plus each unknown once. For "an unknown parameter named twice"
        // that is NUM_PARAMETERS + 1, not + 2.
        EXPECT_EQ (params.size(), (size_t) zel::NUM_PARAMETERS + c.unknowns.size());
        for (const auto& [id, value] : c.unknowns)
        {
            // Counted, not just found, so an unknown id saved twice fails here even when the total
            // happens to match.
            const auto count = std::count_if (params.begin(), params.end(), [&id = id] (const auto& p) { return p.first == id; });
            EXPECT_EQ (count, 1) << id;
            const auto found = std::find_if (params.begin(), params.end(), [&id = id] (const auto& p) { return p.first == id; });
            if (found != params.end())
            {
                // Compared with the decoded value. "it&apos;s" must come back as "it's", and for a
                // repeated id the later value, "2.5", must win.
                EXPECT_EQ (found->second, value) << id;
            }
        }
        // The known parameters come first, in the text of the plain save, so the unknown ones can
        // only follow them.
        EXPECT_TRUE (xmlTextOf (saved).startsWith (plain.upToFirstOccurrenceOf ("</PARAMETERS>", false, false))) << xmlTextOf (saved);

        // And the next load reads it back the same.
        Tarvx_zelAudioProcessor reopened;
        moveEveryParameterAwayFrom (reopened, source);
        // A second load of the resaved blob has to give the same values, and then byte-identical
        // text.
        restoreState (reopened, saved);
        expectSameValues (reopened, source);
        EXPECT_EQ (saveState (reopened), saved) << xmlTextOf (saveState (reopened));
    }
}

TEST (StateRestore, NumbersWrittenUnderAHostLocaleReadAsTheNumbersTheyStandFor)
{
    // Each text against the plain text of the same number; nothing (plain
    // empty) when the text must be unreadable, so that the value stays.
    struct Case { const char* id; const char* text; const char* plain; };
    // Each text that must be readable is checked against how the restore reads its plain form, not
    // against a float written here.
    const Case cases[] = {
        // What JUCE's writer gives under glibc's locales.
        { "Band1Threshold", "-24,0", "-24.0" },
        { "Band1Gain", "0,", "0.0" },
        { "Band1Gain", "0,3000000119209290", "0.300000011920929" },
        { "Band1Gain", "9,999999974752427e-7", "9.999999974752427e-7" },
        { "Band1Gain", "-1,e-6", "-1.0e-6" },
        { "Band1Release", "499,9000244140625", "499.9000244140625" },
        { "Crossover2", "2.000,0", "2000.0" },
        { "Crossover3", "12.345,669921875", "12345.669921875" },
        { "Crossover3", "12 345,66992187500", "12345.669921875" },
        { "Crossover2", "2 000,0", "2000.0" },
        { "Crossover2", "2'000.0", "2000.0" },
        { "Crossover2", "2,000.0", "2000.0" },
        { "Crossover3", "12,345.669921875", "12345.669921875" },
        { "Crossover3", "1,2345.669921875", "12345.669921875" },   // groups of four (cmn_TW)
        { "Crossover3", "1 23 45.669921875", "12345.669921875" },   // groups of two (unm_US)
        { "Band1Release", "1 00.0", "100.0" },
        { "Crossover3", "1,23,456.0", "123456.0" },   // en_IN's groups
        { "Crossover1", "1,5e3", "1.5e3" },
        { "InputGain", "-12,5", "-12.5" },
        { "NumBands", "2,0", "2.0" },
        { "Band2Bypass", "0,", "0.0" },
        // Other writers and hand edits.
        { "Crossover2", "2\xc2\xa0" "000,0", "2000.0" },
        { "Crossover2", "2&#160;000,0", "2000.0" },
        { "Crossover2", "2\xe2\x80\xaf" "000,0", "2000.0" },
        { "Crossover2", "2\xe2\x80\x99" "000.0", "2000.0" },
        { "Crossover2", "2 000", "2000" },
        { "WetMix", "+2,5", "2.5" },
        { "Band1Attack", "1,5", "1.5" },
        { "Band1Attack", "1,500", "1.5" },   // the last ',' separates the decimals
        { "Crossover3", "1.000.000,5", "1000000.5" },
        // Groups of any size, all parted by one separator.
        { "Crossover3", "1234'567.0", "1234567.0" },
        { "Crossover2", "12'34.0", "1234.0" },
        { "Crossover3", "1'2'3.0", "123.0" },
        { "Crossover2", "1,5.2", "15.2" },
        { "Crossover2", "2\xc2\xa0" "0,0", "20.0" },
        // Not numbers as any locale writes them.
        { "Crossover2", "2.000 000,0", nullptr },
        { "Band1Attack", "1 2.3,5", nullptr },
        { "Crossover2", "12&#26;000,5", nullptr },   // ru_RU.KOI8-R's group separator, garbled by JUCE's writer
        { "Band1Gain", "2&#25;5", nullptr },   // ps_AF's decimal point, garbled alike
        { "Crossover2", "2,000,0", nullptr },
        { "Crossover2", "2.000.0", nullptr },
        { "Crossover2", "1.5.2", nullptr },
        { "Crossover2", "2000 ,0", nullptr },
        { "Crossover2", ",5", nullptr },
        { "Crossover2", "2,,0", nullptr },
        { "Crossover2", "2, 000", nullptr },
        { "Crossover2", " 2,0", nullptr },
        { "Crossover2", "2,0 ", nullptr },
        { "Crossover2", "2\t000,0", nullptr },
        { "Crossover2", "2,0e", nullptr },
        { "Crossover2", "2,e", nullptr },
        { "Crossover2", "2.e3", nullptr },
        { "Crossover2", "5.", nullptr },
        { "Crossover2", "1,0e999", nullptr },
        { "Crossover2", "nan,0", nullptr },
    };

    // Only a reference for moveEveryParameterAwayFrom. Its own parameters are never restored.
    Tarvx_zelAudioProcessor defaults;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = \"" + c.text + "\"");
        // Each call makes a fresh processor and a blob with just one PARAM, so no other parameter
        // or earlier case can affect the value read.
        auto restoredFrom = [&] (const char* text)
        {
            Tarvx_zelAudioProcessor target;
            moveEveryParameterAwayFrom (target, defaults);
            restoreState (target, blobWithXml (juce::String::fromUTF8 (("<PARAMETERS><PARAM id=\"" + std::string (c.id) + "\" value=\"" + text + "\"/></PARAMETERS>").c_str())));
            // The raw value, in the parameter's own units, which is what a restore from text sets.
            return target.getValueTreeState().getRawParameterValue (c.id)->load();
        };

        // The same move as inside restoredFrom, so startValue is what the target holds when the
        // text is not read.
        Tarvx_zelAudioProcessor start;
        moveEveryParameterAwayFrom (start, defaults);
        const auto startValue = start.getValueTreeState().getRawParameterValue (c.id)->load();
        const auto restored = restoredFrom (c.text);
        if (c.plain == nullptr)
        {
            // An unreadable text must leave the value alone, not turn it into 0 or a partial
            // number such as 2 from "2,000,0".
            EXPECT_EQ (restored, startValue) << "read as a number";
        }
        else
        {
            // Read as its plain form would be, e.g. "1,500" for Band1Attack as "1.5", and not as
            // 1500.
            EXPECT_EQ (restored, restoredFrom (c.plain));
            // If the plain value equalled the start value, an unread text would pass the line
            // above, so this proves the text was read.
            EXPECT_NE (restored, startValue) << "the case does not show whether it was read";
        }
    }
}
