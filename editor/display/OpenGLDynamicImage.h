#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>

class OpenGLManager;

/*  Something drawn with OpenGL into an off-screen framebuffer and painted by
    its owner like an ordinary image.

    The owner registers it with the OpenGLManager among its ancestors, sets its
    size in physical pixels and marks it dirty whenever its content must
    change; the manager then gives it a square power-of-two framebuffer on the
    render thread and calls render() with viewport and scissor set to the
    top-left width x height part. Without a context the image is a 64 x 64
    software image and nothing is drawn.

    Threads: size and dirty flag are written on the message thread and read on
    the render thread, the image is replaced on the render thread and handed
    out to whichever thread paints; all of them are synchronised here.
*/
class OpenGLDynamicImage
{
public:
    static constexpr int FRAMEBUFFER_MIN_SIDE = 64;

    OpenGLDynamicImage();
    virtual ~OpenGLDynamicImage();

    // Render thread, right after the image got a framebuffer in a new context.
    virtual void contextCreated() {}
    // Render thread, before the context goes away while it is still current.
    virtual void contextClosing() {}
    // Render thread: draw into the bound framebuffer.
    virtual void render() = 0;

    void registerWithManager (OpenGLManager* newManager);

    // Physical pixels; marks the image dirty only when the size changed.
    void setSize (int newWidth, int newHeight);
    int getImageWidth() const noexcept  { return imageWidth.load(); }
    int getImageHeight() const noexcept { return imageHeight.load(); }

    void setDirty() noexcept        { dirty.store (true); }
    bool isDirty() const noexcept   { return dirty.load(); }

    // The framebuffer image while a context exists, else the software image.
    juce::Image getImage() const;

    // The side of the square framebuffer that holds width x height.
    static int framebufferSideFor (int w, int h) noexcept;

    // Per-image steps of the manager's render-thread callbacks.
    void attachContext (juce::OpenGLContext* newContext);
    void detachContext();
    void renderIfDirty();
    void updateFrameBufferSize (bool force);

protected:
    juce::OpenGLContext* getContext() const noexcept { return glContext.load(); }

private:
    void setImage (const juce::Image& newImage);
    static juce::Image makeSoftwareImage();

    OpenGLManager* owningManager = nullptr;
    std::atomic<juce::OpenGLContext*> glContext { nullptr };
    std::atomic<int> imageWidth { FRAMEBUFFER_MIN_SIDE }, imageHeight { FRAMEBUFFER_MIN_SIDE };
    juce::Image currentImage;
    mutable juce::SpinLock imageLock;
    std::atomic<bool> dirty { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLDynamicImage)
};
