// The models the agent views make from files (FakeAvGhostModel.h).
#include "support/fakes/FakeAvGhostModel.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "support/CallLog.h"

// Makes models from files, and composite items, as real handles on recording objects;
// g_fakeAvGhost and g_fakeAvLink decide how a model from a file starts out. FakeAvGhostModelCreate
// is the one place objects are made; it enters the handle in s_handles, and OnClose and OnDup keep
// that set matching the open handles. Calls that need the object find it through Of, which gives
// null for a model made elsewhere. Links are also listed in g_fakeAvGhost, and parameters set on
// other models go to the call log.
FakeAvGhostKnobs g_fakeAvGhost;
FakeAvLinkKnobs g_fakeAvLink;

namespace {

// Every open handle on a model made here; a duplicate is one more.
std::set<HHandle> s_handles;
int s_live;  // objects made here and alive

void OnClose(HandleRec* rec) { s_handles.erase(rec); }
void OnDup(HandleRec*, HandleRec* rec) { s_handles.insert(rec); }

FakeAvGhostModel* Of(HModel model) {
    // Looked up before HandleGet, so another kind of object is never cast to FakeAvGhostModel.
    if (!s_handles.count(HandleOf(model))) return nullptr;
    return (FakeAvGhostModel*)HandleGet(HandleOf(model), 0);
}

}  // namespace

FakeAvGhostModel::FakeAvGhostModel() { ++s_live; }
FakeAvGhostModel::~FakeAvGhostModel() { --s_live; }

// s_handles and s_live are left alone, so models still open are recognised and counted after a
// reset.
void FakeAvGhostReset() {
    g_fakeAvGhost = FakeAvGhostKnobs{};
    g_fakeAvLink = FakeAvLinkKnobs{};
}
void FakeAvLinkReset() { g_fakeAvLink = FakeAvLinkKnobs{}; }
FakeAvLinkModel* FakeAvLinkModelOf(HModel model) { return Of(model); }
int FakeAvLiveLinkModels() { return s_live; }

bool FakeAvLinkScale(HModel model, float scale) {
    FakeAvGhostModel* object = Of(model);
    if (object) object->scale = scale;
    return object != nullptr;
}

HModel FakeAvGhostModelCreate(FakeAvGhostModel** model) {
    FakeAvGhostModel* object = new FakeAvGhostModel;
    HHandle handle = HandleCreate(object, "FakeAvGhostModel", 0, OnClose, OnDup);
    s_handles.insert(handle);
    if (model) *model = object;
    return (HModel)handle;
}

FakeAvModel* FakeAvHandledModel(HModel model) {
    FakeAvGhostModel* object = Of(model);
    return object ? &object->data : nullptr;
}

bool ModelPreloadFile(const char16_t* fileName) {
    g_fakeAvGhost.preloads.push_back(fileName);
    return g_fakeAvGhost.preloadReady;
}

HModel ModelCreateFromFile(const char16_t* fileName, const float*, uint32_t flags, const HGrTexture*) {
    FakeAvGhostModel* object;
    HModel model = FakeAvGhostModelCreate(&object);
    object->data.fileName = fileName;
    object->path = fileName;
    // The knobs are copied now, so changing them later affects new models only; a test alters an
    // existing one through its object.
    object->timeLeft = g_fakeAvLink.timeLeft;
    object->buildFlags = flags;
    object->emitterLife = g_fakeAvGhost.emitterLife;
    object->linkPoint = g_fakeAvGhost.linkPoint;
    object->data.fileFlags = g_fakeAvGhost.fileFlags;
    object->skeletonFlags = g_fakeAvGhost.skeletonFlags;
    // Ready unless its path is on the unready list; path therefore has to be set before this.
    object->ready = std::find(g_fakeAvGhost.unready.begin(), g_fakeAvGhost.unready.end(), object->path) ==
                    g_fakeAvGhost.unready.end();
    // CpsCreateItemModel doesn't touch lastCreated, so it keeps pointing at the last model made
    // from a file.
    g_fakeAvGhost.lastCreated = object;
    return model;
}

