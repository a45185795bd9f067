// The host's component-model interfaces as the library calls them: their IDs and the
// layout of their slots. Slot numbers count from 0 and include the three IACFUnknown
// operations; slots the library never calls are placeholders that keep the layout.
#pragma once

#include "ACFUnknown.h"
#include "AAX.h"

#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// Declares a pure virtual SlotN that takes nothing. Each use reserves exactly one vtable entry at
// the point where it appears, so removing or moving a use shifts every later slot of the class and
// of every class derived from it.
#define AAX_HOST_PLACEHOLDER(slot) virtual ACFRESULT Slot##slot() = 0;
// Declares a pure virtual RelaySlotN with four AAX_RelayArg parameters and an ACFRESULT result. N
// only names the member: its slot comes from where the macro is used. The numbers in the names and
// in the trailing comments therefore stay true only while the declaration order is kept.
#define AAX_HOST_RELAY(slot) virtual ACFRESULT RelaySlot##slot (AAX_RelayArg, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg) = 0;

// ---- IDs ------------------------------------------------------------------------

// {382B6A96-7FD0-11D6-BCFE-00306542A024}
constexpr acfIID kHostFactoryIID = ACF_UID (0x382B6A96, 0x7FD0, 0x11D6, 0xBC, 0xFE, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24);
// {00EEF015-7FD0-11D6-8485-00306542A024}
constexpr acfIID kCollectionHandOffIID = ACF_UID (0x00EEF015, 0x7FD0, 0x11D6, 0x84, 0x85, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24);

// A CLSID names the kind of object the host factory builds, and the IID beside it names the
// interface asked of that object. The two go together into AAX_FactoryCreate, as in
// AAX_FactoryCreate<AAX_IACFCollection> (factory, kHostCollectionCLSID, kHostCollectionIID).
constexpr acfCLSID kHostCollectionCLSID = ACF_UID (0x89882C2D, 0x77BC, 0x42EF, 0x70, 0x7B, 0x79, 0x81, 0xB7, 0xBD, 0x0C, 0xCA);
constexpr acfIID kHostCollectionIID = ACF_UID (0x96D42C2D, 0xEBBC, 0x41DF, 0xB1, 0xAB, 0x99, 0x91, 0xA2, 0xEE, 0x0C, 0xCA);

constexpr acfIID kHostDescriptionHostIID = ACF_UID (0xE5BC71DF, 0x4C1F, 0x4CC4, 0x81, 0x4A, 0x5A, 0x7D, 0xD0, 0xE7, 0x0E, 0xF5);
// kHostAttributeKey below has the acfUID type that the key parameters of AAX_IACFHostAttributes
// slots 4 and 5 take.
constexpr acfIID kHostAttributesIID = ACF_UID (0xE51741F1, 0x7FCF, 0x11D6, 0xAA, 0xC3, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24);
// {950CF999-37AA-49DE-8DCC-BE7FA73E6AEE}
constexpr acfUID kHostAttributeKey = ACF_UID (0x950CF999, 0x37AA, 0x49DE, 0x8D, 0xCC, 0xBE, 0x7F, 0xA7, 0x3E, 0x6A, 0xEE);

constexpr acfIID kHostFeatureInfoIID = ACF_UID (0x24545609, 0xA7C4, 0x44D4, 0xAB, 0xB8, 0xCF, 0x13, 0xEA, 0x9D, 0x0B, 0xDF);

constexpr acfCLSID kHostEffectDescriptorCLSID = ACF_UID (0x89872C2D, 0x75BC, 0x423F, 0x40, 0x1B, 0xF9, 0xA1, 0xBA, 0xAD, 0x0C, 0xCA);
constexpr acfIID kHostEffectDescriptorIID = ACF_UID (0x96D42C2D, 0xEBBC, 0x41EF, 0xD1, 0xCB, 0x49, 0x94, 0x42, 0xE4, 0x0F, 0xDA);
// Each later-version ID sits beside its base ID and goes with the class of the same suffix below.
// Where that class derives from the earlier version, as AAX_IACFEffectDescriptor_V2 does, an
// object reached through the later ID also carries every slot of the earlier one.
constexpr acfIID kHostEffectDescriptorV2IID = ACF_UID (0x41ECCC52, 0x416B, 0x4072, 0x84, 0xBD, 0x40, 0xB0, 0x52, 0x10, 0xA7, 0x4C);

