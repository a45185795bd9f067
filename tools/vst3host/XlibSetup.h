#pragma once

namespace zelhost
{
// Makes Xlib safe for the several threads JUCE and the plug-in use, and
// replaces Xlib's default error handler (which ends the process on the first
// harmless error, such as a BadAtom under a bare X server without a window
// manager) by one that ignores errors. Call first thing in main, before
// JUCE starts; does nothing when no display is reachable.
void installXlibThreadingAndErrorHandler();
}
