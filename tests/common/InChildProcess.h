// Runs part of a test in a child process of the test program: for a part
// that may take its process down (a thread that wakes in an unloaded
// module), so that the failure is reported with its signal and the rest of
// the test program goes on. The child uses GoogleTest's checks as usual;
// they print as they fail there, and the child's exit status carries them
// back. Fork before the test starts threads of its own: the child has only
// the thread that forked.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace zeltest
{
// Runs part in a child process and expects it to end by itself, with every
// check passed, within limitSeconds (a child that hangs is killed then).
inline void expectPassesInAChildProcess (const std::function<void()>& part, int limitSeconds = 90)
{
    std::fflush (nullptr);   // nothing buffered is written twice
    const pid_t child = fork();
    ASSERT_GE (child, 0) << std::strerror (errno);

    if (child == 0)
    {
        part();
        std::fflush (nullptr);
        _exit (::testing::Test::HasFailure() ? 1 : 0);   // no leak check, no destructors of the parent's objects
    }

    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (limitSeconds);
    pid_t ended = 0;
    while ((ended = waitpid (child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    if (ended == 0)
    {
        kill (child, SIGKILL);
        waitpid (child, &status, 0);
        ADD_FAILURE() << "the child process did not end within " << limitSeconds << " s and was killed";
        return;
    }

    ASSERT_EQ (ended, child) << std::strerror (errno);
    if (WIFSIGNALED (status))
        ADD_FAILURE() << "the child process died of signal " << WTERMSIG (status) << " (" << strsignal (WTERMSIG (status)) << ")";
    else
        EXPECT_EQ (WEXITSTATUS (status), 0) << "the child process failed a check, or a sanitizer ended it (see above)";
}
}
