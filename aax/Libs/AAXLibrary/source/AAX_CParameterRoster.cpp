/*
 * Owns an ordered list of parameters plus an index from identifier to parameter. Appending binds
 * each parameter to the roster's automation delegate and refuses null or duplicate identifiers.
 * The destructor deletes every parameter.
 */
#include "AAX_CParameterRoster.h"

#include <cstring>

AAX_CParameterRoster::~AAX_CParameterRoster()
{
    DeleteAll();
}

void AAX_CParameterRoster::AppendParameter (AAX_IParameter* parameter)
{
    // Duplicates are detected through the index, so the first parameter with an identifier keeps
    // it.
    if (parameter == nullptr || LookupByID (parameter->IdentifierText()) != nullptr)
        return; // a refused parameter stays with the caller

    parameter->BindAutomationDelegate (mDelegate);
    mParameters.push_back (parameter);
    mIndex.emplace (parameter->IdentifierText(), parameter);
}

AAX_IParameter* AAX_CParameterRoster::ParameterAt (int32_t index) const
{
    // Out-of-range and negative indices return null rather than failing.
    if (index < 0 || index >= ParameterCount())
        return nullptr;

    return mParameters[(size_t) index];
}

AAX_IParameter* AAX_CParameterRoster::LookupByID (AAX_CParamID identifier)
{
    if (identifier == nullptr)
        return nullptr;

    auto found = mIndex.find (identifier);
    return found != mIndex.end() ? found->second : nullptr;
}

const AAX_IParameter* AAX_CParameterRoster::LookupByID (AAX_CParamID identifier) const
{
    // The const lookup reuses the non-const one; it does not modify the roster.
    return const_cast<AAX_CParameterRoster*> (this)->LookupByID (identifier);
}

int32_t AAX_CParameterRoster::PositionOf (AAX_CParamID identifier) const
{
    if (identifier == nullptr)
        return -1;

    // A linear scan in list order using strcmp, so the result is the parameter's position in
    // append order, or -1 when absent or the identifier is null.
    for (size_t i = 0; i < mParameters.size(); ++i)
        if (std::strcmp (mParameters[i]->IdentifierText(), identifier) == 0)
            return (int32_t) i;

    return -1;
}

void AAX_CParameterRoster::DeleteAll()
{
    // Emptied before deleting, so that nothing can find a parameter that is
    // being destroyed.
    std::vector<AAX_IParameter*> parameters;
    parameters.swap (mParameters);
    mIndex.clear();

    for (auto* parameter : parameters)
        delete parameter;
}
