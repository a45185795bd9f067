// Restoring saved states: the plug-in's own save, other spellings of the
// same tree (a byte order mark, comments, references, numbers as JUCE
// writes them under de_DE and fr_FR), the hostile blobs that hang, exhaust
// or crash JUCE's own XML parser, and large well-formed ones. Time per
// restore, through setStateInformation, with nothing else going on.
#include "Tarvx_zelAudioProcessor.h"

#include "ProcessorBenchmarkMain.h"
#include "common/StateBlob.h"

#include <string>

namespace
{
juce::MemoryBlock blobWithText (const std::string& text) { return zeltest::stateBlobWithBytes (text); }

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string savedText()
{
    Tarvx_zelAudioProcessor p;
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return std::string (static_cast<const char*> (saved.getData()) + 9, saved.getSize() - 10);
}

void restore (benchmark::State& state, const juce::MemoryBlock& blob)
{
    Tarvx_zelAudioProcessor p;
    for (auto _ : state)
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    state.counters["bytes"] = (double) blob.getSize();
}

void own_save (benchmark::State& state) { restore (state, blobWithText (savedText())); }

void other_spellings (benchmark::State& state)
{
    auto text = juce::String (savedText()).replace ("\"/><PARAM", "\"/><!-- -->\n<PARAM")
                                          .replace ("id=\"InputGain\" value=\"0.0\"", "id=\"Input&#71;ain\" value=\"0,\"")
                                          .replace ("value=\"2000.0\"", "value=\"2.000,0\"")
                                          .replace ("value=\"10000.0\"", "value=\"10&#160;000,0\"");
    restore (state, blobWithText ("\xef\xbb\xbf" + text.toStdString()));
}

// Each of these makes JUCE's parser hang, grow without bound or overflow
// its stack.
void nested_elements (benchmark::State& state)
{
    restore (state, blobWithText (DECLARATION + "<PARAMETERS>" + repeated ("<PARAM id=\"InputGain\" value=\"5\">", 300000) + "</PARAMETERS>"));
}

void processing_instruction_before_text (benchmark::State& state)
{
    restore (state, blobWithText (DECLARATION + "<PARAMETERS><?" "?>x</PARAMETERS>"));
}

void dtd_entity_next_to_ampersands (benchmark::State& state)
{
    restore (state, blobWithText (DECLARATION + "<!DOCTYPE PARAMETERS [<!ENTITY e \"ee;&e;\">]><PARAMETERS><PARAM id=\"InputGain\" value=\"&e;&&\"/></PARAMETERS>"));
}

void entity_expansion (benchmark::State& state)
{
    restore (state, blobWithText (DECLARATION + "<!DOCTYPE PARAMETERS [<!ENTITY a \"1234567890\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                  "<PARAMETERS><PARAM id=\"InputGain\" value=\"&b;&b;&b;&b;&b;&b;&b;&b;\"/></PARAMETERS>"));
}

// Large but well-formed: the work stays linear in the bytes.
void megabyte_comment (benchmark::State& state)
{
    restore (state, blobWithText (DECLARATION + "<!--" + std::string (1 << 20, '-').replace (0, 1, " ") + " -->" + "<PARAMETERS/>"));
}

void hundred_thousand_references (benchmark::State& state)
{
    restore (state, blobWithText (DECLARATION + "<PARAMETERS><PARAM id=\"Band1Knee\" value=\"" + repeated ("&#x1F39B;&amp;", 50000) + "\"/></PARAMETERS>"));
}
}

BENCHMARK (own_save)->Unit (benchmark::kMicrosecond);
BENCHMARK (other_spellings)->Unit (benchmark::kMicrosecond);
BENCHMARK (nested_elements)->Unit (benchmark::kMicrosecond);
BENCHMARK (processing_instruction_before_text)->Unit (benchmark::kMicrosecond);
BENCHMARK (dtd_entity_next_to_ampersands)->Unit (benchmark::kMicrosecond);
BENCHMARK (entity_expansion)->Unit (benchmark::kMicrosecond);
BENCHMARK (megabyte_comment)->Unit (benchmark::kMicrosecond);
BENCHMARK (hundred_thousand_references)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv) { return runProcessorBenchmarks (argc, argv); }
