// Interface, class and feature IDs of the component model: 16 bytes laid out as a GUID.
#pragma once

#include <cstdint>

struct acfUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

typedef acfUID acfIID;
typedef acfUID acfCLSID;
typedef acfUID AAX_Feature_UID;

// Compares field by field and stops at the first difference.
inline bool ACFIsEqualUID (const acfUID& a, const acfUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;

    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;

    return true;
}

inline bool operator== (const acfUID& a, const acfUID& b) { return ACFIsEqualUID (a, b); }
inline bool operator!= (const acfUID& a, const acfUID& b) { return ! ACFIsEqualUID (a, b); }

// Byte-wise order, so that IDs can key ordered containers.
inline bool operator< (const acfUID& a, const acfUID& b)
{
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;

    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i];

    return false;
}

#define ACF_UID(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    acfUID { d1, d2, d3, { b0, b1, b2, b3, b4, b5, b6, b7 } }
