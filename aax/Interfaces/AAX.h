// Basic types shared by every part of the AAX binding library.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t AAX_Result;
typedef uint32_t AAX_CTypeID;
typedef const char* AAX_CParamID;
typedef bool AAX_CBoolean;
typedef int32_t AAX_CFieldIndex;
typedef int32_t AAX_CPropertyValue;
typedef float AAX_CSampleRate;

// A boolean as a host passes it: one byte in which any non-zero value means
// true. Host slots take and give this type, and the library turns it into an
// AAX_CBoolean (which may hold only 0 or 1) before anyone reads it.
typedef uint8_t AAX_CHostBoolean;

// Pointer-sized argument of the host operations that the library only relays.
typedef intptr_t AAX_RelayArg;

// A view size as the host exchanges it: height first, then width.
struct AAX_Point
{
    float vert;
    float horz;
};

inline bool operator== (const AAX_Point& a, const AAX_Point& b) { return a.vert == b.vert && a.horz == b.horz; }
inline bool operator!= (const AAX_Point& a, const AAX_Point& b) { return ! (a == b); }

#ifndef AAX_CALLBACK
 #if defined (_WIN32)
  #define AAX_CALLBACK __cdecl
 #else
  #define AAX_CALLBACK
 #endif
#endif

// Index of a field in a processing context made of pointer-sized fields.
#define AAX_FIELD_INDEX(contextType, field) \
    ((AAX_CFieldIndex) (offsetof (contextType, field) / sizeof (void*)))

// A stem (channel) format code: the format's index in the upper 16 bits,
// its channel count in the lower 16 bits.
#define AAX_STEM_FORMAT(index, channels) \
    ((int32_t) ((((uint32_t) (index)) << 16) | (((uint32_t) (channels)) & 0xFFFFu)))
#define AAX_STEM_FORMAT_INDEX(format) ((int16_t) ((((uint32_t) (format)) >> 16) & 0xFFFFu))
#define AAX_STEM_FORMAT_CHANNEL_COUNT(format) ((uint16_t) (((uint32_t) (format)) & 0xFFFFu))

// Native process procedure as the host calls it: one context pointer per instance.
typedef void (AAX_CALLBACK *AAX_CProcessProc) (void* const instancesBegin[], const void* const instancesEnd);
