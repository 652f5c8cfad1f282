// The agent views' neighbours (FakeAvNeighbours.h).
#include "support/fakes/FakeAvNeighbours.h"

#include <algorithm>
#include <cstdio>

#include "Engine/Frame/Frame.h"
#include "Engine/Map/MapVis.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstMission.h"
#include "support/fakes/FakeAvCharNeighbours.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvComposite.h"

// Stands in for the model, overlay, frame bus and client calls that the agent views make,
// answering from g_fakeAv and from FakeAvModel scripts. Sequence, point and file queries go
// through ModelOf, which turns a handle into its script. Broadcasts are copied into s_notes, which
// tests drain with the Take functions. FakeAvReset closes the script handles and clears knobs,
// items and notes, but leaves g_fakeAvModelFallbacks, which spans the process.
FakeAvKnobs g_fakeAv;
FakeAvModelFallbacks g_fakeAvModelFallbacks;

namespace {

std::vector<FakeAvNote> s_notes;

// The handles FakeAvModel::Handle made, with their scripts.
struct FakeAvModelRef : CRefObj {};
std::vector<std::pair<HModel, FakeAvModel*>> s_modelRefs;

// A model handled by the ghost fake, a script's handle or a composite's model reads as its
// script; any other is the address of a FakeAvModel.
FakeAvModel* ModelOf(HModel model) {
    // The order matters: the last step takes the handle itself for a FakeAvModel address, so each
    // kind of real handle must be recognised before it.
    for (const auto& ref : s_modelRefs)
        if (ref.first == model) return ref.second;
    if (FakeAvModel* handled = FakeAvHandledModel(model)) return handled;
    FakeAvModel* script = FakeAvCompositeScript(model);
    return script ? script : (FakeAvModel*)(void*)model;
}
FakeAvOverlay* OverlayOf(HMapOverlay overlay) { return (FakeAvOverlay*)(void*)overlay; }

}  // namespace

HModel FakeAvModel::Handle() {
    if (!handle) {
        handle = (HModel)HandleCreate(new FakeAvModelRef, "FakeAvModel", 0, nullptr, nullptr);
        // The table keeps a raw pointer to this script, so the script must stay alive at the same
        // address until FakeAvCloseModelHandles clears the table.
        s_modelRefs.push_back({handle, this});
    }
    return handle;
}

void FakeAvCloseModelHandles() {
    for (const auto& ref : s_modelRefs) HandleClose(HandleOf(ref.first));
    // Entries go together with their handles, or ModelOf could match a closed handle to an old
    // script.
    s_modelRefs.clear();
}

void FakeAvReset() {
    FakeAvCloseModelHandles();
    g_fakeAv = FakeAvKnobs{};
    g_fakeAvItems.clear();
    g_fakeAvEquipped[0] = g_fakeAvEquipped[1] = 0;
    s_notes.clear();
}

std::vector<FakeAvNote> FakeAvTakeNotes() {
    std::vector<FakeAvNote> notes;
    // The swap leaves s_notes empty, so a call returns just the notes made since the previous
    // take.
    notes.swap(s_notes);
    return notes;
}

std::vector<std::string> FakeAvTakeNoteIds() {
    std::vector<std::string> ids;
    // This drains the notes as well, so their labels, texts and words are gone afterwards.
    for (const FakeAvNote& note : FakeAvTakeNotes()) {
        char text[32];
        // The id takes 10 characters, the colon 1, the agent up to 10 and the terminator 1: 22 at
        // most, within the 32.
        snprintf(text, sizeof text, "0x%08x:%u", note.id, note.agent);
        ids.push_back(text);
    }
    return ids;
}

uint32_t FakeAvFrame(float elapsed, const float* eye, const float* target) {
    AvUpdate(elapsed);
    AvSetCamera(eye, target);
    Array<HModel> models;
    uint32_t first = 0, count = 0;
    AvCollectModels(elapsed, &models, &first, &count);
    return count;
}

// --- The frame bus

