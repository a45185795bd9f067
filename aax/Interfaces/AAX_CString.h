// A byte string that the library passes across the host boundary. No encoding is
// interpreted; JUCE hands in UTF-8.
#pragma once

#include "AAX_IString.h"

#include <string>

class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    AAX_CString (const char* text);   // null gives ""
    explicit AAX_CString (const std::string& text);
    AAX_CString (const AAX_CString& other) = default;
    AAX_CString (AAX_CString&& other) noexcept = default;
    explicit AAX_CString (const AAX_IString& other);
    ~AAX_CString() override;

    AAX_CString& operator= (const AAX_CString& other) = default;
    AAX_CString& operator= (AAX_CString&& other) noexcept = default;
    AAX_CString& operator= (const char* text);

    uint32_t TextLength() const override;
    uint32_t LengthLimit() const override;
    const char* TextPointer() const override;
    void ReplaceText (const char* text) override;
    AAX_CString& AssignText (const char* text) override;
    AAX_CString& AssignFrom (const AAX_IString& other) override;

    // Appends the value with exactly three digits after the point, whatever the locale.
    void AppendNumber (double value);

    // Removes count bytes from position (up to the end when count reaches past it).
    void Erase (uint32_t position, uint32_t count);

    const std::string& StdString() const noexcept { return mText; }

    static constexpr uint32_t kLengthLimit = 0xFFFFFFFEu;

private:
    std::string mText;
};

bool operator== (const AAX_CString& a, const AAX_CString& b);
bool operator!= (const AAX_CString& a, const AAX_CString& b);
bool operator== (const AAX_CString& a, const char* b);
bool operator!= (const AAX_CString& a, const char* b);
