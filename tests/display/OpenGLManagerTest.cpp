#include "DisplayTestSupport.h"
#include "OpenGLDynamicImage.h"
#include "OpenGLManager.h"
#include "HiddenGLFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>

using namespace juce::gl;

namespace
{
    // Fills its region with opaque red and remembers what the manager set up.
    struct SolidImage : public OpenGLDynamicImage
    {
        void contextCreated() override  { ++created; }
        void contextClosing() override  { ++closing; }

        void render() override
        {
            GLint v[4] {};
            glGetIntegerv (GL_VIEWPORT, v);
            for (int i = 0; i < 4; ++i)
                viewport[(size_t) i] = v[i];

            scissorOn = glIsEnabled (GL_SCISSOR_TEST) == GL_TRUE;
            glClearColor (1.0f, 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            ++renders;
        }

        std::atomic<int> created { 0 }, closing { 0 }, renders { 0 };
        std::array<std::atomic<int>, 4> viewport {};
        std::atomic<bool> scissorOn { false };
    };

    // The top-level component that owns the context, as the main panel does.
    struct GLHost : public juce::Component, public OpenGLManager
    {
        GLHost()
        {
            setOpaque (true);
            setBounds (40, 40, 600, 300);
            addToDesktop (0);
            setVisible (true);
        }

        ~GLHost() override
        {
            detachContext();
        }

        bool hasRequiredGLFunctions() const override
        {
            realCheck = OpenGLManager::hasRequiredGLFunctions() ? 1 : 0;
            return realCheck == 1;
        }

        void newOpenGLContextCreated() override
        {
            // Runs before the manager's own handling, so a message posted here
            // comes before any the manager posts.
            if (beforeManagerHandlesContext)
                beforeManagerHandlesContext();

            OpenGLManager::newOpenGLContextCreated();
            ++contextsCreated;
        }

        void renderOpenGL() override
        {
            OpenGLManager::renderOpenGL();

            if (watched != nullptr && watched->renders.load() > capturedRenders)
            {
                capturedRenders = watched->renders.load();
                const auto frame = zeltest::toSoftware (watched->getImage(), watched->getImage().getBounds());
                const juce::ScopedLock sl (frameLock);
                lastFrame = frame;
            }
        }

