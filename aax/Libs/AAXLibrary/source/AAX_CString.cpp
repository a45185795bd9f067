/*
 * A string holder backed by std::string, in which a null input text is treated as an empty string
 * by the constructors, the setters and the comparisons.
 */
#include "AAX_CString.h"

#include <charconv>
#include <cstring>
#include <string>

AAX_CString::AAX_CString (const char* text)
    : mText (text != nullptr ? text : "")
{
}

AAX_CString::AAX_CString (const std::string& text)
    : mText (text)
{
}

AAX_CString::AAX_CString (const AAX_IString& other)
{
    const char* text = other.TextPointer();
    mText = text != nullptr ? text : "";
}

AAX_CString::~AAX_CString() = default;

AAX_CString& AAX_CString::operator= (const char* text)
{
    ReplaceText (text);
    return *this;
}

uint32_t AAX_CString::TextLength() const
{
    // The std::string size is narrowed to 32 bits.
    return static_cast<uint32_t> (mText.size());
}

uint32_t AAX_CString::LengthLimit() const
{
    return kLengthLimit;
}

const char* AAX_CString::TextPointer() const
{
    return mText.c_str();
}

void AAX_CString::ReplaceText (const char* text)
{
    // Copy first: the text may point into this string.
    std::string copy (text != nullptr ? text : "");
    // The old text ends up in copy and is freed when it goes out of scope.
    mText.swap (copy);
}

AAX_CString& AAX_CString::AssignText (const char* text)
{
    ReplaceText (text);
    return *this;
}

AAX_CString& AAX_CString::AssignFrom (const AAX_IString& other)
{
    ReplaceText (other.TextPointer());
    return *this;
}

void AAX_CString::AppendNumber (double value)
{
    // std::to_chars never consults the locale, so the point stays a point.
    char buffer[512];
    // Fixed notation with three decimals, so 2.5 appends "2.500" and -1 appends "-1.000"; if
    // conversion fails, the text is left unchanged.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 3);

    if (result.ec == std::errc())
        mText.append (buffer, result.ptr);
}

void AAX_CString::Erase (uint32_t position, uint32_t count)
{
    // A position past the end is ignored; std::string::erase clamps count, so for "abcdef",
    // Erase(4, 10) leaves "abcd".
    if (position > mText.size())
        return;

    mText.erase (position, count);
}

bool operator== (const AAX_CString& a, const AAX_CString& b) { return a.StdString() == b.StdString(); }
bool operator!= (const AAX_CString& a, const AAX_CString& b) { return ! (a == b); }
// A null pointer compares equal to an empty string.
bool operator== (const AAX_CString& a, const char* b)        { return a.StdString() == (b != nullptr ? b : ""); }
bool operator!= (const AAX_CString& a, const char* b)        { return ! (a == b); }
