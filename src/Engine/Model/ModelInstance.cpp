// Model instances in their least form: the model layer does not read model files yet, so
// an instance keeps its place, flags and world transform and has no drawable models and no
// sequences. Callers go through the real names, so the full layer replaces this in place.

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t MODEL_KEY = HandleKey('m', 'o', 'd', 'l');

class CModelInstance : public CRefObj {
public:
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    GrMatrix world = {};
    float seconds = 0.0f;
};

CModelInstance* ModelFromHandle(HModel model) {
    ASSERT_TEXT(model, "iModel");
    return (CModelInstance*)HandleGet(HandleOf(model), MODEL_KEY);
}

}  // namespace

HModel ModelCreateFromFile(const char16_t* fileName, const float position[3], uint32_t flags, const HGrTexture*) {
    ASSERT_TEXT(fileName, "fileName");
    CModelInstance* instance = new CModelInstance;
    for (int i = 0; i < 3; ++i) instance->position[i] = position ? position[i] : 0.0f;
    instance->flags = flags;
    GrMatrixIdentity(&instance->world);
    return (HModel)HandleCreate(instance, "HModel", MODEL_KEY, nullptr, nullptr);
}

void ModelUpdate(HModel model, float seconds, Array<HGrModel>*, uint32_t) {
    CModelInstance* instance = ModelFromHandle(model);
    instance->seconds += seconds;
    instance->world = *GrTransformGetCurrent(GR_TRANSFORM_WORLD);
}

void ModelPlaySequenceById(HModel model, uint32_t, uint32_t) { ModelFromHandle(model); }
