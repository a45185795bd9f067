#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry: one input per call.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace zelfuzz
{
// A broken property is a finding: say which one and stop, so that libFuzzer
// saves the input that broke it.
inline void check (bool holds, const char* property)
{
    if (holds)
        return;

    std::fprintf (stderr, "fuzz: property broken: %s\n", property);
    std::abort();
}
}
