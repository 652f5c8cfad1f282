// Animation sequences: choosing a sequence by index or id (with the process-wide fallback
// ids), the automatic cross-fade and the caller's timed blend on the secondary slot, the
// passing of a choice to linked children, per-bone override sequences and the queries.
// Game thread only.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

// A model plays its main sequence in m_seq and fades against a second one in m_blendSeq, while
// m_boneOverrides holds sequences for single bones. The play calls turn an index or id into a
// record of the skeleton's table and hand it to ModelPlaySequenceObject, which arranges the fade,
// fills m_seq and passes the id on to linked children, so these calls recurse down the tree of
// models. Lookups by id are binary searches, so the sequence and fallback tables have to stay
// sorted. Slots keep bare pointers into the skeleton's table and must not outlive it.
constexpr int32_t MODEL_CROSS_FADE_TICKS = 20000;   // 0.2 s of automatic cross-fade
constexpr uint32_t MODEL_KEEP_RUNNING_POINT = 36543;  // children linked here keep their time
constexpr uint32_t MODEL_NO_FALLBACK = 0xFFFFFFFF;

// Made once by ModelSetSequenceFallbacks and only read afterwards; sorted by id.
Array<ModelSequenceFallback>* s_fallback;

// Frees the table at exit, as the other process-wide model state.
struct CFallbackOwner {
    ~CFallbackOwner() { delete s_fallback; }
} s_fallbackOwner;

// The first record with exactly that id, or null.
const MdlSeq* FindExact(const ModelSkel* skel, uint32_t id) {
    // The table must be sorted by id. Several records may share an id; lower_bound then lands on
    // the first of them.
    const MdlSeq* end = skel->m_seqs + skel->m_seqCount;
    const MdlSeq* at = std::lower_bound(skel->m_seqs, end, id, [](const MdlSeq& s, uint32_t v) { return s.id < v; });
    return at != end && at->id == id ? at : nullptr;
}

int32_t TicksOf(float seconds) { return ModelTicksFromSeconds(seconds); }

void NoDeformers(const ModelSkel* skel, uint32_t id, uint32_t subIndex) {
    char16_t name[MDL_PATH_CHARS];
    IMdlLoadPrintableName(skel->m_name, name, MDL_PATH_CHARS);
    LogMsg(LOG_DEBUG, u"model %s has no deformers for sequence 0x%x:%d", name, id, subIndex);
}

}  // namespace

// --- Internal twins --------------------------------------------------------------------------

const MdlSeq* ModelFindSequence(const ModelSkel* skel, uint32_t id) {
    // Null comes back only for a skeleton without sequences. Otherwise the result may have a
    // different id from the one asked for.
    if (!skel->m_seqCount) return nullptr;
    if (const MdlSeq* seq = FindExact(skel, id)) return seq;
    if (s_fallback) {
        const Array<ModelSequenceFallback>& table = *s_fallback;
        const ModelSequenceFallback* end = table.Term();
        const ModelSequenceFallback* at = std::lower_bound(
            table.Ptr(), end, id, [](const ModelSequenceFallback& f, uint32_t v) { return f.id < v; });
        // Fallbacks are not chained: if 7 maps to 5 and the skeleton has neither, record 0 is used
        // even when 5 maps to 3.
        if (at != end && at->id == id && at->fallbackId != MODEL_NO_FALLBACK)
            if (const MdlSeq* seq = FindExact(skel, at->fallbackId)) return seq;
    }
    return &skel->m_seqs[0];
}

// Visits direct children only; deeper levels are reached because ModelPlaySequenceObject calls
// back here for the child. The id is passed, not the record, since a child searches its own
// skeleton.
void ModelPropagateSequence(CModel* model, uint32_t id) {
    if (!model->m_linkCount) return;
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const ModelActionPointState& point = model->m_actionPoints[i];
        for (uint32_t k = 0; point.children && k < point.children->Count(); ++k) {
            CModel* child = (*point.children)[k];
            // A child without sequences must be skipped: ModelFindSequence would return null for
            // it, and starting a sequence reads the record untested.
            if (!(child->m_flags & MODEL_FLAG_INHERIT_SEQUENCE) || !child->m_skel->m_seqCount) continue;
            // The child keeps its own playing flags, not the parent's. A KEEP_RUNNING bit added
            // below is stored in its slot and so carries into later calls.
            uint32_t flags = child->m_seq.flags;
            if (point.key == MODEL_KEEP_RUNNING_POINT || (child->m_flags & MODEL_FLAG_RELEASE_WHEN_DONE))
                flags |= MODEL_SEQ_KEEP_RUNNING;
            ModelPlaySequenceObject(child, ModelFindSequence(child->m_skel, id), flags);
        }
    }
}

