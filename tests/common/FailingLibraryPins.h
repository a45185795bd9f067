// Library pins that fail, as they would for a module that no loader can
// find by its name any more: for the tests of what an update check does
// when it cannot keep its module mapped for a thread it would let go.
//
// A program that links the library zel_failing_library_pins (tests/common)
// replaces dladdr1, which a pin calls first, for the whole process: while a
// FailingLibraryPins lives, every call fails as for an address in no
// library, and is counted.
#pragma once

namespace zeltest
{
class FailingLibraryPins
{
public:
    FailingLibraryPins();
    ~FailingLibraryPins();

    FailingLibraryPins (const FailingLibraryPins&) = delete;
    FailingLibraryPins& operator= (const FailingLibraryPins&) = delete;

    // Waits until a pin has failed since this began; false on time-out.
    bool waitForAFailedPin (int timeoutMs) const;
};
}