        juce::Image frame() const
        {
            const juce::ScopedLock sl (frameLock);
            return lastFrame;
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        std::function<void()> beforeManagerHandlesContext;
        mutable std::atomic<int> realCheck { -1 };
        std::atomic<int> contextsCreated { 0 };
        SolidImage* watched = nullptr;
        int capturedRenders = 0;
        juce::CriticalSection frameLock;
        juce::Image lastFrame;
    };
}

TEST (OpenGLDynamicImage, FramebufferSideIsTheSmallestPowerOfTwoFromSixtyFour)
{
    struct Case { int w, h, side; };
    const Case cases[] { { 0, 0, 64 }, { 1, 1, 64 }, { 64, 64, 64 }, { 65, 10, 128 }, { 10, 65, 128 },
                         { 512, 512, 512 }, { 544, 248, 1024 }, { 600, 300, 1024 }, { 1088, 496, 2048 } };

    for (const auto& c : cases)
        EXPECT_EQ (OpenGLDynamicImage::framebufferSideFor (c.w, c.h), c.side) << c.w << " x " << c.h;
}

TEST (OpenGLDynamicImage, SetSizeMarksDirtyOnlyOnChange)
{
    SolidImage image;
    EXPECT_TRUE (image.isDirty());
    EXPECT_EQ (image.getImage().getWidth(), 64);
    EXPECT_FALSE (image.getImage().isNull());

    image.renderIfDirty();   // no context: skipped, flag cleared
    EXPECT_FALSE (image.isDirty());
    EXPECT_EQ (image.renders.load(), 0);

    image.setSize (64, 64);
    EXPECT_FALSE (image.isDirty());
    image.setSize (544, 248);
    EXPECT_TRUE (image.isDirty());
}

TEST (OpenGLManager, ImageListKeepsDuplicatesAndIgnoresUnknownRemovals)
{
    OpenGLManager manager;
    SolidImage a, b;
    manager.addImage (&a);
    manager.addImage (&a);
    manager.removeImage (&b);
    EXPECT_EQ (manager.getNumImages(), 2);
    manager.removeImage (&a);
    EXPECT_EQ (manager.getNumImages(), 1);
    manager.removeImage (&a);
    EXPECT_EQ (manager.getNumImages(), 0);
}

TEST (OpenGLManager, ImageUnregistersWhenDestroyed)
{
    OpenGLManager manager;
    {
        SolidImage image;
        image.registerWithManager (&manager);
        EXPECT_EQ (manager.getNumImages(), 1);
    }
    EXPECT_EQ (manager.getNumImages(), 0);
}

TEST (OpenGLManager, SettingReadsLikeAtoi)
{
    struct Case { const char* text; int value; };
    const Case cases[] { { "1", 1 }, { "0", 0 }, { "", 0 }, { "off", 0 }, { " 2x", 2 }, { "\t7", 7 },
                         { "-1", -1 }, { "+0", 0 }, { "00", 0 }, { "x1", 0 }, { "99999999999", 0x7fffffff } };

    for (const auto& c : cases)
        EXPECT_EQ (OpenGLManager::parseOpenGLSetting (c.text), c.value) << '"' << c.text << '"';
}

// The variable comes from whoever started the host, in no known encoding: a
// value that is not UTF-8 counts as no value. JUCE's own reader overruns its
// buffer on some of these (an overlong NUL before ASCII).
TEST (OpenGLManager, SettingComesFromTheEnvironmentOnlyAsUtf8)
{
    const char* const before = std::getenv ("TARVX_ZEL_OPENGL");
    const std::optional<std::string> saved = before != nullptr ? std::optional<std::string> (before) : std::nullopt;

    struct Case { const char* what; std::optional<std::string> value; bool requested; };
    const Case cases[] {
        { "missing", std::nullopt, true },
        { "empty", "", false },
        { "0", "0", false },
        { "1", "1", true },
        { "UTF-8 after a 0", "0 \xC3\xA9", false },
        { "overlong NUL before ASCII", "\xC0\x80" + std::string (64, 'A'), true },
        { "Latin-1 after a 0", "0\xE9", true },
        { "Latin-1 before a 0", "\xE0" "0", true },
        { "UTF-8 cut short after a 0", "0\xC3", true },
    };

    for (const auto& c : cases)
    {
        if (c.value.has_value())
            setenv ("TARVX_ZEL_OPENGL", c.value->c_str(), 1);
        else
            unsetenv ("TARVX_ZEL_OPENGL");

        EXPECT_EQ (OpenGLManager::openGLRequested(), c.requested) << c.what;
    }

    if (saved.has_value()) setenv ("TARVX_ZEL_OPENGL", saved->c_str(), 1);
    else                   unsetenv ("TARVX_ZEL_OPENGL");
}

TEST (OpenGLManager, RendersDirtyImageIntoTopOfPowerOfTwoFramebuffer)
{
    GLHost host;
    SolidImage image;
    image.registerWithManager (&host);
    image.setSize (544, 248);
    host.watched = &image;
    host.attachContextTo (host);

    ASSERT_TRUE (zeltest::pumpUntil ([&] { return image.renders.load() > 0 && ! host.frame().isNull(); }));
    EXPECT_EQ (host.realCheck.load(), 1) << "Mesa offers every entry point the display needs";
    EXPECT_EQ (image.created.load(), 1);

    const auto frame = host.frame();
    EXPECT_EQ (frame.getWidth(), 1024);
    EXPECT_EQ (frame.getHeight(), 1024);
    EXPECT_EQ (image.viewport[0].load(), 0);
    EXPECT_EQ (image.viewport[1].load(), 776);
    EXPECT_EQ (image.viewport[2].load(), 544);
    EXPECT_EQ (image.viewport[3].load(), 248);
    EXPECT_TRUE (image.scissorOn.load());

    // Drawn region is the top-left of the picture; the scissor keeps the rest clear.
    EXPECT_EQ (frame.getPixelAt (10, 10).getARGB(), 0xffff0000u);
    EXPECT_EQ (frame.getPixelAt (543, 247).getARGB(), 0xffff0000u);
    EXPECT_EQ (frame.getPixelAt (544, 10).getAlpha(), 0);
    EXPECT_EQ (frame.getPixelAt (10, 248).getAlpha(), 0);

    // An idle image is not drawn again; a change within the same side keeps the framebuffer.
    const auto rendersBefore = image.renders.load();
    host.repaint();
    zeltest::pumpMessages (150);
    EXPECT_EQ (image.renders.load(), rendersBefore);

    image.setSize (600, 300);
    host.repaint();
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return image.renders.load() > rendersBefore; }));
    EXPECT_EQ (image.getImage().getWidth(), 1024);
    EXPECT_EQ (image.viewport[1].load(), 724);

    host.detachContext();
    EXPECT_EQ (image.closing.load(), 1);
    EXPECT_EQ (image.getImage().getWidth(), 64);
    EXPECT_EQ (juce::OpenGLImageType::getFrameBufferFrom (image.getImage()), nullptr);

    // A new context gives a fresh framebuffer and draws again.
    const auto rendersAfterFirst = image.renders.load();
    host.attachContextTo (host);
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return image.renders.load() > rendersAfterFirst; }));
    EXPECT_EQ (image.created.load(), 2);
    host.detachContext();
}

