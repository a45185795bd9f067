/*
 * Keeps one image per dynamic picture and swaps it between a 64 x 64 software image and a square
 * OpenGL framebuffer image as the context comes and goes. Size and dirty flag are atomics set from
 * the message thread, while attachContext, renderIfDirty and detachContext run on the render
 * thread. renderIfDirty first resizes the framebuffer to fit, then renders into its top-left part.
 * The image is swapped under a spin lock, so a painter gets either the old image or the new one.
 */
#include "OpenGLDynamicImage.h"

#include "OpenGLManager.h"

using namespace juce::gl;

OpenGLDynamicImage::OpenGLDynamicImage()
    : currentImage (makeSoftwareImage())
{
}

OpenGLDynamicImage::~OpenGLDynamicImage()
{
    // Takes this image's pointer out of the manager's list.
    if (owningManager != nullptr)
        owningManager->removeImage (this);
}

juce::Image OpenGLDynamicImage::makeSoftwareImage()
{
    return juce::Image (juce::Image::ARGB, FRAMEBUFFER_MIN_SIDE, FRAMEBUFFER_MIN_SIDE, true,
                        juce::NativeImageType());
}

void OpenGLDynamicImage::registerWithManager (OpenGLManager* newManager)
{
    owningManager = newManager;

    if (owningManager != nullptr)
        owningManager->addImage (this);
}

void OpenGLDynamicImage::setSize (int newWidth, int newHeight)
{
    // exchange returns the previous value, so setting the same size again leaves the dirty flag as
    // it was.
    const auto oldWidth = imageWidth.exchange (newWidth);
    const auto oldHeight = imageHeight.exchange (newHeight);

    if (oldWidth != newWidth || oldHeight != newHeight)
        dirty.store (true);
}

juce::Image OpenGLDynamicImage::getImage() const
{
    const juce::SpinLock::ScopedLockType lock (imageLock);
    return currentImage;
}

void OpenGLDynamicImage::setImage (const juce::Image& newImage)
{
    juce::Image old;
    {
        const juce::SpinLock::ScopedLockType lock (imageLock);
        old = currentImage;
        currentImage = newImage;
    }
    // The old image is released here, outside the lock: freeing a framebuffer
    // image deletes GL objects, which must not happen while a painter spins.
}

int OpenGLDynamicImage::framebufferSideFor (int w, int h) noexcept
{
    int side = FRAMEBUFFER_MIN_SIDE;

    // Doubling from 64: w 300, h 100 gives 128, 256, 512. The cap at 1 << 24 keeps side from
    // overflowing int on huge sizes.
    while ((side < w || side < h) && side < (1 << 24))
        side *= 2;

    return side;
}

void OpenGLDynamicImage::attachContext (juce::OpenGLContext* newContext)
{
    glContext.store (newContext);
    // Forced because the image held here is the 64 x 64 software image, which already matches side
    // 64 and would otherwise be kept.
    updateFrameBufferSize (true);
    contextCreated();
    dirty.store (true);
}

void OpenGLDynamicImage::detachContext()
{
    contextClosing();
    // Runs while the context is still current, so dropping the framebuffer image frees its GL
    // objects in their own context.
    setImage (makeSoftwareImage());
    glContext.store (nullptr);
}

void OpenGLDynamicImage::updateFrameBufferSize (bool force)
{
    // An OpenGL image can only be made with a context current; until then the old image stays.
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;

    const auto side = framebufferSideFor (imageWidth.load(), imageHeight.load());
    const auto current = getImage();

    if (! force && current.getWidth() == side && current.getHeight() == side)
        return;

    setImage (juce::Image (juce::Image::ARGB, side, side, true, juce::OpenGLImageType()));
}

void OpenGLDynamicImage::renderIfDirty()
{
    // Cleared before rendering, so a setDirty arriving during the render marks the next frame.
    if (! dirty.exchange (false))
        return;

    updateFrameBufferSize (false);

    const auto current = getImage();
    auto* frameBuffer = juce::OpenGLImageType::getFrameBufferFrom (current);

    // A software image has no framebuffer, so nothing is drawn into it.
    if (frameBuffer == nullptr)
        return;

    const auto frameBufferId = frameBuffer->getFrameBufferID();

    if (frameBufferId != 0)
        glBindFramebuffer (GL_FRAMEBUFFER, frameBufferId);

    const auto side = current.getHeight();
    const auto w = imageWidth.load();
    const auto h = imageHeight.load();

    // GL counts rows from the bottom, so the top h rows start at side - h: with side 512 and h 100
    // that is rows 412 to 511.
    glViewport (0, side - h, w, h);
    glScissor (0, side - h, w, h);
    glEnable (GL_SCISSOR_TEST);
    render();
    glDisable (GL_SCISSOR_TEST);

    // Rebinds the default framebuffer for the rendering that follows.
    if (frameBufferId != 0)
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
}
