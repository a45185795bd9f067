#pragma once

#include "XInputDrain.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>

class OpenGLDynamicImage;

/*  Owns the OpenGL context of a top-level editor component and renders the
    dirty dynamic images registered with it into their framebuffers.

    The owning component inherits this class and attaches the context to
    itself (when openGLRequested() says so); JUCE then also paints the
    component's whole tree on the render thread. The image list changes only
    on the message thread while no context is attached.

    When the context lacks an entry point the display needs, nothing is
    rendered and the context is detached from the message thread; the
    components then paint on the message thread and the display stays black.
*/
class OpenGLManager : public juce::OpenGLRenderer
{
public:
    OpenGLManager();
    ~OpenGLManager() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Appends (a pointer already present is appended again).
    void addImage (OpenGLDynamicImage* image);
    // Removes the first entry equal to the pointer, if any.
    void removeImage (OpenGLDynamicImage* image);
    int getNumImages() const noexcept { return images.size(); }

    void attachContextTo (juce::Component& component);
    void detachContext();

    // True when every entry point of requiredGLFunctionNames() is loaded in
    // the current context. Virtual so a host can refuse a context.
    virtual bool hasRequiredGLFunctions() const;
    static const juce::StringArray& requiredGLFunctionNames();

    // False after a context was refused for a missing entry point.
    bool isGLOk() const noexcept { return glOk.load(); }

    // The TARVX_ZEL_OPENGL setting: missing, or not UTF-8, reads as 1; the
    // text is read like C's atoi (blanks and tabs, an optional sign, digits),
    // so an empty or non-numeric value reads as 0. Non-zero asks for OpenGL.
    static bool openGLRequested();
    static int parseOpenGLSetting (const juce::String& text);

    juce::OpenGLContext& getOpenGLContext() noexcept { return context; }

private:
    juce::OpenGLContext context;
    XInputDrain inputDrain;   // while the render thread shares the X connection
    juce::Array<OpenGLDynamicImage*> images;
    std::atomic<bool> glOk { true };

    JUCE_DECLARE_WEAK_REFERENCEABLE (OpenGLManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLManager)
};
