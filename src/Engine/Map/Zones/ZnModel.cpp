// The zone models (read once from their model files, by name) and the ground-cover
// textures registered from the chunk's list. Both live as long as the zones object.

#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Zones/ZnInternal.h"
#include "Engine/Model/Model.h"

namespace IZones {

namespace {

// Keeps two name-keyed lists for the zones: model measurements, read from a file at the first
// request, and ground-cover textures, replaced as a whole at each registration. Names are compared
// without regard to case, and lookups scan the lists in order. The store owns its entries and
// their name copies, so pointers it returns last only until the texture list is replaced or the
// store destroyed.
constexpr float ZN_MODEL_VIEW_DISTANCE = 3000.0f;
constexpr uint32_t ZN_MODEL_FLAG_FADES = 0x40;

// The names come from StrDup and the entries from new, so each is freed its own way.
void ZnCoverTexturesClear(ModelStore* store) {
    for (uint32_t i = 0; i < store->coverTextures.Count(); ++i) {
        MemFree(store->coverTextures[i]->name);
        delete store->coverTextures[i];
    }
    store->coverTextures.SetCount(0);
}

}  // namespace

void ZnModelStoreInit(ModelStore* store) { store->bounds.Reserve(3 * 16); }

void ZnModelStoreDestroy(ModelStore* store) {
    for (uint32_t i = 0; i < store->models.Count(); ++i) {
        MemFree(store->models[i]->name);
        delete store->models[i];
    }
    ZnCoverTexturesClear(store);
    store->models.Free();
    store->coverTextures.Free();
    store->bounds.Free();
}

void ZnCoverTexturesRegister(ModelStore* store, uint32_t count, const char16_t* const* names, const uint8_t* sizes) {
    ZnCoverTexturesClear(store);
    for (uint32_t i = 0; i < count; ++i) {
        // The first entry wins when a name is repeated, and skipped names use up no id.
        if (ZnModelStoreFind(store, names[i])) continue;
        // The low four bits give the size: 5 means 1 << 6 by 1 << 5, or 64 x 32. Values up to 12
        // match the atlas classes; larger ones exceed 512 and end up in an 8 x 8 place.
        const uint32_t k = sizes[i] & 15;
        CoverTexture* texture = new CoverTexture{StrDup(names[i]), store->coverTextures.Count() + 1,
                                                 1u << (3 + (k + 1) / 2), 1u << (3 + k / 2)};
        store->coverTextures.Add(texture);
    }
}

void ZnCoverTexturesGetSizes(const ModelStore* store, uint32_t count, const char16_t* const* names, uint32_t* sizes) {
    for (uint32_t i = 0; i < count; ++i) {
        const CoverTexture* texture = ZnModelStoreFind(store, names[i]);
        ASSERT_TEXT(texture, "ground-cover texture registered");
        sizes[2 * i] = texture->width;
        sizes[2 * i + 1] = texture->height;
    }
}

const CoverTexture* ZnModelStoreFind(const ModelStore* store, const char16_t* name) {
    for (uint32_t i = 0; i < store->coverTextures.Count(); ++i)
        if (!StrCmpI(store->coverTextures[i]->name, name)) return store->coverTextures[i];
    return nullptr;
}

// Reads 16-byte records: a little-endian kind, two floats, and four bytes that are ignored. The
// floats are copied out because the byte pointer may not be aligned.
void ZnModelInfoFromBounds(ModelInfo* info, uint32_t fileFlags, const uint8_t* bounds, uint32_t count) {
    info->flag = (fileFlags & ZN_MODEL_FLAG_FADES) ? 1 : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bounds + 16 * i;
        const uint32_t kind = ByteLoadLe32(r);
        float a, b;
        std::memcpy(&a, r + 4, 4);
        std::memcpy(&b, r + 8, 4);
        if (kind == 0) {
            // Kind 0 supplies a height only while none is known, whereas kind 1 always overwrites
            // it, so a kind 1 height wins in either order.
            if (info->height == 0) info->height = b;
            // The larger of b and 2a is scaled by about 6.79 and held between 3000 and 16000: 300
            // gives about 2036 and becomes 3000, while 1000 gives about 6788.
            const float reach = (b > 2 * a ? b : 2 * a) * 5.2083335f / 0.767327f;
            info->viewDistance = std::fmin(std::fmax(reach, ZN_MODEL_VIEW_DISTANCE), 16000.0f);
        } else if (kind == 1) {
            info->radius = a;
            info->height = b;
        }
    }
}

ModelInfo* ZnModelInfoGetOrCreate(ModelStore* store, const char16_t* name) {
    for (uint32_t i = 0; i < store->models.Count(); ++i)
        if (!StrCmpI(store->models[i]->name, name)) return store->models[i];
    // These defaults stand when the file cannot be loaded. The entry is stored all the same, so a
    // missing file is not tried again.
    ModelInfo* info = new ModelInfo{StrDup(name), 0, 0, ZN_MODEL_VIEW_DISTANCE, 0};
    if (HFile file = ModelLoadCollision(name, nullptr)) {
        uint32_t fileFlags = 0;
        // The buffer is shared between calls and must be empty before each read.
        store->bounds.SetCount(0);
        ModelReadCollision(file, nullptr, &fileFlags, nullptr, &store->bounds);
        HandleClose(HandleOf(file));
        ZnModelInfoFromBounds(info, fileFlags, store->bounds.Ptr(), store->bounds.Count() / 16);
        store->bounds.SetCount(0);
    }
    store->models.Add(info);
    return info;
}

}  // namespace IZones
