// Saved state (version byte + JUCE's compact XML) and the factory programs.
#include "Tarvx_zelAudioProcessor.h"
#include "ProcessorTestSupport.h"
#include "SavedStateSupport.h"
#include <gtest/gtest.h>

using namespace zeltest;

// The saved blob is a version byte 1, JUCE's "VC2!" magic, a little-endian 32-bit text length n,
// the n bytes of XML text and one closing zero, so its size is 1 + 4 + 4 + n + 1 = n + 10. A text
// of 1000 bytes gives a blob of 1010 bytes.
TEST (SavedState, BlobIsVersionByteThenJuceCompactXml)
{
    Tarvx_zelAudioProcessor processor;
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    // Ten bytes is the size with an empty text, so this check keeps the reads of bytes 0 to 9
    // below inside the blob.
    ASSERT_GE (blob.getSize(), 10u);
    EXPECT_EQ (bytes[0], 1) << "the version byte must survive JUCE's XML writer";
    EXPECT_EQ (std::memcmp (bytes + 1, "VC2!", 4), 0);
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 5);
    // This ties the length field to the real size. xmlTextOf trusts the field when it reads from
    // byte 9.
    EXPECT_EQ (blob.getSize(), (size_t) n + 10);
    // The closing zero is not counted in n, so xmlTextOf leaves it out of the text.
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = xmlTextOf (blob);
    // The compact form puts a space, not a line break, between the declaration and the root.
    // Band1Attack, at its default of 30.0, comes first in the saved order.
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"Band1Attack\" value=\"30.0\"/>")) << xml;
    EXPECT_FALSE (xml.containsChar ('\n'));

    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    // A fresh processor saves one PARAM for each of the 35 parameters and nothing more. Each id
    // must be known to zel::parameterIndex, and each value must read back as that parameter's
    // table default.
    EXPECT_EQ (parsed->getNumChildElements(), 35);
    for (auto* child : parsed->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        const auto index = zel::parameterIndex (id);
        ASSERT_GE (index, 0) << id;
        // The value text is read as a double and narrowed to float. The written text therefore has
        // to carry enough digits for the default to come back exactly.
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), zel::parameterTable()[(size_t) index].defaultValue) << id;
    }
}

// Restoring a state this plug-in saved and then saving again must give the same bytes. Every
// normalised value must also match the source.
TEST (SavedState, RoundTripRestoresEveryParameterAndTellsTheEditor)
{
    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    const auto blob = saveState (source);

    Tarvx_zelAudioProcessor target;
    // The recorder is attached before the restore so it sees the messages the restore posts. They
    // arrive only through the message loop, hence the pump below.
    zeltest::ActionRecorder recorder (*target.getActionBroadcaster());
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_EQ (saveState (target), blob);

    zeltest::pumpMessages (60);
    // There is one message for each parameter setNonDefaults moved, eleven in all, and Crossover
    // appears twice because two crossovers changed. The order is the order the restore reports
    // them in, not the order the setters ran.
    EXPECT_EQ (recorder.changes(), juce::StringArray ({ "BandAttack", "BandBypass", "BandThreshold", "BandSolo", "BandRatio",
                                                        "Crossover", "Crossover", "InputGain", "NumBands", "OutputGain", "WetMix" }));
}

