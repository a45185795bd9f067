// Restoring states that did not come from this plug-in unchanged: hostile
// XML, hand-edited and partial states, odd number texts, another locale and
// restores racing each other.
#include "SavedStateSupport.h"
#include "../common/ScopedProcessLocale.h"
#include "../common/HangWatchdog.h"
#include <gtest/gtest.h>
#include <clocale>
#include <locale>
#include <thread>

using namespace zeltest;

namespace
{
// The declaration exactly as the saved text begins with.
const juce::String DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

juce::String repeated (const std::string& text, int times)
{
    // The copies are built in a std::string and converted once, so 300,000 repeats cost a single
    // conversion.
    std::string result;
    result.reserve (text.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += text;
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

// A state naming the given parameters only.
juce::String stateNaming (const juce::String& params)
{
    // A single space separates the declaration from the root, as in the compact form the plug-in
    // saves.
    return DECLARATION + " <PARAMETERS>" + params + "</PARAMETERS>";
}

// The saved value of one parameter, or nothing when the PARAM has none.
std::optional<juce::String> savedValueOf (const juce::MemoryBlock& blob, const juce::String& id)
{
    // Returns nothing both when the text does not parse and when no PARAM with that id has a
    // value. Of several matching PARAMs, the first with a value wins.
    const auto xml = juce::parseXML (xmlTextOf (blob));
    if (xml == nullptr)
        return std::nullopt;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == id && child->hasAttribute ("value"))
            return child->getStringAttribute ("value");
    return std::nullopt;
}
}

//==============================================================================
TEST (StateRestore, HostileOrForeignXmlIsRefusedWithNothingChanged)
{
    Tarvx_zelAudioProcessor reference;
    setNonDefaults (reference);
    const auto good = xmlTextOf (saveState (reference));
    // The body must start with a PARAM. Insertions made right after "<PARAMETERS>" then land in
    // front of the first parameter.
    const auto body = good.fromFirstOccurrenceOf ("<PARAMETERS>", false, false).upToLastOccurrenceOf ("</PARAMETERS>", false, false);
    ASSERT_TRUE (body.startsWith ("<PARAM id=")) << good;
    // Puts text right after the first occurrence of afterThis. inserted (DECLARATION, dtd) places
    // the DTD between the declaration and the root.
    auto inserted = [&good] (const juce::String& afterThis, const juce::String& text)
    {
        return good.replaceFirstOccurrenceOf (afterThis, afterThis + text);
    };
    const juce::String dtd = "<!DOCTYPE PARAMETERS [<!ENTITY e \"5\">]>";

    struct Case { const char* name; juce::String xml; };
    const Case cases[] = {
        // What JUCE's own parser never returns from or crashes on.
        { "empty processing instruction before text", inserted ("<PARAMETERS>", "<?" "?>x") },
        { "empty processing instruction", inserted ("<PARAMETERS>", "<?" "?>") },
        { "DTD entity next to bare ampersands", DECLARATION + "<!DOCTYPE PARAMETERS [<!ENTITY e \"ee;&e;\">]>"
                                                              "<PARAMETERS><PARAM id=\"InputGain\" value=\"&e;&&\"/></PARAMETERS>" },
        { "DTD entity with bare ampersands inside", DECLARATION + "<!DOCTYPE PARAMETERS [<!ENTITY e \"&&&&\">]><PARAMETERS><PARAM id=\"InputGain\" value=\"&e;\"/></PARAMETERS>" },
        { "300,000 nested elements", stateNaming (repeated ("<PARAM id=\"InputGain\" value=\"5\">", 300000)) },
        { "300,000 nested foreign elements", stateNaming (repeated ("<a>", 300000) + repeated ("</a>", 300000)) },
        { "entity expansion", DECLARATION + "<!DOCTYPE PARAMETERS [<!ENTITY a \"1234567890\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                            "<PARAMETERS><PARAM id=\"InputGain\" value=\"&d;&d;&d;&d;&d;&d;&d;&d;\"/></PARAMETERS>" },
        { "DTD alone", inserted (DECLARATION, dtd) },
        // Everything else no writer of this tree gives.
        { "CDATA", inserted ("<PARAMETERS>", "<![CDATA[x]]>") },
        { "other processing instruction", inserted ("<PARAMETERS>", "<?php echo 1; ?>") },
        { "processing instruction named like the declaration", inserted (DECLARATION, "<?xml-stylesheet href=\"a.xsl\"?>") },
        { "second declaration", inserted (DECLARATION, DECLARATION) },
        { "text between elements", inserted ("<PARAMETERS>", "hello") },
        { "comment inside a PARAM", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"><!-- note --></PARAM>") },
        { "comment before the declaration", "<!-- note -->" + good },
        { "comment never closed", inserted ("<PARAMETERS>", "<!-- note -- >") },
        { "comment not opened as one", inserted ("<PARAMETERS>", "<!- note -->") },
        { "entity the DTD would define", stateNaming ("<PARAM id=\"InputGain\" value=\"&e;\"/>") },
        { "HTML entity", stateNaming ("<PARAM id=\"InputGain\" value=\"5&nbsp;\"/>") },
        { "predefined entity in capitals", stateNaming ("<PARAM id=\"InputGain\" value=\"5&AMP;\"/>") },
        { "ampersand alone", stateNaming ("<PARAM id=\"InputGain\" value=\"5 & 6\"/>") },
        { "reference without its semicolon", stateNaming ("<PARAM id=\"InputGain\" value=\"&#53\"/>") },
        { "reference without digits", stateNaming ("<PARAM id=\"InputGain\" value=\"&#;5\"/>") },
        { "hexadecimal reference without digits", stateNaming ("<PARAM id=\"InputGain\" value=\"&#x;5\"/>") },
        { "hexadecimal reference with a capital X", stateNaming ("<PARAM id=\"InputGain\" value=\"&#X35;\"/>") },
        { "letter in a decimal reference", stateNaming ("<PARAM id=\"InputGain\" value=\"&#5a;\"/>") },
        { "reference to NUL", stateNaming ("<PARAM id=\"InputGain&#0;\" value=\"5\"/>") },
        { "hexadecimal reference to NUL", stateNaming ("<PARAM id=\"InputGain\" value=\"5&#x0;\"/>") },
        { "reference to a surrogate", stateNaming ("<PARAM id=\"InputGain\" value=\"5&#xD800;\"/>") },
        { "decimal reference to a surrogate", stateNaming ("<PARAM id=\"InputGain\" value=\"5&#57343;\"/>") },
        { "reference beyond U+10FFFF", stateNaming ("<PARAM id=\"InputGain\" value=\"5&#x110000;\"/>") },
        { "decimal reference beyond U+10FFFF", stateNaming ("<PARAM id=\"InputGain\" value=\"5&#1114112;\"/>") },
        { "reference that wraps at 32 bits", stateNaming ("<PARAM id=\"InputGain\" value=\"&#4294967349;\"/>") },
        { "reference with more digits than JUCE reads", stateNaming ("<PARAM id=\"InputGain\" value=\"&#0000000000053;\"/>") },
        { "hexadecimal reference with more digits than JUCE reads", stateNaming ("<PARAM id=\"InputGain\" value=\"&#x000000035;\"/>") },
        { "reference in the declaration", good.replace ("version=\"1.0\"", "version=\"&#49;.0\"") },
        { "reference in a name", stateNaming ("<PARAM i&#100;=\"InputGain\" value=\"5\"/>") },
        { "PARAM nested in a PARAM", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"><PARAM id=\"WetMix\" value=\"5\"/></PARAM>") },
        { "text inside a PARAM", stateNaming ("<PARAM id=\"InputGain\" value=\"5\">5</PARAM>") },
        { "other element", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/><PRESET/>") },
        { "element named in another case", stateNaming ("<param id=\"InputGain\" value=\"5\"/>") },
        { "repeated value attribute", stateNaming ("<PARAM id=\"InputGain\" value=\"5\" value=\"7\"/>") },
        { "repeated id attribute", stateNaming ("<PARAM id=\"InputGain\" id=\"WetMix\" value=\"5\"/>") },
        { "other attribute", stateNaming ("<PARAM id=\"InputGain\" value=\"5\" min=\"0\"/>") },
        { "PARAM without id", stateNaming ("<PARAM value=\"5\"/>") },
        { "attribute on the root", good.replace ("<PARAMETERS>", "<PARAMETERS version=\"2\">") },
        { "unquoted attribute", stateNaming ("<PARAM id=InputGain value=\"5\"/>") },
        { "attributes without space between", stateNaming ("<PARAM id=\"InputGain\"value=\"5\"/>") },
        { "declaration of another version", good.replace ("version=\"1.0\"", "version=\"1.1\"") },
        { "declaration of another encoding", good.replace ("UTF-8", "ISO-8859-1") },
        { "declaration standing neither alone nor not", good.replace ("UTF-8\"", "UTF-8\" standalone=\"maybe\"") },
        { "declaration with standalone before the encoding", good.replace ("encoding=\"UTF-8\"", "standalone=\"yes\" encoding=\"UTF-8\"") },
        { "declaration with the encoding twice", good.replace ("encoding=\"UTF-8\"", "encoding=\"UTF-8\" encoding=\"UTF-8\"") },
        { "declaration with another attribute", good.replace ("encoding=\"UTF-8\"", "encoding=\"UTF-8\" mode=\"x\"") },
        { "space before the declaration", " " + good },
        { "byte order mark after the declaration", inserted (DECLARATION, juce::String::charToString (0xfeff)) },
        { "two byte order marks", juce::String::charToString (0xfeff) + juce::String::charToString (0xfeff) + good },
        { "two roots", good + "<PARAMETERS/>" },
        { "text after the root", good + "x" },
        { "root never closed", good.upToLastOccurrenceOf ("</PARAMETERS>", false, false) },
        { "end tag of another name", good.replace ("</PARAMETERS>", "</PARAMETERZ>") },
        { "control character in a value", stateNaming ("<PARAM id=\"InputGain\" value=\"5\x01\"/>") },
        { "unit separator, the last control character, in a value", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/><PARAM id=\"Band1Knee\" value=\"a\x1f" "b\"/>") },
        { "control character in a comment", inserted ("<PARAMETERS>", "<!-- \x1b[2J -->") },
        { "delete character in a comment", inserted ("<PARAMETERS>", "<!-- \x7f -->") },
        { "control character right after a line break", inserted ("<PARAMETERS>", "<!--\n\x01\r\x02 -->") },
        { "less-than in a value", stateNaming ("<PARAM id=\"InputGain\" value=\"<5\"/>") },
    };
    // Invalid UTF-8, as bytes: a juce::String would not hold it as it is.
    const auto goodBytes = good.toStdString();
    // Puts raw bytes right after the first occurrence of afterThis in the good text.
    auto insertedBytes = [&goodBytes] (const std::string& afterThis, const std::string& bytes)
    {
        auto text = goodBytes;
        return text.insert (text.find (afterThis) + afterThis.size(), bytes);
    };
    struct ByteCase { const char* name; std::string bytes; };
    // These bytes are not valid UTF-8 and go into the blob unchanged. A value or an id is refused
    // as surely as a comment is.
    const ByteCase byteCases[] = {
        { "overlong form in a comment", insertedBytes ("<PARAMETERS>", "<!-- \xe0\x81\xa7 -->") },
        { "overlong form of a letter in an id", insertedBytes ("<PARAMETERS>", "<PARAM id=\"Input\xe0\x81\x87" "ain\" value=\"5\"/>") },
        { "four-byte overlong form in a value", insertedBytes ("<PARAMETERS>", "<PARAM id=\"Band1Knee\" value=\"\xf0\x80\x80\xb5\"/>") },
        { "overlong form of a quote", insertedBytes ("<PARAMETERS>", "<PARAM id=\"InputGain\xc0\xa2 value=\"5\"/>") },
        { "surrogate written out", insertedBytes ("<PARAMETERS>", "<!-- \xed\xa0\x80 -->") },
        { "code point beyond U+10FFFF", insertedBytes ("<PARAMETERS>", "<!-- \xf4\x90\x80\x80 -->") },
        { "lone continuation byte", insertedBytes ("<PARAMETERS>", "<!-- \x80 -->") },
        { "character cut short", insertedBytes ("<PARAMETERS>", "<!-- \xe2\x82 -->") },
        { "Latin-1 byte", insertedBytes ("<PARAMETERS>", "<PARAM id=\"Band1Knee\" value=\"\xe9\"/>") },
        { "Latin-1 word", insertedBytes ("<PARAMETERS>", "<PARAM id=\"Band1Knee\" value=\"Caf\xe9\xe8\xe0\"/>") },
        { "lead byte before a byte that continues nothing", insertedBytes ("<PARAMETERS>", "<PARAM id=\"Band1Knee\" value=\"\xc3\xc0\"/>") },
    };

    // Every case sets InputGain to 5 or names it, and the target holds 12 dB, so any case that
    // applied it would show. The re-saved bytes are compared too, so a refused state must not
    // leave even an unknown PARAM behind for the next save.
    auto expectRefused = [] (const char* name, const juce::MemoryBlock& blob)
    {
        SCOPED_TRACE (name);
        Tarvx_zelAudioProcessor target;
        setNonDefaults (target);
        target.setInputGain (12.0f);
        const auto before = allValues (target);
        const auto savedBefore = saveState (target);

        {
            // The restore runs inside a HangWatchdog scope named after the case, so a case that
            // never returns is reported by name.
            const HangWatchdog watchdog (std::string ("Restoring \"") + name + "\"");
            restoreState (target, blob);
        }

        EXPECT_EQ (allValues (target), before);
        EXPECT_EQ (saveState (target), savedBefore);
    };
    for (const auto& c : cases)
        expectRefused (c.name, blobWithXml (c.xml));
    for (const auto& c : byteCases)
        expectRefused (c.name, blobWithBytes (c.bytes));
}

