/*
 * Stands in at link time for the model, texture and post-processing calls, so the code that places
 * props can run without real graphics. Models and textures are ref-counted objects behind handles;
 * the model calls turn a handle back into its object with Get, which asserts on a bad one, then
 * note their arguments or answer from the data declared for the file name. That data is copied
 * into the instance at creation, so a test must declare a file before the model is made. Calls
 * that alter a look also append to one shared text log, which is emptied when it is taken.
 */
#include "support/fakes/FakePropModels.h"

#include <map>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/PostProc.h"

namespace {

// Each key is used both to create a handle and to look it up again, so the two uses must stay
// paired for each handle type.
constexpr uint32_t FAKE_PROP_MODEL_KEY = HandleKey('m', 'd', 'l', ' ');
constexpr uint32_t FAKE_PROP_TEXTURE_KEY = HandleKey('t', 'e', 'x', ' ');

std::map<std::u16string, FakePropModelFile> s_files;
std::string s_log;
// s_created only grows until a reset, while s_live follows construction and destruction and so
// shows instances nobody released.
uint32_t s_created = 0, s_live = 0;
HGrTexture s_surface = nullptr;

class CFakeTexture : public CRefObj {};

// Makes a fresh handle on each call. Only the one stored in s_surface is closed here; the others
// are left to whoever receives them.
HGrTexture NewTexture() {
    return (HGrTexture)HandleCreate(new CFakeTexture, "HGrTexture", FAKE_PROP_TEXTURE_KEY, nullptr, nullptr);
}

class CFakePropModel : public CRefObj {
public:
    CFakePropModel() { ++s_live; }
    ~CFakePropModel() override { --s_live; }
    FakePropModelState state;
    FakePropModelFile file;
};

CFakePropModel* Get(HModel model) {
    ASSERT_TEXT(model, "iModel");
    CFakePropModel* m = (CFakePropModel*)HandleGet(HandleOf(model), FAKE_PROP_MODEL_KEY);
    ASSERT(m);
    return m;
}

}  // namespace

// Leaves s_live alone, because instances that still exist will decrement it when they die; zeroing
// it first would wrap the unsigned count.
void FakePropModelsReset() {
    s_files.clear();
    s_log.clear();
    s_created = 0;
    FakePropModelsClearSurface();
}
void FakePropModelsDeclare(const std::u16string& file, const FakePropModelFile& data) { s_files[file] = data; }
const FakePropModelState& FakePropModelGet(HModel model) { return Get(model)->state; }
std::string FakePropModelsTake() {
    std::string log;
    log.swap(s_log);
    return log;
}
uint32_t FakePropModelsCreated() { return s_created; }
uint32_t FakePropModelsLive() { return s_live; }
// Closes the previous surface first, so a handle from an earlier call must not be used after this
// one. The caller does not close the result either.
HGrTexture FakePropModelsNewSurface() {
    FakePropModelsClearSurface();
    s_surface = NewTexture();
    return s_surface;
}
void FakePropModelsClearSurface() {
    if (s_surface) HandleClose(HandleOf(s_surface));
    s_surface = nullptr;
}

// A file that was not declared still makes a model, with the default cylinder 36, 72, 0 and no ray
// hits. When blits is given, six entries are read from it, and only whether each is null is kept.
HModel ModelCreateFromFile(const char16_t* fileName, const float*, uint32_t flags, const HGrTexture* blits) {
    ASSERT_TEXT(fileName, "fileName");
    CFakePropModel* m = new CFakePropModel;
    m->state.file = fileName;
    m->state.flags = flags;
    for (uint32_t i = 0; i < 6 && blits; ++i) m->state.slots[i] = blits[i] != nullptr;
    auto it = s_files.find(fileName);
    if (it != s_files.end()) m->file = it->second;
    ++s_created;
    return (HModel)HandleCreate(m, "HModel", FAKE_PROP_MODEL_KEY, nullptr, nullptr);
}

// The graphics model a fake instance draws is the instance itself, seen through the ray test.
void ModelUpdate(HModel model, float seconds, Array<HGrModel>* models, uint32_t flags) {
    CFakePropModel* m = Get(model);
    m->state.seconds += seconds;
    ++m->state.updates;
    m->state.updateFlags = flags;
    // Hands out the bare object pointer, not a handle, and takes no reference, so the entry is
    // usable only while the instance lives. GrModelIntersectRay casts it straight back without the
    // check in Get.
    if (models) models->Add((HGrModel)m);
}
uint32_t GrModelIntersectRay(HGrModel model, const MathVec3*, const MathVec3*, float, float* distance, uint32_t) {
    const CFakePropModel* m = (const CFakePropModel*)model;
    // *distance comes in as the limit and goes out as the hit, so a caller can pass it from model
    // to model to find the nearest. With rayHit 40 and a limit of 100 it becomes 40 and 1 is
    // returned; a second model also at 40 then misses, since the hit must be strictly nearer.
    if (m->file.rayHit < 0 || m->file.rayHit >= *distance) return 0;
    *distance = m->file.rayHit;
    return 1;
}

