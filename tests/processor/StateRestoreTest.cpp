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
const juce::String DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

juce::String repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += text;
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

// A state naming the given parameters only.
juce::String stateNaming (const juce::String& params)
{
    return DECLARATION + " <PARAMETERS>" + params + "</PARAMETERS>";
}

// The saved value of one parameter, or nothing when the PARAM has none.
std::optional<juce::String> savedValueOf (const juce::MemoryBlock& blob, const juce::String& id)
{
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
    const auto body = good.fromFirstOccurrenceOf ("<PARAMETERS>", false, false).upToLastOccurrenceOf ("</PARAMETERS>", false, false);
    ASSERT_TRUE (body.startsWith ("<PARAM id=")) << good;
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
        // Everything else the plug-in never writes.
        { "comment", inserted ("<PARAMETERS>", "<!-- note -->") },
        { "CDATA", inserted ("<PARAMETERS>", "<![CDATA[x]]>") },
        { "other processing instruction", inserted ("<PARAMETERS>", "<?php echo 1; ?>") },
        { "text between elements", inserted ("<PARAMETERS>", "hello") },
        { "entity reference in a value", stateNaming ("<PARAM id=\"InputGain\" value=\"&#53;\"/>") },
        { "predefined entity in an id", stateNaming ("<PARAM id=\"Input&amp;Gain\" value=\"5\"/>") },
        { "PARAM nested in a PARAM", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"><PARAM id=\"WetMix\" value=\"5\"/></PARAM>") },
        { "text inside a PARAM", stateNaming ("<PARAM id=\"InputGain\" value=\"5\">5</PARAM>") },
        { "other element", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/><PRESET/>") },
        { "element named in another case", stateNaming ("<param id=\"InputGain\" value=\"5\"/>") },
        { "repeated value attribute", stateNaming ("<PARAM id=\"InputGain\" value=\"5\" value=\"7\"/>") },
        { "repeated id attribute", stateNaming ("<PARAM id=\"InputGain\" id=\"WetMix\" value=\"5\"/>") },
        { "other attribute", stateNaming ("<PARAM id=\"InputGain\" value=\"5\" min=\"0\"/>") },
        { "PARAM without id", stateNaming ("<PARAM value=\"5\"/>") },
        { "one parameter named twice", stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/><PARAM id=\"InputGain\" value=\"7\"/>") },
        { "attribute on the root", good.replace ("<PARAMETERS>", "<PARAMETERS version=\"2\">") },
        { "unquoted attribute", stateNaming ("<PARAM id=InputGain value=\"5\"/>") },
        { "attributes without space between", stateNaming ("<PARAM id=\"InputGain\"value=\"5\"/>") },
        { "no declaration", good.fromFirstOccurrenceOf ("?>", false, false) },
        { "declaration of another version", good.replace ("version=\"1.0\"", "version=\"1.1\"") },
        { "declaration of another encoding", good.replace ("UTF-8", "ISO-8859-1") },
        { "byte order mark", "\xef\xbb\xbf" + good },
        { "space before the declaration", " " + good },
        { "two roots", good + "<PARAMETERS/>" },
        { "text after the root", good + "x" },
        { "root never closed", good.upToLastOccurrenceOf ("</PARAMETERS>", false, false) },
        { "end tag of another name", good.replace ("</PARAMETERS>", "</PARAMETERZ>") },
        { "control character in a value", stateNaming ("<PARAM id=\"InputGain\" value=\"5\x01\"/>") },
        { "less-than in a value", stateNaming ("<PARAM id=\"InputGain\" value=\"<5\"/>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor target;
        setNonDefaults (target);
        target.setInputGain (12.0f);
        const auto before = allValues (target);
        const auto savedBefore = saveState (target);

        {
            const HangWatchdog watchdog (std::string ("Restoring \"") + c.name + "\"");
            restoreState (target, blobWithXml (c.xml));
        }

        EXPECT_EQ (allValues (target), before);
        EXPECT_EQ (saveState (target), savedBefore);
    }
}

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
        EXPECT_TRUE (xmlTextOf (saveState (target)).contains ("<PARAMETERS>")) << "the plug-in writes its own root";
    }
}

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

