// A file the host opens at a descriptor number that was a connection of the
// update check's a moment ago: for the tests that a transfer never acts on a
// number that is no longer its own. The file is a pipe, so that what is
// written to it can be read back at its other end. Header only, no JUCE.
#pragma once

#include <sys/stat.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace zeltest
{
class FileAtANumber
{
public:
    FileAtANumber() = default;
    ~FileAtANumber()
    {
        for (auto fd : { number, readEnd })
            if (fd >= 0)
                close (fd);
    }

    FileAtANumber (const FileAtANumber&) = delete;
    FileAtANumber& operator= (const FileAtANumber&) = delete;

    // Opens the pipe's writing end at wanted, which must be closed now, as the
    // next file that a host opens there would be. Returns what went wrong, or
    // nothing.
    std::string openAt (int wanted)
    {
        if (fcntl (wanted, F_GETFD) != -1 || errno != EBADF)
            return "descriptor " + std::to_string (wanted) + " is still open";
        int ends[2];
        if (pipe2 (ends, O_CLOEXEC) != 0)
            return std::string ("no pipe: ") + std::strerror (errno);
        // The pipe's own ends would take the lowest free numbers first.
        readEnd = above (ends[0], wanted);
        const auto writeEnd = above (ends[1], wanted);
        const auto placed = fcntl (writeEnd, F_DUPFD_CLOEXEC, wanted);
        close (writeEnd);
        if (placed != wanted)
        {
            if (placed >= 0)
                close (placed);
            return "descriptor " + std::to_string (wanted) + " was taken before the pipe";
        }
        number = placed;
        struct stat opened {};
        fstat (number, &opened);
        inode = opened.st_ino;
        return {};
    }

    int getNumber() const { return number; }

    // Returns what went wrong, or nothing when the number is still the same
    // pipe and a byte written to it comes out at the other end. Writes only
    // once the number is known to be the pipe: anything else there may be a
    // socket whose write would raise SIGPIPE.
    std::string checkIntact() const
    {
        struct stat now {};
        if (number < 0)
            return "no pipe was opened";
        if (fstat (number, &now) != 0)
            return "descriptor " + std::to_string (number) + " was closed";
        if (! S_ISFIFO (now.st_mode) || now.st_ino != inode)
            return "descriptor " + std::to_string (number) + " is no longer the pipe but "
                 + (S_ISSOCK (now.st_mode) ? "a socket" : "another file");
        const char sent = 'x';
        char got = 0;
        if (write (number, &sent, 1) != 1 || read (readEnd, &got, 1) != 1 || got != sent)
            return "the pipe at " + std::to_string (number) + " no longer carries a byte";
        return {};
    }

private:
    static int above (int fd, int number)
    {
        if (fd > number)
            return fd;
        const auto moved = fcntl (fd, F_DUPFD_CLOEXEC, number + 1);
        close (fd);
        return moved;
    }

    int number = -1;
    int readEnd = -1;
    ino_t inode = 0;
};
}
