/*
 * Asks the host unknown for its factory interface and returns null when there is none.
 */
#include "AAX_HostInterfaces.h"

AAX_IACFHostFactory* AAX_QueryHostFactory (IACFUnknown* host)
{
    AAX_IACFHostFactory* factory = nullptr;
    ACFQueryInto (host, kHostFactoryIID, factory);
    return factory;
}
