#pragma once

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

// The main function of a benchmark program that constructs processors: they
// need JUCE's message manager (their timer and notices).
inline int runProcessorBenchmarks (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
