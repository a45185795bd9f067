// Module start-up and plug-in registration behind the exported entry points.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

class AAX_ICollection;
class AAX_VHostServices;

// The host-services wrapper installed by ACFStartup; null before and after.
extern AAX_VHostServices* gInstalledHostServices;

// The description function of the plug-in (JUCE's AAX client defines it): describes
// the plug-in's effect into the collection.
AAX_Result GetEffectDescriptions (AAX_ICollection* collection);

// Describes the plug-in into the host's collection and hands out the collection's
// registration interface; catches everything.
AAX_Result AAXRegisterPlugin (IACFUnknown* host, IACFUnknown** out);

// The installation step of ACFStartup: installs the wrapper for a non-null host when
// none is installed, removes it for a null host.
AAX_Result AAX_InstallHostServices (IACFUnknown* host);

// The removal step of ACFShutdown.
void AAX_RemoveHostServices();
