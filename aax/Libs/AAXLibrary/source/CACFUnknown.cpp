/*
 * Base reference-counted ACF object. Each construction and destruction adjusts a global atomic
 * count of live objects. A query answers only the unknown IID. When the count falls to zero,
 * BeforeDestroy and then DestroySelf run.
 */
#include "CACFUnknown.h"

std::atomic<int32_t> gLiveACFObjects { 0 };

int32_t ACFLiveObjectCount()      { return gLiveACFObjects.load(); }
int32_t ACFIncrementLiveObjects() { return gLiveACFObjects.fetch_add (1) + 1; }
int32_t ACFDecrementLiveObjects() { return gLiveACFObjects.fetch_sub (1) - 1; }

CACFUnknown::CACFUnknown()
    : mControllingUnknown (&mPrivateUnknown),
      mPrivateUnknown (*this)
{
    ACFIncrementLiveObjects();
}

CACFUnknown::~CACFUnknown()
{
    ACFDecrementLiveObjects();
}

ACFRESULT CACFUnknown::ReadyCheck()
{
    return kACFNoError;
}

void CACFUnknown::BeforeDestroy()
{
}

void CACFUnknown::DestroySelf()
{
    delete this;
}

ACFRESULT CACFUnknown::AnswerQuery (const acfIID& iid, void** out)
{
    *out = nullptr;

    if (ACFIsEqualUID (iid, kACFUnknownIID))
    {
        *out = &mPrivateUnknown;
        mPrivateUnknown.AddRef();
        return kACFNoError;
    }

    return kACFErrNoInterface;
}

uint32_t CACFUnknown::RaiseRefCount()
{
    return static_cast<uint32_t> (mRefCount.fetch_add (1) + 1);
}

uint32_t CACFUnknown::LowerRefCount()
{
    // The result is kept in a local because DestroySelf deletes this, and no member may be read
    // afterwards.
    const int32_t count = mRefCount.fetch_sub (1) - 1;

    if (count == 0)
    {
        BeforeDestroy();
        DestroySelf();
    }

    return static_cast<uint32_t> (count);
}
