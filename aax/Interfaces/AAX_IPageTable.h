// A host page table (control-surface layout); the plug-in only relays its operations.
#pragma once

#include "AAX.h"

// Each use declares a non-const pure virtual returning AAX_Result with four AAX_RelayArg
// parameters that default to 0.
#define AAX_PAGE_TABLE_RELAY(name) \
    virtual AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;

// Seventeen untyped slots, numbered 1 to 17 by position; no typed operation is declared, so every
// call passes at most four AAX_RelayArg values, and the order of the lines must stay as it is.
class AAX_IPageTable
{
public:
    virtual ~AAX_IPageTable() = default;

    AAX_PAGE_TABLE_RELAY (RelayV1Slot3)    // 1
    AAX_PAGE_TABLE_RELAY (RelayV1Slot4)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot5)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot6)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot7)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot8)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot9)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot10)
    AAX_PAGE_TABLE_RELAY (RelayV1Slot11)   // 9
    AAX_PAGE_TABLE_RELAY (RelayV2Slot12)   // 10
    AAX_PAGE_TABLE_RELAY (RelayV2Slot13)
    AAX_PAGE_TABLE_RELAY (RelayV2Slot14)
    AAX_PAGE_TABLE_RELAY (RelayV2Slot15)
    AAX_PAGE_TABLE_RELAY (RelayV2Slot16)
    AAX_PAGE_TABLE_RELAY (RelayV2Slot17)
    AAX_PAGE_TABLE_RELAY (RelayV2Slot18)
    AAX_PAGE_TABLE_RELAY (RelayV2Slot19)   // 17
};

#undef AAX_PAGE_TABLE_RELAY
