// Pictures of the editor for people to look at: written only when
// ZEL_SCREENSHOT_DIR names a folder (scripts/editor-screenshots does).
#include "E2eSupport.h"

using namespace e2e;

class EditorScreenshots : public ModuleFixture {};

TEST_F (EditorScreenshots, DefaultNarrowShortAndAbout)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("ZEL_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "ZEL_SCREENSHOT_DIR is not set";

    const juce::File folder (dir);
    openEditor();
    AudioThread audio (host.plugin(), 256);
    audio.setPeakDb (-9.0f);
    pump (1500);

    struct Shot { const char* name; int w, h; };
    const Shot shots[] = {
        { "editor-default-720x480.png", 720, 480 },
        { "editor-narrow-600x480.png", 600, 480 },
        { "editor-short-720x340.png", 720, 340 },
        { "editor-narrow-short-440x300.png", 440, 300 },
    };

    for (const auto& s : shots)
    {
        hostResize (s.w, s.h);
        pump (600);
        EXPECT_TRUE (savePng (grabEditor(), folder.getChildFile (s.name))) << s.name;
    }

    hostResize (720, 480);
    pump (300);
    clickAt ({ 120, 24 });
    pump (300);
    EXPECT_TRUE (savePng (grabEditor(), folder.getChildFile ("editor-about-720x480.png")));
}