// The cut at the end is 1 to 3 bytes long and the length field counts it. The block has no closing
// zero, so its last byte is the last byte of the text.
TEST (StateRestore, ATextEndingInACutCharacterIsRefusedWithoutReadingPastIt)
{
    // No closing zero, and the blob ends where the text does: a check that
    // looked one byte too far would read past the host's memory.
    const std::string text = "<?xml version=\"1.0\"?><PARAMETERS><PARAM id=\"InputGain\" value=\"5\"/></PARAMETERS>";
    for (const std::string cut : { "\xc3", "\xe2", "\xe2\x82", "\xf0", "\xf0\x9f", "\xf0\x9f\x8e" })
    {
        SCOPED_TRACE ("ends in " + juce::String::toHexString (cut.data(), (int) cut.size()).toStdString());
        const auto withCut = text + cut;
        // This is 9 header bytes and the text, with no closing zero, unlike a blob the plug-in
        // saves.
        const auto size = 9 + withCut.size();
        const auto blob = std::make_unique<unsigned char[]> (size);
        std::memcpy (blob.get(), "\x01VC2!", 5);
        const auto n = juce::ByteOrder::swapIfBigEndian ((juce::uint32) withCut.size());
        std::memcpy (blob.get() + 5, &n, 4);
        std::memcpy (blob.get() + 9, withCut.data(), withCut.size());

        Tarvx_zelAudioProcessor target;
        target.setInputGain (12.0f);
        target.setStateInformation (blob.get(), (int) size);
        EXPECT_FLOAT_EQ (target.getInputGain(), 12.0f);

        // Without the cut character the same blob restores.
        target.setStateInformation (blob.get(), (int) (size - cut.size()));
        EXPECT_FLOAT_EQ (target.getInputGain(), 5.0f);
    }
}

