// The layout of the composite character textures.
#include "Game/Const/ConstComposite.h"

#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

// Answers layout queries for composite textures from constant tables. A profession, sex and image
// slot select one list, whose bounds cut out a component's run of rectangles; the other lookups
// are single checked rows, except the last, which returns 0 past its end.
const ConstCompositeRect* ConstCompositeGetComponents(uint32_t profession, uint32_t sex, uint32_t blitId,
                                                      uint32_t component, uint32_t* count) {
    ASSERT(count);
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(sex < CHAR_APPEARANCE_SEXES);
    ASSERT(blitId < MODEL_NUM_TEX_BLITIDS);
    ASSERT(component < COMPOSITE_COMPONENTS);
    // The slot varies fastest, then sex, then profession: profession 0, sex 1, slot 2 is list 8.
    const ConstCompositeList& list = s_compositeList[(profession * CHAR_APPEARANCE_SEXES + sex) * MODEL_NUM_TEX_BLITIDS + blitId];
    *count = list.bounds[component + 1] - list.bounds[component];
    // Bounds has one entry more than there are components, so component 7 also has an end.
    return list.rects + list.bounds[component];
}

uint32_t ConstCompositeGetComponentKind(uint32_t type) { return *CONST_ROW(s_components, type); }
const ConstCompositeSize* ConstCompositeGetImageSize(uint32_t blitId) { return CONST_ROW(s_dims, blitId); }
uint32_t ConstCompositeGetImageFormat(uint32_t blitId) { return *CONST_ROW(s_format, blitId); }

uint32_t ConstCompositeGetComponentsByIndex(uint32_t index) {
    return index < arrsize(s_componentsByIndex) ? s_componentsByIndex[index] : 0;
}
