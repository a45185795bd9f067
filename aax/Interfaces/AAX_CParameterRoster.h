#pragma once

#include "AAX_IParameter.h"

#include <map>
#include <string>
#include <vector>

class AAX_IAutomationDelegate;

// The parameters of one effect, owned, in the order the host indexes them,
// with a lookup by identifier. Each accepted parameter is bound to the
// roster's automation delegate.
class AAX_CParameterRoster
{
public:
    AAX_CParameterRoster() = default;
    ~AAX_CParameterRoster();

    AAX_CParameterRoster (const AAX_CParameterRoster&) = delete;
    AAX_CParameterRoster& operator= (const AAX_CParameterRoster&) = delete;

    void AssignDelegate (AAX_IAutomationDelegate* delegate) { mDelegate = delegate; }
    void AppendParameter (AAX_IParameter* parameter);
    int32_t ParameterCount() const { return (int32_t) mParameters.size(); }
    AAX_IParameter* ParameterAt (int32_t index) const;
    AAX_IParameter* LookupByID (AAX_CParamID identifier);
    const AAX_IParameter* LookupByID (AAX_CParamID identifier) const;
    int32_t PositionOf (AAX_CParamID identifier) const;
    void DeleteAll();

    // JUCE's names.
    void AddParameter (AAX_IParameter* parameter)                           { AppendParameter (parameter); }
    AAX_IParameter* GetParameterByID (AAX_CParamID identifier)              { return LookupByID (identifier); }
    const AAX_IParameter* GetParameterByID (AAX_CParamID identifier) const  { return LookupByID (identifier); }

private:
    AAX_IAutomationDelegate* mDelegate = nullptr;
    std::vector<AAX_IParameter*> mParameters;
    std::map<std::string, AAX_IParameter*> mIndex;
};