// Each spelling differs from the saved one only in layout: line breaks, spaces around =, single
// quotes, attribute order, written-out end tags, a lower-case encoding or root, or "2" instead of
// "2.0".
TEST (StateRestore, HandEditedSpellingsOfTheSavedFormAreRestored)
{
    struct Case { const char* name; juce::String xml; };
    const Case cases[] = {
        { "as saved", stateNaming ("<PARAM id=\"InputGain\" value=\"7.5\"/><PARAM id=\"NumBands\" value=\"2.0\"/>") },
        { "lines and indentation", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS>\n\t<PARAM id = \"InputGain\"\n\t       value=\"7.5\" />\n"
                                   "  <PARAM id=\"NumBands\" value=\"2\"/>\n</PARAMETERS >\n" },
        { "single quotes, attributes swapped", "<?xml version='1.0' encoding='utf-8'?><PARAMETERS><PARAM value='7.5' id='InputGain'/>"
                                               "<PARAM value='2' id='NumBands'/></PARAMETERS>" },
        { "empty elements written out", "<?xml version=\"1.0\"?><PARAMETERS><PARAM id=\"InputGain\" value=\"7.5\"></PARAM>"
                                        "<PARAM id=\"NumBands\" value=\"2\">\n</PARAM></PARAMETERS>" },
        { "root in lower case", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><parameters><PARAM id=\"InputGain\" value=\"7.5\"/>"
                                "<PARAM id=\"NumBands\" value=\"2\"/></parameters>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor target;
        setNonDefaults (target);
        restoreState (target, blobWithXml (c.xml));
        EXPECT_FLOAT_EQ (target.getInputGain(), 7.5f);
        EXPECT_EQ (target.getNumBands(), 2);
        // Whatever root the input used, the next save writes its own <PARAMETERS>.
        EXPECT_TRUE (xmlTextOf (saveState (target)).contains ("<PARAMETERS>")) << "the plug-in writes its own root";
    }
}

// Of these four PARAMs only InputGain applies. A PARAM with no value, one with text that is not a
// number, and an unknown id all leave the rest untouched.
TEST (StateRestore, PartialStateKeepsTheRestAndTheNextSaveIsComplete)
{
    Tarvx_zelAudioProcessor target;
    setNonDefaults (target);
    // Band2Ratio without a value is how an older version saved a parameter
    // its state had left out.
    restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/><PARAM id=\"Band2Ratio\"/>"
                                                    "<PARAM id=\"Band3Gain\" value=\"loud\"/><PARAM id=\"LaterVersionParam\" value=\"1\"/>")));

    Tarvx_zelAudioProcessor expected;
    setNonDefaults (expected);
    expected.setInputGain (5.0f);
    EXPECT_EQ (allValues (target), allValues (expected));

    // Every known parameter must get a value in the next save, Band2Ratio included. Its value must
    // be the one the parameter holds.
    const auto saved = saveState (target);
    for (const auto& spec : zel::parameterTable())
    {
        const auto value = savedValueOf (saved, spec.id);
        ASSERT_TRUE (value.has_value()) << spec.id << " has no saved value";
        EXPECT_FLOAT_EQ (value->getFloatValue(), target.getValueTreeState().getRawParameterValue (spec.id)->load()) << spec.id;
    }

    // The project loses nothing on its next load.
    Tarvx_zelAudioProcessor reopened;
    restoreState (reopened, saved);
    EXPECT_EQ (allValues (reopened), allValues (target));
}

