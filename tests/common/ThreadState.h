// The threads of this process as the kernel shows them in /proc/self/task:
// which ones carry a name, whether one is gone, and whether one sleeps until
// something wakes it. For tests that must know such a thing as an event, not
// guess it from a clock. Header only, no JUCE.
#pragma once

#include <dirent.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeltest
{
inline std::string taskFile (pid_t thread, const char* file)
{
    return "/proc/self/task/" + std::to_string (thread) + "/" + file;
}

// The kernel's ids of the threads that carry the name (at most 15 bytes).
inline std::vector<pid_t> threadsNamed (const std::string& name)
{
    std::vector<pid_t> found;

    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (tasks))
        {
            if (entry->d_name[0] == '.')
                continue;

            const auto thread = (pid_t) std::atoi (entry->d_name);
            std::ifstream comm (taskFile (thread, "comm"));
            std::string line;
            if (std::getline (comm, line) && line == name)
                found.push_back (thread);
        }

        closedir (tasks);
    }

    return found;
}

// A thread that carries the name and is not one of before; 0 when none.
// A thread names itself once it runs, so callers poll this.
inline pid_t threadNamedSince (const std::string& name, const std::vector<pid_t>& before)
{
    for (auto thread : threadsNamed (name))
        if (std::find (before.begin(), before.end(), thread) == before.end())
            return thread;
    return 0;
}

inline bool threadRuns (pid_t thread)
{
    std::ifstream stat (taskFile (thread, "stat"));
    return stat.good();
}

// True while the thread sleeps in a wait that has no time limit and that
// only a wake-up ends: a condition variable's futex wait (FUTEX_WAIT_BITSET
// without a time-out, as glibc waits for std::condition_variable::wait),
// not a lock taken by another thread (FUTEX_WAIT), nor a timed wait, a sleep
// or a poll. Reads the thread's state, its system call and its arguments.
inline bool sleepsUntilWoken (pid_t thread)
{
    std::ifstream stat (taskFile (thread, "stat"));
    std::string line;
    if (! std::getline (stat, line))
        return false;
    const auto nameEnd = line.rfind (')');   // the name may hold spaces and parentheses
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size() || line[nameEnd + 2] != 'S')
        return false;

    // "202 0x<address> 0x<operation> 0x<value> 0x<time-out> ..." while blocked in futex().
    std::ifstream syscallFile (taskFile (thread, "syscall"));
    long number = -1;
    std::string address, operation, value, timeout;
    if (! (syscallFile >> number >> address >> operation >> value >> timeout) || number != SYS_futex)
        return false;
    const auto op = (int) std::strtoul (operation.c_str(), nullptr, 16);
    return (op & FUTEX_CMD_MASK) == FUTEX_WAIT_BITSET && std::strtoul (timeout.c_str(), nullptr, 16) == 0;
}
}
