/*
 * Covers a frame with a single colour. Creation turns the colour into a texture and the texture
 * into a material, whose handle then stays in the frame's class word until the destroy message
 * closes it. In between, each content build adds that material over the full client area. Messages
 * go on to FrameDefProc after the handling here.
 */
#include "Game/Ui/Game/GmOverlay.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTexture.h"

namespace {

constexpr uint32_t GM_OVERLAY_MATERIAL_FLAGS = 0x20003E0;

// The frame's class word holds the material handle's value.
HGrMaterial MaterialOf(const FrameMsgHdr* hdr) { return hdr->param ? (HGrMaterial)(void*)*hdr->param : nullptr; }

void OnCreate(const FrameMsgHdr* hdr, const uint32_t* colour) {
    ASSERT_TEXT(colour, "msg.createParam");
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    HGrTexture texture = GrTextureCreateColor(colour);
    const uint32_t op = GR_TEXOP_LOAD, word = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, GM_OVERLAY_MATERIAL_FLAGS, 0);
    // The local texture handle is closed once the material has been made from it; from here on
    // just the material handle is kept.
    HandleClose(HandleOf(texture));
    *hdr->param = (uintptr_t)material;
}

void OnBuild(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg) {
    HGrMaterial material = MaterialOf(hdr);
    if (!material) return;
    const MathRect rect = {0.0f, 0.0f, msg->clientW, msg->clientH};
    FrameContentAddMaterial(hdr->frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, GM_OVERLAY_LAYER, nullptr);
}

}  // namespace

void GmOverlayProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr, *(const uint32_t* const*)p1); break;
    case FRAME_MSG_CONTENT_BUILD: OnBuild(hdr, (const FrameContentBuildMsg*)p1); break;
    case FRAME_MSG_DESTROY:
        // Zeroing the word after the close makes a later MaterialOf return null instead of a
        // closed handle.
        if (HGrMaterial material = MaterialOf(hdr)) HandleClose(HandleOf(material));
        *hdr->param = 0;
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
