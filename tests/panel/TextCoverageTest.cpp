// Every character the editor draws must have a glyph in the typeface it is
// drawn in: JUCE does no glyph fallback for typefaces loaded from memory, so a
// missing one shows as the face's empty box. The editor is painted whole into
// a context that records each glyph with its font, in every size variant,
// with every value at both ends of its range and the about card open.
#include "PanelTestSupport.h"

#include "HttpPoster.h"
#include "ZelAboutPanel.h"
#include "ZelSpectrumDrawer.h"

#include <map>
#include <set>

using namespace paneltest;

namespace
{
    // Paints into an image like the software renderer and notes the font of
    // every glyph it draws. JUCE's typefaces from FreeType number their glyphs
    // by character.
    class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
        {
            glyphs.push_back ({ getFont(), (juce::juce_wchar) glyphNumber });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
        }

        std::vector<std::pair<juce::Font, juce::juce_wchar>> glyphs;
    };

    juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
    {
        juce::Path path;
        typeface.getOutlineForGlyph ((int) c, path);
        return path.toString();
    }

    // A character the face lacks is drawn with its .notdef outline, the one a
    // noncharacter gets.
    bool covers (juce::Typeface& typeface, juce::juce_wchar c)
    {
        return outlineOf (typeface, c) != outlineOf (typeface, 0xffff);
    }

    juce::String describe (juce::Typeface& typeface, juce::juce_wchar c)
    {
        return juce::String::formatted ("U+%04X '", (int) c) + juce::String::charToString (c) + "' in "
               + typeface.getName() + " " + typeface.getStyle();
    }

    ZelSpectrumDrawer* findDrawer (juce::Component& root)
    {
        if (auto* drawer = dynamic_cast<ZelSpectrumDrawer*> (&root))
            return drawer;

        for (auto* c : root.getChildren())
            if (auto* drawer = findDrawer (*c))
                return drawer;

        return nullptr;
    }
}

class TextCoverage : public SoftwarePaintedEditorFixture
{
protected:
    void SetUp() override
    {
        HttpPoster::setLatestVersionText ("Version 1.2.0.0");
        SoftwarePaintedEditorFixture::SetUp();
    }

    void TearDown() override
    {
        SoftwarePaintedEditorFixture::TearDown();
        HttpPoster::setLatestVersionText ({});
    }

    // Every value at one end of its range, both toggles of each band on.
    void setAllTo (bool maxima)
    {
        auto& pm = static_cast<ZelParamManager&> (*processor);
        const float big = maxima ? 1.0e6f : -1.0e6f;

        pm.setInputGain (big);
        pm.setOutputGain (big);
        pm.setWetMix (big);
        pm.setNumBands (4);

        for (int i = 0; i < 3; ++i)
            pm.setCrossover (i, maxima ? 17999.7f : 10.0f + (float) i);

        for (int b = 0; b < 4; ++b)
        {
            pm.setBandThreshold (b, big);
            pm.setBandRatio (b, big);
            pm.setBandGain (b, big);
            pm.setBandAttack (b, big);
            pm.setBandRelease (b, big);
            pm.setBandSolo (b, true);
            pm.setBandBypass (b, true);
        }

        pump (100);
    }

    void record (GlyphRecorder& recorder)
    {
        juce::Graphics g (recorder);
        editor->paintEntireComponent (g, true);

        if (auto* drawer = findDrawer (*editor))
            ZelSpectrumDrawer::drawGridLabels (g, drawer->getImageWidth(), drawer->getImageHeight());
    }

};

TEST_F (TextCoverage, EveryDrawnCharacterHasAGlyphInItsTypeface)
{
    struct Size { int w, h; };
    const Size sizes[] = { { 720, 480 }, { 600, 480 }, { 720, 340 }, { 440, 300 } };

    std::map<juce::String, std::set<juce::juce_wchar>> drawn;   // typeface -> characters
    std::set<juce::String> missing;
    bool sawMinusInfinity = false;

    for (const auto& size : sizes)
        for (const bool maxima : { false, true })
            for (const bool aboutOpen : { false, true })
            {
                SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h)
                              + (maxima ? ", maxima" : ", minima") + (aboutOpen ? ", about card" : ""));

                resizeEditor (size.w, size.h);
                setAllTo (maxima);

                if (aboutOpen)
                    panel().showAboutPanel();
                else if (auto* about = panel().getAboutPanel())
                    about->setVisible (false);

                pump (50);

                juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true,
                                   juce::SoftwareImageType());
                GlyphRecorder recorder (image);
                record (recorder);
                ASSERT_FALSE (recorder.glyphs.empty());

                for (auto& [font, c] : recorder.glyphs)
                {
                    auto typeface = font.getTypefacePtr();
                    ASSERT_NE (typeface, nullptr);

                    const auto name = typeface->getName();
                    EXPECT_TRUE (name == "Quicksand" || name == "Aileron")
                        << "drawn in a system face: " << name << " " << typeface->getStyle();

                    drawn[name + " " + typeface->getStyle()].insert (c);
                    sawMinusInfinity = sawMinusInfinity || c == 0x221e;

                    if (! covers (*typeface, c))
                        missing.insert (describe (*typeface, c));
                }
            }

    EXPECT_TRUE (sawMinusInfinity) << "the walk reached the minus-infinity texts";
    EXPECT_GE (drawn.size(), 3u) << "labels, fields and scales use several faces";

    for (auto& m : missing)
        ADD_FAILURE() << "no glyph for " << m;
}

TEST_F (TextCoverage, NotdefIsTellableFromARealGlyph)
{
    // The check above relies on a face drawing a character it lacks with the
    // same outline as a noncharacter (the editor's look resolves the name).
    juce::Font aileron ("aileron", 17.0f, juce::Font::bold);
    auto typeface = aileron.getTypefacePtr();
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (covers (*typeface, '8'));
    EXPECT_FALSE (covers (*typeface, 0x4e2d)) << "Aileron has no CJK";
}
