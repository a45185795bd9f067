/*
 * Exception types: Any joins a message, function and line into one description, and ResultError
 * also keeps a result code and takes its message from that code.
 */
#include "AAX_Exception.h"
#include "AAX_Errors.h"

#include <utility>

namespace AAX
{
namespace Exception
{
    Any::Any (std::string message, std::string function, std::string line)
        : mMessage (std::move (message)),
          mFunction (std::move (function)),
          mLine (std::move (line))
    {
        // Empty parts are left out: message "bad", function "f", line "12" gives "bad func:f
        // line:12", and with no line just "bad func:f".
        mDescription = mMessage;

        if (! mFunction.empty())
            mDescription += " func:" + mFunction;

        if (! mLine.empty())
            mDescription += " line:" + mLine;
    }

    Any::~Any() = default;

    ResultError::ResultError (AAX_Result code)
        : Any (AAX_ResultCodeMessage (code)),
          mCode (code)
    {
    }

    ResultError::~ResultError() = default;
} // namespace Exception
} // namespace AAX