// The target already holds the values the good blob carries. The comparison therefore catches any
// case that moves a parameter away from them, for example back to a default or to a garbled
// number.
TEST (SavedState, CorruptBlobsAreIgnoredWithNothingChanged)
{
    Tarvx_zelAudioProcessor reference;
    setNonDefaults (reference);
    const auto good = saveState (reference);
    const auto goodXml = xmlTextOf (good);

    // This copies the good blob and overwrites one byte. Offset 0 is the version byte and offset 2
    // lies inside the magic.
    auto withByte = [&good] (size_t offset, juce::uint8 value)
    {
        auto b = good;
        static_cast<juce::uint8*> (b.getData())[offset] = value;
        return b;
    };
    // The length is stored little-endian whatever the host's byte order. A length of -5 lands in
    // the field as 0xFFFFFFFB.
    auto withLength = [&good] (juce::int32 length)
    {
        auto b = good;
        const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        std::memcpy (static_cast<char*> (b.getData()) + 5, &le, 4);
        return b;
    };
    // This keeps the first size bytes. A size of 1 leaves only the version byte, and 9 leaves the
    // header with no text.
    auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };

    // The value cases rewrite every PARAM at once. "NaN values" turns value="-3.5" into
    // value="nan-3.5", and "empty values" turns it into value="" old="-3.5". The "length far
    // beyond" case differs from the test below only in that half the XML is missing.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "version byte 0", withByte (0, 0) },
        { "version byte 2", withByte (0, 2) },
        { "only the version byte", truncated (1) },
        { "9 bytes", truncated (9) },
        { "bad magic", withByte (2, 'X') },
        { "length 0", withLength (0) },
        { "negative length", withLength (-5) },
        { "length far beyond the data, XML cut", juce::MemoryBlock (withLength (0x7fffffff).getData(), good.getSize() / 2) },
        { "truncated XML", truncated (good.getSize() - 30) },
        { "other root", blobWithXml (goodXml.replace ("PARAMETERS", "SETTINGS")) },
        { "not XML", blobWithXml ("this is not xml") },
        { "text ends inside a UTF-8 sequence", blobWithBytes (goodXml.upToLastOccurrenceOf ("/>", true, false).toStdString() + "<PARAM id=\"\xf0") },
        { "invalid UTF-8 inside", blobWithBytes (goodXml.toStdString().insert (60, "\xc3\x28")) },
        { "XML declaration only", blobWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") },
        { "NaN values", blobWithXml (goodXml.replace ("value=\"", "value=\"nan")) },
        { "infinite values", blobWithXml (goodXml.replace ("value=\"", "value=\"1e999")) },
        { "unparsable values", blobWithXml (goodXml.replace ("value=\"", "value=\"x")) },
        { "empty values", blobWithXml (goodXml.replace ("value=\"", "value=\"\" old=\"")) },
    };

    // Each case gets a fresh processor, so one case's result cannot carry into the next.
    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        Tarvx_zelAudioProcessor target;
        setNonDefaults (target);
        const auto before = allValues (target);
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (allValues (target), before);
    }

    // A null pointer, and a real pointer with a size of 0 or -1, must all leave the processor as
    // it was.
    Tarvx_zelAudioProcessor target;
    const auto before = allValues (target);
    target.setStateInformation (nullptr, 0);
    target.setStateInformation (good.getData(), 0);
    target.setStateInformation (good.getData(), -1);
    EXPECT_EQ (allValues (target), before);
}

// A length field of 0x7fffffff with the whole text present still restores. The length is cut to
// the bytes actually there, so only a cut text, as in the case above, is refused.
TEST (SavedState, LengthBeyondTheDataIsCutToWhatIsPresent)
{
    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    auto blob = saveState (source);
    const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
    std::memcpy (static_cast<char*> (blob.getData()) + 5, &huge, 4);

    Tarvx_zelAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (allValues (target), allValues (source));
}

// A value that does not read as a number leaves its own parameter at what it held, here 12 dB. The
// other PARAMs in the same state still apply.
TEST (SavedState, OneBadValueKeepsItsParameterAndTheOthersAreRestored)
{
    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    auto xml = xmlTextOf (saveState (source));
    xml = xml.replace ("id=\"InputGain\" value=\"-3.5\"", "id=\"InputGain\" value=\"nan\"");
    // If the saved spelling of -3.5 ever changed, the replace above would match nothing and the
    // test would check nothing. This assertion stops that.
    ASSERT_TRUE (xml.contains ("value=\"nan\""));

    Tarvx_zelAudioProcessor target;
    target.setInputGain (12.0f);
    // replace changes both the opening and the closing tag. The lower-case root must still be
    // accepted.
    const auto blob = blobWithXml (xml.replace ("PARAMETERS", "parameters"));   // root compared without case
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (target.getInputGain(), 12.0f);
    EXPECT_FLOAT_EQ (target.getOutputGain(), 6.25f);
    EXPECT_EQ (target.getNumBands(), 3);
    EXPECT_TRUE (target.getBandSolo (2));
}

