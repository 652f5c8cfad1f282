// The mannequins' composite, model and download neighbours (FakeAvComposite.h).
#include "support/fakes/FakeAvComposite.h"
#include "support/fakes/FakeAvGhostModel.h"

#include <set>

#include "Base/Rtl/Array.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "support/fakes/FakeAvGhostModel.h"

// Makes composites and their models as real handles on recording objects, so that a test can read
// back what the views did. CpsCreatePlayer builds both objects and CpsCreateMonsterForAgent goes
// through it; the Cps setters then write to the composite, the Model calls to its model.
// s_modelHandles tells this fake's model handles from the views' other models, and s_last follows
// the newest composite until it is destroyed. FakeAvCompositeReset drops these notes but leaves
// the live counts, which show objects still held.
std::vector<FakeAvDownload> g_fakeAvDownloads;
FakeAvComposite* g_fakeAvLocalPlayer;

namespace {

FakeAvComposite* s_last;
int s_liveComposites;
int s_liveModels;
std::set<HModel> s_modelHandles;  // handles this fake made: other models are the views' own

// The cast is unchecked: pass only a handle on a FakeAvCompositeModel. Calls that may meet other
// models look in s_modelHandles or use dynamic_cast first.
FakeAvCompositeModel* ModelOf(HModel model) { return (FakeAvCompositeModel*)HandleGet(HandleOf(model), 0); }

// Every handle on a model made here is known while open (a closed value may come back for
// another object).
void ModelHandleDup(HandleRec*, HandleRec* newRec) { s_modelHandles.insert((HModel)newRec); }
void ModelHandleClose(HandleRec* rec) { s_modelHandles.erase((HModel)rec); }

}  // namespace

FakeAvCompositeModel::FakeAvCompositeModel() { ++s_liveModels; }
FakeAvCompositeModel::~FakeAvCompositeModel() { --s_liveModels; }
FakeAvComposite::FakeAvComposite() { ++s_liveComposites; }
FakeAvComposite::~FakeAvComposite() {
    --s_liveComposites;
    if (s_last == this) s_last = nullptr;
    // Gives back the reference taken in CpsCreatePlayer; the model lives on while others hold
    // references to it.
    if (model) model->Release();
}

void FakeAvCompositeReset() {
    g_fakeAvDownloads.clear();
    // A composite model handle still open after this no longer yields a script, and ModelSetScale
    // passes it on to FakeAvLinkScale.
    s_modelHandles.clear();
    s_last = nullptr;
    g_fakeAvLocalPlayer = nullptr;
    g_fakeAvPendingBuilds = 0;
}

FakeAvComposite* FakeAvLastComposite() { return s_last; }
int FakeAvLiveComposites() { return s_liveComposites; }
int FakeAvLiveCompositeModels() { return s_liveModels; }

FakeAvModel* FakeAvCompositeScript(HModel model) { return s_modelHandles.count(model) ? &ModelOf(model)->script : nullptr; }
FakeAvComposite* FakeAvCompositeOf(HComposite composite) {
    return (FakeAvComposite*)HandleGet(HandleOf(composite), 0);
}

HComposite CpsCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance, const float position[3],
                           HModel* model, float* scale) {
    FakeAvComposite* composite = new FakeAvComposite;
    composite->flags = flags;
    composite->resolution = resolution;
    composite->appearance = appearance;
    for (int i = 0; i < 3; ++i) composite->position[i] = position[i];
    composite->model = new FakeAvCompositeModel;
    composite->model->AddRef();  // as a real composite, it keeps its model
    if (model) {
        *model = (HModel)HandleCreate(composite->model, "FakeAvCompositeModel", 0, ModelHandleClose, ModelHandleDup);
        // HandleCreate is given callbacks for closing and duplicating only, so the first handle is
        // entered by hand.
        s_modelHandles.insert(*model);
    }
    if (scale) *scale = 1;
    s_last = composite;
    return (HComposite)HandleCreate(composite, "FakeAvComposite", 0, nullptr, nullptr);
}

void CpsSetComponentItem(HComposite composite, uint32_t compositeId, uint32_t color, uint32_t colorExtra) {
    ((FakeAvComposite*)HandleGet(HandleOf(composite), 0))->items.push_back({compositeId, color, colorExtra});
}

// Appends without clearing files: ids 12 and 13 add 120, 121, 130 and 131.
void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files) {
    for (uint32_t i = 0; i < count; ++i) {
        files->Add(ids[i] * 10);
        files->Add(ids[i] * 10 + 1);
    }
}

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
    g_fakeAvDownloads.push_back({std::vector<uint32_t>(baseIds, baseIds + count), flags});
}

