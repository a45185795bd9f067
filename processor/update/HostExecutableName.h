#pragma once

#include <juce_core/juce_core.h>

/*  The file name of the executable the host process runs, for the start-up
    update request. Its path comes from the system as bytes in no known
    encoding: JUCE converts a path it reads without a length, and overruns
    its buffer on bytes that are not UTF-8 (a Latin-1 folder name), so on
    Linux the path is read and checked here instead. */
namespace zel
{
// The executable's file name, without its folder; the empty text when the
// path cannot be read or the name is not strict UTF-8.
juce::String hostExecutableName();
}