// The seed is fixed, so a failing round reproduces. Each round overwrites 1 to 8 random bytes and
// sometimes passes a shorter size. The same target is kept across all 400 rounds, so a bad value
// from one round would still be there in later ones.
TEST (SavedState, RandomMutationsNeverCrashOrPoisonTheParameters)
{
    Tarvx_zelAudioProcessor source;
    setNonDefaults (source);
    const auto good = saveState (source);

    Tarvx_zelAudioProcessor target;
    juce::Random random (0x5eed);
    for (int round = 0; round < 400; ++round)
    {
        auto blob = good;
        auto* bytes = static_cast<juce::uint8*> (blob.getData());
        const int flips = 1 + random.nextInt (8);
        for (int i = 0; i < flips; ++i)
            bytes[random.nextInt ((int) blob.getSize())] = (juce::uint8) random.nextInt (256);
        // nextInt (size + 1) gives 0 to size inclusive, so both an empty restore and the full blob
        // can occur.
        const auto size = random.nextBool() ? (int) blob.getSize() : random.nextInt ((int) blob.getSize() + 1);
        target.setStateInformation (blob.getData(), size);

        for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
        {
            const auto& spec = zel::parameterTable()[(size_t) i];
            const auto value = target.getValueTreeState().getRawParameterValue (spec.id)->load();
            ASSERT_TRUE (std::isfinite (value)) << spec.id << " after round " << round;
            ASSERT_GE (value, spec.minimum) << spec.id;
            ASSERT_LE (value, spec.maximum) << spec.id;
        }
    }
}

//==============================================================================
TEST (FactoryPrograms, NamesAndCountsAndTheVst3Rule)
{
    // There are 22 factory programs, numbered 0 to 21. Indices outside that range have an empty
    // name. changeProgramName does not rename a factory program.
    Tarvx_zelAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 22);   // not running under VST3 here
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (15), "Music Bus Compression (Medium) - 2 Band)");
    EXPECT_EQ (processor.getProgramName (21), "Master Bus Compression - Dialogue Sidechain (Light)");
    EXPECT_EQ (processor.getProgramName (22), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    processor.changeProgramName (3, "Mine");
    EXPECT_EQ (processor.getProgramName (3), "Master Bus Compression (Squashed)");
}

