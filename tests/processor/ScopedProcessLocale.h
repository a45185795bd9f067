#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace zeltest
{
// Sets the C library's and the C++ library's process-wide locale for one
// scope; active is false when the locale is not installed.
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale (const char* name)
        : previousC (std::setlocale (LC_ALL, nullptr)), previousCpp (std::locale())
    {
        if (std::setlocale (LC_ALL, name) != nullptr)
        {
            std::locale::global (std::locale (name));
            active = true;
        }
    }

    ~ScopedProcessLocale()
    {
        // The C++ locale first: setting it also sets the C locale.
        std::locale::global (previousCpp);
        std::setlocale (LC_ALL, previousC.c_str());
    }

    bool active = false;

private:
    std::string previousC;
    std::locale previousCpp;
};
}
