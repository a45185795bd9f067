// The logo and the about overlay, with the update link fed by a real reply
// from an update server on 127.0.0.1.
#include "PanelTestSupport.h"

#include "ZelAboutPanel.h"
#include "LocalReplyServer.h"

using namespace paneltest;

// Fixture for the about overlay. It clears the latest-version text held by HttpPoster before and
// after each test, so a version fed in by one test never shows an update link in another.
class AboutPanel : public EditorFixture
{
protected:
    // Cleared before the base fixture builds the editor, so the panel starts with no newer version
    // known.
    void SetUp() override
    {
        HttpPoster::setLatestVersionText ({});
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        HttpPoster::setLatestVersionText ({});
    }

    juce::Component& about() { return *panel().getAboutPanel(); }
    // Shown means attached to this panel and visible. A removed overlay and a hidden one both
    // count as closed.
    bool aboutShown() { return about().getParentComponent() == &panel() && about().isVisible(); }
    void clickLogo() { clickCentre (child<juce::Component> ("mLogo")); }
};

TEST_F (AboutPanel, LogoOpensTheOverlayOverThePanelAndCloseRemovesIt)
{
    EXPECT_FALSE (aboutShown());
    clickLogo();
    ASSERT_TRUE (aboutShown());

    EXPECT_EQ (about().getBounds(), panel().getLocalBounds());
    // JUCE paints children in list order, so the last child is drawn over all the others.
    EXPECT_EQ (panel().getChildren().getLast(), &about()) << "on top of every other child";
    EXPECT_EQ (paneltest::child<juce::Label> (about(), "mVersionLabel").getText(), "Version 1.1.5.0");
    EXPECT_FALSE (paneltest::child<juce::Component> (about(), "mUpdateLink").isVisible());

    clickCentre (paneltest::child<juce::Component> (about(), "mCloseButton"));
    EXPECT_FALSE (aboutShown());
    EXPECT_NE (panel().getAboutPanel(), nullptr) << "kept for the next opening";

    // The same overlay comes back, sized to the panel as it is now.
    editor->setBoundsConstrained ({ editor->getX(), editor->getY(), 440, 300 });
    // Lets the new size reach the panel before the logo is clicked again.
    pump (20);
    clickLogo();
    ASSERT_TRUE (aboutShown());
    EXPECT_EQ (about().getBounds(), juce::Rectangle<int> (0, 0, 440, 300));

    // With a panel 440 wide the close button sits at 348 (the card spans 60..380).
    EXPECT_EQ (paneltest::child<juce::Component> (about(), "mCloseButton").getX(), 348);
}

// A press on the logo that is dragged 180 px down and released there must not count as a click.
TEST_F (AboutPanel, PressingTheLogoAndReleasingElsewhereOpensNothing)
{
    auto& logo = child<juce::Component> ("mLogo");
    mouseMove (logo, { 20.0f, 20.0f });
    mouseDown (logo, { 20.0f, 20.0f });
    mouseDrag (logo, { 20.0f, 200.0f });
    mouseUp (logo, { 20.0f, 200.0f });
    pump (20);
    EXPECT_FALSE (aboutShown());
}

TEST_F (AboutPanel, UpdateLinkAppearsOnlyWhenTheServerNamesAnotherVersion)
{
    // Port 0 lets the server take any free port, which is read back with port().
    LocalReplyServer server (0, R"({"latestVersionInt": 66048, "latestVersion": "1.2.0"})");
    ASSERT_TRUE (server.isListening());

    HttpRequest request;
    request.url = juce::URL ("http://127.0.0.1:" + juce::String (server.port()) + "/pluginInit");
    request.headers.set ("Content-Type", "application/json");
    request.method = "POST";
    request.body.setProperty ("product", "zel");

    HttpResponse response;
    // The request goes through the real poster to the local server. Its reply is then handed to
    // the processor, as the update check's own reply would be.
    HttpPoster::performRequest (request, response);
    ASSERT_EQ (response.statusCode, 200) << response.result.getErrorMessage();
    EXPECT_TRUE (server.requestLines()[0].startsWith ("POST /pluginInit")) << server.requestLines()[0];

    processor->handleResponse (response);

    clickLogo();
    ASSERT_TRUE (aboutShown());
    auto& link = paneltest::child<juce::HyperlinkButton> (about(), "mUpdateLink");
    EXPECT_TRUE (link.isVisible());
    EXPECT_EQ (link.getButtonText(), "Update to version 1.2.0");

    // Read afresh at every opening: gone when no newer version is known.
    clickCentre (paneltest::child<juce::Component> (about(), "mCloseButton"));
    // With the text cleared, the same link object, in the reused overlay, must be hidden at the
    // next opening.
    HttpPoster::setLatestVersionText ({});
    clickLogo();
    ASSERT_TRUE (aboutShown());
    EXPECT_FALSE (link.isVisible());
}

TEST_F (AboutPanel, LogoIsDrawnFromTheEmbeddedPicture)
{
    auto& logo = child<juce::Component> ("mLogo");
    // Snapshot at scale 1, so pixel coordinates match the component's own.
    const auto image = logo.createComponentSnapshot (logo.getLocalBounds(), false, 1.0f);

    // White strip, dark marks inside the 338 x 32 rectangle at (8, 8) only.
    int darkInside = 0, darkOutside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // A pixel counts as dark below half brightness. More than 500 dark pixels inside the
            // rectangle and none outside it shows the picture drawn in place.
            const bool dark = image.getPixelAt (x, y).getBrightness() < 0.5f;
            const bool inside = juce::Rectangle<int> (8, 8, 338, 32).contains (x, y);
            (inside ? darkInside : darkOutside) += dark ? 1 : 0;
        }

    EXPECT_GT (darkInside, 500);
    EXPECT_EQ (darkOutside, 0);
}