namespace
{
// One factory program as documented, transcribed by hand into a data file
// of the tests: the check does not share the code's own table.
struct DocumentedProgram
{
    // band holds threshold, ratio, gain, attack and release for each of the four bands.
    // limitOutput and the sidechain fields are filled from their own lines in the data file.
    juce::String name;
    float wet = 0, inputGain = 0, outputGain = 0;
    int bands = 0;
    float band[4][5] {};   // threshold, ratio, gain, attack, release
    float crossovers[3] {};
    int limitOutput = 0, sidechainMode = 0;
    float sidechainLevel = 0;
};

// Splits a cell such as "-20 / 2.5 / 0 / 10 / 100" on the slashes, trims each part and reads it
// with getFloatValue.
juce::Array<float> numbersOf (const juce::String& slashed)
{
    juce::Array<float> numbers;
    for (const auto& part : juce::StringArray::fromTokens (slashed, "/", ""))
        numbers.add (part.trim().getFloatValue());
    return numbers;
}

// Blank lines and lines starting with # are skipped. "limit | i" and "sidechain | i | mode |
// level" lines amend program i. Every other line is one program of 11 cells: index, name, wet,
// input gain, output gain, band count, four band cells and a crossover cell.
std::vector<DocumentedProgram> documentedPrograms()
{
    std::vector<DocumentedProgram> programs;
    juce::StringArray lines;
    juce::File (ZEL_FACTORY_PROGRAMS_FILE).readLines (lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith ("#"))
            continue;
        auto cells = juce::StringArray::fromTokens (line, "|", "");
        cells.trim();
        if (cells[0] == "limit")
        {
            // programs.at throws for an index not read yet. A limit or sidechain line must
            // therefore come after its program's line.
            programs.at ((size_t) cells[1].getIntValue()).limitOutput = 1;
            continue;
        }
        if (cells[0] == "sidechain")
        {
            auto& program = programs.at ((size_t) cells[1].getIntValue());
            program.sidechainMode = cells[2].getIntValue();
            program.sidechainLevel = cells[3].getFloatValue();
            continue;
        }

        EXPECT_EQ (cells.size(), 11) << line;
        // Program lines must be in index order, since cell 0 is checked against the count read so
        // far.
        EXPECT_EQ (cells[0].getIntValue(), (int) programs.size()) << line;
        DocumentedProgram program;
        program.name = cells[1];
        program.wet = cells[2].getFloatValue();
        program.inputGain = cells[3].getFloatValue();
        program.outputGain = cells[4].getFloatValue();
        program.bands = cells[5].getIntValue();
        for (int b = 0; b < 4; ++b)
        {
            const auto values = numbersOf (cells[6 + b]);
            EXPECT_EQ (values.size(), 5) << line;
            for (int k = 0; k < 5; ++k)
                program.band[b][k] = values[k];
        }
        const auto crossovers = numbersOf (cells[10]);
        // If the cell holds fewer than three numbers, juce::Array's operator[] yields 0 for the
        // missing ones.
        for (int c = 0; c < 3; ++c)
            program.crossovers[c] = crossovers[c];
        programs.push_back (program);
    }
    return programs;
}
}

// Each program is checked twice: as the record the processor stores, and as the parameter values
// after it has been applied.
TEST (FactoryPrograms, EveryProgramHoldsAndAppliesItsDocumentedValues)
{
    const auto programs = documentedPrograms();
    ASSERT_EQ (programs.size(), 22u);

    for (int index = 0; index < 22; ++index)
    {
        const auto& expected = programs[(size_t) index];
        SCOPED_TRACE (juce::String (index) + " " + expected.name);
        Tarvx_zelAudioProcessor processor;
        EXPECT_EQ (processor.getProgramName (index), expected.name);

        // The stored record, the fields that are never applied included.
        const auto& record = processor.getFactoryPreset (index);
        EXPECT_FLOAT_EQ (record.wet_percent, expected.wet);
        EXPECT_FLOAT_EQ (record.input_gain_db, expected.inputGain);
        EXPECT_FLOAT_EQ (record.output_gain_db, expected.outputGain);
        EXPECT_EQ (record.num_bands, expected.bands);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ (record.crossover_hz[c], expected.crossovers[c]) << "crossover " << c + 1;
        for (int b = 0; b < 4; ++b)
        {
            const auto& band = record.bands[b];
            const float stored[5] = { band.threshold_db, band.ratio, band.gain_db, band.attack_ms, band.release_ms };
            for (int k = 0; k < 5; ++k)
                EXPECT_FLOAT_EQ (stored[k], expected.band[b][k]) << "band " << b + 1 << ", value " << k;
            EXPECT_EQ (band.solo, 0);
            EXPECT_EQ (band.bypass, 0);
            EXPECT_EQ (band.sidechain_level_db, 0.0f);
        }
        EXPECT_EQ (record.limit_output, expected.limitOutput);
        EXPECT_EQ (record.sidechain_mode, expected.sidechainMode);
        EXPECT_FLOAT_EQ (record.sidechain_level_db, expected.sidechainLevel);
        // The runtime fields are zero in every stored program record.
        EXPECT_EQ (record.max_frames, 0);
        EXPECT_EQ (record.num_channels, 0);
        EXPECT_EQ (record.sample_rate, 0);
        EXPECT_EQ (record.monitoring, 0);
        EXPECT_EQ (record.capture_samples, 0);

        // Applied through the parameters; program 0 is where a new instance starts.
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), index);
        // Applied values go through the parameters' ranges, which can round them, hence the 0.005
        // tolerance instead of an exact match.
        EXPECT_NEAR (processor.getWetMix(), expected.wet, 0.005f);
        EXPECT_NEAR (processor.getInputGain(), expected.inputGain, 0.005f);
        EXPECT_NEAR (processor.getOutputGain(), expected.outputGain, 0.005f);
        EXPECT_EQ (processor.getNumBands(), expected.bands);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR (processor.getCrossover (c), expected.crossovers[c], 0.005f) << "crossover " << c + 1;
        for (int b = 0; b < 4; ++b)
        {
            const float applied[5] = { processor.getBandThreshold (b), processor.getBandRatio (b), processor.getBandGain (b),
                                       processor.getBandAttack (b), processor.getBandRelease (b) };
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR (applied[k], expected.band[b][k], 0.005f) << "band " << b + 1 << ", value " << k;
            EXPECT_FALSE (processor.getBandSolo (b));
            EXPECT_FALSE (processor.getBandBypass (b));
        }
        // Limiting and the sidechain mode stay off after every program, whatever its record holds.
        // Those record fields are checked above but never applied.
        EXPECT_FALSE (processor.getLimitOutput());
        EXPECT_EQ (processor.getSidechainMode(), 0);
    }
}

