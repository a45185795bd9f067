/*
 * Returns the host executable's file name: on Linux it reads the /proc/self/exe link and keeps
 * what follows the last slash, and elsewhere JUCE supplies it.
 */
#include "HostExecutableName.h"
#include "Utf8Text.h"

#include <string_view>

#if JUCE_LINUX
 #include <unistd.h>
#endif

namespace zel
{
juce::String hostExecutableName()
{
   #if JUCE_LINUX
    char path[4096];
    // readlink writes no terminating zero, so the text is taken by the length it returns.
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path));

    // A path that fills the buffer may have been cut short.
    if (length <= 0 || (size_t) length >= sizeof (path))
        return {};

    std::string_view name (path, (size_t) length);
    if (const auto slash = name.rfind ('/'); slash != std::string_view::npos)
        name.remove_prefix (slash + 1);

    if (! isStrictUtf8 (name))
        return {};

    return juce::String::fromUTF8 (name.data(), (int) name.size());
   #else
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName();
   #endif
}
}