constexpr acfCLSID kHostComponentDescriptorCLSID = ACF_UID (0x94872C3D, 0x95BC, 0x413D, 0xD0, 0xDB, 0xD9, 0xB1, 0x2A, 0xAD, 0x0C, 0xCA);
constexpr acfIID kHostComponentDescriptorIID = ACF_UID (0x96E42C2D, 0xE2BC, 0x51EF, 0x61, 0xC7, 0x48, 0x99, 0x4A, 0xEB, 0x0C, 0xDA);
constexpr acfIID kHostComponentDescriptorV2IID = ACF_UID (0x1895259E, 0xAAA9, 0x4F0F, 0xA9, 0x85, 0x14, 0x98, 0x37, 0xB7, 0x6F, 0x89);
// V2 and V3 of the component descriptor extend the base in a chain, so the V3 interface carries
// slots 3 through 20.
constexpr acfIID kHostComponentDescriptorV3IID = ACF_UID (0x979CFCD4, 0x2BCB, 0x43AE, 0x9C, 0xD0, 0x2D, 0x0E, 0xCD, 0x2A, 0xDC, 0xD5);

constexpr acfCLSID kHostPropertyMapCLSID = ACF_UID (0xA587AD3D, 0xD53C, 0x4ADC, 0xD0, 0xDD, 0xD9, 0xD1, 0x2D, 0xDD, 0xDC, 0xDA);
constexpr acfIID kHostPropertyMapIID = ACF_UID (0x96EE2C2D, 0xEECC, 0x5EFF, 0xE2, 0xD7, 0xE8, 0x49, 0xE3, 0xE2, 0xEE, 0xEE);
constexpr acfIID kHostPropertyMapV2IID = ACF_UID (0x7177DF80, 0x7C9C, 0x11E2, 0xB9, 0x2A, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66);
// The property-map versions also form a chain: V2 adds slots 6 and 7, and V3 adds slots 8 and 9.
constexpr acfIID kHostPropertyMapV3IID = ACF_UID (0x6D4AB208, 0xD34B, 0x4368, 0xB4, 0xF1, 0x58, 0xBC, 0x24, 0x3F, 0x45, 0xC9);

constexpr acfCLSID kHostServicesCLSID = ACF_UID (0x88882C2D, 0xEBBC, 0x42EF, 0xC0, 0xAB, 0x89, 0x81, 0xB0, 0xBD, 0x0C, 0xCA);
constexpr acfIID kHostServicesIID = ACF_UID (0x96D42C2D, 0xEBBC, 0x41EF, 0xB0, 0xAB, 0x99, 0x91, 0xA0, 0xED, 0x0C, 0xCA);
constexpr acfIID kHostServicesV2IID = ACF_UID (0xA207EE9E, 0xB442, 0x11E4, 0xA7, 0x1E, 0x12, 0xE3, 0xF5, 0x12, 0xA3, 0x38);
// The services versions chain as well: V2 adds slot 5, and V3 adds slot 6.
constexpr acfIID kHostServicesV3IID = ACF_UID (0x12BEA399, 0x9A4F, 0x4353, 0x80, 0x98, 0x39, 0x16, 0xFA, 0x71, 0x89, 0x8D);

constexpr acfIID kHostControllerIID = ACF_UID (0x9D5E3E3D, 0x52DC, 0x5EFB, 0x20, 0x18, 0xDE, 0x1D, 0xE2, 0xE6, 0x3F, 0x4E);
constexpr acfIID kHostControllerV2IID = ACF_UID (0x4C59AA0E, 0xD7C0, 0x4205, 0x8B, 0x6C, 0x32, 0x46, 0x8D, 0x42, 0xD2, 0x02);
constexpr acfIID kHostControllerV3IID = ACF_UID (0xDD6F168C, 0xDA86, 0x44F8, 0xB8, 0x64, 0xD6, 0xCD, 0x22, 0x19, 0x26, 0xE7);
// Unlike V2 and V3, the classes for the V4 and V5 controller IDs start again from IACFUnknown.
// Their slot 3 is therefore not the slot 3 of the first controller interface.
constexpr acfIID kHostControllerV4IID = ACF_UID (0x2E9D35FB, 0xBACC, 0x4B2C, 0xB5, 0xD7, 0xC6, 0xE8, 0x51, 0xF5, 0x69, 0xBD);
constexpr acfIID kHostControllerV5IID = ACF_UID (0x06C6B83E, 0x9D87, 0x4938, 0x8A, 0x38, 0xF8, 0xE4, 0x5B, 0x10, 0xA2, 0x4A);

