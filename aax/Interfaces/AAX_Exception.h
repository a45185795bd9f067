// The exceptions of the AAX binding library.
#pragma once

#include "AAX.h"

#include <string>

namespace AAX
{
namespace Exception
{
    // Root of the library's exceptions; Description() is what catchers print.
    class Any
    {
    public:
        Any (std::string message, std::string function = {}, std::string line = {});
        virtual ~Any();

        Any (const Any&) = default;
        Any (Any&&) noexcept = default;
        Any& operator= (const Any&) = default;
        Any& operator= (Any&&) noexcept = default;

        const std::string& Message() const noexcept     { return mMessage; }
        const std::string& Function() const noexcept    { return mFunction; }
        const std::string& Line() const noexcept        { return mLine; }
        const std::string& Description() const noexcept { return mDescription; }

    private:
        std::string mMessage;
        std::string mFunction;
        std::string mLine;
        std::string mDescription;
    };

    // A result code that was not accepted.
    class ResultError : public Any
    {
    public:
        explicit ResultError (AAX_Result code);
        ~ResultError() override;

        ResultError (const ResultError&) = default;
        ResultError (ResultError&&) noexcept = default;
        ResultError& operator= (const ResultError&) = default;
        ResultError& operator= (ResultError&&) noexcept = default;

        AAX_Result Result() const noexcept { return mCode; }

    private:
        AAX_Result mCode;
    };
} // namespace Exception
} // namespace AAX
