// A test AAX host: the host objects a plug-in meets while it is described (factory,
// collection, descriptors, property maps, description host, feature info, host
// services) and at run time (controller, transport, automation delegate, view
// container, page tables), with a record of every call and of the description.
#pragma once

#include "HostObject.h"

#include <set>
#include <thread>

namespace aaxhost
{
struct Call
{
    std::string facet;
    int slot;
    Args args;
    std::thread::id thread;   // the thread the plug-in called on
};

struct Trace
{
    uint32_t priority;
    std::string text;
};

struct Assertion
{
    std::string file;
    int32_t line;
    std::string condition;
    int32_t flags;
};

struct ComponentRecord
{
    std::vector<std::string> fields;                 // e.g. "AudioIn 0", "PrivateData 4 8 0"
    std::map<int32_t, int32_t> properties;           // of the map given with the process procedure
    std::map<int32_t, const void*> pointerProperties;
    std::vector<const void*> nativeProcs;
};

struct MeterRecord
{
    uint32_t id;
    std::string name;
    std::map<int32_t, int32_t> properties;
};

struct EffectRecord
{
    std::string identifier;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<std::pair<const void*, int32_t>> creators;
    std::vector<std::pair<int32_t, std::string>> resources;
    std::vector<MeterRecord> meters;
    std::vector<ComponentRecord> components;
};

struct Description
{
    std::vector<EffectRecord> effects;
    std::vector<std::string> collectionCalls;   // "AddEffect com.x", "SetManufacturerName Tarvexa", ...
    std::string maker;
    std::vector<std::string> packageTitles;
    std::vector<uint32_t> packageVersions;
};

struct HostConfig
{
    bool offerFactory = true;
    std::set<Guid> withheld;                   // interfaces that no object of this host offers
    bool answerFeature = true;                 // the description host hands out a feature object
    int32_t stemFormatSupport = 2;             // FetchSupport answer (4: per stem format, from the properties)
    std::map<int32_t, int32_t> stemFormatProperties;
    int32_t hostAttributeSize = 4;
    uint32_t hostAttributeValue = 0x00012345;
};

class Host
{
public:
    explicit Host (HostConfig config = {});
    ~Host();

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    // The unknown given to ACFStartup and ACFRegisterPlugin; the host holds one reference.
    void* hostUnknown();
    Entity& hostEntity() { return *mHostEntity; }

    // Run-time host objects (the host holds one reference of each).
    Entity& makeController();      // controller V1-V5, automation delegate, factory for page tables
    Entity& makeViewContainer();   // view container V1-V3
    Entity& makeBareObject (const std::string& kind);   // offers nothing but the unknown

    // Every object the host made or holds.
    std::vector<Entity*> entities (const std::string& kind = {}) const;

    // True when every object is back at the references the host itself holds and no
    // object was released more often than referenced.
    bool referencesBalanced (std::string* report = nullptr, const std::set<std::string>& ignoredKinds = {}) const;

    bool isWithheld (const Guid& iid) const;

    const Description& description() const { return mDescription; }
    const HostConfig& config() const       { return mConfig; }

    std::vector<Call> calls;
    std::vector<Trace> traces;
    std::vector<Assertion> assertions;
    std::vector<std::string> unexpected;
    std::vector<std::pair<std::string, Guid>> queries;

    // Property maps of this host ignore writes of these IDs and, when set, refuse every erase.
    std::set<int32_t> ignoredPropertyWrites;
    bool refusePropertyErase = false;

    // Result a run-time slot answers with, per facet and slot (0 when not set).
    std::map<std::pair<std::string, int>, int32_t> answers;

    void recordCall (const std::string& facet, int slot, const Args& args);
    void recordUnexpected (const std::string& facet, int slot);
    void recordQuery (const std::string& kind, const Guid& iid);

    std::vector<Call> callsTo (const std::string& facet) const;

    // Objects made through the factory, by kind, in order of creation.
    Entity& create (const Guid& clsid, const Guid& iid, bool& ok);

private:
    Entity& newEntity (const std::string& kind, int hostRefs);
    void addFactoryFacet (Entity& entity);
    void addRelaySlots (Facet& facet, int first, int last);

    Entity& makeCollection();
    Entity& makeEffectDescriptor();
    Entity& makeComponentDescriptor();
    Entity& makePropertyMap (std::map<int32_t, int32_t> initial = {});
    Entity& makeHostServices();
    Entity& makeFeature();
    Entity& makeHandOff();
    Entity& makePageTable();

    HostConfig mConfig;
    Description mDescription;
    std::vector<std::unique_ptr<Entity>> mEntities;
    std::map<const Entity*, int> mHostRefs;
    Entity* mHostEntity = nullptr;
    Entity* mFeature = nullptr;
    Entity* mHandOff = nullptr;
    std::map<const Entity*, EffectRecord> mEffects;
    std::map<const Entity*, ComponentRecord> mComponents;
    int32_t mNextProcID = 1;
};
} // namespace aaxhost