constexpr acfIID kHostTransportIID = ACF_UID (0x5CEE4EF4, 0x6337, 0x4359, 0xB6, 0x3B, 0xFE, 0x58, 0xDC, 0x36, 0x54, 0x3A);
constexpr acfIID kHostTransportV2IID = ACF_UID (0x203CBD9F, 0x982C, 0x4FE6, 0xA8, 0x27, 0x07, 0x48, 0x02, 0x57, 0xAE, 0xC3);
constexpr acfIID kHostTransportV3IID = ACF_UID (0xAF79E815, 0xECFE, 0x1FB4, 0x8A, 0x2E, 0x24, 0xAB, 0x0E, 0xC0, 0x8E, 0xF0);
constexpr acfIID kHostTransportV4IID = ACF_UID (0xCAD3748B, 0x5F34, 0x4A1D, 0xB5, 0x9E, 0x12, 0x6E, 0xCF, 0xB0, 0x11, 0x77);
constexpr acfIID kHostTransportV5IID = ACF_UID (0xE8B5E908, 0xF8F6, 0x44BA, 0xAC, 0x92, 0x1D, 0x8E, 0xE1, 0xD4, 0x4B, 0x58);
// The V6 transport class also starts again from IACFUnknown, whereas V2 through V5 each extend the
// version before.
constexpr acfIID kHostTransportV6IID = ACF_UID (0xCE6DDB20, 0x1B7C, 0x4559, 0x9E, 0xE8, 0xD7, 0x69, 0x86, 0x45, 0xA1, 0x43);

constexpr acfIID kHostAutomationDelegateIID = ACF_UID (0x9D5E3D3D, 0x42DC, 0x5EFA, 0x22, 0x17, 0xEE, 0xE2, 0xE8, 0xE5, 0x3E, 0x2E);

constexpr acfIID kHostViewContainerIID = ACF_UID (0x22DA0BBC, 0xD550, 0x4D5E, 0x8C, 0xC6, 0x73, 0x44, 0x83, 0xB8, 0x83, 0x7F);
constexpr acfIID kHostViewContainerV2IID = ACF_UID (0x9143A0BE, 0x7A79, 0x4D02, 0xAE, 0x25, 0xAA, 0xDB, 0xA7, 0x6A, 0x50, 0xB2);
constexpr acfIID kHostViewContainerV3IID = ACF_UID (0x07CDA0FD, 0xBE98, 0x4DD7, 0x92, 0xE0, 0x02, 0x37, 0x57, 0xDF, 0x2E, 0x01);

constexpr acfIID kHostPageTableIID = ACF_UID (0x33C9E5BE, 0x1CE3, 0x4085, 0x91, 0xA7, 0x09, 0xD6, 0xF8, 0xEE, 0x4B, 0x64);
constexpr acfIID kHostPageTableV2IID = ACF_UID (0xD0F25D1B, 0x9C5B, 0x4D2E, 0x8F, 0x1F, 0x45, 0xBC, 0x93, 0x47, 0x32, 0xF7);
// The page-table CLSID follows both of its IIDs. Either IID can be paired with it in a factory
// call, because AAX_IACFPageTable_V2 extends the first interface.
constexpr acfCLSID kHostPageTableCLSID = ACF_UID (0xDBC22879, 0xA24E, 0x4AC6, 0x97, 0x21, 0x93, 0x8B, 0x72, 0xD8, 0xE8, 0x1B);

// ---- Slot layouts -----------------------------------------------------------------

class AAX_IACFHostFactory : public IACFUnknown
{
public:
    // The outer parameter is for aggregation, and AAX_FactoryCreate always passes null for it. The
    // made object is written through out.
    virtual ACFRESULT FactoryCreate (const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid, void** out) = 0; // 3
};

