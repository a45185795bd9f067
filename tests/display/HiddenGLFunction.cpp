/*
 * Defines glXGetProcAddress in the program so the dynamic linker resolves it before libGL's copy.
 * It answers null for the one name stored in hiddenName and forwards every other lookup to the
 * next definition.
 */
#include "HiddenGLFunction.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace
{
    std::atomic<const char*> hiddenName { nullptr };
}

// Found before libGL's own by the dynamic linker, as a symbol of the program.
extern "C" __GLXextFuncPtr glXGetProcAddress (const GLubyte* name)
{
    using Lookup = __GLXextFuncPtr (*) (const GLubyte*);
    // The system lookup is resolved once, on first use; if it cannot be found, every lookup
    // returns null.
    static const auto system = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "glXGetProcAddress"));

    // Only an exact name match is hidden; a null name is forwarded.
    if (const auto* hidden = hiddenName.load(); hidden != nullptr && name != nullptr
                                                 && std::strcmp (reinterpret_cast<const char*> (name), hidden) == 0)
        return nullptr;

    return system != nullptr ? system (name) : nullptr;
}

namespace zeltest
{
HiddenGLFunction::HiddenGLFunction (const char* name) { hiddenName.store (name); }
HiddenGLFunction::~HiddenGLFunction()                  { restore(); }
void HiddenGLFunction::restore()                       { hiddenName.store (nullptr); }
}
