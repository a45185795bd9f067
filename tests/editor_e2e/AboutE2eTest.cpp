// The about card's update link, fed by the module's own start-up update
// check against a local update server (test builds post to 127.0.0.1).
#include "E2eSupport.h"
#include "LocalReplyServer.h"

using namespace e2e;

namespace
{
    int updatePort()
    {
        return juce::URL (ZEL_UPDATE_URL).getPort();
    }

    const juce::Rectangle<int> updateLinkArea { 260, 92, 200, 24 };   // at 720 wide

    // Pixels of the card's update-link row that are not the card's colour.
    int inkIn (const juce::Image& image)
    {
        int ink = 0;
        for (int y = updateLinkArea.getY() + 2; y < updateLinkArea.getBottom() - 2; ++y)
            for (int x = updateLinkArea.getX(); x < updateLinkArea.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const auto card = juce::Colour (0xffe4b88b);
                ink += (std::abs (c.getRed() - card.getRed()) + std::abs (c.getGreen() - card.getGreen())
                        + std::abs (c.getBlue() - card.getBlue()) > 90) ? 1 : 0;
            }
        return ink;
    }
}

class AboutE2e : public ModuleFixture
{
protected:
    void SetUp() override {}   // the server must listen before the module loads

    void load()
    {
        juce::String error;
        ASSERT_TRUE (host.load (bundlePath(), 48000.0, 256, error)) << error;
        ASSERT_TRUE (host.prepare (2, 48000.0, 256));
    }
};

TEST_F (AboutE2e, UpdateLinkShowsTheVersionTheServerNamed)
{
    LocalReplyServer server (updatePort(), R"({"latestVersionInt": 66048, "latestVersion": "1.2.0"})");
    ASSERT_TRUE (server.isListening()) << "port " << updatePort();
    load();

    ASSERT_TRUE (pumpUntil ([&server] { return server.requestLines().size() > 0; }, 8000));
    EXPECT_TRUE (server.requestLines()[0].startsWith ("POST /pluginInit/")) << server.requestLines()[0];
    pump (500);   // the reply reaches the module's message thread

    openEditor();
    clickAt ({ 120, 24 });
    EXPECT_GT (inkIn (grabEditor()), 40) << "the update link shows";
}

TEST_F (AboutE2e, NoUpdateLinkWhenTheServerNamesThisVersion)
{
    LocalReplyServer server (updatePort(), R"({"latestVersionInt": 65797, "latestVersion": "1.1.5"})");
    ASSERT_TRUE (server.isListening()) << "port " << updatePort();
    load();

    ASSERT_TRUE (pumpUntil ([&server] { return server.requestLines().size() > 0; }, 8000));
    pump (500);

    openEditor();
    clickAt ({ 120, 24 });
    EXPECT_EQ (inkIn (grabEditor()), 0) << "no update link";
}
