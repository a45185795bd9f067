/*
 * Automation delegate for tests that stores each notification from a parameter in calls as one
 * text line, such as "request Gain 0.75". It can also hand each value request to applyRequest, so
 * the value comes back to the parameter the way a host would send it.
 */
#pragma once

#include "AAX_IAutomationDelegate.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Automation delegate that records what parameters tell the host and, when
// asked to, applies value requests back the way a host does.
class RecordingAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    // Lines in call order, each made of an operation word, the identifier and, for values, the
    // number in %g form. Tests compare the list and clear it between steps.
    std::vector<std::string> calls;
    // When set, it is called after a request is recorded, so a test can apply the value back; when
    // empty, requests are only recorded.
    std::function<void (AAX_CParamID, double)> applyRequest;

    AAX_Result AnnounceParameter (AAX_CParamID id) override   { return record ("announce " + std::string (id)); }
    AAX_Result WithdrawParameter (AAX_CParamID id) override   { return record ("withdraw " + std::string (id)); }
    AAX_Result ForwardBeginChange (AAX_CParamID id) override  { return record ("begin " + std::string (id)); }
    AAX_Result ForwardEndChange (AAX_CParamID id) override    { return record ("end " + std::string (id)); }
    AAX_Result ForwardNameChange (AAX_CParamID id) override   { return record ("name " + std::string (id)); }
    // Answers 0 without recording anything.
    AAX_Result RelayV1Slot9 (AAX_RelayArg, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg) override { return 0; }

    AAX_Result ForwardValueRequest (AAX_CParamID id, double value) override
    {
        // Records before applying, so the request line comes before any lines the applied value
        // produces.
        record ("request " + std::string (id) + " " + text (value));

        if (applyRequest)
            applyRequest (id, value);

        return 0;
    }

    AAX_Result ForwardCurrentValue (AAX_CParamID id, double value) override
    {
        return record ("current " + std::string (id) + " " + text (value));
    }

    // %g drops trailing zeros and keeps at most six significant digits, so 0.75 becomes "0.75" and
    // 1.5 becomes "1.5".
    static std::string text (double value)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof buffer, "%g", value);
        return buffer;
    }

private:
    // Returns 0, so each override can return its result directly.
    AAX_Result record (std::string call) { calls.push_back (std::move (call)); return 0; }
};