void ModelPlaySequenceObject(CModel* m, const MdlSeq* seq, uint32_t flags) {
    // Asking again for the running sequence changes only its flags. Time and blend go on
    // undisturbed, and the children are not told again.
    if ((flags & MODEL_SEQ_KEEP_RUNNING) && seq == m->m_seq.seq) {
        m->m_seq.flags = flags;
        m->m_flags |= MODEL_FLAG_ACTIVE;
        return;
    }
    // The zero duration also makes the m_blendTime < m_blendDuration test further down fail, so
    // the next change finds no old fade to respect.
    if (flags & MODEL_SEQ_NO_BLEND) {
        m->m_blendDuration = 0;
        m->m_flags &= ~MODEL_FLAG_CUSTOM_BLEND;
        m->m_blendWeight = 0;
        m->m_blendTime = 0;
    } else if (m->m_flags & MODEL_FLAG_CUSTOM_BLEND) {
        // The caller's blend stays in charge; a sequence that shows less than half takes
        // the secondary slot over with a short fade of its remaining weight.
        const float b = m->m_blendWeight * ModelBlendRamp(m);
        // With a weight of 0.4 and a ramp value of 1, b is 0.4: the outgoing sequence moves to the
        // secondary slot at weight 0.6 with a duration of about 8000 ticks. At 0.5 or more the
        // secondary slot is left alone and only m_seq changes.
        if (b < 0.5f) {
            m->m_blendSeq = m->m_seq;
            m->m_blendWeight = 1 - b;
            m->m_blendDuration = m->m_blendRampOut = (int32_t)(b * 0.2f * (float)MODEL_TICKS_PER_SECOND);
            m->m_blendRampIn = 0;
        }
    } else {
        // A fade whose time has run out counts as 0, whatever weight is still stored, so a new one
        // may start.
        const float b = m->m_blendTime < m->m_blendDuration ? m->m_blendWeight * ModelBlendRamp(m) : 0;
        // While an earlier cross-fade still mostly shows the older sequence, that one stays.
        if (b < 0.5f) {
            m->m_blendSeq = m->m_seq;
            m->m_blendDuration = MODEL_CROSS_FADE_TICKS;
            m->m_blendRampIn = 0;
            m->m_blendRampOut = MODEL_CROSS_FADE_TICKS;
            m->m_blendWeight = 1;
            m->m_blendTime = 0;
        }
    }
    // The outgoing slot has to be copied to m_blendSeq before this line overwrites it.
    m->m_seq = {flags, (flags & MODEL_SEQ_AT_END) ? seq->end : seq->start, seq};
    m->m_flags |= MODEL_FLAG_ACTIVE;
    ModelPropagateSequence(m, seq->id);
}

// Needs the exact sequence id; no fallback is tried. A sequence that already has overrides is only
// refreshed, keeping its weights; otherwise one override is added per bone of the matching
// deformer.
void ModelAddBoneOverrides(CModel* model, uint32_t seqId, uint32_t subIndex, float weight, uint32_t flags) {
    const ModelSkel* skel = model->m_skel;
    if (!skel->m_seqCount) return;
    const MdlSeq* seq = FindExact(skel, seqId);
    if (!seq) return;
    // Written as a negated test so that NaN becomes 0 as well.
    if (!(weight > 0)) weight = 0;
    if (weight > 1) weight = 1;
    Array<ModelBoneOverride>& overrides = model->m_boneOverrides;
    bool had = false;
    for (uint32_t i = 0; i < overrides.Count(); ++i) {
        if (overrides[i].slot.seq != seq) continue;
        had = true;
        overrides[i].slot.flags = flags;
        if (!(flags & MODEL_SEQ_KEEP_RUNNING)) overrides[i].slot.time = seq->start;
    }
    if (had) {
        model->m_flags |= MODEL_FLAG_ACTIVE;
        return;
    }
    const ModelSkel* source = ModelSeqSkeleton(model, seq);
    if (!source) return;
    // The deformers are sorted by (sequence id, sub-index): the first at or after ours.
    const uint8_t* found = nullptr;
    for (uint32_t i = 0; i < source->m_deformerCount; ++i) {
        const uint8_t* d = source->m_deformers[i];
        const uint32_t id = IMdlU32(d + 4), sub = IMdlU32(d + 8);
        if (id > seqId || (id == seqId && sub >= subIndex)) {
            found = d;
            break;
        }
    }
    // The search may stop at a higher sub-index of the same sequence, which is accepted, or at a
    // later sequence, which is not.
    if (!found || IMdlU32(found + 4) != seqId) {
        NoDeformers(source, seqId, subIndex);
        return;
    }
    // The bone count is at byte 12 and the bone numbers follow from byte 16, four bytes each and
    // counted from 1, so a stored 5 means bone 4.
    const uint32_t n = IMdlU32(found + 12);
    for (uint32_t k = 0; k < n; ++k)
        overrides.Add({{flags, seq->start, seq}, IMdlU32(found + 16 + 4 * k) - 1, weight});
    // Overrides stay ordered by bone; the stable sort keeps those of one bone in the order they
    // were added.
    std::stable_sort(overrides.Ptr(), overrides.Term(),
                     [](const ModelBoneOverride& a, const ModelBoneOverride& b) { return a.bone < b.bone; });
    model->m_flags |= MODEL_FLAG_ACTIVE;
}

