// Sequence time: each slot advances, loops, holds or freezes; the secondary slot blends in
// by a timed ramp or across the seam of a looping sequence; bone override slots advance
// alongside. Sound and model events fire for the time a slot passes.

#include "Engine/Model/Intern/MdlObject.h"

namespace {

// A looping sequence's first and last 0.1 s are blended with the other end of the loop,
// weight 0.5 at the seam; sequences of 0.2 s or less are not.
constexpr int32_t MODEL_SEAM_TICKS = 10000;

// The timed blend's step: the weight while it runs (the secondary slot advanced), 0 and the
// blend ended otherwise.
float TimedBlend(CModel* m, int32_t ticks) {
    m->m_blendTime = (int32_t)((uint32_t)m->m_blendTime + (uint32_t)ticks);
    if (m->m_blendTime > 0 && m->m_blendTime < m->m_blendDuration) {
        const float weight = ModelBlendRamp(m) * m->m_blendWeight;
        if (ModelSeqSlotAdvance(m, &m->m_blendSeq, ticks)) m->m_flags |= MODEL_FLAG_ACTIVE;
        return weight;
    }
    m->m_blendTime = m->m_blendDuration = 0;
    return 0;
}

// Within 0.1 s of either end of a looping sequence the secondary slot shows the other end.
float SeamBlend(CModel* m) {
    const ModelSeqSlot& slot = m->m_seq;
    const MdlSeq* seq = slot.seq;
    if (!seq || (slot.flags & (MODEL_SEQ_NO_SEAM | MODEL_SEQ_ONCE)) || seq->loopStart) return 0;
    const int64_t length = (int64_t)seq->end - seq->start;
    if (length <= 2 * MODEL_SEAM_TICKS) return 0;
    const int64_t sinceStart = (int64_t)slot.time - seq->start, toEnd = (int64_t)seq->end - slot.time;
    if (sinceStart < MODEL_SEAM_TICKS) {
        m->m_blendSeq = slot;
        m->m_blendSeq.time = seq->end;
        m->m_blendWeight = 0;
        return 0.5f - (float)sinceStart / (2 * MODEL_SEAM_TICKS);
    }
    if (toEnd < MODEL_SEAM_TICKS) {
        m->m_blendSeq = slot;
        m->m_blendSeq.time = seq->start;
        m->m_blendWeight = 0;
        return 0.5f - (float)toEnd / (2 * MODEL_SEAM_TICKS);
    }
    return 0;
}

}  // namespace

float ModelBlendRamp(const CModel* m) {
    if (m->m_blendTime < m->m_blendRampIn)
        return 1 - (float)(m->m_blendRampIn - m->m_blendTime) / (float)m->m_blendRampIn;
    if (m->m_blendDuration - m->m_blendRampOut < m->m_blendTime)
        return 1 - (float)(m->m_blendTime + m->m_blendRampOut - m->m_blendDuration) / (float)m->m_blendRampOut;
    return 1;
}

uint32_t ModelSeqSlotAdvance(CModel* model, ModelSeqSlot* slot, int32_t ticks) {
    const MdlSeq* seq = slot->seq;
    if (!seq) return 0;
    if (slot->flags & MODEL_SEQ_FROZEN) return seq->start != seq->end;
    const int64_t start = seq->start, end = seq->end;
    const int64_t old = slot->time;
    int64_t time = old + ticks;
    int64_t from = old;
    if (time >= start && time < end) {
        slot->time = (int32_t)time;
        ModelFireSoundEvents(model, slot, old - start, time - start);
    } else if (start == end) {
        return 0;
    } else if (slot->flags & MODEL_SEQ_ONCE) {
        // Holds its last frame; reports once more on the frame that reached it.
        slot->time = (int32_t)end;
        if (old >= end) return 0;
        ModelFireSoundEvents(model, slot, old - start, end - start);
        time = end;
    } else {
        const int64_t loop = start + seq->loopStart, span = end - loop;
        if (time >= end)
            time = loop + (time - loop) % span;
        else
            time = end - (end - time) % span;
        slot->time = (int32_t)time;
        ModelFireSoundEvents(model, slot, old - start, end - start);
        ModelFireSoundEvents(model, slot, seq->loopStart, time - start);
        ModelFireModelEvents(model, slot, old, end);
        from = loop;
    }
    ModelFireModelEvents(model, slot, from, time);
    return 1;
}

float ModelAdvanceSequences(CModel* model, int32_t ticks) {
    if (ModelSeqSlotAdvance(model, &model->m_seq, ticks)) model->m_flags |= MODEL_FLAG_ACTIVE;
    float weight = 0;
    bool blending = false;
    if (model->m_flags & MODEL_FLAG_CUSTOM_BLEND) {
        weight = TimedBlend(model, ticks);
        if (model->m_blendDuration)
            blending = true;
        else
            model->m_flags &= ~MODEL_FLAG_CUSTOM_BLEND;
    }
    if (!blending && model->m_blendDuration) {
        weight = TimedBlend(model, ticks);
        blending = true;
    }
    if (!blending) weight = SeamBlend(model);
    for (uint32_t i = 0; i < model->m_boneOverrides.Count();) {
        if (!ModelSeqSlotAdvance(model, &model->m_boneOverrides[i].slot, ticks)) {
            // The others keep their order: they are sorted by bone.
            for (uint32_t k = i + 1; k < model->m_boneOverrides.Count(); ++k)
                model->m_boneOverrides[k - 1] = model->m_boneOverrides[k];
            model->m_boneOverrides.SetCount(model->m_boneOverrides.Count() - 1);
            continue;
        }
        model->m_flags |= MODEL_FLAG_ACTIVE;
        ++i;
    }
    return weight;
}