TEST (StateRestore, OnlyPlainDecimalNumbersAreRead)
{
    // InputGain holds 12 dB before each restore; nothing means it keeps it.
    struct Case { const char* text; std::optional<float> restored; };
    const Case cases[] = {
        { "5", 5.0f }, { "+5", 5.0f }, { "-5.25", -5.25f }, { "0005.50", 5.5f }, { "1e1", 10.0f }, { "-2.5E+1", -25.0f },
        { "1000e-2", 10.0f }, { "3.99999999999999999999999", 4.0f },
        { "25", 24.0f }, { "-1e300", -100.0f }, { "1e300", 24.0f },   // finite beyond the range: clamped
        { "0x10", {} }, { "0x1p3", {} }, { "1e999", {} }, { "-1e999", {} }, { " 5", {} }, { "5 ", {} }, { "\t5", {} },
        { "5.", {} }, { ".5", {} }, { "1e", {} }, { "1e+", {} }, { "--5", {} }, { "+-5", {} }, { "5,5", {} }, { "1.5.2", {} },
        { "nan", {} }, { "NaN", {} }, { "inf", {} }, { "-infinity", {} }, { "", {} }, { "5dB", {} }, { "\xd9\xa5", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("value \"") + c.text + "\"");
        Tarvx_zelAudioProcessor target;
        target.setInputGain (12.0f);
        restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"" + juce::String::fromUTF8 (c.text) + "\"/>")));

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

    const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.active) << DECIMAL_COMMA_LOCALE << " is missing; scripts/bootstrap generates it";
    ASSERT_EQ (std::strtod ("0,5", nullptr), 0.5) << "the C library does not follow the German locale";

    EXPECT_EQ (saveState (source), savedInC) << xmlTextOf (saveState (source));
    EXPECT_EQ (source.getParameters()[28]->getText (0.5f, 32), "-38.00");
    EXPECT_EQ (source.getParameters()[33]->getText (source.getParameters()[33]->getDefaultValue(), 32), "2000.00");

    Tarvx_zelAudioProcessor target;
    restoreState (target, savedInC);
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_FLOAT_EQ (target.getInputGain(), -3.5f);

    // A decimal comma is not a number in any locale.
    restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"2,5\"/>")));
    EXPECT_FLOAT_EQ (target.getInputGain(), -3.5f);
}

TEST (StateRestore, TheRootIsComparedWithTheConstantTypeNotTheLiveTree)
{
    // A restore on another thread can replace the tree at any moment; what
    // this one accepts must not depend on the tree it finds.
    Tarvx_zelAudioProcessor target;
    target.getValueTreeState().replaceState (juce::ValueTree ("SomethingElse"));

    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    restoreState (target, saveState (source));
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_EQ (saveState (target), saveState (source));
}

TEST (StateRestore, ConcurrentRestoresOfOneInstanceLeaveOneWholeState)
{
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
    std::thread other (restoreMany, 1);
    restoreMany (0);
    other.join();

    const auto values = allValues (target);
    EXPECT_TRUE (values == allValues (first) || values == allValues (second));
    const auto saved = saveState (target);
    EXPECT_TRUE (saved == blobs[0] || saved == blobs[1]);
}

TEST (StateRestore, WhatARestoreAcceptsSavesAsAStateThatRestores)
{
    // A PARAM this version does not know is carried into the next save;
    // JUCE's writer would write odd characters in it as references.
    struct Case { const char* name; juce::String params; bool carried; };
    const Case cases[] = {
        { "unknown parameter of a later version", "<PARAM id=\"Band1Knee\" value=\"2.5\"/>", true },
        { "unknown parameter without a value", "<PARAM id=\"Band1Knee\"/>", true },
        { "unknown ID with a character the writer escapes", "<PARAM id=\"B^nd1Release\" value=\"80.0\"/>", false },
        { "unknown ID beyond ASCII", juce::String::fromUTF8 ("<PARAM id=\"B\xc3\xa4nd1Gain\" value=\"1\"/>"), false },
        { "unknown parameter with a line break in its value", "<PARAM id=\"Band1Knee\" value=\"2\n5\"/>", false },
        { "unknown parameter with a quote in its value", "<PARAM id='Band1Knee' value='\"2.5\"'/>", false },
        { "unknown parameter with words as its value", "<PARAM id=\"Band1Knee\" value=\"soft > hard\"/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor target;
        restoreState (target, blobWithXml (stateNaming ("<PARAM id=\"InputGain\" value=\"5\"/>" + c.params)));
        ASSERT_FLOAT_EQ (target.getInputGain(), 5.0f);
        const auto saved = saveState (target);
        EXPECT_EQ (xmlTextOf (saved).contains ("Band1Knee"), c.carried) << xmlTextOf (saved);

        Tarvx_zelAudioProcessor reopened;
        setNonDefaults (reopened);
        restoreState (reopened, saved);
        EXPECT_EQ (allValues (reopened), allValues (target)) << xmlTextOf (saved);
        EXPECT_EQ (saveState (reopened), saved);
    }
}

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
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.held));
        saveState (target);
        restoreState (target, blobWithXml (stateNaming (juce::String ("<PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/>")));

        EXPECT_FLOAT_EQ (target.getValueTreeState().getRawParameterValue (c.id)->load(), c.held);
        const auto saved = savedValueOf (saveState (target), c.id);
        ASSERT_TRUE (saved.has_value());
        EXPECT_FLOAT_EQ (saved->getFloatValue(), c.held) << "saved as " << *saved;
    }
}