// The cases show InputGain's range as -100 to 24 dB. "25" and "1e300" are clamped to 24 and
// "-1e300" to -100. Anything that does not read as a plain finite decimal is refused: hexadecimal,
// surrounding spaces, a bare point at either end, a cut exponent, doubled signs or units.
TEST (StateRestore, OnlyDecimalNumbersAreRead)
{
    // InputGain holds 12 dB before each restore; nothing means it keeps it.
    struct Case { const char* text; std::optional<float> restored; };
    const Case cases[] = {
        { "5", 5.0f }, { "+5", 5.0f }, { "-5.25", -5.25f }, { "0005.50", 5.5f }, { "1e1", 10.0f }, { "-2.5E+1", -25.0f },
        { "1000e-2", 10.0f }, { "3.99999999999999999999999", 4.0f },
        { "25", 24.0f }, { "-1e300", -100.0f }, { "1e300", 24.0f },   // finite beyond the range: clamped
        { "0x10", {} }, { "0x1p3", {} }, { "1e999", {} }, { "-1e999", {} }, { " 5", {} }, { "5 ", {} }, { "\t5", {} },
        { "5.", {} }, { ".5", {} }, { "1e", {} }, { "1e+", {} }, { "--5", {} }, { "+-5", {} }, { "1.5.2", {} },
        { "5,5", 5.5f },   // a decimal comma, as JUCE writes it under de_DE
        { "nan", {} }, { "NaN", {} }, { "inf", {} }, { "-infinity", {} }, { "", {} }, { "5dB", {} }, { "\xd9\xa5", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("value \"") + c.text + "\"");
        Tarvx_zelAudioProcessor target;
        target.setInputGain (12.0f);
        restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"" + juce::String::fromUTF8 (c.text) + "\"/>")));

        // The written-back check reads the saved text again, so a value refused on restore must
        // also save as the 12 dB it kept.
        const auto expected = c.restored.value_or (12.0f);
        EXPECT_FLOAT_EQ (target.getInputGain(), expected);
        const auto saved = savedValueOf (saveState (target), "InputGain");
        ASSERT_TRUE (saved.has_value());
        EXPECT_FLOAT_EQ (saved->getFloatValue(), expected) << "written back: " << *saved;
    }
}

