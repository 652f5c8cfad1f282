#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Ui/Account/ActAccountPages.h"

// The side art of the account pages: one of two pictures, recoloured by the page that
// pushed the class, 380 units down from the top of the page.

namespace {

constexpr uint32_t BORDER_ART[2] = {191398, 191400};
constexpr uint32_t BORDER_TEXTURE_FLAGS = 0x70;  // a private copy the recolouring may change
constexpr uint32_t BORDER_OP = 7, BORDER_BLEND = 410, BORDER_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t BORDER_PART = 0x1, BORDER_LAYER = 1;
constexpr float BORDER_HEIGHT = 380.0f, BORDER_RIGHT_GAP = 8.0f;

struct HueSaturation {
    float hue, saturation;
};
// By picture, then by tint (none, the e-mail page's, the explanation's).
constexpr HueSaturation BORDER_TINT[2][3] = {
    {{0.0f, 1.0f}, {-3.0f, 1.0f}, {-1.6f, 0.46f}},
    {{0.0f, 1.0f}, {-3.0f, 1.0f}, {-2.5f, 1.0f}},
};

void Build(uint32_t frameId, uint32_t flags, const FrameContentBuildMsg* m) {
    if (!m || !(m->layers & BORDER_PART)) return;
    const uint32_t picture = flags & ACT_BORDER_ALTERNATE ? 1 : 0;
    const uint32_t tint = flags & ACT_BORDER_TINT_EMAIL ? 1 : flags & ACT_BORDER_TINT_EXPLAIN ? 2 : 0;
    char16_t path[3];
    MakeArchiveFilePath(BORDER_ART[picture], path);
    HGrTexture texture = GrTextureCreateFromFile(path, BORDER_TEXTURE_FLAGS);
    if (!texture) return;
    const HueSaturation& hs = BORDER_TINT[picture][tint];
    GrTextureAdjustColor(texture, 0.0f, 1.0f, hs.hue, hs.saturation, 1.0f);
    const uint32_t op = BORDER_OP, blend = BORDER_BLEND;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &blend, nullptr, nullptr, BORDER_MATERIAL_FLAGS, GR_SORT_DEFAULT);
    HandleClose(HandleOf(texture));
    if (!material) return;
    const MathRect& c = m->client;
    const MathRect rect = {c.x0, c.y1 - BORDER_HEIGHT, c.x1 - BORDER_RIGHT_GAP, c.y1};
    FrameContentAddMaterial(frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, BORDER_LAYER, nullptr);
    HandleClose(HandleOf(material));
}

}  // namespace

void ActAccountBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) Build(hdr->frameId, hdr->classFlags, (const FrameContentBuildMsg*)p1);
    FrameDefProc(hdr, p1, p2);
}
