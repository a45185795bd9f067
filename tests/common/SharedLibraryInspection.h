// What a plug-in module shows the process that loads it: the symbols its file
// exports (from the ELF dynamic symbol table), whether it is still mapped after
// it was unloaded, and which threads the process runs. Header only, no JUCE.
#pragma once

#include <dirent.h>
#include <elf.h>
#include <limits.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zeltest
{
struct ExportedSymbol
{
    std::string name;
    unsigned binding;   // STB_GLOBAL, STB_WEAK, STB_GNU_UNIQUE, ...
};

// Reads count records of T at offset; false when the file is shorter.
template <typename T>
bool readRecords (std::ifstream& file, uint64_t offset, size_t count, std::vector<T>& out)
{
    out.resize (count);
    file.clear();
    file.seekg ((std::streamoff) offset);
    file.read (reinterpret_cast<char*> (out.data()), (std::streamsize) (count * sizeof (T)));
    return file.gcount() == (std::streamsize) (count * sizeof (T));
}

// The symbols the file defines in its dynamic symbol table: what a dlsym or
// another loaded object can bind to. Empty when the file is no 64-bit ELF.
// Reads only the headers and the two tables (the modules are large).
inline std::vector<ExportedSymbol> exportedSymbols (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    std::vector<ExportedSymbol> out;
    std::vector<Elf64_Ehdr> header;

    if (! readRecords (file, 0, 1, header) || std::memcmp (header[0].e_ident, ELFMAG, SELFMAG) != 0
        || header[0].e_ident[EI_CLASS] != ELFCLASS64)
        return out;

    std::vector<Elf64_Shdr> sections;

    if (! readRecords (file, header[0].e_shoff, header[0].e_shnum, sections))
        return out;

    for (const auto& table : sections)
    {
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size())
            continue;

        const Elf64_Shdr& names = sections[table.sh_link];
        std::vector<Elf64_Sym> symbols;
        std::vector<char> text;

        if (! readRecords (file, table.sh_offset, table.sh_size / sizeof (Elf64_Sym), symbols)
            || ! readRecords (file, names.sh_offset, names.sh_size, text) || text.empty())
            return out;

        text.back() = 0;

        for (size_t i = 1; i < symbols.size(); ++i)
            if (symbols[i].st_shndx != SHN_UNDEF && symbols[i].st_name < text.size())
                out.push_back ({ std::string (text.data() + symbols[i].st_name),
                                 (unsigned) ELF64_ST_BIND (symbols[i].st_info) });
    }

    return out;
}

// True while any part of the file is mapped into this process.
inline bool isMapped (const std::string& path)
{
    char resolved[PATH_MAX];

    if (realpath (path.c_str(), resolved) == nullptr)
        return false;

    const std::string wanted (resolved);
    std::ifstream maps ("/proc/self/maps");

    for (std::string line; std::getline (maps, line);)
        if (line.size() >= wanted.size() && line.compare (line.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;

    return false;
}

// The names of the threads of this process (as the kernel keeps them, at most 15 bytes).
inline std::vector<std::string> threadNames()
{
    std::vector<std::string> names;

    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (tasks))
        {
            if (entry->d_name[0] == '.')
                continue;

            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline (comm, name);
            names.push_back (name);
        }

        closedir (tasks);
    }

    return names;
}

// True once condition holds, polled until timeoutMs have passed. A thread
// that has been joined can still be listed for a moment while the kernel
// finishes it, and on a busy machine that moment can be long.
inline bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace zeltest
