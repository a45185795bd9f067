/*
 * A mutex that remembers which thread holds it, so a thread that asks for it again gets false
 * instead of blocking, and a thread that does not own it cannot release it. Create and Destroy
 * work through a pointer reference and leave it null when mutex setup fails or after destruction.
 * Acquire and Release take the pointer as is and do nothing on null.
 */
#include "AAX_COwnerLock.h"

#include <new>
#include <sys/syscall.h>
#include <unistd.h>

void AAX_COwnerLock::Create (AAX_COwnerLock*& holder)
{
    holder = new (std::nothrow) AAX_COwnerLock();

    if (holder != nullptr && pthread_mutex_init (&holder->mutexHandle, nullptr) != 0)
    {
        delete holder;
        holder = nullptr;
    }
}

void AAX_COwnerLock::Destroy (AAX_COwnerLock*& holder)
{
    if (holder == nullptr)
        return;

    pthread_mutex_destroy (&holder->mutexHandle);
    delete holder;
    holder = nullptr;
}

bool AAX_COwnerLock::Acquire (AAX_COwnerLock* holder)
{
    if (holder == nullptr)
        return false;

    const uint32_t self = CurrentThreadID();

    // Only this thread can have stored its own ID, so an equal value means
    // it holds the lock already.
    if (holder->ownerThreadID.load (std::memory_order_acquire) == self)
        return false;

    pthread_mutex_lock (&holder->mutexHandle);
    holder->ownerThreadID.store (self, std::memory_order_release);
    return true;
}

void AAX_COwnerLock::Release (AAX_COwnerLock* holder)
{
    if (holder == nullptr || holder->ownerThreadID.load (std::memory_order_acquire) != CurrentThreadID())
        return;

    // The owner is cleared before unlocking: otherwise another thread could lock and store its own
    // ID, which this store would then wipe.
    holder->ownerThreadID.store (0, std::memory_order_release);
    pthread_mutex_unlock (&holder->mutexHandle);
}

uint32_t AAX_COwnerLock::CurrentThreadID()
{
    // Cached per thread, so the system call runs once per thread.
    static thread_local const uint32_t id = (uint32_t) syscall (SYS_gettid);
    return id;
}