class AAX_IACFCollection : public IACFUnknown
{
public:
    // Slots 3 through 6 are held by placeholders, so AddEffect lands in slot 7 and the setters
    // follow in slots 8 to 11.
    AAX_HOST_PLACEHOLDER (3)
    AAX_HOST_PLACEHOLDER (4)
    AAX_HOST_PLACEHOLDER (5)
    AAX_HOST_PLACEHOLDER (6)
    virtual AAX_Result AddEffect (const char* effectID, IACFUnknown* effectDescriptor) = 0;   // 7
    virtual AAX_Result SetManufacturerName (const char* name) = 0;                           // 8
    virtual AAX_Result AddPackageName (const char* name) = 0;                                // 9
    virtual AAX_Result SetPackageVersion (uint32_t version) = 0;                             // 10
    virtual AAX_Result SetProperties (IACFUnknown* properties) = 0;                          // 11
};

class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
    virtual AAX_Result AcquireFeatureProperties (const acfUID& feature, IACFUnknown** out) = 0;   // 3
};

class AAX_IACFHostAttributes : public IACFUnknown
{
public:
    AAX_HOST_PLACEHOLDER (3)
    virtual AAX_Result GetAttributeInfo (const acfUID* key, acfUID* type, int32_t* size) = 0;                 // 4
    // Takes the same key and type pointers as slot 4, plus a value buffer with an int32 size. The
    // size that slot 4 writes has exactly the type this slot expects.
    virtual AAX_Result CopyAttribute (const acfUID* key, acfUID* type, void* value, int32_t size) = 0;        // 5
};

class AAX_IACFFeatureInfo : public IACFUnknown
{
public:
    // The level is written through the pointer, not returned; the return value carries only the
    // AAX_Result.
    virtual AAX_Result SupportLevel (int32_t* level) = 0;              // 3
    virtual AAX_Result AcquireProperties (IACFUnknown** out) = 0;      // 4
};

class AAX_IACFEffectDescriptor : public IACFUnknown
{
public:
    virtual AAX_Result AddComponent (IACFUnknown* component) = 0;                                      // 3
    virtual AAX_Result AddName (const char* name) = 0;                                                 // 4
    virtual AAX_Result AddCategory (uint32_t category) = 0;                                            // 5
    // A relay sits in slot 6 between AddCategory and AddProcPtr. Without it, AddProcPtr and every
    // later member would move down one slot.
    AAX_HOST_RELAY (6)
    virtual AAX_Result AddProcPtr (void* procPtr, int32_t procID) = 0;                                 // 7
    virtual AAX_Result SetProperties (IACFUnknown* properties) = 0;                                    // 8
    virtual AAX_Result AddResourceInfo (int32_t resourceType, const char* fileName) = 0;               // 9
    virtual AAX_Result AddMeterDescription (uint32_t meterID, const char* name, IACFUnknown* properties) = 0; // 10
};

class AAX_IACFEffectDescriptor_V2 : public AAX_IACFEffectDescriptor
{
public:
    // V2 adds only slot 11, directly after the base's AddMeterDescription in slot 10.
    AAX_HOST_RELAY (11)
};

class AAX_IACFComponentDescriptor : public IACFUnknown
{
public:
    // Relays hold slots 3, 4, 8, 9, 14 and 15. The named members sit between them at the positions
    // given in their trailing comments.
    AAX_HOST_RELAY (3)
    AAX_HOST_RELAY (4)
    virtual AAX_Result AddAudioIn (int32_t fieldIndex) = 0;                                                 // 5
    virtual AAX_Result AddAudioOut (int32_t fieldIndex) = 0;                                                // 6
    virtual AAX_Result AddAudioBufferLength (int32_t fieldIndex) = 0;                                       // 7
    AAX_HOST_RELAY (8)
    AAX_HOST_RELAY (9)
    virtual AAX_Result AddSideChainIn (int32_t fieldIndex) = 0;                                             // 10
    virtual AAX_Result AddDataInPort (int32_t fieldIndex, uint32_t packetSize, int32_t portType) = 0;      // 11
    virtual AAX_Result AddAuxOutputStem (int32_t fieldIndex, uint32_t stemFormat, const char* name) = 0;   // 12
    virtual AAX_Result AddPrivateData (int32_t fieldIndex, uint32_t dataSize, uint32_t options) = 0;       // 13
    AAX_HOST_RELAY (14)
    AAX_HOST_RELAY (15)
    virtual AAX_Result AddProcessProc_Native (AAX_CProcessProc proc, IACFUnknown* properties, void* instanceInit,
                                              void* background, int32_t* procID) = 0;                     // 16
    // The TI variant names its procedure, instance-init and background routines as strings inside
    // a named file, where the Native variant passes pointers. Both write the assigned ID through
    // procID.
    virtual AAX_Result AddProcessProc_TI (const char* dllFileName, const char* procName, IACFUnknown* properties,
                                          const char* instanceInit, const char* background, int32_t* procID) = 0; // 17
    // meterIDs points to meterCount consecutive IDs.
    virtual AAX_Result AddMeters (int32_t fieldIndex, const uint32_t* meterIDs, uint32_t meterCount) = 0;  // 18
};