// --- Playing ---------------------------------------------------------------------------------

void ModelPlaySequence(HModel handle, uint32_t index, uint32_t flags) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    const ModelSkel* skel = model->m_skel;
    if (!skel->m_seqCount) return;
    ASSERT_TEXT(index < skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
    ModelPlaySequenceObject(model, &skel->m_seqs[index], flags);
}

void ModelPlaySequenceById(HModel handle, uint32_t sequenceId, uint32_t flags) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    if (const MdlSeq* seq = ModelFindSequence(model->m_skel, sequenceId)) ModelPlaySequenceObject(model, seq, flags);
}

void ModelBlendSequence(HModel handle, uint32_t index, float offset, float blendTime, float rampIn, float rampOut,
                        float blendRatio) {
    CModel* m = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(blendRatio > 0 && blendRatio <= 1.0f, "blendRatio > 0 && blendRatio <= 1.0f");
    const ModelSkel* skel = m->m_skel;
    if (!skel->m_seqCount) return;
    const int32_t duration = TicksOf(blendTime), in = TicksOf(rampIn), out = TicksOf(rampOut);
    // The sum is taken in 64 bits so that two long ramps cannot overflow. Ramps of 20000 and 30000
    // ticks fit a blend of 100000.
    ASSERT_TEXT((int64_t)in + out <= duration, "rampInTime+rampOutTime<=blendTime");
    // A timed blend already in charge is not replaced; the new request is dropped silently.
    if (m->m_flags & MODEL_FLAG_CUSTOM_BLEND) return;
    ASSERT_TEXT(index < skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
    const MdlSeq* seq = &skel->m_seqs[index];
    // An offset past the end is held at the last tick; the 64-bit sum keeps a large offset from
    // wrapping first.
    const int64_t at = std::min((int64_t)seq->start + TicksOf(offset), (int64_t)seq->end);
    m->m_blendSeq = {0, (int32_t)at, seq};
    m->m_blendDuration = duration;
    m->m_blendRampIn = in;
    m->m_blendRampOut = out;
    m->m_blendWeight = blendRatio;
    m->m_blendTime = 0;
    m->m_flags |= MODEL_FLAG_CUSTOM_BLEND | MODEL_FLAG_ACTIVE;
    // Inheriting children take the sequence as their main one, although here it only fills the
    // secondary slot.
    ModelPropagateSequence(m, seq->id);
}

// --- Bone overrides -------------------------------------------------------------------------

void ModelPlayBoneSequenceById(HModel handle, uint32_t sequenceId, float weight, uint32_t flags) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    const ModelSkel* skel = model->m_skel;
    if (!skel->m_seqCount) return;
    // Checked here only for the log line, as ModelAddBoneOverrides returns silently for an unknown
    // id.
    if (!FindExact(skel, sequenceId)) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(skel->m_name, name, MDL_PATH_CHARS);
        LogMsg(LOG_DEBUG, u"model %s has no deformers for sequence 0x%x", name, sequenceId);
        return;
    }
    ModelAddBoneOverrides(model, sequenceId, 0, weight, flags);
}

void ModelSetBoneSequencePhase(HModel handle, uint32_t sequenceId, float fraction) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    if (!(fraction > 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    for (uint32_t i = 0; i < model->m_boneOverrides.Count(); ++i) {
        ModelSeqSlot& slot = model->m_boneOverrides[i].slot;
        if (slot.seq->id != sequenceId) continue;
        // A range of 1000 to 5000 with fraction 0.25 gives tick 2000.
        slot.time = slot.seq->start + (int32_t)(fraction * (float)((int64_t)slot.seq->end - slot.seq->start));
        model->m_flags |= MODEL_FLAG_ACTIVE;
    }
}

void ModelOverlaySetWeight(HModel handle, uint32_t sequenceId, float weight) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    if (!(weight > 0)) weight = 0;
    if (weight > 1) weight = 1;
    // A weight of 0 keeps the overrides in the list; ModelStopBoneSequenceById removes them.
    for (uint32_t i = 0; i < model->m_boneOverrides.Count(); ++i) {
        if (model->m_boneOverrides[i].slot.seq->id != sequenceId) continue;
        model->m_boneOverrides[i].weight = weight;
        model->m_flags |= MODEL_FLAG_ACTIVE;
    }
}