void ModelPlaySequenceById(HModel model, uint32_t sequenceId, uint32_t flags) {
    Get(model)->state.sequence = sequenceId;
    Get(model)->state.sequenceFlags = flags;
}
// Stored squared, so a test that sets 50 must expect 2500 in viewDistSq.
void ModelSetViewDistance(HModel model, float distance) { Get(model)->state.viewDistSq = distance * distance; }
void ModelSetVisValue(HModel model, uint32_t value) { Get(model)->state.visValue = value; }
void ModelSetTextureMode(HModel model, uint32_t mode) { Get(model)->state.textureMode = mode; }
void ModelSetOpacity(HModel model, uint32_t opacity) { Get(model)->state.opacity = opacity; }
void ModelSetLayer(HModel model, uint32_t layer) { Get(model)->state.layer = layer; }
void ModelSetScale(HModel model, float scale) { Get(model)->state.scale = scale; }
// The vectors are dropped; the call to Get remains so that a bad handle still asserts.
void ModelSetPosition(HModel model, const float*, const float*, const float*) { Get(model); }
void ModelGetCylinder(HModel model, uint32_t, float* radius, float* height, float* third) {
    const CFakePropModel* m = Get(model);
    *radius = m->file.cylinder[0], *height = m->file.cylinder[1], *third = m->file.cylinder[2];
}
uint32_t ModelGetFileFlags(HModel model) { return Get(model)->file.fileFlags; }
void ModelGetTexture(HModel model, uint32_t blitTexId, HGrTexture* modelTexture, HGrTexture* sourceTexture) {
    const CFakePropModel* m = Get(model);
    // Ids 1 and 2 map to lookTexture[0] and [1]. The id test comes first, so other ids give null
    // without touching the array. A hit makes a new texture on each call.
    if (modelTexture)
        *modelTexture = (blitTexId == 1 || blitTexId == 2) && m->file.lookTexture[blitTexId - 1] ? NewTexture() : nullptr;
    if (sourceTexture) *sourceTexture = nullptr;
}
void ModelUpdateBlitTexture(HModel model, uint32_t blitTexId) {
    Get(model);
    s_log += "blit " + std::to_string(blitTexId) + "\n";
}
void ModelSetBlitTexture(HModel model, uint32_t blitTexId, HGrTexture texture) {
    // The id indexes slots directly, so it must be 0 to 5. The log line is the same for setting
    // and for clearing a slot; the slot's flag tells them apart.
    Get(model)->state.slots[blitTexId] = texture != nullptr;
    s_log += "surface " + std::to_string(blitTexId) + "\n";
}

HGrTexture GrTextureCreateFromFile(const char16_t* path, uint32_t) {
    ASSERT(path);
    return NewTexture();
}
void GrTextureAdjustColor(HGrTexture texture, float, float, float, float, float) {
    ASSERT(HandleGet(HandleOf(texture), FAKE_PROP_TEXTURE_KEY));
    s_log += "adjust\n";
}
HGrTexture PostProcGetSurface(uint32_t index) { return index == 6 ? s_surface : nullptr; }
uint32_t ModelCollideSweep(HModel model, const MathVec3*, const MathVec3*, float, float* distance, uint32_t* layer) {
    const CFakePropModel* m = Get(model);
    *layer = 0;
    // Same nearest-hit rule as the ray test above. A miss leaves *layer at 0, a value the 1-based
    // layer numbers do not use.
    if (m->file.layerHit < 0 || m->file.layerHit >= *distance) return 0;
    *distance = m->file.layerHit;
    *layer = m->file.layer;
    return 1;
}
uint32_t ModelGetCollisionHeight(HModel model, const MathVec3*, uint32_t layer, float radius, float* height) {
    CFakePropModel* m = Get(model);
    // Noted before the layer is compared, so a test sees the radius even when the query fails. In
    // that case *height is left untouched.
    m->state.heightRadius = radius;
    if (layer != m->file.layer) return 0;
    *height = m->file.height;
    return 1;
}
