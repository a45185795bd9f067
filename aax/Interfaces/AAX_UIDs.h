// Feature IDs that the plug-in asks the host's description host about.
#pragma once

#include "AAX_GUID.h"

// {729DD3E6-D3DC-484C-9169-F064A012601D}: which stem formats the host supports.
constexpr AAX_Feature_UID kChannelFormatFeatureGUID =
    ACF_UID (0x729DD3E6, 0xD3DC, 0x484C, 0x91, 0x69, 0xF0, 0x64, 0xA0, 0x12, 0x60, 0x1D);

#define AAXATTR_ClientFeature_StemFormat kChannelFormatFeatureGUID
