#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace zeltest
{
// A parsed JSON value written back as strict JSON, its texts and keys byte
// for byte as the juce::Strings hold them (JUCE's own writer decodes and
// re-encodes every character, which would hide a key that is not what the
// reply sent, and escapes BEL as \a, which JSON does not have). Numbers are
// written to read back exactly in the C locale, which the caller sets.
// False when the value holds a kind JSON does not have.
inline bool writeStrictJson (const juce::var& value, std::string& out)
{
    if (value.isVoid() || value.isUndefined())
        out += "null";
    else if (value.isBool())
        out += (bool) value ? "true" : "false";
    else if (value.isInt() || value.isInt64())
        out += std::to_string ((juce::int64) value);
    else if (value.isDouble())
    {
        // With a point, so that it reads back as a fraction (-0 would be an integer).
        char number[32];
        std::snprintf (number, sizeof number, "%.17g", (double) value);
        out += number;
        if (std::strpbrk (number, ".e") == nullptr)
            out += ".0";
    }
    else if (value.isString())
    {
        out += '"';
        for (const char c : value.toString().toStdString())
        {
            if (c == '"' || c == '\\')
                out += { '\\', c };
            else if ((unsigned char) c < 0x20)
            {
                char escaped[8];
                std::snprintf (escaped, sizeof escaped, "\\u%04x", (unsigned) c);
                out += escaped;
            }
            else
                out += c;
        }
        out += '"';
    }
    else if (const auto* items = value.getArray())
    {
        out += '[';
        for (int i = 0; i < items->size(); ++i)
        {
            if (i > 0)
                out += ',';
            if (! writeStrictJson (items->getReference (i), out))
                return false;
        }
        out += ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        out += '{';
        bool first = true;
        for (const auto& property : object->getProperties())
        {
            if (! first)
                out += ',';
            first = false;
            writeStrictJson (property.name.toString(), out);
            out += ':';
            if (! writeStrictJson (property.value, out))
                return false;
        }
        out += '}';
    }
    else
        return false;
    return true;
}
}
