// The processor as JUCE's AAX client creates it keeps its factory programs.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

TEST (AaxProcessor, OffersItsTwentyTwoProgramsUnderTheAaxWrapper)
{
    // Initialises JUCE for the test's duration and shuts it down when the object goes out of
    // scope.
    juce::ScopedJuceInitialiser_GUI juce;

    // The wrapper type is set just before createPluginFilter so the new processor takes it. It is
    // reset at once so later processors in the process are not taken for AAX ones.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    EXPECT_EQ (processor->getNumPrograms(), 22);
}
