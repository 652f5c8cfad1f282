// Animation events: sound events start a 3-D sound at a point of the model when a sequence
// passes their time, model events create another model file and link it; the sounds follow
// the model until the sound system reports them ended, and every sound of the model takes
// the owner's sound script parameters. Game thread only.

#include <algorithm>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t MODEL_EVENT_SOUND_FLAGS = 0x801;
constexpr uint32_t MODEL_EVENT_SOUND_INTERFACE = 0x2000;  // added for interface models
constexpr int32_t MODEL_EVENT_PERMANENT = 0x7FFFFFFF;     // attached at build, never fired
constexpr uint32_t MODEL_SOUND_EVENT_BYTES = 18;

// The model's placement without scale, on a pushed world matrix (the caller pops). The
// world slot holds whatever the frame placed last (the model's own placement while it is
// animated), so the placement replaces it rather than adding to it.
void PushPlacement(const CModel* model) {
    float rows[3][4];
    ModelPlacementRows(model->m_position, model->m_forward, model->m_up, rows);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
}

void ApplyParams(const CModel* model, HSound sound) {
    for (uint32_t p = 0; p < model->m_soundParams.Count(); ++p)
        SndScriptSetParam(sound, model->m_soundParams[p].id, model->m_soundParams[p].value);
}

// Moves every sound of the list to the model; ended ones are closed and removed (the others
// keep their order). True while one still plays.
bool FollowSounds(Array<ModelSoundEmitter>* sounds) {
    bool playing = false;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < sounds->Count(); ++i) {
        ModelSoundEmitter e = (*sounds)[i];
        MathVec3 at = {e.position[0], e.position[1], e.position[2]};
        GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &at);
        const float world[3] = {at.x, at.y, at.z};
        if (!e.sound || !SndSetPosition(e.sound, world)) {
            HandleRelease(HandleOf(e.sound));
            continue;
        }
        (*sounds)[kept++] = e;
        playing = true;
    }
    sounds->SetCount(kept);
    return playing;
}

void StartSound(CModel* model, const uint8_t* event) {
    const ModelSkel* skel = model->m_skel;
    const uint32_t pathIndex = ByteLoadLe32(event + 4);
    // The load drops events that name no sound path.
    ASSERT_TEXT(pathIndex < skel->m_soundPathCount, "pathIndex<m_skel->m_soundPathCount");
    char16_t name[MDL_PATH_CHARS];
    if (!IMdlLoadDataPath(skel->m_name, skel->m_soundPaths[pathIndex], name, MDL_PATH_CHARS)) return;
    const uint32_t flags =
        MODEL_EVENT_SOUND_FLAGS | ((model->m_flags & MODEL_FLAG_INTERFACE_SOUND) ? MODEL_EVENT_SOUND_INTERFACE : 0);
    ModelSoundEmitter emitter = {};
    for (int k = 0; k < 3; ++k) emitter.position[k] = (float)(int16_t)ByteLoadLe16(event + 12 + 2 * k);
    MathVec3 at = {emitter.position[0], emitter.position[1], emitter.position[2]};
    PushPlacement(model);
    GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &at);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    const float world[3] = {at.x, at.y, at.z};
    emitter.sound = SndPlay3d(name, flags, world, ByteLoadLeF32(event + 8));
    if (emitter.sound) ApplyParams(model, emitter.sound);
    model->m_seqSounds.Add(emitter);
    model->m_flags |= MODEL_FLAG_SOUNDS_PLAYING;
}

}  // namespace

void ModelFireSoundEvents(CModel* model, const ModelSeqSlot* slot, int64_t from, int64_t to) {
    const ModelSkel* skel = model->m_skel;
    if (!skel->m_soundEventCount || (model->m_flags & MODEL_FLAG_SILENT) || !slot->seq) return;
    if (slot->seq < skel->m_seqs || slot->seq >= skel->m_seqs + skel->m_seqCount) return;
    const uint32_t s = (uint32_t)(slot->seq - skel->m_seqs);
    const uint8_t* indices = skel->m_soundEvents;
    const uint8_t* records = indices + 4ull * skel->m_soundEventCount;
    uint32_t lo = 0, hi = skel->m_soundEventCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (ByteLoadLe32(indices + 4ull * mid) < s)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint32_t i = lo; i < skel->m_soundEventCount && ByteLoadLe32(indices + 4ull * i) == s; ++i) {
        const uint8_t* e = records + (size_t)MODEL_SOUND_EVENT_BYTES * i;
        const int64_t time = (int32_t)ByteLoadLe32(e);
        if (time >= to) break;
        if (time >= from) StartSound(model, e);
    }
}

