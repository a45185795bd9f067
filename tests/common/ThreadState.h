// The threads of this process as the kernel shows them in /proc/self/task:
// which ones carry a name, whether one is gone, and whether one sleeps until
// something wakes it. For tests that must know such a thing as an event, not
// guess it from a clock. Header only, no JUCE.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The readers below allocate nothing and take no lock, so that they can watch
// a thread that runs the process's exit handlers without ever making it wait.

// The thread's file, NUL-terminated, into buffer; false when the thread is gone.
inline bool readTaskFile (pid_t thread, const char* file, char* buffer, size_t size)
{
    char path[64];
    std::snprintf (path, sizeof path, "/proc/self/task/%d/%s", (int) thread, file);
    const int fd = open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto got = read (fd, buffer, size - 1);
    close (fd);
    if (got < 0)
        return false;
    buffer[got] = '\0';
    return true;
}

// The fields of the thread's stat after its name (which may hold spaces and
// parentheses), its state first; nullptr when the thread is gone.
inline const char* statAfterName (pid_t thread, char* buffer, size_t size)
{
    if (! readTaskFile (thread, "stat", buffer, size))
        return nullptr;
    const char* nameEnd = std::strrchr (buffer, ')');
    return nameEnd != nullptr && nameEnd[1] == ' ' ? nameEnd + 2 : "";
}

// True while the thread sleeps in a futex wait of any kind: a lock taken by
// another thread, or a condition variable or event, timed or not.
inline bool sleepsInAFutexWait (pid_t thread)
{
    char stat[1024], call[256];
    const char* fields = statAfterName (thread, stat, sizeof stat);
    return fields != nullptr && fields[0] == 'S' && readTaskFile (thread, "syscall", call, sizeof call)
        && std::strtol (call, nullptr, 10) == SYS_futex;
}

// True once the thread has left user space for good: it is gone, or it is in
// the kernel's exit (PF_EXITING), where a join of it may already have
// returned: the kernel wakes the joiner a few steps before it removes the
// thread.
inline bool threadHasEnded (pid_t thread)
{
    constexpr unsigned exiting = 0x4;   // PF_EXITING
    char stat[1024];
    const char* fields = statAfterName (thread, stat, sizeof stat);
    unsigned flags = 0;
    return fields == nullptr || (std::sscanf (fields, "%*c %*d %*d %*d %*d %*d %u", &flags) == 1 && (flags & exiting) != 0);
}
}
