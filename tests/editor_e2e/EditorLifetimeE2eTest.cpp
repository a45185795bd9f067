// The editor opened and closed many times inside the VST3 module while the
// host's audio thread runs. Also run in the sanitizer build, where a use after
// free or a leak of the editor's objects fails it.
#include "E2eSupport.h"

using namespace e2e;

class EditorLifetimeE2e : public ModuleFixture {};

TEST_F (EditorLifetimeE2e, OpenAndCloseManyTimesWhileAudioRuns)
{
    AudioThread audio (host.plugin(), 256);

    for (int round = 0; round < 20; ++round)
    {
        openEditor();
        if (round % 3 == 0)
            hostResize (500 + round * 10, 350);
        pump (round % 2 == 0 ? 30 : 120);
        closeEditor();
    }

    // Still alive and processing: the editor opens once more and shows itself.
    openEditor();
    EXPECT_EQ (editorArea().getWidth(), 720);
    EXPECT_EQ (editorArea().getHeight(), 480);
}
