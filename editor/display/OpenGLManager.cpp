#include "OpenGLManager.h"

#include "OpenGLDynamicImage.h"
#include "Utf8Text.h"

#include <cstdlib>
#include <string_view>


using namespace juce::gl;

namespace
{
    // In the order they are tested; the first missing one ends the test.
    const void* requiredGLFunction (int index)
    {
        switch (index)
        {
            case 0:  return (const void*) glVertexAttribPointer;
            case 1:  return (const void*) glEnableVertexAttribArray;
            case 2:  return (const void*) glActiveTexture;
            case 3:  return (const void*) glDisableVertexAttribArray;
            case 4:  return (const void*) glUseProgram;
            case 5:  return (const void*) glGenFramebuffers;
            case 6:  return (const void*) glFramebufferTexture2D;
            case 7:  return (const void*) glGenRenderbuffers;
            case 8:  return (const void*) glBindRenderbuffer;
            case 9:  return (const void*) glIsRenderbuffer;
            case 10: return (const void*) glRenderbufferStorage;
            case 11: return (const void*) glBindFramebuffer;
            case 12: return (const void*) glCheckFramebufferStatus;
            case 13: return (const void*) glDeleteFramebuffers;
            case 14: return (const void*) glDeleteRenderbuffers;
            case 15: return (const void*) glFramebufferRenderbuffer;
            case 16: return (const void*) glGetRenderbufferParameteriv;
            default: return nullptr;
        }
    }
}

OpenGLManager::OpenGLManager()
{
    // Creates the shared weak-reference record here, on the message thread,
    // so the render thread only ever copies it.
    const juce::WeakReference<OpenGLManager> warmUp (this);
    juce::ignoreUnused (warmUp);
}

OpenGLManager::~OpenGLManager()
{
    detachContext();
    images.clear();
}

const juce::StringArray& OpenGLManager::requiredGLFunctionNames()
{
    static const juce::StringArray names {
        "glVertexAttribPointer", "glEnableVertexAttribArray", "glActiveTexture",
        "glDisableVertexAttribArray", "glUseProgram", "glGenFramebuffers",
        "glFramebufferTexture2D", "glGenRenderbuffers", "glBindRenderbuffer",
        "glIsRenderbuffer", "glRenderbufferStorage", "glBindFramebuffer",
        "glCheckFramebufferStatus", "glDeleteFramebuffers", "glDeleteRenderbuffers",
        "glFramebufferRenderbuffer", "glGetRenderbufferParameteriv"
    };
    return names;
}

bool OpenGLManager::hasRequiredGLFunctions() const
{
    for (int i = 0; i < requiredGLFunctionNames().size(); ++i)
        if (requiredGLFunction (i) == nullptr)
            return false;

    return true;
}

int OpenGLManager::parseOpenGLSetting (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + (int) (p.getAndAdvance() - '0');

        if (value > 0x7fffffff)   // any overflow is still non-zero
            value = 0x7fffffff;
    }

    return (int) (negative ? -value : value);
}

bool OpenGLManager::openGLRequested()
{
    // Not through JUCE's reader, which converts the value without a length
    // and overruns its buffer on some bytes that are not UTF-8.
    const char* value = std::getenv ("TARVX_ZEL_OPENGL");
    if (value == nullptr)
        return true;

    const std::string_view text (value);
    if (! zel::isStrictUtf8 (text))
        return true;

    return parseOpenGLSetting (juce::String::fromUTF8 (text.data(), (int) text.size())) != 0;
}

void OpenGLManager::addImage (OpenGLDynamicImage* image)
{
    images.add (image);
}

void OpenGLManager::removeImage (OpenGLDynamicImage* image)
{
    images.removeFirstMatchingValue (image);
}

void OpenGLManager::attachContextTo (juce::Component& component)
{
    context.setRenderer (this);
    context.attachTo (component);
    inputDrain.start();
}

void OpenGLManager::detachContext()
{
    inputDrain.stop();
    context.detach();
}

void OpenGLManager::newOpenGLContextCreated()
{
    if (glDebugMessageControl != nullptr)
        glDebugMessageControl (GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_NOTIFICATION,
                               0, nullptr, GL_FALSE);

    if (context.getRawContext() != nullptr)
        context.setSwapInterval (1);

    if (hasRequiredGLFunctions())
    {
        glOk.store (true);

        for (auto* image : images)
            image->attachContext (&context);
    }
    else
    {
        glOk.store (false);

        // The render thread must not detach its own context; the message
        // thread does it, unless the manager is gone by then.
        juce::MessageManager::callAsync ([weak = juce::WeakReference<OpenGLManager> (this)]
        {
            if (auto* manager = weak.get())
                manager->detachContext();
        });
    }

    // JUCE makes a new context current on its render thread, which all the
    // editors of the process share, and leaves it current when it then skips
    // the frame (the message thread is closing an editor, say). A closing
    // editor destroys its context from the message thread; had it stayed
    // current on the render thread, that thread's next switch of context would
    // unbind freed memory inside the GL driver. Every frame makes its own
    // context current again.
    juce::OpenGLContext::deactivateCurrentContext();
}

void OpenGLManager::renderOpenGL()
{
    if (! glOk.load())
        return;

    for (auto* image : images)
        image->renderIfDirty();
}

void OpenGLManager::openGLContextClosing()
{
    if (! glOk.load())
        return;

    for (auto* image : images)
        image->detachContext();
}
