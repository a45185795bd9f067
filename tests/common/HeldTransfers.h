// Transfers that do not get to hear their cancel for a while, as when the
// thread that runs them is starved, and a record of what each thread's
// transfers call of libcurl: for the tests of stopping an update check, and
// of a module whose let-go thread still runs after the host unloaded it, and
// for the cost bench, which reports the CPU time of the longest single call
// (a host's thread that cannot be stopped for that long).
//
// A program that links the library zel_held_transfers (tests/common)
// replaces libcurl's curl_multi_perform, curl_multi_poll and
// curl_multi_info_read for the whole process, also for the libraries it
// loads later, such as the code of a plug-in module: while a HeldTransfers
// lives, every curl_multi_perform does its work and then waits until the
// HeldTransfers is gone before it returns to its caller, whatever the
// transfer's cancel says. The caller's next step (its own checks, then a
// poll or the end of the transfer) thus comes only after the hold ends.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace zeltest
{
// What one thread's transfers have called so far.
struct TransferCalls
{
    int performs = 0;    // curl_multi_perform, each time the transfer runs
    double longestPerformCpuMs = 0;   // the thread's CPU time in the longest of them
    int polls = 0;       // curl_multi_poll, each wait for the network
    int endings = 0;     // curl_multi_info_read, which an exchange calls once its transfer is over
    std::chrono::steady_clock::time_point latestEnding;
};

class HeldTransfers
{
public:
    HeldTransfers();
    ~HeldTransfers();   // lets every held transfer go on

    HeldTransfers (const HeldTransfers&) = delete;
    HeldTransfers& operator= (const HeldTransfers&) = delete;

    // Waits until a transfer is held here; false on time-out.
    static bool waitForAHeldTransfer (int timeoutMs);

    // The kernel's id of the thread held last (0 before any).
    static pid_t latestHeldThread();

    // What the thread (a kernel id) has called, and every thread's polls.
    static TransferCalls callsOf (pid_t thread);
    static int pollsOfEveryThread();
    static double longestPerformCpuMsOfEveryThread();
};
}
