// What a plug-in module shows the process that loads it: the symbols its file
// exports (from the ELF dynamic symbol table), whether it is still mapped after
// it was unloaded, and which threads the process runs. Header only, no JUCE.
#pragma once

#include <dirent.h>
#include <elf.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zeltest
{
struct ExportedSymbol
{
    std::string name;
    unsigned binding;   // STB_GLOBAL, STB_WEAK, STB_GNU_UNIQUE, ...
};

// The symbols the file defines in its dynamic symbol table: what a dlsym or
// another loaded object can bind to. Empty when the file is no 64-bit ELF.
inline std::vector<ExportedSymbol> exportedSymbols (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::vector<ExportedSymbol> out;

    if (bytes.size() < sizeof (Elf64_Ehdr) || std::memcmp (bytes.data(), ELFMAG, SELFMAG) != 0
        || bytes[EI_CLASS] != ELFCLASS64)
        return out;

    const auto* header = reinterpret_cast<const Elf64_Ehdr*> (bytes.data());

    if (header->e_shoff + (size_t) header->e_shnum * sizeof (Elf64_Shdr) > bytes.size())
        return out;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes.data() + header->e_shoff);

    for (int s = 0; s < header->e_shnum; ++s)
    {
        if (sections[s].sh_type != SHT_DYNSYM || sections[s].sh_link >= header->e_shnum)
            continue;

        const Elf64_Shdr& table = sections[s];
        const Elf64_Shdr& names = sections[table.sh_link];

        if (table.sh_offset + table.sh_size > bytes.size() || names.sh_offset + names.sh_size > bytes.size())
            return out;

        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes.data() + table.sh_offset);
        const size_t count = table.sh_size / sizeof (Elf64_Sym);

        for (size_t i = 1; i < count; ++i)
            if (symbols[i].st_shndx != SHN_UNDEF && symbols[i].st_name < names.sh_size)
                out.push_back ({ std::string (bytes.data() + names.sh_offset + symbols[i].st_name),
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
} // namespace zeltest
