// Revision of the AAX binding library. Revisions are ordered numbers; the library
// implements revision 2.7.0.
#pragma once

#include <cstdint>

#define AAX_SDK_2p3p0_REVISION 0x02030000
#define AAX_SDK_2p3p1_REVISION 0x02030100
#define AAX_SDK_2p4p0_REVISION 0x02040000
#define AAX_SDK_2p7p0_REVISION 0x02070000
#define AAX_SDK_CURRENT_REVISION AAX_SDK_2p7p0_REVISION

// The value ACFGetSDKVersion reports to the host.
constexpr uint64_t kAAX_SDKVersion = 0x0000020601345598ull;
