// Animation sequences: their least form. A sequence is played from its start by id on the
// primary slot; blends, bone overrides and the queries come with the sequence module.

#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

void ModelPlaySequenceById(HModel handle, uint32_t sequenceId, uint32_t flags) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    const ModelSkel* skel = model->m_skel;
    for (uint32_t i = 0; i < skel->m_seqCount; ++i) {
        if (skel->m_seqs[i].id != sequenceId) continue;
        model->m_seq = {flags, skel->m_seqs[i].start, &skel->m_seqs[i]};
        model->m_flags |= MODEL_FLAG_ACTIVE;
        return;
    }
}

void ModelAddBoneOverrides(CModel*, uint32_t, uint32_t, float, uint32_t) {}