class AAX_IACFComponentDescriptor_V2 : public AAX_IACFComponentDescriptor
{
public:
    AAX_HOST_RELAY (19)
};

class AAX_IACFComponentDescriptor_V3 : public AAX_IACFComponentDescriptor_V2
{
public:
    // Slot 20 takes a caller array procIDs with room for capacity entries.
    virtual AAX_Result AddProcessProcs (IACFUnknown* properties, int32_t* procIDs, uint32_t capacity) = 0;   // 20
};

class AAX_IACFPropertyMap : public IACFUnknown
{
public:
    // GetProperty returns an AAX_CHostBoolean rather than an AAX_Result, and it writes the value
    // through the pointer.
    virtual AAX_CHostBoolean GetProperty (int32_t propertyID, int32_t* value) = 0;    // 3
    virtual AAX_Result AddProperty (int32_t propertyID, int32_t value) = 0;       // 4
    virtual AAX_Result RemoveProperty (int32_t propertyID) = 0;                   // 5
};

class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
public:
    // Slot 7 is written out instead of using the macro, because the macro fixes the result type to
    // ACFRESULT and this slot returns AAX_CHostBoolean.
    AAX_HOST_RELAY (6)
    virtual AAX_CHostBoolean RelaySlot7 (AAX_RelayArg, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg) = 0;   // 7
};

class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2
{
public:
    // The pointer variants mirror slots 3 and 4, but they store and read a const void* instead of
    // an int32.
    virtual AAX_CHostBoolean GetPointerProperty (int32_t propertyID, const void** value) = 0;   // 8
    virtual AAX_Result AddPointerProperty (int32_t propertyID, const void* value) = 0;      // 9
};

class AAX_IACFHostServices : public IACFUnknown
{
public:
    // Slot 3 is a placeholder, so Trace is slot 4.
    AAX_HOST_PLACEHOLDER (3)
    virtual AAX_Result Trace (uint32_t priority, const char* text) = 0;   // 4
};

class AAX_IACFHostServices_V2 : public AAX_IACFHostServices
{
public:
    AAX_HOST_RELAY (5)
};

class AAX_IACFHostServices_V3 : public AAX_IACFHostServices_V2
{
public:
    // Takes the failing file and line, a note and int32 flags.
    virtual AAX_Result HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags) = 0;   // 6
};

class AAX_IACFController : public IACFUnknown
{
public:
    // Named members occupy slots 4 to 6, 10 and 12. Relays fill every other slot from 3 to 19, so
    // V2 starts at 20.
    AAX_HOST_RELAY (3)
    virtual AAX_Result GetSampleRate (float* sampleRate) = 0;          // 4
    virtual AAX_Result GetInputStemFormat (int32_t* format) = 0;       // 5
    virtual AAX_Result GetOutputStemFormat (int32_t* format) = 0;      // 6
    AAX_HOST_RELAY (7)
    AAX_HOST_RELAY (8)
    AAX_HOST_RELAY (9)
    virtual AAX_Result SetSignalLatency (int32_t samples) = 0;         // 10
    AAX_HOST_RELAY (11)
    virtual AAX_Result PostPacket (int32_t fieldIndex, const void* data, uint32_t size) = 0;   // 12
    AAX_HOST_RELAY (13)
    AAX_HOST_RELAY (14)
    AAX_HOST_RELAY (15)
    AAX_HOST_RELAY (16)
    AAX_HOST_RELAY (17)
    AAX_HOST_RELAY (18)
    AAX_HOST_RELAY (19)
};