void ModelSetLayer(HModel model, uint32_t layer) {
    if (FakeAvGhostModel* object = Of(model)) object->layer = layer;
}
uint32_t ModelGetLinkPoint(HModel model) {
    FakeAvGhostModel* object = Of(model);
    return object ? object->linkPoint : 0;
}
uint32_t ModelGetSkeletonFileFlags(HModel model) { return Of(model)->skeletonFlags; }
bool ModelIsReady(HModel model) {
    FakeAvGhostModel* object = Of(model);
    return object && object->ready;
}

bool ModelLink(HModel parent, uint32_t key, HModel child, uint32_t flags) {
    FakeAvGhostModel* object = Of(child);
    // Noted for unknown children too, with an empty path. The parent goes in as its object, not
    // its handle, so links through two handles on one parent compare equal.
    g_fakeAvGhost.links.push_back({key, flags, object ? object->path : u"", HandleGet(HandleOf(parent), 0)});
    if (object) {
        object->parent = parent;
        object->point = key;
        object->linkFlags = flags;
    }
    return true;
}

void ModelUnlink(HModel parent, uint32_t key, HModel child) {
    FakeAvGhostModel* object = Of(child);
    // An unlink naming an old parent or another key leaves the present link; point and linkFlags
    // keep their values either way.
    if (object && object->parent == parent && object->point == key) object->parent = nullptr;
}

float ModelGetTimeLeft(HModel model) {
    FakeAvGhostModel* object = Of(model);
    return object ? object->timeLeft : 0;
}

float ModelGetEmitterLife(HModel model, int hide) {
    FakeAvGhostModel* object = Of(model);
    if (hide) ++object->emitterStops;
    return object->emitterLife;
}

// The views' own models record their parameters in the call log.
void ModelSetParam(HModel model, uint32_t index, const float value[4]) {
    // A model made here keeps the latest value for each index and logs nothing.
    if (FakeAvGhostModel* object = Of(model)) {
        for (int i = 0; i < 4; ++i) object->params[index][i] = value[i];
        return;
    }
    char text[96];
    snprintf(text, sizeof text, "ModelSetParam %u %g %g %g %g", index, (double)value[0], (double)value[1],
             (double)value[2], (double)value[3]);
    CallLogAdd(text);
}

void ModelSetPositionOnly(HModel model, const float position[3]) {
    if (FakeAvGhostModel* object = Of(model)) {
        for (int i = 0; i < 3; ++i) object->position[i] = position[i];
        object->placed = true;
    }
}

void ModelGetActionPoints(HModel model, uint32_t key, Array<MathVec3>* positions, Array<MathVec3>*) {
    FakeAvGhostModel* object = Of(model);
    if (!object) return;
    // Adds each point with this key in list order, so a key listed twice gives two positions; the
    // second array is left as it was.
    for (const auto& point : object->actionPoints)
        if (point.first == key) positions->Add(point.second);
}

void ModelGetTexture(HModel, uint32_t, HGrTexture* modelTexture, HGrTexture* sourceTexture) {
    *modelTexture = nullptr;
    if (sourceTexture) *sourceTexture = nullptr;
}

float MapGetWaterLevel() { return g_fakeAvLink.waterLevel; }
uint32_t MapGetWaterMode() { return g_fakeAvLink.waterMode; }

// A composite item is a model of its own, named after the item.
HModel CpsCreateItemModel(uint32_t itemId, const float position[3]) {
    FakeAvGhostModel* object;
    HModel model = FakeAvGhostModelCreate(&object);
    std::string name = "item " + std::to_string(itemId);
    // Widens the text character by character, which works because it is plain ASCII: item 42 gets
    // the path "item 42".
    object->path = std::u16string(name.begin(), name.end());
    object->data.fileName = object->path;
    for (int i = 0; i < 3; ++i) object->position[i] = position[i];
    return model;
}
