/*
 * Compares, orders and prints interface IDs so they can key maps and sets and appear in reports.
 * Ordering goes by the three leading fields and then the eight trailing bytes, which is consistent
 * with equality.
 */
#include "HostGuid.h"

#include <cstdio>
#include <cstring>
#include <tuple>

namespace aaxhost
{
bool operator== (const Guid& a, const Guid& b)
{
    return a.d1 == b.d1 && a.d2 == b.d2 && a.d3 == b.d3 && std::memcmp (a.d4, b.d4, 8) == 0;
}

bool operator!= (const Guid& a, const Guid& b) { return ! (a == b); }

bool operator< (const Guid& a, const Guid& b)
{
    if (std::tie (a.d1, a.d2, a.d3) != std::tie (b.d1, b.d2, b.d3))
        return std::tie (a.d1, a.d2, a.d3) < std::tie (b.d1, b.d2, b.d3);

    return std::memcmp (a.d4, b.d4, 8) < 0;
}

std::string toString (const Guid& g)
{
    char text[40];
    // Each field is printed as upper-case hex padded to its width, which gives 38 characters
    // inside braces and fits the 40-byte buffer with its terminator.
    std::snprintf (text, sizeof (text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.d1, g.d2, g.d3,
                   g.d4[0], g.d4[1], g.d4[2], g.d4[3], g.d4[4], g.d4[5], g.d4[6], g.d4[7]);
    return text;
}
} // namespace aaxhost