class AAX_IACFController_V2 : public AAX_IACFController
{
public:
    virtual AAX_Result SendNotification (uint32_t type, const void* data, uint32_t size) = 0;   // 20
    // Slot 21 is a plain relay. Slot 22 is written out because its first parameter is an int64_t*,
    // which the macro's four AAX_RelayArg parameters cannot express.
    AAX_HOST_RELAY (21)
    virtual AAX_Result RelaySlot22 (int64_t* value, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg) = 0;   // 22
    AAX_HOST_RELAY (23)
};

class AAX_IACFController_V3 : public AAX_IACFController_V2
{
public:
    // V3 adds slot 24 as a relay and GetIsAudioSuite as slot 25. The flag is written through the
    // pointer.
    AAX_HOST_RELAY (24)
    virtual AAX_Result GetIsAudioSuite (AAX_CHostBoolean* flag) = 0;   // 25
};

// This class derives from IACFUnknown directly, not from AAX_IACFController_V3, so its two calls
// are slots 3 and 4 of a separate interface. Each CreatePageTable call hands over the page table
// as an IACFUnknown.
class AAX_IACFController_V4 : public IACFUnknown
{
public:
    virtual AAX_Result CreatePageTable1 (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, IACFUnknown* pageTable) = 0;  // 3
    virtual AAX_Result CreatePageTable2 (uint64_t a, uint64_t b, uint32_t c, uint32_t d, IACFUnknown* pageTable) = 0;              // 4
};

// V5 extends V4, so its calls take slots 5 and 6.
class AAX_IACFController_V5 : public AAX_IACFController_V4
{
public:
    virtual AAX_Result CreatePageTable3 (uint64_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                                         IACFUnknown* pageTable) = 0;                                                              // 5
    virtual AAX_Result CreatePageTable4 (uint64_t a, uint32_t b, uint64_t c, uint32_t d, uint32_t e, IACFUnknown* pageTable) = 0;  // 6
};

class AAX_IACFTransport : public IACFUnknown
{
public:
    // Every query writes its answer through pointers and returns an AAX_Result.
    virtual AAX_Result GetCurrentTempo (double* bpm) = 0;                                                  // 3
    virtual AAX_Result GetCurrentMeter (int32_t* numerator, int32_t* denominator) = 0;                     // 4
    virtual AAX_Result IsTransportPlaying (AAX_CHostBoolean* playing) = 0;                                 // 5
    virtual AAX_Result GetCurrentTickPosition (int64_t* ticks) = 0;                                        // 6
    virtual AAX_Result GetCurrentLoopPosition (AAX_CHostBoolean* looping, int64_t* start, int64_t* end) = 0;   // 7
    virtual AAX_Result GetCurrentNativeSampleLocation (int64_t* samples) = 0;                              // 8
    // Here and in slot 10, the outputs come first and the sample position to convert is the last,
    // input parameter.
    virtual AAX_Result GetCustomTickPosition (int64_t* ticks, int64_t samplePosition) = 0;                 // 9
    virtual AAX_Result GetBarBeatPosition (int32_t* bars, int32_t* beats, int64_t* displayTicks, int64_t samplePosition) = 0; // 10
    // Slots 11 and 12 are relays, so V2 starts at slot 13.
    AAX_HOST_RELAY (11)
    AAX_HOST_RELAY (12)
};

class AAX_IACFTransport_V2 : public AAX_IACFTransport
{
public:
    // Slot 13 is written out because it takes a single int64_t* instead of four relay arguments.
    virtual AAX_Result RelaySlot13 (int64_t* samples) = 0;                           // 13
    virtual AAX_Result GetTimeCodeInfo (int32_t* frameRate, int32_t* offset) = 0;    // 14
    AAX_HOST_RELAY (15)
    AAX_HOST_RELAY (16)
};

class AAX_IACFTransport_V3 : public AAX_IACFTransport_V2
{
public:
    // Mirrors GetTimeCodeInfo in slot 14, but with a 64-bit offset in place of the 32-bit one.
    virtual AAX_Result GetHDTimeCodeInfo (int32_t* frameRate, int64_t* offset) = 0;  // 17
};

class AAX_IACFTransport_V4 : public AAX_IACFTransport_V3
{
public:
    AAX_HOST_RELAY (18)
};

class AAX_IACFTransport_V5 : public AAX_IACFTransport_V4
{
public:
    AAX_HOST_RELAY (19)
};

