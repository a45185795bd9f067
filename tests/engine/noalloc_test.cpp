// Replaces the C allocator of this test process with a counting one that can
// fail on request, to show that engine process allocates nothing and that
// engine_create cleans up after any failed allocation.
#include "zel_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {
std::atomic<long> g_allocs{0};
std::atomic<long> g_live{0};
std::atomic<long> g_fail_at{-1};  // 1-based allocation number that fails
bool g_counting = false;

bool should_fail()
{
    if (!g_counting)
        return false;
    long n = ++g_allocs;
    return n == g_fail_at.load();
}
}  // namespace

extern "C" void* malloc(size_t size)
{
    if (should_fail())
        return nullptr;
    void* p = __libc_malloc(size);
    if (g_counting && p != nullptr)
        ++g_live;
    return p;
}

extern "C" void* calloc(size_t n, size_t size)
{
    if (should_fail())
        return nullptr;
    void* p = __libc_calloc(n, size);
    if (g_counting && p != nullptr)
        ++g_live;
    return p;
}

extern "C" void* realloc(void* old, size_t size)
{
    if (should_fail())
        return nullptr;
    return __libc_realloc(old, size);
}

extern "C" void free(void* p)
{
    if (g_counting && p != nullptr)
        --g_live;
    __libc_free(p);
}

namespace {

struct counting_scope {
    counting_scope(long fail_at = -1)
    {
        g_allocs = 0;
        g_live = 0;
        g_fail_at = fail_at;
        g_counting = true;
    }
    ~counting_scope() { g_counting = false; }
};

TEST(EngineHeap, ProcessAllocatesNothing)
{
    engine* e = engine_create();
    ASSERT_NE(e, nullptr);
    engine_params p = e->params;
    p.max_frames = 512;
    p.monitoring = 1;
    p.capture_samples = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    std::vector<float> l(512, 0.3f), r(512, -0.2f);
    const engine_monitoring_packet* packet = nullptr;
    int32_t size = 0;
    {
        counting_scope scope;
        for (int block = 0; block < 20; ++block) {
            // The processor's per-block sequence with an unchanged record.
            ASSERT_EQ(e->ops.set_params(e, &p), 0);
            e->ops.set_channel_buffer(e, 0, l.data());
            e->ops.set_channel_buffer(e, 1, r.data());
            ASSERT_EQ(e->ops.process(e, 512), 0);
            ASSERT_EQ(e->ops.get_monitoring(e, &packet, &size), 0);
        }
        EXPECT_EQ(g_allocs.load(), 0);
    }
    e->ops.destroy(e);
}

// engine_create with its k-th allocation failing returns null and leaves no
// block behind.
TEST(EngineHeap, CreateCleansUpAfterEveryFailure)
{
    long total = 0;
    {
        counting_scope scope;
        engine* e = engine_create();
        total = g_allocs.load();
        ASSERT_NE(e, nullptr);
        e->ops.destroy(e);
        EXPECT_EQ(g_live.load(), 0);
    }
    ASSERT_GT(total, 10);
    for (long k = 1; k <= total; ++k) {
        counting_scope scope(k);
        engine* e = engine_create();
        EXPECT_EQ(e, nullptr) << "allocation " << k;
        EXPECT_EQ(g_live.load(), 0) << "leak with allocation " << k << " failing";
    }
}

}  // namespace