TEST (StateRestore, NumbersReadAndWrittenAlikeInEveryLocale)
{
    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    const auto savedInC = saveState (source);

    // Runs the rest of the test under a locale whose decimal mark is a comma.
    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.active) << DECIMAL_COMMA_LOCALE << " is missing; scripts/bootstrap generates it";
    // This confirms the C library really switched. Without it the assertions below could pass in
    // the C locale and prove nothing.
    ASSERT_EQ (std::strtod ("0,5", nullptr), 0.5) << "the C library does not follow the German locale";

    // Saving under the comma locale must give the same bytes as saving in C.
    EXPECT_EQ (saveState (source), savedInC) << xmlTextOf (saveState (source));
    // Two parameters' getText still use a point and no thousands separator under this locale.
    EXPECT_EQ (source.getParameters()[28]->getText (0.5f, 32), "-38.00");
    EXPECT_EQ (source.getParameters()[33]->getText (source.getParameters()[33]->getDefaultValue(), 32), "2000.00");

    Tarvx_zelAudioProcessor target;
    restoreState (target, savedInC);
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_FLOAT_EQ (target.getInputGain(), -3.5f);

    // The forms JUCE writes under a locale read the same in every locale.
    restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"2,5\"/><PARAM id=\"Crossover2\" value=\"2.000,0\"/>"
                                                    "<PARAM id=\"Crossover3\" value=\"2,000.5\"/>")));
    EXPECT_FLOAT_EQ (target.getInputGain(), 2.5f);
    EXPECT_FLOAT_EQ (target.getCrossover (1), 2000.0f);
    EXPECT_FLOAT_EQ (target.getCrossover (2), 2000.5f);
}

