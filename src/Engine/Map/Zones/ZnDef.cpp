// Zone definitions: what grows in a zone, layer by layer, and the store that hands out
// their ids. A definition lives while a zone refers to it and until the next purge.

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Zones/ZnInternal.h"

namespace IZones {

namespace {

// Builds zone definitions and keeps them in a table indexed by id, where slot 0 stays null so that
// id 0 can ask ZnDefCreate to pick one. ZnDefStoreInit has to run first, as it adds that slot and
// ZnDefPurge asserts that the table has it. Creation copies the caller's fields into arrays the
// definition owns and points its layers into them. Dropping the last reference deletes nothing:
// ZnDefPurge does that later and puts the id on freeIds for reuse.
constexpr uint32_t s_levelBase[ZONE_LEVEL_COUNT] = {1920, 4416, 7296, 12288, 15360};
constexpr uint32_t s_fade[3] = {500, 1000, 2000};

template <typename T>
void ZnArrayZeroed(Array<T>* array, uint32_t count) {
    array->SetCount(count);
    if (count) std::memset((void*)array->Ptr(), 0, (size_t)count * sizeof(T));
}

}  // namespace

// Picks the finest level whose cell size times 0.1 is above the radius; a radius too large for
// every level gets the coarsest one.
uint32_t ZnLayerMipLevel(float radius) {
    for (uint32_t level = 0; level < ZONE_LEVEL_COUNT; ++level)
        if (radius < ZN_CELL * (float)(1u << level) * 0.1f) return level;
    return ZONE_LEVEL_COUNT - 1;
}

// Signed arithmetic lets the fade exceed the base, and half the base is the floor. With detail 1,
// level 0 and fade class 2, 1920 - 2000 is -80, so the result is 960; class 0 gives 1420. Classes
// from 3 up count as class 1.
float ZnLayerDistance(uint32_t detail, uint32_t mipLevel, uint32_t fadeClass) {
    const int32_t base = (int32_t)(mipLevel == 0 && detail > 1 ? detail * 3840 : detail * s_levelBase[mipLevel]);
    const int32_t fade = (int32_t)s_fade[fadeClass >= 3 ? 1 : fadeClass];
    return (float)(base / 2 > base - fade ? base / 2 : base - fade);
}

void ZnDefStoreInit(DefStore* store) { store->m_defArray.Add(nullptr); }

void ZnDefStoreDestroy(DefStore* store) {
    ZnDefPurge(store);
    // The purge spares referenced definitions, so every reference must be released before the
    // store goes, or this assert fires.
    for (uint32_t i = 1; i < store->m_defArray.Count(); ++i) ASSERT_TEXT(!store->m_defArray[i], "!*ptr");
    store->m_defArray.Free();
    store->freeIds.Free();
}

// An id past the end of the table counts as free because ZnDefCreate grows the table with null
// slots until it reaches the id.
bool ZnDefIdUsable(const DefStore* store, uint32_t id) {
    return id == 0 || (id <= ZN_MAX_DEF_ID && (id >= store->m_defArray.Count() || !store->m_defArray[id]));
}

ZoneDef* ZnDefCreate(DefStore* store, uint32_t id, uint32_t detail, const DefFields& f, const char16_t* const* names) {
    if (!f.modelCount) LogMsgA(LOG_PERF, "Zones: Zone id #%d has zero models", (int)id);
    if (!id) {
        if (store->freeIds.Count()) {
            id = *store->freeIds.Top();
            store->freeIds.SetCount(store->freeIds.Count() - 1);
        } else {
            id = store->m_defArray.Count();
        }
    }
    while (store->m_defArray.Count() <= id) store->m_defArray.Add(nullptr);
    ASSERT_TEXT(!store->m_defArray[id], "!m_defArray[id]");

    ZoneDef* def = new ZoneDef{};
    store->m_defArray[id] = def;
    def->id = id;
    def->layerCount = f.layerCount;
    const uint32_t m = f.modelCount;
    if (m) {
        def->weights.Copy(f.weights, m);
        def->flags.Copy(f.flags, m);
    }
    ZnArrayZeroed(&def->records, m);
    ZnArrayZeroed(&def->viewDistances, m);
    // All characters go in before a pointer is taken, since adding may move the buffer. For "ab"
    // and "c" it holds a, b, 0, c, 0, and the second loop finds the names at offsets 0 and 3.
    for (uint32_t i = 0; i < m; ++i) def->nameChars.AddN(names[i], StrLen(names[i]) + 1);
    def->names.SetCount(m);
    const char16_t* chars = def->nameChars.Ptr();
    for (uint32_t i = 0; i < m; ++i) {
        def->names[i] = chars;
        chars += StrLen(chars) + 1;
    }
    ZnArrayZeroed(&def->layers, f.layerCount);
    uint32_t first = 0;
    for (uint32_t l = 0; l < f.layerCount; ++l) {
        Layer& layer = def->layers[l];
        layer.mipLevel = ZnLayerMipLevel(f.radius[l]);
        layer.fadeClass = f.fadeClass[l];
        layer.distance = ZnLayerDistance(detail, layer.mipLevel, layer.fadeClass);
        layer.radius = f.radius[l];
        layer.keepOut = f.keepOut[l];
        layer.density = f.density[l];
        layer.scale = f.scale[l];
        ASSERT_TEXT(layer.scale >= 0 && layer.scale <= 0.5f, "curr->scale >= 0 && curr->scale <= 0.5f");
        layer.pattern = f.pattern[l];
        layer.modelCount = f.modelCounts[l];
        ASSERT(first + layer.modelCount <= m);
        // Layers take consecutive slices: model counts 2 and 3 start at 0 and 2. The pointers are
        // borrowed, so the definition's arrays must not be resized afterwards.
        layer.weights = def->weights.Ptr() + first;
        layer.flags = def->flags.Ptr() + first;
        layer.names = def->names.Ptr() + first;
        layer.records = def->records.Ptr() + first;
        layer.viewDistances = def->viewDistances.Ptr() + first;
        first += layer.modelCount;
    }
    return def;
}

void ZnDefAddRef(ZoneDef* def) { ++def->refCount; }

void ZnDefRelease(ZoneDef* def) {
    ASSERT_TEXT(def->refCount, "def->refCount");
    --def->refCount;
}

void ZnDefDelete(DefStore* store, uint32_t id) {
    ASSERT(id && id < store->m_defArray.Count() && store->m_defArray[id] && !store->m_defArray[id]->refCount);
    delete store->m_defArray[id];
    store->m_defArray[id] = nullptr;
    store->freeIds.Add(id);
}

void ZnDefPurge(DefStore* store) {
    ASSERT_TEXT(store->m_defArray.Count(), "m_defArray.Count()");
    // Deleting only nulls the slot and leaves the count alone, so the loop can delete as it goes.
    for (uint32_t id = 1; id < store->m_defArray.Count(); ++id)
        if (store->m_defArray[id] && !store->m_defArray[id]->refCount) ZnDefDelete(store, id);
}

// The names added point into each definition's nameChars and die with it. Entries already in out
// take part in the duplicate test.
void ZnDefCollectCoverNames(const DefStore* store, bool referencedOnly, Array<const char16_t*>* out) {
    for (uint32_t id = 1; id < store->m_defArray.Count(); ++id) {
        const ZoneDef* def = store->m_defArray[id];
        if (!def || (referencedOnly && !def->refCount)) continue;
        for (uint32_t l = 0; l < def->layerCount; ++l) {
            const Layer& layer = def->layers[l];
            if (layer.mipLevel) continue;
            for (uint32_t i = 0; i < layer.modelCount; ++i) {
                bool seen = false;
                for (uint32_t k = 0; k < out->Count() && !seen; ++k) seen = !StrCmpI((*out)[k], layer.names[i]);
                if (!seen) out->Add(layer.names[i]);
            }
        }
    }
}

}  // namespace IZones