void ModelFireModelEvents(CModel* model, const ModelSeqSlot* slot, int64_t from, int64_t to) {
    const ModelSkel* skel = ModelSeqSkeleton(model, slot->seq);
    if (!skel || !skel->m_modelEventCount) return;
    const uint32_t n = skel->m_modelEventCount;
    uint32_t i = 0;
    if (n >= 2)
        i = (uint32_t)(std::lower_bound(skel->m_modelEventTimes, skel->m_modelEventTimes + n, from,
                                        [](int32_t t, int64_t v) { return t < v; }) -
                       skel->m_modelEventTimes);
    for (; i < n; ++i) {
        const int64_t time = skel->m_modelEventTimes[i];
        if (time >= to) break;
        if (time >= from) ModelSpawnModelEvent(model, (int32_t)time, skel->m_modelEvents + 2ull * i);
    }
}

void ModelSpawnModelEvent(CModel* model, int32_t time, const uint32_t* record) {
    if (record[0]) return;
    const ModelSkel* own = model->m_skel;
    const uint32_t file = record[1];
    if (file >= own->m_modelEventFileCount) return;  // the file names no such event model
    char16_t name[MDL_PATH_CHARS];
    if (!IMdlLoadDataPath(own->m_name, own->m_modelEventFiles[file], name, MDL_PATH_CHARS)) return;
    const float origin[3] = {0, 0, 0};
    HModel child = ModelCreateFromFileSimple(name, origin);
    if (const uint32_t point = ModelGetLinkPoint(child))
        ModelLinkObject(model, point, ModelFromHandle(HandleOf(child)),
                        time == MODEL_EVENT_PERMANENT ? 0 : MODEL_LINK_RELEASE_WHEN_DONE);
    HandleClose(HandleOf(child));
}

void ModelCreatePermanentEventModel(CModel* model) {
    const ModelSkel* skel = model->m_skel;
    const uint32_t last = skel->m_modelEventCount - 1;
    ModelSpawnModelEvent(model, skel->m_modelEventTimes[last], skel->m_modelEvents + 2ull * last);
}

void ModelUpdateSounds(CModel* model) {
    model->m_flags &= ~MODEL_FLAG_SOUNDS_PLAYING;
    PushPlacement(model);
    const bool playing = FollowSounds(&model->m_seqSounds) | FollowSounds(&model->m_sounds);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    if (playing) model->m_flags |= MODEL_FLAG_SOUNDS_PLAYING;
}

void ModelSetSoundParam(HModel handle, uint32_t id, int32_t value) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    Array<ModelSoundParam>& params = model->m_soundParams;
    ModelSoundParam* at = std::lower_bound(params.Ptr(), params.Term(), id,
                                           [](const ModelSoundParam& p, uint32_t v) { return p.id < v; });
    if (at != params.Term() && at->id == id) {
        if (at->value == value) return;
        at->value = value;
    } else {
        const uint32_t index = (uint32_t)(at - params.Ptr());
        params.Add({id, value});
        for (uint32_t k = params.Count() - 1; k > index; --k) params[k] = params[k - 1];
        params[index] = {id, value};
    }
    for (uint32_t i = 0; i < model->m_seqSounds.Count(); ++i)
        if (model->m_seqSounds[i].sound) SndScriptSetParam(model->m_seqSounds[i].sound, id, value);
    for (uint32_t i = 0; i < model->m_sounds.Count(); ++i)
        if (model->m_sounds[i].sound) SndScriptSetParam(model->m_sounds[i].sound, id, value);
}
