// Links and inherited state: the opacity and material reapply every model needs, and the
// unlinking of a finished child. Linking itself is not built yet.

#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"

void ModelApplyMtls(CModel* model) {
    const ModelMtls* set = (model->m_appliedOpacity < 255 && !(model->m_flags & MODEL_FLAG_KEEP_OPAQUE))
                               ? model->m_iTranslucentMtls
                               : model->m_iOpaqueMtls;
    if (!set) return;
    const ModelGeom* geom = model->m_geom;
    for (uint32_t i = 0; i < geom->m_geoCount; ++i) {
        const uint32_t index = geom->m_geoHdrs[i].materialIndex;
        ASSERT_TEXT(index < set->mtlCount && set->mtls[index], "mtls[mtlIndex]");
        GrModelSetMaterial(model->m_grModel, i, set->mtls[index]);
    }
    const uint32_t firstCloth = geom->m_geoCount + geom->m_emitterGroupCount;
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i) {
        const uint32_t index = IMdlU32(geom->m_clothHdrs[i] + MDL_CLOTH_MATERIAL);
        ASSERT_TEXT(index < set->mtlCount && set->mtls[index], "mtls[mtlIndex]");
        GrModelSetMaterial(model->m_grModel, firstCloth + i, set->mtls[index]);
    }
}

void ModelApplyOpacity(CModel* model, uint32_t value, bool requested) {
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    value &= 0xFF;
    if (requested) {
        if (value == model->m_opacity) return;
        model->m_opacity = value;
    }
    if (value == model->m_appliedOpacity) return;
    // Only a change to or from full opacity changes the material set.
    const bool swap = value == 255 || model->m_appliedOpacity == 255;
    model->m_appliedOpacity = value;
    model->m_flags |= MODEL_FLAG_COLORS_DIRTY;
    if (swap) ModelApplyMtls(model);
}

void ModelUnlinkObject(CModel* parent, CModel* child, uint32_t actionPointKey) {
    for (uint32_t i = 0; i < parent->m_actionPoints.Count(); ++i) {
        Array<CModel*>* children = parent->m_actionPoints[i].children;
        if (parent->m_actionPoints[i].key != actionPointKey || !children) continue;
        for (uint32_t k = 0; k < children->Count(); ++k) {
            if ((*children)[k] != child) continue;
            for (uint32_t m = k + 1; m < children->Count(); ++m) (*children)[m - 1] = (*children)[m];
            children->SetCount(children->Count() - 1);
            child->m_flags &= ~MODEL_FLAG_LINKED;
            if (parent->m_linkCount) --parent->m_linkCount;
            child->Release();
            return;
        }
    }
}