void FrameBroadcastMsg(uint32_t msgId, void* p1, void*) {
    FakeAvNote note = {};
    note.id = msgId;
    // The id decides how p1 is read: as a label record, a record of pointer-sized words, a record
    // of 32-bit words, or the agent number itself. An id whose p1 is a record needs a branch here,
    // since the last one would keep its address as the agent.
    if (msgId == AV_NOTIFY_LABEL_ADDED || msgId == AV_NOTIFY_LABEL_CHANGED) {
        note.label = *(const IAgentView::LabelNote*)p1;
        note.agent = note.label.agent;
        // The copied label still carries the sender's text pointer; note.text holds characters of
        // its own and stays readable after the broadcast.
        if (note.label.text) note.text = note.label.text;
    } else if (msgId == 0x10000070 || msgId == AV_NOTIFY_FLOAT_TEXT || msgId == AV_NOTIFY_FLOAT_NUMBER ||
               msgId == AV_NOTIFY_FLOAT_ICON) {
        note.agent = *(const uint32_t*)p1;
        if (msgId == AV_NOTIFY_FLOAT_NUMBER || msgId == AV_NOTIFY_FLOAT_ICON) {
            // Pointer-sized words; word 2 a text or 0.
            const uintptr_t* record = (const uintptr_t*)p1;
            // A number record has 11 words and an icon record 10. Each is cut to 32 bits, which
            // keeps the indices of note.words equal to those of the record.
            for (uint32_t i = 0; i < (msgId == AV_NOTIFY_FLOAT_NUMBER ? 11u : 10u); ++i)
                note.words.push_back((uint32_t)record[i]);
            if (record[2]) note.text = (const char16_t*)record[2];
            // Word 2 was a pointer cut to 32 bits, different from run to run; zero lets tests
            // compare the words, and the characters are in note.text.
            note.words[2] = 0;
        }
        if (msgId == AV_NOTIFY_FLOAT_TEXT) {  // {agent, kind, text, colour, a, b}: the text copied
            const uintptr_t* record = (const uintptr_t*)p1;
            note.agent = (uint32_t)record[0];
            note.text = (const char16_t*)record[2];
            // Words 0 and 2 are left out because they are already in note.agent and note.text, so
            // kind is words[0] and colour words[1].
            note.words = {(uint32_t)record[1], (uint32_t)record[3], (uint32_t)record[4], (uint32_t)record[5]};
        }
    } else if (uint32_t count = FakeAvCharNoteWords(msgId)) {
        const uint32_t* words = (const uint32_t*)p1;
        // The count is not zero in this branch, so words[0] below exists.
        note.words.assign(words, words + count);
        note.agent = words[0];
    } else {
        // No record here: the pointer's own value is the agent number.
        note.agent = (uint32_t)(uintptr_t)p1;
    }
    s_notes.push_back(note);
}

// --- Models

void ModelGetFileName(HModel model, uint32_t capacity, char16_t* fileName) {
    const std::u16string& name = ModelOf(model)->fileName;
    // The capacity includes the terminator: with 8, at most 7 characters are copied and the zero
    // lands at index 7 or before. It must be at least 1, since 0 - 1 wraps to a huge count.
    size_t n = std::min<size_t>(name.size(), capacity - 1);
    std::copy(name.begin(), name.begin() + (ptrdiff_t)n, fileName);
    fileName[n] = 0;
}

void ModelGetSequenceIds(HModel model, Array<uint32_t>* ids) {
    for (uint32_t id : ModelOf(model)->sequences) ids->Add(id);
}

void ModelGetActionPointIds(HModel model, Array<uint32_t>* ids) {
    for (uint32_t id : ModelOf(model)->points) ids->Add(id);
}

void ModelGetSequenceRange(HModel model, uint32_t sequenceId, uint32_t* count, uint32_t* first) {
    const std::vector<uint32_t>& ids = ModelOf(model)->sequences;
    // The first match and the total count describe a range only while equal ids are adjacent, as
    // in a sorted list: for {1, 4, 4, 7}, id 4 gives first 1 and count 2.
    auto lo = std::find(ids.begin(), ids.end(), sequenceId);
    *first = (uint32_t)(lo - ids.begin());
    *count = (uint32_t)std::count(ids.begin(), ids.end(), sequenceId);
    // For an absent id the search stops at the end, so first would be the list's size; it is put
    // back to 0.
    if (!*count) *first = 0;
}

int32_t ModelQuerySequence(HModel model, uint32_t index, ModelSequenceInfo* data) {
    FakeAvModel* m = ModelOf(model);
    *data = {};
    // The two lists are checked separately, so a sequence without a scripted length keeps its id
    // and lasts 0 seconds. An index past both gives a zeroed record, and the result is still 0.
    if (index < m->sequences.size()) data->id = m->sequences[index];
    if (index < m->lengths.size()) data->seconds = m->lengths[index];
    return 0;
}

