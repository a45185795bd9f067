// The allocator record's fallback rules.
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Checks that mem_alloc and mem_free call a hook record's function only when the record and that
// function are present, and otherwise use the heap. Also checks that each create function returns
// null when an allocation fails, and leaves no allocation live. The counting hooks share the two
// counters, which every case resets.
int hook_allocs = 0;
int hook_frees = 0;

void* counting_alloc(void* user, uint64_t size)
{
    // The record's user pointer is &hook_allocs, so each hook checks that it is passed through
    // unchanged.
    EXPECT_EQ(user, &hook_allocs);
    ++hook_allocs;
    return std::malloc(static_cast<size_t>(size));
}

void counting_free(void* user, void* pointer)
{
    EXPECT_EQ(user, &hook_allocs);
    ++hook_frees;
    std::free(pointer);
}

TEST(AllocHooks, EachMissingFunctionFallsBackToTheHeap)
{
    struct rule {
        const char* what;
        bool has_record, has_alloc, has_free;
        int allocs, frees;
    };
    const rule rules[] = {
        {"null record", false, false, false, 0, 0},
        {"empty record", true, false, false, 0, 0},
        {"alloc only", true, true, false, 1, 0},
        {"free only", true, false, true, 0, 1},
        {"both", true, true, true, 1, 1},
    };
    for (const rule& r : rules) {
        hook_allocs = hook_frees = 0;
        alloc_hooks h = {r.has_alloc ? counting_alloc : nullptr, r.has_free ? counting_free : nullptr, &hook_allocs};
        // With "null record" hp is null, and mem_alloc must still return usable heap memory.
        const alloc_hooks* hp = r.has_record ? &h : nullptr;
        void* p = mem_alloc(hp, 24);
        ASSERT_NE(p, nullptr) << r.what;
        mem_free(hp, p);
        // Expected frees stay at 1 for "free only" and "both", so this null free must reach no
        // hook.
        mem_free(hp, nullptr);  // ignored
        EXPECT_EQ(hook_allocs, r.allocs) << r.what;
        EXPECT_EQ(hook_frees, r.frees) << r.what;
    }
}

// Every object kind built through a record that fails at once returns null.
TEST(AllocHooks, CreateFunctionsFailCleanly)
{
    counting_allocator counter;
    counter.fail_at = 1;
    alloc_hooks h = counter.hooks();
    EXPECT_EQ(iir_create(&h), nullptr);
    // Resetting calls makes fail_at count from the next create's first allocation; fail_at 2 and 3
    // then fail later allocations of one create.
    counter.calls = 0;
    EXPECT_EQ(compressor_create(&h), nullptr);
    counter.calls = 0;
    EXPECT_EQ(crossover_create(&h), nullptr);
    EXPECT_TRUE(counter.live.empty());
    counter.calls = 0;
    counter.fail_at = 2;
    EXPECT_EQ(compressor_create(&h), nullptr);
    counter.calls = 0;
    EXPECT_EQ(crossover_create(&h), nullptr);
    counter.calls = 0;
    counter.fail_at = 3;
    EXPECT_EQ(crossover_create(&h), nullptr);
    EXPECT_TRUE(counter.live.empty());
}

}  // namespace
