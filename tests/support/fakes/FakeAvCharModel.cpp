// The link objects' model calls (FakeAvCharModel.h).
#include "support/fakes/FakeAvCharModel.h"

#include <set>

// Answers the model library's calls with recording objects that tests can inspect.
// ModelCreateFromFile makes an object, fills it from g_fakeAvLink and enters its handle in
// s_handles, which the close and duplicate callbacks keep up to date. Calls that record on a model
// look it up in that set first, so a handle made elsewhere changes nothing and reads as null,
// false or 0.
FakeAvLinkKnobs g_fakeAvLink;

namespace {

std::set<HModel> s_handles;
int s_live;

// A closed handle's value may come back for another object.
void CloseProc(HandleRec* rec) { s_handles.erase((HModel)rec); }
void DupProc(HandleRec*, HandleRec* newRec) { s_handles.insert((HModel)newRec); }

}  // namespace

FakeAvLinkModel::FakeAvLinkModel() { ++s_live; }
FakeAvLinkModel::~FakeAvLinkModel() { --s_live; }

// Handles still open are no longer recognised after this, while s_live goes on counting their
// objects until they are destroyed.
void FakeAvLinkReset() {
    g_fakeAvLink = {};
    s_handles.clear();
}

FakeAvLinkModel* FakeAvLinkModelOf(HModel model) {
    return s_handles.count(model) ? (FakeAvLinkModel*)HandleGet(HandleOf(model), 0) : nullptr;
}

int FakeAvLiveLinkModels() { return s_live; }

bool FakeAvLinkScale(HModel model, float scale) {
    FakeAvLinkModel* m = FakeAvLinkModelOf(model);
    if (m) m->scale = scale;
    return m != nullptr;
}

bool ModelPreloadFile(const char16_t*) { return g_fakeAvLink.preloaded; }

HModel ModelCreateFromFile(const char16_t* fileName, const float*, uint32_t, const HGrTexture*) {
    FakeAvLinkModel* model = new FakeAvLinkModel;
    model->path = fileName;
    model->timeLeft = g_fakeAvLink.timeLeft;
    HModel handle = (HModel)HandleCreate(model, "FakeAvLinkModel", 0, CloseProc, DupProc);
    s_handles.insert(handle);
    return handle;
}

void ModelSetLayer(HModel model, uint32_t layer) {
    if (FakeAvLinkModel* m = FakeAvLinkModelOf(model)) m->layer = layer;
}

bool ModelLink(HModel parent, uint32_t key, HModel child, uint32_t flags) {
    FakeAvLinkModel* m = FakeAvLinkModelOf(child);
    if (!m) return false;
    m->parent = parent;
    m->point = key;
    m->linkFlags = flags;
    return true;
}

void ModelUnlink(HModel parent, uint32_t key, HModel child) {
    FakeAvLinkModel* m = FakeAvLinkModelOf(child);
    // Both parent and key must match, so unlinking from an earlier parent leaves a newer link in
    // place.
    if (m && m->parent == parent && m->point == key) m->parent = nullptr;
}

float ModelGetTimeLeft(HModel model) {
    FakeAvLinkModel* m = FakeAvLinkModelOf(model);
    return m ? m->timeLeft : 0;
}

uint32_t ModelGetLinkPoint(HModel) { return g_fakeAvLink.ownPoint; }

float MapGetWaterLevel() { return g_fakeAvLink.waterLevel; }
