/*
 * Builds the slot table that every facet's vtable points at and routes each call through it. Slots
 * 0 to 2 act on the owning entity as query, addRef and release, and every higher slot is recorded
 * on the host and then passed to that facet's handler for the slot number. All facets of an entity
 * share one reference count, and an interface can be answered by another entity through the
 * forwarded map. A pointer the plug-in hands back is recognised as a host object by comparing its
 * vtable with the shared table.
 */
#include "HostObject.h"
#include "Host.h"

#include <array>
#include <utility>

namespace aaxhost
{
namespace
{
    using SlotFunction = uintptr_t (*) (Facet*, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                        uintptr_t, uintptr_t, double, double);

    // One instantiation per slot number, so the function knows its slot without the plug-in
    // passing it; the switch on the template constant picks the fixed behaviour of slots 0 to 2.
    template <int Slot>
    uintptr_t slotFunction (Facet* facet, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5,
                            uintptr_t a6, uintptr_t a7, double x0, double x1)
    {
        Args args;
        args.i[0] = a1; args.i[1] = a2; args.i[2] = a3; args.i[3] = a4; args.i[4] = a5; args.i[5] = a6; args.i[6] = a7;
        args.x[0] = x0; args.x[1] = x1;

        Entity& entity = *facet->owner;

        switch (Slot)
        {
            // The status is widened through uint32_t, so a negative 32-bit code fills only the low
            // half of the returned register.
            case 0: return static_cast<uintptr_t> (static_cast<uint32_t> (entity.query (*args.ptr<const Guid> (0), args.ptr<void*> (1))));
            case 1: return entity.addRef();
            case 2: return entity.release();
            default: break;
        }

        // Only slots from 3 up reach the call record; query, addRef and release are never recorded
        // here.
        entity.host.recordCall (facet->name, Slot, args);

        const auto handler = facet->slots.find (Slot);

        if (handler == facet->slots.end())
        {
            entity.host.recordUnexpected (facet->name, Slot);
            // A slot without a handler still answers, with a recognisable value, and leaves an
            // entry in the host's unexpected list.
            return static_cast<uintptr_t> (static_cast<uint32_t> (kUnexpectedSlot));
        }

        return handler->second (args);
    }

    template <int... Slots>
    std::array<const void*, sizeof... (Slots)> makeTable (std::integer_sequence<int, Slots...>)
    {
        // The cast to SlotFunction makes every entry have the one signature the dispatch assumes
        // before it is stored as an untyped pointer.
        return { { reinterpret_cast<const void*> (static_cast<SlotFunction> (&slotFunction<Slots>))... } };
    }

    const void* const* theSlotTable()
    {
        // Built once, so every facet shares the same table address, which asFacet relies on to
        // tell host objects from foreign pointers.
        static const auto table = makeTable (std::make_integer_sequence<int, kMaxSlots>());
        return table.data();
    }
} // namespace

std::string Args::str (int n) const
{
    const char* text = ptr<const char> (n);
    return text != nullptr ? text : "";
}

Entity::Entity (Host& h, std::string k) : host (h), kind (std::move (k)) {}
Entity::~Entity() = default;

Facet& Entity::addFacet (const std::string& name, std::vector<Guid> iids)
{
    auto facet = std::make_unique<Facet>();
    facet->vtable = theSlotTable();
    facet->owner = this;
    facet->name = name;

    // A later facet that lists the same interface ID replaces the earlier one in the offered map.
    for (const auto& iid : iids)
        offered[iid] = facet.get();

    facets.push_back (std::move (facet));
    return *facets.back();
}

Facet* Entity::facetFor (const Guid& iid)
{
    // The withheld check comes first, so even the unknown interface can be refused.
    if (host.isWithheld (iid))
        return nullptr;

    const auto found = offered.find (iid);

    if (found != offered.end())
        return found->second;

    // The unknown interface, unless a facet offers it explicitly, is answered by the first facet
    // added.
    if (iid == ids::unknown && ! facets.empty())
        return facets.front().get();

    return nullptr;
}

void* Entity::pointerFor (const Guid& iid)
{
    Facet* facet = facetFor (iid);

    if (facet == nullptr)
        return nullptr;

    // The reference is counted on the entity, not on the facet, so every facet of an object shares
    // one count.
    addRef();
    return facet;
}

int32_t Entity::query (const Guid& iid, void** out)
{
    host.recordQuery (kind, iid);

    if (out == nullptr)
        return static_cast<int32_t> (0x80004003u);

    const auto other = forwarded.find (iid);

    // A forwarded interface is answered by the other entity, which takes the added reference,
    // unless the host withholds that ID.
    if (other != forwarded.end() && ! host.isWithheld (iid))
        *out = other->second->pointerFor (iid);
    else
        *out = pointerFor (iid);

    // A null result gives the failure code for a missing interface, and a non-null one gives 0.
    return *out != nullptr ? 0 : static_cast<int32_t> (0x80000004u);
}

uint32_t Entity::addRef()
{
    return static_cast<uint32_t> (++refs);
}

uint32_t Entity::release()
{
    // The count may go below zero. The flag keeps that fact after later addRefs bring the count
    // back up.
    if (--refs < 0)
        everReleasedBelowZero = true;

    const int left = refs;

    // The callback runs after the decrement, on every release including those that reach zero or
    // below.
    if (onRelease)
        onRelease (*this);

    return static_cast<uint32_t> (left);
}

Facet* asFacet (const void* pointer)
{
    if (pointer == nullptr)
        return nullptr;

    auto* facet = static_cast<const Facet*> (pointer);

    // Any pointer whose first word is not the shared slot table is treated as foreign.
    if (facet->vtable != theSlotTable())
        return nullptr;

    return const_cast<Facet*> (facet);
}
} // namespace aaxhost
