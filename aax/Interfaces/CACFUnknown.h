// Reference counting, interface queries and the module's live-object count for the
// library's host-facing objects (COM-style aggregation with a private inner unknown).
#pragma once

#include "ACFUnknown.h"

#include <atomic>

// Number of component-model objects constructed and not yet destroyed in this module;
// changed only by atomic increments and decrements.
extern std::atomic<int32_t> gLiveACFObjects;

int32_t ACFLiveObjectCount();
int32_t ACFIncrementLiveObjects();   // gives the new count
int32_t ACFDecrementLiveObjects();   // gives the new count

class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();

    CACFUnknown (const CACFUnknown&) = delete;
    CACFUnknown& operator= (const CACFUnknown&) = delete;

    virtual ACFRESULT ReadyCheck();
    virtual void BeforeDestroy();
    virtual void DestroySelf();
    virtual ACFRESULT AnswerQuery (const acfIID& iid, void** out);
    virtual uint32_t RaiseRefCount();
    virtual uint32_t LowerRefCount();

    IACFUnknown* ControllingUnknown() const noexcept { return mControllingUnknown; }
    IACFUnknown* PrivateUnknownPtr() noexcept        { return &mPrivateUnknown; }
    int32_t RefCount() const noexcept                { return mRefCount.load(); }

    // The non-delegating inner unknown.
    class PrivateUnknown : public IACFUnknown
    {
    public:
        explicit PrivateUnknown (CACFUnknown& owner) : mOwner (&owner) {}
        virtual ~PrivateUnknown() = default;

        ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return mOwner->AnswerQuery (iid, out); }
        uint32_t AddRef() override  { return mOwner->RaiseRefCount(); }
        uint32_t Release() override { return mOwner->LowerRefCount(); }

    private:
        CACFUnknown* mOwner;
    };

private:
    std::atomic<int32_t> mRefCount { 0 };
    IACFUnknown* mControllingUnknown;
    PrivateUnknown mPrivateUnknown;
};

// Implements the three IACFUnknown operations of a derived class's main interface by
// forwarding them unchanged to the controlling unknown.
#define ACF_DELEGATE_UNKNOWN_TO_CONTROLLER                                                       \
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override                           \
    {                                                                                            \
        return CACFUnknown::ControllingUnknown()->QueryInterface (iid, out);                    \
    }                                                                                            \
    uint32_t AddRef() override  { return CACFUnknown::ControllingUnknown()->AddRef(); }         \
    uint32_t Release() override { return CACFUnknown::ControllingUnknown()->Release(); }