// Starts again from IACFUnknown, so its two relays are slots 3 and 4 of a new interface, not slots
// 20 and 21.
class AAX_IACFTransport_V6 : public IACFUnknown
{
public:
    AAX_HOST_RELAY (3)
    AAX_HOST_RELAY (4)
};

class AAX_IACFAutomationDelegate : public IACFUnknown
{
public:
    // Parameters are named by C-string identifiers, and values travel as double.
    virtual AAX_Result RegisterParameter (const char* identifier) = 0;                  // 3
    virtual AAX_Result UnregisterParameter (const char* identifier) = 0;                // 4
    virtual AAX_Result PostSetValueRequest (const char* identifier, double value) = 0;  // 5
    virtual AAX_Result PostCurrentValue (const char* identifier, double value) = 0;     // 6
    virtual AAX_Result PostTouchRequest (const char* identifier) = 0;                   // 7
    virtual AAX_Result PostReleaseRequest (const char* identifier) = 0;                 // 8
    // Slot 9 is a relay, the last slot of this interface.
    AAX_HOST_RELAY (9)
};

class AAX_IACFViewContainer : public IACFUnknown
{
public:
    // GetType and GetPtr return their values directly rather than an AAX_Result, so these two
    // slots carry no error code.
    virtual int32_t GetType() = 0;                                                      // 3
    virtual void* GetPtr() = 0;                                                         // 4
    virtual AAX_Result GetModifiers (uint32_t* modifiers) = 0;                          // 5
    virtual AAX_Result SetViewSize (const AAX_Point& size) = 0;                         // 6
    virtual AAX_Result HandleParameterMouseDown (const char* identifier, uint32_t modifiers) = 0;   // 7
    virtual AAX_Result HandleParameterMouseDrag (const char* identifier, uint32_t modifiers) = 0;   // 8
    virtual AAX_Result HandleParameterMouseUp (const char* identifier, uint32_t modifiers) = 0;     // 9
};

class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer
{
public:
    AAX_HOST_RELAY (10)
    AAX_HOST_RELAY (11)
    AAX_HOST_RELAY (12)
};

class AAX_IACFViewContainer_V3 : public AAX_IACFViewContainer_V2
{
public:
    AAX_HOST_RELAY (13)
    AAX_HOST_RELAY (14)
};

// Nine relays fill slots 3 to 11, and V2 appends eight more for slots 12 to 19.
class AAX_IACFPageTable : public IACFUnknown
{
public:
    AAX_HOST_RELAY (3)
    AAX_HOST_RELAY (4)
    AAX_HOST_RELAY (5)
    AAX_HOST_RELAY (6)
    AAX_HOST_RELAY (7)
    AAX_HOST_RELAY (8)
    AAX_HOST_RELAY (9)
    AAX_HOST_RELAY (10)
    AAX_HOST_RELAY (11)
};

class AAX_IACFPageTable_V2 : public AAX_IACFPageTable
{
public:
    AAX_HOST_RELAY (12)
    AAX_HOST_RELAY (13)
    AAX_HOST_RELAY (14)
    AAX_HOST_RELAY (15)
    AAX_HOST_RELAY (16)
    AAX_HOST_RELAY (17)
    AAX_HOST_RELAY (18)
    AAX_HOST_RELAY (19)
};

#undef AAX_HOST_PLACEHOLDER
#undef AAX_HOST_RELAY

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

// The host's component factory of a host unknown (one reference, caller releases),
// or null when the unknown is null or offers none.
AAX_IACFHostFactory* AAX_QueryHostFactory (IACFUnknown* host);

// One object made by the factory; null when the factory reports a failure.
template <typename Interface>
inline Interface* AAX_FactoryCreate (AAX_IACFHostFactory* factory, const acfCLSID& clsid, const acfIID& iid)
{
    // A null factory returns null before any call is made.
    if (factory == nullptr)
        return nullptr;

    // Starts as null so that the result never depends on stale memory when the call is skipped.
    void* made = nullptr;

    // The outer is always null here. Any result other than kACFNoError gives null, whatever the
    // factory may have written to made.
    if (factory->FactoryCreate (clsid, nullptr, iid, &made) != kACFNoError)
        return nullptr;

    // The static_cast from void* gives back the pointer typed as Interface. It is right only when
    // iid names an interface laid out as Interface, and nothing here checks that pairing.
    return static_cast<Interface*> (made);
}
