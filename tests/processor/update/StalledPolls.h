// A transfer that does not hear its cancel for a while, as when the thread
// that runs it is starved or stuck in a step that ignores the cancel.
//
// zel_processor_tests replaces libcurl's curl_multi_poll for the whole
// process: while a StalledPolls lives, every call waits until it is gone,
// whatever the transfer's cancel says, and then goes on to libcurl's own.
#pragma once

namespace zeltest
{
class StalledPolls
{
public:
    StalledPolls();
    ~StalledPolls();   // lets every waiting poll go on

    StalledPolls (const StalledPolls&) = delete;
    StalledPolls& operator= (const StalledPolls&) = delete;

    // Waits until a poll is held here; false on time-out.
    static bool waitForAHeldPoll (int timeoutMs);
};
}