// An edit made under program 1 comes back on return to it. Program 2, which was not edited, shows
// its own input gain of 0 dB.
TEST (FactoryPrograms, LeavingAProgramKeepsTheUsersEdits)
{
    Tarvx_zelAudioProcessor processor;
    processor.setCurrentProgram (1);
    processor.setInputGain (6.0f);
    processor.setCurrentProgram (2);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 0.0f);
    processor.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 6.0f);
}

TEST (FactoryPrograms, TheCurrentOrAnUnknownIndexChangesNothing)
{
    // The setInputGain message is pumped away before the recorder is attached, so only messages
    // from the program changes below would be counted.
    Tarvx_zelAudioProcessor processor;
    processor.setInputGain (5.0f);
    zeltest::pumpMessages (40);
    zeltest::ActionRecorder recorder (*processor.getActionBroadcaster());

    // Index 0 is the current program, and 22, -1 and 1000 are outside 0 to 21. All four must leave
    // the current program, the values and the listeners untouched.
    for (int index : { 0, 22, -1, 1000 })
        processor.setCurrentProgram (index);

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 5.0f);
    zeltest::pumpMessages (40);
    EXPECT_TRUE (recorder.changes().isEmpty());
}

// Program 15 uses two bands, yet it still sets the fourth band's threshold and the third
// crossover.
TEST (FactoryPrograms, TwoBandProgramStillWritesEveryBandAndCrossover)
{
    Tarvx_zelAudioProcessor processor;
    zeltest::ActionRecorder recorder (*processor.getActionBroadcaster());
    processor.setCurrentProgram (15);
    EXPECT_EQ (processor.getNumBands(), 2);
    EXPECT_FLOAT_EQ (processor.getBandThreshold (3), -21.8f);
    EXPECT_FLOAT_EQ (processor.getCrossover (2), 11004.0f);

    // 35 setter messages, in setter order.
    zeltest::pumpMessages (60);
    const auto messages = recorder.changes();
    // 4 top-level values, 3 crossovers and 4 bands of 7 values each make 35 messages. They run
    // from WetMix at 0, through NumBands at 3 and the crossovers at 4 to 6, to the last band's
    // bypass at 34. The check is at least 35 because other messages may follow.
    ASSERT_GE (messages.size(), 35);
    EXPECT_EQ (messages[0], "WetMix");
    EXPECT_EQ (messages[3], "NumBands");
    EXPECT_EQ (messages[4], "Crossover");
    EXPECT_EQ (messages[7], "BandThreshold");
    EXPECT_EQ (messages[34], "BandBypass");
}