void ModelStopBoneSequenceById(HModel handle, uint32_t sequenceId) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    Array<ModelBoneOverride>& overrides = model->m_boneOverrides;
    // Survivors are moved down in place, which preserves the order by bone: ids 7, 9, 7, 8 without
    // 7 become 9, 8.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < overrides.Count(); ++i)
        if (overrides[i].slot.seq->id != sequenceId) overrides[kept++] = overrides[i];
    overrides.SetCount(kept);
    model->m_flags |= MODEL_FLAG_ACTIVE;
}

// --- Queries ---------------------------------------------------------------------------------

void ModelGetSequenceRange(HModel handle, uint32_t sequenceId, uint32_t* count, uint32_t* first) {
    const ModelSkel* skel = ModelFromHandle(HandleOf(handle))->m_skel;
    ASSERT_TEXT(count, "seqCount");
    ASSERT_TEXT(first, "seqStartIndex");
    // For ids 3, 5, 5, 9, asking for 5 gives first 1 and count 2. Asking for 6 gives count 0 and
    // first 3, the place where it would be inserted.
    const MdlSeq* end = skel->m_seqs + skel->m_seqCount;
    const MdlSeq* at =
        std::lower_bound(skel->m_seqs, end, sequenceId, [](const MdlSeq& s, uint32_t v) { return s.id < v; });
    *first = (uint32_t)(at - skel->m_seqs);
    *count = 0;
    while (at != end && at->id == sequenceId) ++at, ++*count;
}

int32_t ModelQuerySequence(HModel handle, uint32_t index, ModelSequenceInfo* data) {
    const ModelSkel* skel = ModelFromHandle(HandleOf(handle))->m_skel;
    ASSERT_TEXT(data, "data");
    *data = {};
    if (!skel->m_seqCount) return 0;
    // A bad index is logged and answered with the first sequence, so the caller still gets usable
    // data.
    if (index >= skel->m_seqCount) {
        LogMsg(LOG_ERROR, u"Attempt to query invalid sequence %d on model %s", index, skel->m_name);
        index = 0;
    }
    const MdlSeq& s = skel->m_seqs[index];
    const int32_t ticks = (int32_t)((int64_t)s.end - s.start);
    *data = {s.id, (float)ticks * 0.00001f, s.value};
    return ticks;
}

uint32_t ModelGetSequenceTags(HModel handle, uint32_t index, Array<ModelSequenceTag>* tags) {
    const ModelSkel* skel = ModelFromHandle(HandleOf(handle))->m_skel;
    ASSERT_TEXT(tags, "count");
    if (index >= skel->m_seqCount) return 0;
    const MdlSeq& s = skel->m_seqs[index];
    // Tags are appended and the array is not cleared, so the return value tells how many of its
    // last entries are new.
    for (uint32_t i = 0; i < s.tagCount; ++i) tags->Add({s.tags[i].tag, s.tags[i].seconds});
    return s.tagCount;
}

void ModelGetSequenceIds(HModel handle, Array<uint32_t>* ids) {
    const ModelSkel* skel = ModelFromHandle(HandleOf(handle))->m_skel;
    ASSERT_TEXT(ids, "sequenceArray");
    // Ids are appended in table order, repeats included, so with an empty array the position
    // equals the sequence index.
    for (uint32_t i = 0; i < skel->m_seqCount; ++i) ids->Add(skel->m_seqs[i].id);
}

void ModelSetSequenceFallbacks(uint32_t count, const ModelSequenceFallback* pairs) {
    // May be called once per process; even a count of 0 creates the table and uses up that call.
    ASSERT_TEXT(!s_fallback, "!s_fallback");
    s_fallback = new Array<ModelSequenceFallback>;
    if (count) s_fallback->AddN(pairs, count);
    // Being stable, the sort lets the first pair given for a repeated id win the lookup.
    std::stable_sort(s_fallback->Ptr(), s_fallback->Term(),
                     [](const ModelSequenceFallback& a, const ModelSequenceFallback& b) { return a.id < b.id; });
}

float ModelGetTimeLeft(HModel handle) {
    const ModelSeqSlot& slot = ModelFromHandle(HandleOf(handle))->m_seq;
    // 0 also stands for no sequence, one not played once and a frozen one, so it does not prove
    // that a sequence has ended.
    if (!slot.seq || !(slot.flags & MODEL_SEQ_ONCE) || slot.flags & MODEL_SEQ_FROZEN) return 0;
    int64_t left = (int64_t)slot.seq->end - slot.time;
    return left > 0 ? (float)left / MODEL_TICKS_PER_SECOND : 0;
}
