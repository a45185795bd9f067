// Host objects as the plug-in sees them: each facet is one component-model interface
// (a table of slots) of an entity, and every call to a slot lands in a handler keyed
// by the slot number. Slot numbers and argument positions come from the published
// interface tables, so a plug-in that calls the wrong slot or passes arguments in
// the wrong order reaches the wrong handler instead of silently "working".
//
// The slot functions take every call as (facet, six integer-class arguments, two
// floating-point arguments): on x86-64 System V integer and floating-point
// arguments travel in separate register banks, so a handler sees the integer and
// pointer arguments in order (i[0] is the first after the object) and the floating
// ones in order (x[0] is the first), whatever their interleaving. Arguments 6 and 7
// of the integer class come from the stack and are valid only where the called
// operation has them.
#pragma once

#include "HostGuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if ! (defined (__x86_64__) && (defined (__linux__) || defined (__APPLE__)))
 #error "The AAX test host's slot tables assume the x86-64 System V calling convention"
#endif

namespace aaxhost
{
class Entity;
class Host;

struct Args
{
    uintptr_t i[7] {};
    double x[2] {};

    template <typename T> T* ptr (int n) const { return reinterpret_cast<T*> (i[n]); }
    int32_t i32 (int n) const   { return static_cast<int32_t> (i[n]); }
    uint32_t u32 (int n) const  { return static_cast<uint32_t> (i[n]); }
    int64_t i64 (int n) const   { return static_cast<int64_t> (i[n]); }
    std::string str (int n) const;   // "" for null
};

using SlotHandler = std::function<uintptr_t (Args&)>;

constexpr int kMaxSlots = 32;

// Result of a call to a slot without a handler.
constexpr int32_t kUnexpectedSlot = -424242;

struct Facet
{
    const void* const* vtable;   // must stay the first member: the plug-in calls through it
    Entity* owner = nullptr;
    std::string name;
    std::map<int, SlotHandler> slots;
};

// One host object with a shared reference count and the interfaces it offers.
class Entity
{
public:
    Entity (Host& host, std::string kind);
    ~Entity();

    Facet& addFacet (const std::string& name, std::vector<Guid> iids);
    Facet* facetFor (const Guid& iid);
    void* pointerFor (const Guid& iid);   // the facet as the plug-in sees it, one reference added

    int32_t query (const Guid& iid, void** out);
    uint32_t addRef();
    uint32_t release();

    Host& host;
    std::string kind;
    int refs = 0;
    bool everReleasedBelowZero = false;
    std::function<void (Entity&)> onRelease;   // called after each release, with the new count

    // Payload the handlers fill; which members matter depends on the kind.
    std::map<int32_t, int32_t> properties;
    std::map<int32_t, const void*> pointerProperties;
    std::vector<std::string> log;   // what a descriptor was told, in order
    std::vector<void*> children;    // facets handed to this object (components, ...)
    std::vector<std::unique_ptr<Facet>> facets;
    std::map<Guid, Facet*> offered;
    std::map<Guid, Entity*> forwarded;   // interfaces another object answers for this one
};

// The facet of a pointer that the plug-in passed back to the host; null when it is
// not one of this host's objects.
Facet* asFacet (const void* pointer);
} // namespace aaxhost