uint32_t ModelGetSequenceTags(HModel model, uint32_t index, Array<ModelSequenceTag>* tags) {
    FakeAvModel* m = ModelOf(model);
    // Tags may be scripted for fewer sequences than the model has; the rest have none. Found tags
    // are appended to what the array already holds, while the result counts just this sequence's.
    if (index >= m->tags.size()) return 0;
    for (const ModelSequenceTag& tag : m->tags[index]) tags->Add(tag);
    return (uint32_t)m->tags[index].size();
}

void ModelSetSequenceFallbacks(uint32_t count, const ModelSequenceFallback* pairs) {
    // The pairs are replaced by each call but the calls add up, so a test can tell whether the
    // fallbacks were given once.
    ++g_fakeAvModelFallbacks.calls;
    g_fakeAvModelFallbacks.pairs.assign(pairs, pairs + count);
}

void ModelGetCylinder(HModel, uint32_t index, float* radius, float* height, float* third) {
    *radius = index == 1 ? 36.0f : 0.0f;
    *height = index == 1 ? 72.0f : 0.0f;
    *third = index == 1 ? g_fakeAv.cylinderBottom : 0.0f;
}

uint32_t ModelGetFileFlags(HModel model) { return ModelOf(model)->fileFlags; }

HModel FakeAvPickModelCreate(float hitAt) {
    FakeAvPickModel* model = new FakeAvPickModel;
    model->hitAt = hitAt;
    return (HModel)HandleCreate(model, "FakeAvPickModel", 0, nullptr, nullptr);
}

uint32_t ModelIntersectRay(HModel model, const float*, const float*, float, float* distance) {
    // The cast is unchecked, so the handle must come from FakeAvPickModelCreate or be a duplicate
    // of one that did.
    const FakeAvPickModel* pick = (const FakeAvPickModel*)HandleGet(HandleOf(model), 0);
    // The distance is both limit and result: with 50 passed in, a model at 30 hits and writes 30,
    // after which one at 40 misses. An equal distance misses too, so the first of two models at
    // the same place wins.
    if (pick->hitAt < 0 || pick->hitAt >= *distance) return 0;
    *distance = pick->hitAt;
    return 1;
}
// Models from files (FakeAvGhostModel.h) keep their placement with its up vector.
void ModelSetPosition(HModel model, const float* position, const float* forward, const float* up) {
    // This check guards the cast below: just the ghost fake's handles have a FakeAvGhostModel
    // behind them, and placements of other models are dropped.
    if (!FakeAvHandledModel(model)) return;
    FakeAvGhostModel* m = (FakeAvGhostModel*)HandleGet(HandleOf(model), 0);
    for (int i = 0; i < 3; ++i) {
        m->position[i] = position[i];
        m->forward[i] = forward[i];
        m->up[i] = up[i];
    }
    m->placed = true;
}
void ModelSetOpacity(HModel, uint32_t) {}

// --- The map

const uint32_t* MapVisGetLevel(uint32_t visType, uint32_t, const uint32_t** end) {
    if (end) *end = nullptr;
    return visType < 2 ? g_fakeAv.visibility[visType] : nullptr;
}

// Closing sets a flag and frees nothing: the handle is the address of a FakeAvOverlay that the
// test owns and can still read.
void MapOverlayClose(HMapOverlay overlay) { OverlayOf(overlay)->closed = true; }
void MapOverlaySetScale(HMapOverlay overlay, float scale) { OverlayOf(overlay)->scale = scale; }
void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha) { OverlayOf(overlay)->alpha = alpha; }
void MapOverlayShow(HMapOverlay overlay) { OverlayOf(overlay)->shown = 1; }
void MapOverlayHide(HMapOverlay overlay) { OverlayOf(overlay)->shown = 0; }

// --- The character and mission clients

uint32_t CharCliPlayerGetAgentId(uint32_t) { return g_fakeAv.ownAgent; }
uint32_t CharCliGetAllegiance(uint32_t) { return g_fakeAv.allegiance; }
uint32_t CharCliMarkerGet(uint32_t marker, uint32_t* record) {
    // Marker 0 is refused first, because a markerId of 0 means that no marker is known and would
    // otherwise match. On success the record must have room for 9 words.
    if (!marker || marker != g_fakeAv.markerId) return 0;
    std::copy(std::begin(g_fakeAv.marker), std::end(g_fakeAv.marker), record);
    return 1;
}
uint32_t MissionCliGetPlayerId() { return g_fakeAv.playerId; }
uint32_t MissionCliGetMap() { return g_fakeAv.mapType; }
uint32_t MissionCliGetMissionId() { return g_fakeAv.missionId; }
bool MissionCliIsObserver() { return false; }
bool MissionCliIsLoginKindSpecial() { return g_fakeAv.loginKindSpecial; }
