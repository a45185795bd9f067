// Data of the transport-state notification.
#pragma once

#include "AAX.h"

struct AAX_TransportStateInfo_V1
{
    int32_t mTransportState;
    AAX_CBoolean mIsRecording;
    AAX_CBoolean mIsRecordEnabled;
    AAX_CBoolean mIsLooping;
};
