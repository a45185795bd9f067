#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

// A mutex that remembers its holder, so that a thread already holding it
// goes on without taking it again. The holder's thread ID is atomic because
// every thread reads it to make that decision.
class AAX_COwnerLock
{
public:
    // Sets holder to a new lock, or to null when no mutex could be made.
    static void Create (AAX_COwnerLock*& holder);
    static void Destroy (AAX_COwnerLock*& holder);

    // True when this call took the lock (and Release must follow); false for
    // a null holder or when the calling thread holds it already.
    static bool Acquire (AAX_COwnerLock* holder);
    static void Release (AAX_COwnerLock* holder);

    // The calling thread's ID, never 0 (0 marks a free lock).
    static uint32_t CurrentThreadID();

    uint32_t OwnerThreadID() const { return ownerThreadID.load (std::memory_order_acquire); }

private:
    AAX_COwnerLock() = default;

    std::atomic<uint32_t> ownerThreadID { 0 };
    pthread_mutex_t mutexHandle;
};

// Takes the lock for the lifetime of the scope when the thread does not hold it yet.
class AAX_StLock_Guard
{
public:
    explicit AAX_StLock_Guard (AAX_COwnerLock* lock) : mLock (lock), mTaken (AAX_COwnerLock::Acquire (lock)) {}
    ~AAX_StLock_Guard() { if (mTaken) AAX_COwnerLock::Release (mLock); }

    AAX_StLock_Guard (const AAX_StLock_Guard&) = delete;
    AAX_StLock_Guard& operator= (const AAX_StLock_Guard&) = delete;

private:
    AAX_COwnerLock* mLock;
    bool mTaken;
};
