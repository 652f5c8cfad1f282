/*
 * Plays the model library for zone code with handles that carry no geometry. A test first declares
 * collision files and sprites by name; the loaders look those names up, while model creation
 * accepts any name. Calls on a model check its handle first, and updates and opacities are kept
 * for the test to read. All of this is static state shared by the tests of one binary, so
 * FakeZoneModelReset belongs between them.
 */
#include "support/fakes/FakeZoneModel.h"

#include <map>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Model/Model.h"

namespace {

struct Declared {
    uint32_t flags;
    std::vector<FakeZoneModelBounds> records;
};
std::map<std::u16string, Declared> s_files;
struct Sprite {
    std::u16string texture;
    uint32_t colour;
    Coord2u dims;
    uint32_t clusterFlags;
};
std::map<std::u16string, Sprite> s_sprites;
// s_live follows construction and destruction alone, so it also counts models made before the last
// reset.
uint32_t s_live = 0, s_created = 0, s_createdDark = 0;
std::vector<FakeZoneModelUpdate> s_updates;
std::map<HModel, uint32_t> s_opacity;
// Stored without taking a reference: the test keeps this graphics model alive while updates can
// append it.
HGrModel s_drawn = nullptr;
constexpr uint32_t FAKE_ZONE_MODEL_KEY = HandleKey('m', 'd', 'l', 'z');
constexpr uint32_t FAKE_ZONE_FILE_KEY = HandleKey('f', 'l', 'z', 'c');

class CFakeZoneModel : public CRefObj {
public:
    CFakeZoneModel() { ++s_live, ++s_created; }
    ~CFakeZoneModel() override { --s_live; }
};

class CFakeZoneFile : public CRefObj {
public:
    // Points into s_files. Declaring other names does not move the entry, but FakeZoneModelReset
    // destroys it, so read the file before resetting.
    const Declared* declared = nullptr;
};

// The setters and ModelUpdate come through here, so a handle that yields no object under the model
// key stops the test at the call that used it.
void Check(HModel model) { ASSERT(HandleGet(HandleOf(model), FAKE_ZONE_MODEL_KEY)); }

}  // namespace

void FakeZoneModelDeclare(const std::u16string& name, uint32_t flags, const FakeZoneModelBounds* records,
                          uint32_t count) {
    s_files[name] = Declared{flags, std::vector<FakeZoneModelBounds>(records, records + count)};
}

void FakeZoneModelDeclareSprite(const std::u16string& name, const std::u16string& texture, uint32_t colour,
                                Coord2u dims, uint32_t clusterFlags) {
    s_sprites[name] = Sprite{texture, colour, dims, clusterFlags};
}

// Textures are shared by name and packed at the front of the array. Three files using textures A,
// A and B get indices 0, 0 and 1, a count of 2 and a null third texture. A file that was not
// declared gets a null geoset, and its index 0 then means nothing.
void ModelGetClusterInfo(uint32_t fileNameCount, const char16_t* const* fileNames, HGrGeoset* geosets,
                         uint32_t* textureCount, uint32_t* textureIndices, HGrTexture* textures,
                         uint32_t* clusterFlags) {
    std::vector<std::u16string> made;
    for (uint32_t i = 0; i < fileNameCount; ++i) {
        textureIndices[i] = 0;
        clusterFlags[i] = 0;
        auto found = s_sprites.find(fileNames[i]);
        if (found == s_sprites.end()) {
            geosets[i] = nullptr;
            continue;
        }
        const Sprite& sprite = found->second;
        struct V {
            float p[3], n[3], t[2];
        };
        // The triangle is 40 units wide and its tip is at z -40, as up is negative z here.
        const V v[3] = {{{-20, 0, 0}, {0, 0, -1}, {0, 1}}, {{20, 0, 0}, {0, 0, -1}, {1, 1}},
                        {{0, 0, -40}, {0, 0, -1}, {0.5f, 0}}};
        const uint16_t idx[3] = {0, 1, 2};
        geosets[i] = GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, v, 3, idx, 0);
        clusterFlags[i] = sprite.clusterFlags;
        // Ends at the slot of a texture already made, or at the next free one. Each file adds one
        // texture at most, so t stays below fileNameCount.
        uint32_t t = 0;
        while (t < made.size() && made[t] != sprite.texture) ++t;
        if (t == made.size()) {
            std::vector<uint32_t> texels((size_t)sprite.dims.x * sprite.dims.y, sprite.colour);
            uint8_t* level = reinterpret_cast<uint8_t*>(texels.data());
            textures[t] = GrTextureCreate(&level, GR_FORMAT_ARGB8888, sprite.dims, 1, GR_TEXTURE_FORCE_MIP_LEVELS);
            made.push_back(sprite.texture);
        }
        textureIndices[i] = t;
    }
    *textureCount = (uint32_t)made.size();
    // Fills the rest of the array, so the caller finds no uninitialised handle in it.
    for (uint32_t t = *textureCount; t < fileNameCount; ++t) textures[t] = nullptr;
}

