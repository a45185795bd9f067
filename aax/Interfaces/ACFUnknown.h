// The base interface of the component model, with the binary layout of COM's IUnknown.
#pragma once

#include "AAX_GUID.h"

typedef int32_t ACFRESULT;

constexpr ACFRESULT kACFNoError = 0;
constexpr ACFRESULT kACFErrNoInterface = static_cast<ACFRESULT> (0x80000004u);
constexpr ACFRESULT kACFErrUnexpected = static_cast<ACFRESULT> (0x8000FFFFu);

// {00000000-0000-0000-C000-000000000046}
constexpr acfIID kACFUnknownIID = ACF_UID (0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

class IACFUnknown
{
public:
    virtual ACFRESULT QueryInterface (const acfIID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

// Releases a counted host pointer and clears it.
template <typename Interface>
inline void ACFReleaseAndClear (Interface*& pointer)
{
    if (pointer != nullptr)
    {
        Interface* old = pointer;
        pointer = nullptr;
        old->Release();
    }
}

// Asks an unknown for an interface; a failed query leaves the target null.
template <typename Interface>
inline void ACFQueryInto (IACFUnknown* unknown, const acfIID& iid, Interface*& target)
{
    target = nullptr;

    if (unknown == nullptr)
        return;

    void* result = nullptr;

    if (unknown->QueryInterface (iid, &result) == kACFNoError)
        target = static_cast<Interface*> (result);
    else
        target = nullptr;
}
