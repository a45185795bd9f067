#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace zeltest
{
// Sets the C library's (setlocale) and the C++ library's (std::locale::global)
// process locale for one scope, as a host may at start-up. active is false
// when the system lacks the locale (scripts/bootstrap generates the ones below).
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale (const char* name)
        : previous (std::setlocale (LC_ALL, nullptr)), previousGlobal (std::locale())
    {
        active = std::setlocale (LC_ALL, name) != nullptr;
        if (active)
            std::locale::global (std::locale (name));
    }

    ~ScopedProcessLocale()
    {
        // The C++ locale first: setting a named one also sets the C locale.
        std::locale::global (previousGlobal);
        std::setlocale (LC_ALL, previous.c_str());
    }

    bool active = false;

private:
    std::string previous;
    std::locale previousGlobal;
};

// A locale that writes 2000.5 as "2.000,5".
constexpr const char* DECIMAL_COMMA_LOCALE = "de_DE.UTF-8";

// Locales whose digit groups JUCE's number writer parts by other
// separators: "2 000,5" (glibc's U+202F, which libstdc++ writes as a
// space), "2'000.5" (U+2019, written as an apostrophe) and "2,000.5".
constexpr const char* SPACE_GROUPS_LOCALE = "fr_FR.UTF-8";
constexpr const char* APOSTROPHE_GROUPS_LOCALE = "de_CH.UTF-8";
constexpr const char* COMMA_GROUPS_LOCALE = "en_US.UTF-8";

// Locales whose digit groups are not threes: "1,2000.5" (groups of four, as
// Taiwan's locales write 12000.5) and "1 20 00.5" (unm_US, groups of two).
constexpr const char* FOUR_DIGIT_GROUPS_LOCALE = "hak_TW.UTF-8";
constexpr const char* TWO_DIGIT_GROUPS_LOCALE = "unm_US.UTF-8";
}
