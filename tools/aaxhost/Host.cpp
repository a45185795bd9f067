/*
 * Plays the host side of a plug-in module's registration. Every object the module asks for is an
 * Entity owned by the Host, carrying facets whose numbered slots are lambdas over the call's Args.
 * The module starts from hostUnknown and reaches the factory facet's create, which builds
 * collections, effect and component descriptors, property maps, host services and page tables on
 * demand. Slots that matter to the description record their arguments into mDescription, mEffects
 * and mComponents, keyed by the entity called. Other slots return what the test put in answers.
 * Each entity starts with the references the host holds, noted in mHostRefs, for
 * referencesBalanced to compare against the final counts.
 */
#include "Host.h"

#include <algorithm>
#include <cstring>

namespace aaxhost
{
namespace
{
    // The status slots return when a class, interface or feature is not offered.
    constexpr int32_t kNoInterface = static_cast<int32_t> (0x80000004u);

    // Slots return uintptr_t, so status codes go through uint32_t first: -1 becomes 0xffffffff,
    // not a 64-bit all-ones value.
    uintptr_t result (int32_t value) { return static_cast<uintptr_t> (static_cast<uint32_t> (value)); }

    // Produces the name followed by the first count int32 arguments, each after a space.
    std::string field (const char* what, const Args& a, int count)
    {
        std::string text = what;

        for (int n = 0; n < count; ++n)
            text += " " + std::to_string (a.i32 (n));

        return text;
    }
} // namespace

// The first facet added becomes the pointer hostUnknown hands out: the factory facet with
// offerFactory, otherwise DescriptionHost.
Host::Host (HostConfig config) : mConfig (std::move (config))
{
    Entity& host = newEntity ("host", 1);
    mHostEntity = &host;

    if (mConfig.offerFactory)
        addFactoryFacet (host);

    Facet& description = host.addFacet ("DescriptionHost", { ids::descriptionHost });
    // Argument 0 is the feature id and argument 1 is where the result goes. out is cleared before
    // the checks so a refusal never leaves an old pointer there. Only the stem-format feature is
    // answered, and only when the config asks for it.
    description.slots[3] = [this] (Args& a) -> uintptr_t {
        auto** out = a.ptr<void*> (1);
        const Guid& feature = *a.ptr<const Guid> (0);

        if (out == nullptr)
            return result (-1);

        *out = nullptr;

        if (! mConfig.answerFeature || feature != ids::stemFormatFeature)
            return result (kNoInterface);

        // Handed out without a reference: the host keeps the feature object.
        *out = makeFeature().facets.front().get();
        return 0;
    };

    Facet& attributes = host.addFacet ("HostAttributes", { ids::hostAttributes });
    // Only the one attribute key is answered; its size, taken from the config, is written through
    // argument 2.
    attributes.slots[4] = [this] (Args& a) -> uintptr_t {
        if (a.ptr<const Guid> (0) == nullptr || *a.ptr<const Guid> (0) != ids::hostAttributeKey)
            return result (-1);

        *a.ptr<int32_t> (2) = mConfig.hostAttributeSize;
        return 0;
    };
    attributes.slots[5] = [this] (Args& a) -> uintptr_t {
        // The value is copied only into a 4-byte buffer, with argument 3 giving the size; any
        // other size is refused.
        if (a.i32 (3) != 4)
            return result (-1);

        std::memcpy (a.ptr<void> (2), &mConfig.hostAttributeValue, 4);
        return 0;
    };
}

Host::~Host() = default;

void* Host::hostUnknown()
{
    return mHostEntity->facets.front().get();
}

// Entities live behind unique_ptr, so the references returned here stay valid while mEntities
// grows. hostRefs is both the starting count and, in mHostRefs, the count referencesBalanced
// expects at the end.
Entity& Host::newEntity (const std::string& kind, int hostRefs)
{
    mEntities.push_back (std::make_unique<Entity> (*this, kind));
    Entity& entity = *mEntities.back();
    entity.refs = hostRefs;
    mHostRefs[&entity] = hostRefs;
    return entity;
}

void Host::addFactoryFacet (Entity& entity)
{
    Facet& factory = entity.addFacet ("HostFactory", { ids::hostFactory });
    // Arguments 0 and 2 are the class and interface ids, and argument 3 is the out pointer. A
    // withheld interface or an unknown class still makes an entity, but the slot reports
    // kNoInterface with out left null.
    factory.slots[3] = [this] (Args& a) -> uintptr_t {
        auto** out = a.ptr<void*> (3);

        if (out == nullptr)
            return result (-1);

        *out = nullptr;
        bool ok = false;
        Entity& made = create (*a.ptr<const Guid> (0), *a.ptr<const Guid> (2), ok);

        if (! ok)
            return result (kNoInterface);

        *out = made.pointerFor (*a.ptr<const Guid> (2));
        return *out != nullptr ? 0 : result (kNoInterface);
    };
}

// The facet name is copied into each lambda and answers is looked up on every call, so tests can
// set or change answers after the object exists; an unset pair returns 0.
void Host::addRelaySlots (Facet& facet, int first, int last)
{
    for (int slot = first; slot <= last; ++slot)
    {
        const std::string name = facet.name;
        facet.slots[slot] = [this, name, slot] (Args&) -> uintptr_t {
            const auto found = answers.find ({ name, slot });
            return result (found != answers.end() ? found->second : 0);
        };
    }
}

Entity& Host::create (const Guid& clsid, const Guid& iid, bool& ok)
{
    // ok comes from isWithheld before the match, so a known class asked for through a withheld
    // interface is still built, and still counted by referencesBalanced, but the factory reports
    // failure.
    ok = ! isWithheld (iid);
    Entity* made = nullptr;

    if (clsid == ids::collectionClass && iid == ids::collection)
        made = &makeCollection();
    else if (clsid == ids::effectDescriptorClass && iid == ids::effectDescriptor)
        made = &makeEffectDescriptor();
    else if (clsid == ids::componentDescriptorClass && iid == ids::componentDescriptor)
        made = &makeComponentDescriptor();
    else if (clsid == ids::propertyMapClass && iid == ids::propertyMap)
        made = &makePropertyMap();
    else if (clsid == ids::hostServicesClass && (iid == ids::hostServices || iid == ids::hostServicesV2 || iid == ids::hostServicesV3))
        made = &makeHostServices();
    else if (clsid == ids::pageTableClass && (iid == ids::pageTable || iid == ids::pageTableV2))
        made = &makePageTable();

    // An unknown pair of class and interface is logged under slot 3 and answered with a bare
    // object, so the caller always gets a valid entity.
    if (made == nullptr)
    {
        ok = false;
        recordUnexpected ("HostFactory create " + toString (clsid) + " " + toString (iid), 3);
        return makeBareObject ("unknown class");
    }

    return *made;
}

Entity& Host::makeBareObject (const std::string& kind)
{
    // One facet with no interface ids, and one host reference.
    Entity& entity = newEntity (kind, 1);
    entity.addFacet (kind, {});
    return entity;
}

Entity& Host::makeHandOff()
{
    // Created once: every collection forwards its hand-off interface to this same entity.
    if (mHandOff == nullptr)
        mHandOff = &makeBareObject ("hand-off");

    return *mHandOff;
}

Entity& Host::makeCollection()
{
    // No host references: referencesBalanced expects the module to release every reference it
    // takes on a collection.
    Entity& collection = newEntity ("collection", 0);
    Facet& facet = collection.addFacet ("Collection", { ids::collection });
    Entity& handOff = makeHandOff();
    // The hand-off answers collectionHandOff through its first facet, and the collection forwards
    // that interface to it.
    handOff.offered[ids::collectionHandOff] = handOff.facets.front().get();
    collection.forwarded[ids::collectionHandOff] = &handOff;

    facet.slots[7] = [this] (Args& a) -> uintptr_t {
        // The call is logged before the descriptor check, so a failed AddEffect still appears in
        // collectionCalls.
        mDescription.collectionCalls.push_back ("AddEffect " + a.str (0));
        Facet* descriptor = asFacet (a.ptr<void> (1));

        if (descriptor == nullptr)
            return result (-1);

        // The effect record is copied as it stands now. Names, components or meters added to that
        // descriptor later do not reach the description.
        EffectRecord effect = mEffects[descriptor->owner];
        effect.identifier = a.str (0);
        mDescription.effects.push_back (effect);
        return 0;
    };
    facet.slots[8] = [this] (Args& a) -> uintptr_t {
        mDescription.collectionCalls.push_back ("SetManufacturerName " + a.str (0));
        mDescription.maker = a.str (0);
        return 0;
    };
    facet.slots[9] = [this] (Args& a) -> uintptr_t {
        mDescription.collectionCalls.push_back ("AddPackageName " + a.str (0));
        mDescription.packageTitles.push_back (a.str (0));
        return 0;
    };
    facet.slots[10] = [this] (Args& a) -> uintptr_t {
        mDescription.collectionCalls.push_back ("SetPackageVersion " + std::to_string (a.u32 (0)));
        mDescription.packageVersions.push_back (a.u32 (0));
        return 0;
    };
    facet.slots[11] = [this] (Args&) -> uintptr_t {
        mDescription.collectionCalls.push_back ("SetProperties");
        return 0;
    };
    return collection;
}

Entity& Host::makeEffectDescriptor()
{
    Entity& descriptor = newEntity ("effect descriptor", 0);
    Facet& facet = descriptor.addFacet ("EffectDescriptor", { ids::effectDescriptor, ids::effectDescriptorV2 });
    // The entity's address is the key into mEffects; the slot lambdas hold that address rather
    // than the facet.
    const Entity* key = &descriptor;

    facet.slots[3] = [this, key] (Args& a) -> uintptr_t {
        Facet* component = asFacet (a.ptr<void> (0));

        if (component == nullptr)
            return result (-1);

        // The component record is copied into the effect at this call, so fields recorded on the
        // component afterwards are not in the copy.
        mEffects[key].components.push_back (mComponents[component->owner]);
        return 0;
    };
    facet.slots[4] = [this, key] (Args& a) -> uintptr_t { mEffects[key].names.push_back (a.str (0)); return 0; };
    facet.slots[5] = [this, key] (Args& a) -> uintptr_t { mEffects[key].categories.push_back (a.u32 (0)); return 0; };
    facet.slots[7] = [this, key] (Args& a) -> uintptr_t {
        mEffects[key].creators.emplace_back (a.ptr<const void> (0), a.i32 (1));
        return 0;
    };
    // Slot 8 is accepted and ignored.
    facet.slots[8] = [] (Args&) -> uintptr_t { return 0; };
    facet.slots[9] = [this, key] (Args& a) -> uintptr_t {
        mEffects[key].resources.emplace_back (a.i32 (0), a.str (1));
        return 0;
    };
    facet.slots[10] = [this, key] (Args& a) -> uintptr_t {
        MeterRecord meter { a.u32 (0), a.str (1), {} };

        // The meter keeps a snapshot of the map's int properties as they are at this call.
        if (Facet* map = asFacet (a.ptr<void> (2)))
            meter.properties = map->owner->properties;

        mEffects[key].meters.push_back (meter);
        return 0;
    };
    addRelaySlots (facet, 6, 6);
    addRelaySlots (facet, 11, 11);
    return descriptor;
}

Entity& Host::makeComponentDescriptor()
{
    Entity& descriptor = newEntity ("component descriptor", 0);
    Facet& facet = descriptor.addFacet ("ComponentDescriptor",
                                        { ids::componentDescriptor, ids::componentDescriptorV2, ids::componentDescriptorV3 });
    const Entity* key = &descriptor;

    // Each slot made here records its name plus count int32 arguments through field. what points
    // at a string literal, so it outlives the lambda.
    auto addField = [this, key, &facet] (int slot, const char* what, int count) {
        facet.slots[slot] = [this, key, what, count] (Args& a) -> uintptr_t {
            mComponents[key].fields.push_back (field (what, a, count));
            return 0;
        };
    };

    addField (5, "AudioIn", 1);
    addField (6, "AudioOut", 1);
    addField (7, "AudioBufferLength", 1);
    addField (10, "SideChainIn", 1);
    addField (11, "DataInPort", 3);
    addField (13, "PrivateData", 3);

    facet.slots[12] = [this, key] (Args& a) -> uintptr_t {
        mComponents[key].fields.push_back (field ("AuxOutputStem", a, 2) + " " + a.str (2));
        return 0;
    };
    facet.slots[18] = [this, key] (Args& a) -> uintptr_t {
        // Argument 0 is printed first, then as many values as argument 2 gives, read from the
        // uint32_t array at argument 1.
        std::string text = "Meters " + std::to_string (a.i32 (0));

        for (uint32_t n = 0; n < a.u32 (2); ++n)
            text += " " + std::to_string (a.ptr<const uint32_t> (1)[n]);

        mComponents[key].fields.push_back (text);
        return 0;
    };
    // Records the procedure pointer and snapshots the map's int and pointer properties. When
    // argument 4 is non-null, the next procedure id is written through it.
    facet.slots[16] = [this, key] (Args& a) -> uintptr_t {
        ComponentRecord& component = mComponents[key];
        component.nativeProcs.push_back (a.ptr<const void> (0));

        if (Facet* map = asFacet (a.ptr<void> (1)))
        {
            component.properties = map->owner->properties;
            component.pointerProperties = map->owner->pointerProperties;
        }

        if (auto* id = a.ptr<int32_t> (4))
            *id = mNextProcID++;

        return 0;
    };
    facet.slots[17] = [this, key] (Args& a) -> uintptr_t {
        mComponents[key].fields.push_back ("ProcessProc_TI " + a.str (0) + " " + a.str (1));

        if (auto* id = a.ptr<int32_t> (5))
            *id = mNextProcID++;

        return 0;
    };
    facet.slots[20] = [this, key] (Args& a) -> uintptr_t {
        ComponentRecord& component = mComponents[key];

        if (Facet* map = asFacet (a.ptr<void> (0)))
        {
            component.properties = map->owner->properties;
            component.pointerProperties = map->owner->pointerProperties;
        }

        // Ids are written only when the array at argument 1 has room for two, with argument 2
        // giving its size: the first slot gets the next id and the second gets 0.
        if (auto* procIDs = a.ptr<int32_t> (1); procIDs != nullptr && a.u32 (2) >= 2)
        {
            procIDs[0] = mNextProcID++;
            procIDs[1] = 0;
        }

        return 0;
    };
    addRelaySlots (facet, 3, 4);
    addRelaySlots (facet, 8, 9);
    addRelaySlots (facet, 14, 15);
    addRelaySlots (facet, 19, 19);
    return descriptor;
}

Entity& Host::makePropertyMap (std::map<int32_t, int32_t> initial)
{
    Entity& map = newEntity ("property map", 0);
    map.properties = std::move (initial);
    Facet& facet = map.addFacet ("PropertyMap", { ids::propertyMap, ids::propertyMapV2, ids::propertyMapV3 });
    Entity* self = &map;

    // Returns 1 when the property exists and 0 otherwise; the value is written only when argument
    // 1 is non-null.
    facet.slots[3] = [self] (Args& a) -> uintptr_t {
        const auto found = self->properties.find (a.i32 (0));

        if (found == self->properties.end())
            return 0;

        if (auto* value = a.ptr<int32_t> (1))
            *value = found->second;

        return 1;
    };
    facet.slots[4] = [this, self] (Args& a) -> uintptr_t {
        // Writes to ids listed in ignoredPropertyWrites are dropped but still report success.
        if (ignoredPropertyWrites.count (a.i32 (0)) == 0)
            self->properties[a.i32 (0)] = a.i32 (1);

        return 0;
    };
    facet.slots[5] = [this, self] (Args& a) -> uintptr_t {
        if (refusePropertyErase)
            return result (-1);

        // Gives -1 while erasing is refused or when the id is absent, and 0 once the entry is
        // removed.
        return self->properties.erase (a.i32 (0)) != 0 ? 0 : result (-1);
    };
    facet.slots[8] = [self] (Args& a) -> uintptr_t {
        const auto found = self->pointerProperties.find (a.i32 (0));

        if (found == self->pointerProperties.end())
            return 0;

        if (auto* value = a.ptr<const void*> (1))
            *value = found->second;

        return 1;
    };
    facet.slots[9] = [self] (Args& a) -> uintptr_t { self->pointerProperties[a.i32 (0)] = a.ptr<const void> (1); return 0; };
    addRelaySlots (facet, 6, 7);
    return map;
}

Entity& Host::makeHostServices()
{
    Entity& services = newEntity ("host services", 0);
    Facet& facet = services.addFacet ("HostServices", { ids::hostServices, ids::hostServicesV2, ids::hostServicesV3 });

    facet.slots[4] = [this] (Args& a) -> uintptr_t {
        // Each trace keeps argument 0 as its priority and argument 1 as its text.
        traces.push_back ({ a.u32 (0), a.str (1) });
        return 0;
    };
    facet.slots[6] = [this] (Args& a) -> uintptr_t {
        assertions.push_back ({ a.str (0), a.i32 (1), a.str (2), a.i32 (3) });
        return 0;
    };
    addRelaySlots (facet, 5, 5);
    return services;
}

Entity& Host::makeFeature()
{
    // The feature entity is made once and reused by every DescriptionHost query.
    if (mFeature != nullptr)
        return *mFeature;

    // It gets one host reference because DescriptionHost hands it out without adding one.
    Entity& feature = newEntity ("feature", 1);
    mFeature = &feature;
    Facet& facet = feature.addFacet ("FeatureInfo", { ids::featureInfo });

    facet.slots[3] = [this] (Args& a) -> uintptr_t {
        *a.ptr<int32_t> (0) = mConfig.stemFormatSupport;
        return 0;
    };
    facet.slots[4] = [this] (Args& a) -> uintptr_t {
        // Handed out without a reference, like the feature object itself.
        Entity& map = makePropertyMap (mConfig.stemFormatProperties);
        map.refs = 1;
        mHostRefs[&map] = 1;
        *a.ptr<void*> (0) = map.facets.front().get();
        return 0;
    };
    return feature;
}

Entity& Host::makePageTable()
{
    Entity& table = newEntity ("page table", 0);
    Facet& facet = table.addFacet ("PageTable", { ids::pageTable, ids::pageTableV2 });
    // Every slot from 3 to 19 only relays answers.
    addRelaySlots (facet, 3, 19);
    return table;
}

Entity& Host::makeController()
{
    // The controller's facets only relay answers; the factory facet is added last, and only when
    // the config offers it.
    Entity& controller = newEntity ("controller", 1);
    addRelaySlots (controller.addFacet ("Controller", { ids::controller, ids::controllerV2, ids::controllerV3 }), 3, 25);
    addRelaySlots (controller.addFacet ("ControllerPageTables", { ids::controllerV4, ids::controllerV5 }), 3, 6);
    addRelaySlots (controller.addFacet ("AutomationDelegate", { ids::automationDelegate }), 3, 9);
    addRelaySlots (controller.addFacet ("Transport", { ids::transport, ids::transportV2, ids::transportV3,
                                                        ids::transportV4, ids::transportV5 }), 3, 19);
    addRelaySlots (controller.addFacet ("TransportV6", { ids::transportV6 }), 3, 4);

    if (mConfig.offerFactory)
        addFactoryFacet (controller);

    return controller;
}

Entity& Host::makeViewContainer()
{
    Entity& container = newEntity ("view container", 1);
    addRelaySlots (container.addFacet ("ViewContainer", { ids::viewContainer, ids::viewContainerV2, ids::viewContainerV3 }), 3, 14);
    return container;
}

std::vector<Entity*> Host::entities (const std::string& kind) const
{
    // An empty kind selects every entity, in creation order.
    std::vector<Entity*> found;

    for (const auto& entity : mEntities)
        if (kind.empty() || entity->kind == kind)
            found.push_back (entity.get());

    return found;
}

bool Host::referencesBalanced (std::string* report, const std::set<std::string>& ignoredKinds) const
{
    bool balanced = true;

    for (const auto& entity : mEntities)
    {
        if (ignoredKinds.count (entity->kind) != 0)
            continue;

        // at() is enough because newEntity registers every entity in mHostRefs.
        const int expected = mHostRefs.at (entity.get());

        // An entity is unbalanced when its final count differs from the expected one, or when it
        // ever dropped below zero even if it recovered. Each such entity adds a line like
        // "collection: 1 references, expected 0".
        if (entity->refs != expected || entity->everReleasedBelowZero)
        {
            balanced = false;

            if (report != nullptr)
                *report += entity->kind + ": " + std::to_string (entity->refs) + " references, expected "
                         + std::to_string (expected) + (entity->everReleasedBelowZero ? " (released below zero)" : "") + "\n";
        }
    }

    return balanced;
}

bool Host::isWithheld (const Guid& iid) const
{
    // Without offerFactory the factory interface counts as withheld, along with everything in the
    // config's withheld set.
    if (! mConfig.offerFactory && iid == ids::hostFactory)
        return true;

    return mConfig.withheld.count (iid) != 0;
}

void Host::recordCall (const std::string& facet, int slot, const Args& args)
{
    // The calling thread's id is stored with each call.
    calls.push_back ({ facet, slot, args, std::this_thread::get_id() });
}

void Host::recordUnexpected (const std::string& facet, int slot)
{
    unexpected.push_back (facet + " slot " + std::to_string (slot));
}

void Host::recordQuery (const std::string& kind, const Guid& iid)
{
    queries.emplace_back (kind, iid);
}

std::vector<Call> Host::callsTo (const std::string& facet) const
{
    std::vector<Call> found;
    // Matching calls keep the order in which they were recorded.
    std::copy_if (calls.begin(), calls.end(), std::back_inserter (found), [&] (const Call& c) { return c.facet == facet; });
    return found;
}
} // namespace aaxhost
