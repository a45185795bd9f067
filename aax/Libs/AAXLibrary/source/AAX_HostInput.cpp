#include "AAX_HostInput.h"

#include "Utf8Text.h"

#include <cstring>

bool AAX_IsReadableHostText (const char* text)
{
    return text != nullptr && zel::isStrictUtf8 (text);
}

AAX_CBoolean AAX_BooleanOfHostByte (const void* byte)
{
    // Read as a byte: reading it as a bool would already be the fault.
    uint8_t value = 0;
    std::memcpy (&value, byte, 1);
    return value != 0;
}
