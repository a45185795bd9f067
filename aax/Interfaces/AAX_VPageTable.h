// A host page table; every operation is relayed.
#pragma once

#include "AAX_IPageTable.h"
#include "AAX_HostInterfaces.h"

// Declares a non-const relay override with four zero-default arguments. The macro is undefined at
// the end of the header.
#define AAX_V_PAGE_TABLE_RELAY(name) \
    AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;

// Implements AAX_IPageTable only through relay slots: nine from the first interface version and
// eight from the second. It cannot be copied or moved.
class AAX_VPageTable : public AAX_IPageTable
{
public:
    explicit AAX_VPageTable (IACFUnknown* pageTable);
    ~AAX_VPageTable() override;

    AAX_VPageTable (const AAX_VPageTable&) = delete;
    AAX_VPageTable& operator= (const AAX_VPageTable&) = delete;

    // Each slot accepts up to four untyped arguments, and omitted ones default to zero.
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot3)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot4)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot5)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot6)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot7)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot8)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot9)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot10)
    AAX_V_PAGE_TABLE_RELAY (RelayV1Slot11)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot12)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot13)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot14)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot15)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot16)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot17)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot18)
    AAX_V_PAGE_TABLE_RELAY (RelayV2Slot19)

    bool HasFirstVersion() const noexcept { return mIPageTable != nullptr; }

private:
    // HasFirstVersion tests only this pointer and never mIPageTableV2. Both pointers start as
    // null.
    AAX_IACFPageTable* mIPageTable = nullptr;
    AAX_IACFPageTable_V2* mIPageTableV2 = nullptr;
};

#undef AAX_V_PAGE_TABLE_RELAY
