#pragma once

// JUCE's message loop inside the AAX module on Linux.
//
// JUCE's AAX client relies on the host's UI thread pumping JUCE's messages,
// which Windows hosts do for every window of the process. On Linux nothing
// does that for a plug-in module, so the module runs JUCE's dispatch loop on
// a thread of its own from ACFStartup to ACFShutdown: timers, asynchronous
// messages, repaints and X11 events are handled there. Work of the AAX
// library that touches windows (building, mounting, unmounting and deleting
// the editor, destroying the effect and GUI objects) is carried to that
// thread and waited for, so the host may call in from its own threads.

// Starts the loop (once; later calls do nothing while it runs).
void ZelAaxStartMessageLoop();

// Stops the loop and gives JUCE back to the calling thread for its shut-down.
void ZelAaxStopMessageLoop();
