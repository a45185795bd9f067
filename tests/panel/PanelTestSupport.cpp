/*
 * Gives the panel tests a way to find the editor's children by name, to send mouse and key events
 * through the window's peer, and a fixture lifecycle. The fixture prepares the processor for
 * stereo at 48 kHz, opens its editor on the desktop and tears both down in reverse order. It also
 * sets parameters as a host does and feeds the processor a continuous sine. The software-painted
 * fixture sets TARVX_ZEL_OPENGL to 0 around the base fixture's lifetime and renders the panel or
 * the whole editor into software images for pixel checks.
 */
#include "PanelTestSupport.h"

namespace paneltest
{
    // Searches depth-first, root first, returning the first match in child order, or nullptr when
    // nothing under root has the name.
    juce::Component* findNamed (juce::Component& root, const juce::String& name)
    {
        if (root.getName() == name)
            return &root;

        for (auto* c : root.getChildren())
            if (auto* found = findNamed (*c, name))
                return found;

        return nullptr;
    }

    namespace
    {
        // Time of the last synthetic mouse event, shared by all sends so that timestamps keep
        // increasing.
        juce::int64 eventTime = 0;

        void sendMouse (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
        {
            auto* peer = target.getPeer();
            // Without a peer there is no window to receive the event, so the test fails loudly
            // instead of dropping it.
            if (peer == nullptr)
                throw std::runtime_error ("component is not on the desktop");

            // handleMouseEvent takes positions relative to the peer's top-level component, not to
            // the target.
            const auto inPeer = peer->getComponent().getLocalPoint (&target, p);

            // JUCE asks the X server where the pointer is (isMouseOver, for
            // one): keep the real pointer where the event says it is.
            juce::Desktop::setMousePosition (target.localPointToGlobal (p).roundToInt());
            // Each event is at least 20 ms after the previous one and not earlier than now; with
            // the last at 1000 and the clock at 1005, the next is stamped 1020.
            eventTime = juce::jmax (eventTime + 20, juce::Time::currentTimeMillis());
            // Code that reads the global modifier state sees the same buttons as the event
            // carries.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    }

    void mouseMove (juce::Component& t, juce::Point<float> p) { sendMouse (t, p, {}); }
    // A press and a drag send the same held-button event; the peer tells them apart by whether the
    // button was already down.
    void mouseDown (juce::Component& t, juce::Point<float> p) { sendMouse (t, p, leftButton); }
    void mouseDrag (juce::Component& t, juce::Point<float> p) { sendMouse (t, p, leftButton); }
    void mouseUp (juce::Component& t, juce::Point<float> p)   { sendMouse (t, p, {}); }

    void click (juce::Component& t, juce::Point<float> p)
    {
        // Moving first lets the component see the pointer enter before the press, as a real click
        // does.
        mouseMove (t, p);
        mouseDown (t, p);
        mouseUp (t, p);
    }

    void clickCentre (juce::Component& t)
    {
        click (t, t.getLocalBounds().toFloat().getCentre());
    }

    void pressKey (juce::Component& anyInWindow, const juce::KeyPress& key)
    {
        // The peer routes the key to the component with keyboard focus, so any component in the
        // window works as the entry point.
        anyInWindow.getPeer()->handleKeyPress (key);
    }

    void typeText (juce::Component& anyInWindow, const juce::String& text)
    {
        for (auto ch : text)
            pressKey (anyInWindow, juce::KeyPress (0, {}, ch));
    }

    //==============================================================================
    void EditorFixture::SetUp()
    {
        processor = std::make_unique<GestureRecordingProcessor>();
        processor->setPlayConfigDetails (2, 2, 48000.0, 512);
        // The processor is configured and prepared before the editor exists, so the editor opens
        // on a running processor.
        processor->prepareToPlay (48000.0, 512);
        openEditor();
    }

    void EditorFixture::TearDown()
    {
        closeEditor();
        processor->releaseResources();
        processor = nullptr;
        // Drains messages posted during teardown so they do not reach the next test.
        pump (20);
    }

    void EditorFixture::openEditor()
    {
        // dynamic_cast yields nullptr if the created editor is of another type; ASSERT_NE then
        // returns from this function.
        editor.reset (dynamic_cast<Tarvx_zelAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Waits until the window is actually on screen before letting the initial messages run.
        pumpUntil ([this] { return editor->isShowing(); });
        pump (100);   // the initial messages
    }

    void EditorFixture::closeEditor()
    {
        // The processor is told before the unique_ptr destroys the editor, so it can drop its
        // reference first.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }

    static juce::RangedAudioParameter& parameter (juce::AudioProcessor& p, const juce::String& id)
    {
        // Linear search over ranged parameters only; an unknown ID throws instead of returning a
        // dummy.
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                if (ranged->getParameterID() == id)
                    return *ranged;

        throw std::runtime_error (("no parameter " + id).toStdString());
    }

    float EditorFixture::hostValue (const juce::String& id)
    {
        auto& p = parameter (*processor, id);
        // getValue is normalised to 0..1; convertFrom0to1 maps it back to the parameter's own
        // range.
        return p.convertFrom0to1 (p.getValue());
    }

    void EditorFixture::hostSet (const juce::String& id, float plainValue)
    {
        auto& p = parameter (*processor, id);
        // setValueNotifyingHost takes a normalised value and notifies listeners as host automation
        // does.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    void EditorFixture::processSine (float peakDb, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // A peak in dBFS as a linear gain: 0 dB gives 1.0 and -20 dB gives 0.1.
        const float amplitude = juce::Decibels::decibelsToGain (peakDb);
        // The phase is static, so the 1 kHz sine stays continuous across calls and tests, 48
        // samples per cycle at 48 kHz.
        static double phase = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = amplitude * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * 1000.0 / 48000.0;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            processor->processBlock (buffer, midi);
        }
    }

    //==============================================================================
    void SoftwarePaintedEditorFixture::SetUp()
    {
        // The variable's previous value is kept so that TearDown can restore or remove it exactly.
        const char* saved = std::getenv ("TARVX_ZEL_OPENGL");
        hadSetting = saved != nullptr;
        if (hadSetting)
            savedSetting = saved;

        // This must come before the base SetUp, which creates and opens the editor.
        setenv ("TARVX_ZEL_OPENGL", "0", 1);
        EditorFixture::SetUp();
    }

    void SoftwarePaintedEditorFixture::TearDown()
    {
        // The editor is closed before the variable is restored, so it is destroyed under the same
        // setting it was created with.
        EditorFixture::TearDown();

        if (hadSetting) setenv ("TARVX_ZEL_OPENGL", savedSetting.c_str(), 1);
        else            unsetenv ("TARVX_ZEL_OPENGL");
    }

    void SoftwarePaintedEditorFixture::resizeEditor (int width, int height)
    {
        editor->setSize (width, height);
        // The pump lets the resize and the layout and messages it triggers settle before a test
        // reads bounds or paints.
        pump (50);
    }

    juce::Image SoftwarePaintedEditorFixture::paintPanelOnly()
    {
        auto& p = panel();
        // A cleared software ARGB image gives directly readable pixels, with transparency wherever
        // the panel paints nothing.
        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        p.paint (g);
        return image;
    }

    juce::Image SoftwarePaintedEditorFixture::paintEditor()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // paintEntireComponent draws the editor with all of its children, each clipped to its own
        // bounds.
        editor->paintEntireComponent (g, true);
        return image;
    }
}
