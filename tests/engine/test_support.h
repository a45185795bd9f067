// Helpers shared by the engine tests.
#ifndef ZEL_TEST_ENGINE_SUPPORT_H
#define ZEL_TEST_ENGINE_SUPPORT_H

#include "zel_engine.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

// alloc_hooks that count live blocks and can fail the k-th allocation.
struct counting_allocator {
    int64_t calls = 0;        // allocations attempted
    int64_t fail_at = -1;     // 1-based attempt that fails; -1 never
    std::set<void*> live;
    int64_t frees = 0;
    bool tolerate_foreign = false;  // free() blocks from the plain heap too

    alloc_hooks hooks()
    {
        alloc_hooks h;
        h.alloc = [](void* user, uint64_t size) -> void* {
            auto* self = static_cast<counting_allocator*>(user);
            self->calls += 1;
            if (self->fail_at == self->calls)
                return nullptr;
            void* p = std::malloc(size == 0 ? 1 : static_cast<size_t>(size));
            self->live.insert(p);
            return p;
        };
        h.free = [](void* user, void* p) {
            auto* self = static_cast<counting_allocator*>(user);
            // A pointer we never handed out, or one freed twice, is a fault.
            if (self->live.erase(p) == 0) {
                if (!self->tolerate_foreign)
                    std::abort();
                std::free(p);
                return;
            }
            self->frees += 1;
            std::free(p);
        };
        h.user = this;
        return h;
    }
};

inline double db(double linear)
{
    return 20.0 * std::log10(linear);
}

inline std::vector<float> sine(int n, double omega, double amplitude = 1.0)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        v[static_cast<size_t>(k)] = static_cast<float>(amplitude * std::sin(omega * k));
    return v;
}

// Peak absolute value of v[from..]
inline double peak(const std::vector<float>& v, size_t from = 0)
{
    double p = 0.0;
    for (size_t k = from; k < v.size(); ++k)
        p = std::fmax(p, std::fabs(static_cast<double>(v[k])));
    return p;
}

// Amplitude of a steady sine from the RMS of v[from..] (sampled peaks of a
// high-frequency sine miss the true peak).
inline double sine_amplitude(const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t k = from; k < v.size(); ++k)
        sum += static_cast<double>(v[k]) * static_cast<double>(v[k]);
    return std::sqrt(2.0 * sum / static_cast<double>(v.size() - from));
}

#endif