void ModelSetPosition(HModel model, const float position[3], const float forward[3]) {
    FakeAvCompositeModel* m = ModelOf(model);
    for (int i = 0; i < 3; ++i) {
        m->position[i] = position[i];
        m->forward[i] = forward[i];
    }
    m->placed = true;
}

void ModelPlaySequenceById(HModel model, uint32_t sequenceId, uint32_t flags) {
    ModelOf(model)->sequence = sequenceId;
    ModelOf(model)->sequenceFlags = flags;
}

void ModelSetScale(HModel model, float scale) {
    // Link models come through this call too, and their recording objects are reached by
    // FakeAvLinkScale; a handle neither side knows is ignored.
    if (s_modelHandles.count(model)) ModelOf(model)->scale = scale;
    else FakeAvLinkScale(model, scale);
}

void ModelUpdate(HModel model, float seconds, Array<HGrModel>*, uint32_t flags) {
    // A script's handle (FakeAvModel::Handle) records nothing.
    if (!dynamic_cast<FakeAvCompositeModel*>((CRefObj*)HandleGet(HandleOf(model), 0))) return;
    // An update of 0 seconds counts in both totals: steps of 0, 0.5 and 0 leave stillUpdates at 2
    // and updates at 3.
    if (seconds == 0) ++ModelOf(model)->stillUpdates;
    ++ModelOf(model)->updates;
    ModelOf(model)->updateFlags = flags;
}

HComposite CpsCreateMonsterForAgent(uint32_t agent, uint32_t classId, const float position[3], HModel* model,
                                    float* scale) {
    // Going through CpsCreatePlayer also makes this the last composite; its flags, resolution and
    // appearance stay 0.
    HComposite handle = CpsCreatePlayer(0, 0, 0, position, model, scale);
    FakeAvCompositeOf(handle)->agent = agent;
    FakeAvCompositeOf(handle)->classId = classId;
    return handle;
}

// slot must be 0 to 8 here and in the two getters that follow, which index nine-entry arrays.
void CpsSetSlotItem(HComposite composite, uint32_t slot, uint32_t itemId, uint32_t) {
    FakeAvCompositeOf(composite)->slots[slot] = itemId;
}

uint32_t CpsGetSlotItem(HComposite composite, uint32_t slot) { return FakeAvCompositeOf(composite)->slots[slot]; }

uint32_t CpsGetSlotClassFlags(HComposite composite, uint32_t slot) {
    return FakeAvCompositeOf(composite)->slotClassFlags[slot];
}

HModel CpsGetSlotModel(HComposite composite, uint32_t slot, uint32_t which) {
    HModel model = slot == 0 ? FakeAvCompositeOf(composite)->mainHand[which ? 1 : 0] : nullptr;
    // Returns a duplicate, so a caller closing it leaves the test's own handle open. Slots other
    // than 0 show no model.
    return model ? (HModel)HandleDup(HandleOf(model)) : nullptr;
}

void CpsSetLocalPlayer(HComposite composite) { g_fakeAvLocalPlayer = composite ? FakeAvCompositeOf(composite) : nullptr; }

uint32_t g_fakeAvPendingBuilds;

void CpsUpdatePending() { ++g_fakeAvPendingBuilds; }

HModel CpsGetModel(HComposite composite) {
    FakeAvComposite* c = FakeAvCompositeOf(composite);
    // Each call opens another handle on the same object, so what is recorded through one shows
    // through all.
    HModel model = (HModel)HandleCreate(c->model, "FakeAvCompositeModel", 0, ModelHandleClose, ModelHandleDup);
    s_modelHandles.insert(model);
    return model;
}

void CpsSetTeamColor(HComposite composite, uint32_t teamColor) { FakeAvCompositeOf(composite)->teamColor = teamColor; }

void CpsSetTabard(HComposite composite, const CpsTabard* tabard, uint32_t teamColor) {
    FakeAvComposite* c = FakeAvCompositeOf(composite);
    // Replaces any earlier tabard with eight words, the team colour last; c->teamColor is left as
    // it was.
    c->tabard = {tabard->mainColor, tabard->patternColor, tabard->emblemColor, tabard->shape,
                 tabard->pattern,   tabard->emblem,       tabard->style,       teamColor};
}

void CpsClearTeamColor(HComposite composite) {
    FakeAvComposite* c = FakeAvCompositeOf(composite);
    c->teamColor = 0;
    c->tabard.clear();
    ++c->teamClears;
}

void CpsSetNpcGeometry(HComposite composite, uint32_t) { ++FakeAvCompositeOf(composite)->npcGeometries; }