TEST (StateRestore, TheRootIsComparedWithTheConstantTypeNotTheLiveTree)
{
    // A restore on another thread can replace the tree at any moment; what
    // this one accepts must not depend on the tree it finds.
    Tarvx_zelAudioProcessor target;
    // The live tree now has another type. A restore must still accept a PARAMETERS root, because
    // it is checked against that name and not against the tree it finds.
    target.getValueTreeState().replaceState (juce::ValueTree ("SomethingElse"));

    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    restoreState (target, saveState (source));
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_EQ (saveState (target), saveState (source));
}

TEST (StateRestore, ConcurrentRestoresOfOneInstanceLeaveOneWholeState)
{
    // first keeps the defaults and second differs from them in many parameters. A mix of the two
    // would therefore show in the values and in the bytes.
    Tarvx_zelAudioProcessor first, second;
    setNonDefaults (second);
    second.setBandRatio (0, 9.0f);
    const auto blobs = std::array<juce::MemoryBlock, 2> { saveState (first), saveState (second) };

    Tarvx_zelAudioProcessor target;
    auto restoreMany = [&target, &blobs] (size_t start)
    {
        for (size_t i = 0; i < 300; ++i)
            restoreState (target, blobs[(start + i) % 2]);
    };
    // The threads start on opposite blobs, so at each step they restore different states. Each
    // runs 300 restores.
    std::thread other (restoreMany, 1);
    restoreMany (0);
    other.join();

    const auto values = allValues (target);
    EXPECT_TRUE (values == allValues (first) || values == allValues (second));
    const auto saved = saveState (target);
    EXPECT_TRUE (saved == blobs[0] || saved == blobs[1]);
}