TEST (OpenGLManager, ContextLackingARequiredFunctionIsDetachedAndNothingDrawn)
{
    // Functions JUCE's own painting does not use, so the context can live
    // until the manager detaches it: one from the middle of the list and the
    // last one.
    for (const char* missing : { "glGenRenderbuffers", "glGetRenderbufferParameteriv" })
    {
        SCOPED_TRACE (missing);
        zeltest::HiddenGLFunction hidden (missing);
        GLHost host;
        SolidImage image;
        image.registerWithManager (&host);
        host.attachContextTo (host);

        ASSERT_TRUE (zeltest::pumpUntil ([&] { return host.contextsCreated.load() > 0; }));
        ASSERT_TRUE (zeltest::pumpUntil ([&] { return ! host.getOpenGLContext().isAttached(); }));
        zeltest::pumpMessages (100);

        EXPECT_EQ (host.realCheck.load(), 0) << "the check saw the gap";
        EXPECT_FALSE (host.isGLOk());
        EXPECT_EQ (host.contextsCreated.load(), 1);
        EXPECT_EQ (image.created.load(), 0);
        EXPECT_EQ (image.renders.load(), 0);
        EXPECT_EQ (image.closing.load(), 0);
        EXPECT_EQ (image.getImage().getWidth(), 64);
    }
}

TEST (OpenGLManager, RefusalPostedAfterTheManagerIsGoneDoesNothing)
{
    // The refused host is deleted by a message posted just before the
    // manager posts its detach, and a healthy host is built at the same
    // address at once: when the detach arrives, its manager is gone, and the
    // object at that address must not be touched.
    zeltest::HiddenGLFunction hidden ("glGetRenderbufferParameteriv");
    alignas (GLHost) unsigned char storage[sizeof (GLHost)];
    auto* refused = new (storage) GLHost();
    GLHost* healthy = nullptr;

    refused->beforeManagerHandlesContext = [&]
    {
        juce::MessageManager::callAsync ([&]
        {
            refused->~GLHost();
            hidden.restore();
            healthy = new (storage) GLHost();
            healthy->attachContextTo (*healthy);
        });
    };
    refused->attachContextTo (*refused);

    // Everything posted before this marker has run once it runs.
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return healthy != nullptr; }, 5000));
    std::atomic<bool> markerRan { false };
    juce::MessageManager::callAsync ([&] { markerRan = true; });
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return markerRan.load(); }));

    EXPECT_TRUE (healthy->getOpenGLContext().isAttached()) << "the late detach reached the new host";
    EXPECT_TRUE (zeltest::pumpUntil ([&] { return healthy->contextsCreated.load() > 0; }, 5000));
    EXPECT_EQ (healthy->realCheck.load(), 1);
    EXPECT_TRUE (healthy->isGLOk());

    healthy->~GLHost();
}
