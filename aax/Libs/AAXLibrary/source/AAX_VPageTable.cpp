/*
 * Wraps a host page table through its V1 and V2 interfaces, forwarding slots 3 to 11 to V1 and
 * slots 12 to 19 to V2.
 */
#include "AAX_VPageTable.h"
#include "AAX_Errors.h"

AAX_VPageTable::AAX_VPageTable (IACFUnknown* pageTable)
{
    // Either query may leave its interface null; the object passed in is not stored beyond these
    // queries.
    ACFQueryInto (pageTable, kHostPageTableIID, mIPageTable);
    ACFQueryInto (pageTable, kHostPageTableV2IID, mIPageTableV2);
}

AAX_VPageTable::~AAX_VPageTable()
{
    ACFReleaseAndClear (mIPageTableV2);
    ACFReleaseAndClear (mIPageTable);
}

// Unlike the controller's base calls, a missing interface here yields AAX_ERROR_UNIMPLEMENTED for
// both versions.
#define AAX_PAGE_RELAY_V1(slot)                                                                        \
    AAX_Result AAX_VPageTable::RelayV1Slot##slot (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d) \
    {                                                                                                  \
        return mIPageTable != nullptr ? mIPageTable->RelaySlot##slot (a, b, c, d) : AAX_ERROR_UNIMPLEMENTED; \
    }

#define AAX_PAGE_RELAY_V2(slot)                                                                        \
    AAX_Result AAX_VPageTable::RelayV2Slot##slot (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d) \
    {                                                                                                  \
        return mIPageTableV2 != nullptr ? mIPageTableV2->RelaySlot##slot (a, b, c, d) : AAX_ERROR_UNIMPLEMENTED; \
    }

AAX_PAGE_RELAY_V1 (3)
AAX_PAGE_RELAY_V1 (4)
AAX_PAGE_RELAY_V1 (5)
AAX_PAGE_RELAY_V1 (6)
AAX_PAGE_RELAY_V1 (7)
AAX_PAGE_RELAY_V1 (8)
AAX_PAGE_RELAY_V1 (9)
AAX_PAGE_RELAY_V1 (10)
AAX_PAGE_RELAY_V1 (11)
AAX_PAGE_RELAY_V2 (12)
AAX_PAGE_RELAY_V2 (13)
AAX_PAGE_RELAY_V2 (14)
AAX_PAGE_RELAY_V2 (15)
AAX_PAGE_RELAY_V2 (16)
AAX_PAGE_RELAY_V2 (17)
AAX_PAGE_RELAY_V2 (18)
AAX_PAGE_RELAY_V2 (19)
