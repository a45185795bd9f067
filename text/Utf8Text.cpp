#include "Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zel
{
bool isStrictUtf8 (std::string_view text) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text.data());
    const auto n = text.size();
    size_t i = 0;
    while (i < n)
    {
        // Runs of ASCII go eight bytes at a time: saved states and replies
        // are nearly all ASCII, and a hostile one can be megabytes long.
        if (n - i >= 8)
        {
            std::uint64_t word;
            std::memcpy (&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        const auto c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        // 0xC0, 0xC1 and 0xF5 to 0xFF never start a sequence; the other
        // overlong forms and surrogates are caught by their decoded value.
        size_t extra = 0;
        std::uint32_t code = 0, minimum = 0;
        if (c >= 0xc2 && c <= 0xdf)      { extra = 1; code = c & 0x1fu; minimum = 0x80; }
        else if (c >= 0xe0 && c <= 0xef) { extra = 2; code = c & 0x0fu; minimum = 0x800; }
        else if (c >= 0xf0 && c <= 0xf4) { extra = 3; code = c & 0x07u; minimum = 0x10000; }
        else return false;

        if (n - i - 1 < extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = s[i + k];
            if ((next & 0xc0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}
}
