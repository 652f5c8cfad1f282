#include "Game/Ui/Game/CharCreate/CrSex.h"

#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"

namespace {

constexpr uint32_t SEXES = 2;
constexpr uint32_t TARGET_LAYER_WORD = 384, TARGET_MATERIAL_FLAGS = 384;

// The two targets and their materials are shared by every sex page: made when the first page
// opens on a capable device, released when a page goes or the device was reset.
HGrTexture s_target[SEXES];
HGrMaterial s_material[SEXES];

template <typename H>
void Release(H* handle) {
    if (*handle) HandleRelease(HandleOf(*handle));
    *handle = nullptr;
}

HGrMaterial OneLayer(HGrTexture texture) {
    const uint32_t op = 0, layerWord = TARGET_LAYER_WORD;
    return GrMaterialCreate(1, &texture, &op, &layerWord, nullptr, nullptr, TARGET_MATERIAL_FLAGS, 0);
}

void ReleaseTargets() {
    for (uint32_t i = 0; i < SEXES; ++i) {
        Release(&s_material[i]);
        Release(&s_target[i]);
    }
}

// False when the device refused: a target it cannot draw into, or a target or material its
// checks fail. Then the cards show their backgrounds, as on a device without targets; a device
// that fails the checks is no reason to end the program.
bool MakeTargets() {
    GrDeviceEndSubFrame(nullptr);
    bool made = true;
    for (uint32_t i = 0; i < SEXES && made; ++i) {
        if (s_target[i]) continue;
        s_target[i] = GrTextureCreateRenderTarget({CR_SEX_TARGET_W, CR_SEX_TARGET_H}, true);
        GrDeviceEndSubFrame(nullptr);
        GrDeviceBeginSubFrame(nullptr, s_target[i], false, nullptr);
        made = s_target[i] && GrDeviceEndSubFrame(nullptr);
    }
    for (uint32_t i = 0; i < SEXES && made; ++i) {
        if (!s_material[i]) s_material[i] = OneLayer(s_target[i]);
        made = GrDeviceValidateMaterial(nullptr, s_material[i]);
    }
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    made = GrDeviceEndSubFrame(nullptr) && made && GrDeviceValidate(nullptr);
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    if (!made) {
        LogMsgA(LOG_ERROR, "Character creation: the sex page's render targets failed; showing the pictures");
        ReleaseTargets();
    }
    return made;
}

}  // namespace

bool CrSexMakeTargets() { return MakeTargets(); }
void CrSexReleaseTargets() { ReleaseTargets(); }
HGrMaterial CrSexGetTargetMaterial(uint32_t sex) { return sex < SEXES ? s_material[sex] : nullptr; }
HGrTexture CrSexGetTarget(uint32_t sex) { return sex < SEXES ? s_target[sex] : nullptr; }