// An unknown PARAM from the restored state is saved once more, so the save has NUM_PARAMETERS + 1
// children. When one is named twice, the later one is kept, here without a value. A reference such
// as &#1; is accepted and decoded, while a raw control character in a value is refused above.
TEST (StateRestore, WhatARestoreAcceptsSavesAsAStateThatRestores)
{
    // A PARAM this version does not know is carried into the next save, once
    // and as it was read. JUCE's writer writes odd characters in it as
    // references, which the next restore decodes.
    struct Case { const char* name; juce::String params; juce::String id; std::optional<juce::String> value; };
    const Case cases[] = {
        { "unknown parameter of a later version", "<PARAM id=\"Band1Knee\" value=\"2.5\"/>", "Band1Knee", "2.5" },
        { "unknown parameter without a value", "<PARAM id=\"Band1Knee\"/>", "Band1Knee", std::nullopt },
        { "unknown ID with a character the writer escapes", "<PARAM id=\"B^nd1Release\" value=\"80.0\"/>", "B^nd1Release", "80.0" },
        { "unknown ID beyond ASCII", juce::String::fromUTF8 ("<PARAM id=\"B\xc3\xa4nd1Gain\" value=\"1\"/>"), juce::String::fromUTF8 ("B\xc3\xa4nd1Gain"), "1" },
        { "unknown parameter with a line break in its value", "<PARAM id=\"Band1Knee\" value=\"2\r\n5\"/>", "Band1Knee", "2\r\n5" },
        { "unknown parameter with a quote in its value", "<PARAM id='Band1Knee' value='\"2.5\"'/>", "Band1Knee", "\"2.5\"" },
        { "unknown parameter with words as its value", "<PARAM id=\"Band1Knee\" value=\"soft > hard\"/>", "Band1Knee", "soft > hard" },
        { "unknown parameter with a reference to a control character", "<PARAM id=\"Band1Knee\" value=\"a&#1;b\"/>", "Band1Knee", "a\x01" "b" },
        { "unknown parameter named twice", "<PARAM id=\"Band1Knee\" value=\"1\"/><PARAM id=\"Band1Knee\"/>", "Band1Knee", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor target;
        // InputGain at 5 confirms that the restore was accepted before the carried PARAM is looked
        // for.
        restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/>" + c.params)));
        ASSERT_FLOAT_EQ (target.getInputGain(), 5.0f);
        const auto saved = saveState (target);

        const auto xml = juce::parseXML (xmlTextOf (saved));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumChildElements(), zel::NUM_PARAMETERS + 1) << xmlTextOf (saved);
        auto* carried = xml->getChildByAttribute ("id", c.id);
        ASSERT_NE (carried, nullptr) << xmlTextOf (saved);
        EXPECT_EQ (carried->hasAttribute ("value"), c.value.has_value());
        if (c.value.has_value())
        {
            EXPECT_EQ (carried->getStringAttribute ("value"), *c.value);
        }

        // Restoring the saved state over non-default values must reach the same values and save
        // the same bytes again.
        Tarvx_zelAudioProcessor reopened;
        setNonDefaults (reopened);
        restoreState (reopened, saved);
        EXPECT_EQ (allValues (reopened), allValues (target)) << xmlTextOf (saved);
        EXPECT_EQ (saveState (reopened), saved);
    }
}

// Each value between steps snaps to the value already held: 0.6 for a switch to 1, 2.4 bands to 2,
// and 7.531 dB to 7.53.
TEST (StateRestore, ValuesBetweenStepsAreSavedAsTheParameterHoldsThem)
{
    // The parameter already holds the value it snaps to and its tree is up
    // to date (a save flushed it), so the restore changes nothing in it: the
    // saved text must still be its value.
    struct Case { const char* id; const char* text; float held; };
    const Case cases[] = {
        { "Band3Bypass", "0.1", 0.0f }, { "Band3Bypass", "0.6", 1.0f },
        { "NumBands", "2.4", 2.0f }, { "InputGain", "7.531", 7.53f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = " + c.text);
        Tarvx_zelAudioProcessor target;
        auto* parameter = target.getValueTreeState().getParameter (c.id);
        // The held value is set through its normalised form, just as a host would set it.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.held));
        // The result is thrown away. The save is made so that the tree is up to date before the
        // restore.
        saveState (target);
        restoreState (target, blobWithXml (stateNaming (juce::String ("<PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/>")));

        EXPECT_FLOAT_EQ (target.getValueTreeState().getRawParameterValue (c.id)->load(), c.held);
        const auto saved = savedValueOf (saveState (target), c.id);
        ASSERT_TRUE (saved.has_value());
        EXPECT_FLOAT_EQ (saved->getFloatValue(), c.held) << "saved as " << *saved;
    }
}