void FakeZoneModelReset() {
    s_sprites.clear();
    s_files.clear();
    s_updates.clear();
    s_opacity.clear();
    s_drawn = nullptr;
    // s_live is left out on purpose: models still open will lower it when they close, and clearing
    // it would make the unsigned count wrap.
    s_created = 0;
    s_createdDark = 0;
}

uint32_t FakeZoneModelLive() { return s_live; }
uint32_t FakeZoneModelCreated() { return s_created; }
uint32_t FakeZoneModelCreatedDark() { return s_createdDark; }

HModel ModelCreateFromFile(const char16_t* fileName, const float*, uint32_t flags, const HGrTexture*) {
    ASSERT_TEXT(fileName, "fileName");
    if (flags & FAKE_ZONE_MODEL_CREATE_DARK) ++s_createdDark;
    return (HModel)HandleCreate(new CFakeZoneModel, "HModel", FAKE_ZONE_MODEL_KEY, nullptr, nullptr);
}

void ModelSetLayer(HModel model, uint32_t) { Check(model); }
void ModelSetPosition(HModel model, const float*, const float*, const float*) { Check(model); }
void ModelSetScale(HModel model, float scale) {
    Check(model);
    // Both ends are excluded, and a NaN scale fails too, since its comparisons are false.
    ASSERT(scale > 0 && scale < 10000);
}
void ModelSetImpostorDistance(HModel model, float) { Check(model); }
void ModelSetOpacity(HModel model, uint32_t opacity) {
    Check(model);
    s_opacity[model] = opacity;
}
void ModelUpdate(HModel model, float seconds, Array<HGrModel>* models, uint32_t flags) {
    Check(model);
    s_updates.push_back({model, seconds, flags});
    // With nothing chosen to draw, models is not touched, so the update is recorded and the array
    // stays as it was.
    if (s_drawn) models->Add(s_drawn);
}
const std::vector<FakeZoneModelUpdate>& FakeZoneModelUpdates() { return s_updates; }
void FakeZoneModelClearUpdates() { s_updates.clear(); }
uint32_t FakeZoneModelOpacity(HModel model) {
    auto it = s_opacity.find(model);
    return it == s_opacity.end() ? 256 : it->second;
}
void FakeZoneModelSetDrawn(HGrModel model) { s_drawn = model; }

HFile ModelLoadCollision(const char16_t* fileName, uint32_t* error) {
    auto it = s_files.find(fileName);
    // The error is written on success as well, as 0, so a caller's old value does not survive.
    if (error) *error = it == s_files.end() ? 2 : 0;
    if (it == s_files.end()) return nullptr;
    CFakeZoneFile* file = new CFakeZoneFile;
    file->declared = &it->second;
    return (HFile)HandleCreate(file, "HFile", FAKE_ZONE_FILE_KEY, nullptr, nullptr);
}

void ModelReadCollision(HFile file, uint32_t* skeletonFlags, uint32_t* geometryFlags, Array<uint8_t>*,
                        Array<uint8_t>* cylinders) {
    const CFakeZoneFile* f = (const CFakeZoneFile*)HandleGet(HandleOf(file), FAKE_ZONE_FILE_KEY);
    ASSERT(f);
    // The flags and cylinders outputs may be null. The unnamed array is left untouched, so a test
    // sees no data there.
    if (skeletonFlags) *skeletonFlags = 0;
    if (geometryFlags) *geometryFlags = f->declared->flags;
    if (!cylinders) return;
    for (const FakeZoneModelBounds& r : f->declared->records) {
        // One record is 16 bytes: the kind in little-endian order at 0, then a, b and c as raw
        // float bits at 4, 8 and 12. memcpy avoids reading or writing floats through a byte
        // pointer.
        uint8_t* p = cylinders->AddRaw(16);
        ByteStoreLe32(p, r.kind);
        std::memcpy(p + 4, &r.a, 4);
        std::memcpy(p + 8, &r.b, 4);
        std::memcpy(p + 12, &r.c, 4);
    }
}
