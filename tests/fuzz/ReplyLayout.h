#pragma once

#include <cstddef>
#include <string_view>

/*  How the bytes of an HTTP/1.x reply divide into header lines, read without
    the product's code, for the header caps.

    Two readings. The bounds hold however a client reads the bytes: the first
    line is the status line, and every whole line after it up to the first
    line that begins with CR or LF (the earliest end of its headers that any
    reading allows) belongs to the first reply's header lines; a line with a
    NUL, or that begins with a control character, counts as such an end too
    (curl ends the headers at a NUL that begins a line). The plain
    reading applies only to bytes whose replies follow a narrow grammar
    (CRLF line ends, "HTTP/1.x NNN reason" status lines, name ":" value
    header lines with a name of visible bytes, no bare CR, no NUL, no
    folding, no 101); it gives each
    part's exact size, with trailers counted when the chunked body before
    them is plain too. */
namespace zelfuzz
{
struct ReplyLayout
{
    // Bounds under any reading.
    size_t firstLineBytes = 0;      // through its LF; 0 when no line ends or it holds a NUL
    size_t firstHeaderBytes = 0;    // whole lines after the first, before one that may end the headers

    // The plain reading, when plain is true.
    bool plain = false;
    size_t interimBytes = 0;        // every 1xx reply, status lines and blank lines included
    size_t finalStatusBytes = 0;
    size_t finalHeaderBytes = 0;    // after the final status line, the blank line included, and trailers but their blank line
    int finalStatus = 0;            // the final reply's status code
};

ReplyLayout readReplyLayout (std::string_view bytes);
}
