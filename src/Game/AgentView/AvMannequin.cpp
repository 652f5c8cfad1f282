/*
 * Keeps a sparse array of standing player figures, each built from an appearance and a list of
 * items. A placement is only stored; the next AvMannequinSet builds the composite and model there,
 * so AvMannequinPlace has to come first. The animation pass then hands out the models near a given
 * point. The entry points share one array of records, where a null slot means that index was never
 * used.
 */
#include "Game/AgentView/AvMannequin.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Composite/Composite.h"

namespace {

constexpr uint32_t MANNEQUIN_LIMIT = 64;
constexpr uint32_t MANNEQUIN_CREATE_FLAGS = 2;
constexpr uint32_t MANNEQUIN_SEQUENCE = 0x8985FC38;
constexpr uint32_t MANNEQUIN_DOWNLOAD_FLAGS = 16;
constexpr float MANNEQUIN_SCALE = 2.5f;
constexpr float MANNEQUIN_DRAW_DISTANCE_SQ = 5000.0f * 5000.0f;
constexpr uint32_t MANIFEST_CHUNK = 64;

// One figure's placement and the two handles it owns. Both handles are null before the first build
// and after Close, while the placement stays.
struct Mannequin {
    float facing[2] = {1, 0};
    float position[3] = {};
    // Where the model stands: a later placement waits for the next build, and culling
    // must follow the model, not the stored placement.
    float modelPosition[3] = {};
    HComposite m_composite = nullptr;
    HModel m_model = nullptr;
};

Array<Mannequin*> s_mannequins;

// The server's index is outside input: an index past the limit is dropped, not trusted.
bool IndexValid(uint32_t index, const char* entry) {
    if (index < MANNEQUIN_LIMIT) return true;
    LogMsgA(2, "%s: mannequin index %u out of range; dropped", entry, index);
    return false;
}

Mannequin* Find(uint32_t index) { return index < s_mannequins.Count() ? s_mannequins[index] : nullptr; }

// Expects an index that passed IndexValid, since the index sizes the array. New slots must come up
// null, as that is what triggers the new record: using 5 first leaves 0 to 4 null, and the loops
// skip them.
Mannequin* GetOrCreate(uint32_t index) {
    s_mannequins.GrowCount(index, true);
    Mannequin*& slot = s_mannequins[index];
    if (!slot) slot = new Mannequin;
    return slot;
}

// Nulls each handle it closes, so a second call does nothing and AvMannequinAnimate skips the
// record until the next build.
void Close(Mannequin* mannequin) {
    if (mannequin->m_composite) {
        HandleClose(HandleOf(mannequin->m_composite));
        mannequin->m_composite = nullptr;
    }
    if (mannequin->m_model) {
        HandleClose(HandleOf(mannequin->m_model));
        mannequin->m_model = nullptr;
    }
}

}  // namespace

void AvMannequinPlace(uint32_t index, const float* position, const float* facing) {
    if (!IndexValid(index, "AvMannequinPlace")) return;
    Mannequin* mannequin = GetOrCreate(index);
    for (int i = 0; i < 3; ++i) mannequin->position[i] = position[i];
    mannequin->facing[0] = facing[0];
    mannequin->facing[1] = facing[1];
}

void AvMannequinSet(uint32_t index, uint32_t appearance, uint32_t count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* colorExtras) {
    if (!IndexValid(index, "AvMannequinSet")) return;
    Mannequin* mannequin = GetOrCreate(index);
    // The old figure goes first, because the build below overwrites both handles and the old ones
    // could no longer be closed.
    Close(mannequin);
    mannequin->m_composite = CpsCreatePlayer(MANNEQUIN_CREATE_FLAGS, 0, appearance, mannequin->position,
                                             &mannequin->m_model, nullptr);
    for (uint32_t i = 0; i < count; ++i) CpsSetComponentItem(mannequin->m_composite, ids[i], colors[i], colorExtras[i]);

    Array<uint32_t> files(MANIFEST_CHUNK);
    CpsAddManifestFiles(count, ids, &files);
    DownloadRequestFiles(files.Count(), files.Ptr(), MANNEQUIN_DOWNLOAD_FLAGS);

    for (int i = 0; i < 3; ++i) mannequin->modelPosition[i] = mannequin->position[i];
    if (!mannequin->m_model) return;
    const float forward[3] = {mannequin->facing[0], mannequin->facing[1], 0};
    ModelSetPosition(mannequin->m_model, mannequin->position, forward);
    ModelPlaySequenceById(mannequin->m_model, MANNEQUIN_SEQUENCE, 0);
    ModelSetScale(mannequin->m_model, MANNEQUIN_SCALE);
}

// Keeps the record, so a later AvMannequinSet without a new placement stands the figure in the
// same spot.
void AvMannequinClear(uint32_t index) {
    if (!IndexValid(index, "AvMannequinClear")) return;
    if (Mannequin* mannequin = Find(index)) Close(mannequin);
}

void AvMannequinAnimate(const float* point, float, Array<HModel>* models) {
    for (uint32_t i = 0; i < s_mannequins.Count(); ++i) {
        Mannequin* mannequin = s_mannequins[i];
        if (!mannequin || !mannequin->m_model) continue;
        float dx = mannequin->modelPosition[0] - point[0], dy = mannequin->modelPosition[1] - point[1],
              dz = mannequin->modelPosition[2] - point[2];
        // The limit itself is out: offsets of 3000, 4000 and 0 give 25,000,000, equal to the
        // limit, and the model is skipped.
        if (dx * dx + dy * dy + dz * dz >= MANNEQUIN_DRAW_DISTANCE_SQ) continue;
        ModelUpdate(mannequin->m_model, 0, nullptr, 0);  // a still pose
        // The list gets a handle of its own, so a later Close here drops only the record's.
        models->Add((HModel)HandleDup(HandleOf(mannequin->m_model)));
    }
}

void AvMannequinShutdown() {
    for (uint32_t i = 0; i < s_mannequins.Count(); ++i) {
        Mannequin* mannequin = s_mannequins[i];
        if (!mannequin) continue;
        Close(mannequin);
        ASSERT(!mannequin->m_composite);
        ASSERT(!mannequin->m_model);
        delete mannequin;
    }
    s_mannequins.Free();
}
