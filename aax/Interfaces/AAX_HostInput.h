// Texts and boolean bytes as a host hands them over, checked before JUCE's
// client or the library reads them.
//
// JUCE reads a host's text as UTF-8 without checking it: it counts the
// characters by decoding them, then copies the bytes up to the terminator, so
// an ill-formed sequence that ends the count early makes the copy overrun what
// it allocated. And a bool that holds a byte other than 0 or 1 is undefined
// behaviour in C++ however it is then read. So a host text reaches JUCE or the
// library only when it is well-formed UTF-8, and a host's boolean is taken as
// a byte (AAX_CHostBoolean) and turned into a bool here.
#pragma once

#include "AAX.h"

// True when text is not null and is well-formed UTF-8 up to its terminator.
bool AAX_IsReadableHostText (const char* text);

// The boolean a host wrote into the byte at `byte`: any non-zero value is true.
AAX_CBoolean AAX_BooleanOfHostByte (const void* byte);

// For a host call that writes a boolean: the host gets a byte of the
// library's own to write (call receives its address), and out, when not
// null, gets 0 or 1. Returns what the call returns.
template <typename HostCall>
AAX_Result AAX_RelayHostBoolean (AAX_CBoolean* out, HostCall&& call)
{
    AAX_CHostBoolean byte = 0;
    const AAX_Result result = call (&byte);

    if (out != nullptr)
        *out = byte != 0;

    return result;
}
