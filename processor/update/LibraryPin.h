#pragma once

/*  Keeps a shared library mapped until the process exits, whatever dlclose
    calls follow. For code that a thread of ours may still be running when
    the last user of its library unloads it: a thread that returns into an
    unmapped library takes the host down. */
namespace zel
{
// Pins the library that holds address (a function or object inside it).
// True when it is pinned now, also when it already was or address lies in
// the program itself; false when it could not be pinned or address lies in
// no loaded library.
bool keepLibraryLoaded (const void* address);
}
