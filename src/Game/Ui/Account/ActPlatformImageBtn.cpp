#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

// The choice panel's buttons: a game button that shows its art beside the label and, once
// marked, the platform's icon. The class's image list holds the button's two art cells and
// the icon as a third image; it lives while the class is loaded.
//
// No art file is known for the button's own two cells: they stay blank (said once in the
// log) until one is named. The icon comes from the network client's platform path.

namespace {

constexpr uint32_t CLASS_FLAGS = 0x640000;
constexpr Coord2u CELL = {128, 32};
constexpr uint32_t ART_IMAGES = 2, IMAGE_ICON = ART_IMAGES;
constexpr uint32_t LIST_FORMAT = 17, LIST_TEX_OP = 7, LIST_LAYER_FLAGS = 18;
constexpr uint32_t ICON_TEXTURE_FLAGS = 0x30;
constexpr uint32_t LAYER_FLAG = 0x10, LAYER = 4;
constexpr uint32_t PLATFORM_TEXT_ICON = 0;

HFrameImageList s_imageList;
bool s_artLogged;

void ClassLoad() {
    ASSERT_TEXT(!s_imageList, "!s_imageList");
    s_imageList = FrameImageListCreateEmpty(LIST_FORMAT, LIST_TEX_OP, LIST_LAYER_FLAGS, CELL);
    if (!s_imageList) return;
    for (uint32_t i = 0; i < ART_IMAGES; ++i) FrameImageListAllocImage(s_imageList);
    if (!s_artLogged) {
        s_artLogged = true;
        LogMsg(LOG_ERROR, u"Platform image button: no art named for its cells; they stay blank");
    }
    const uint32_t icon = FrameImageListAllocImage(s_imageList);
    if (HGrTexture texture = GrTextureCreateFromFile(NetGameClientGetPlatformText(PLATFORM_TEXT_ICON), ICON_TEXTURE_FLAGS)) {
        FrameImageListSetImage(s_imageList, icon, texture, {0, 0}, 0, 0);
        HandleClose(HandleOf(texture));
    }
}

void ClassUnload() {
    ASSERT_TEXT(s_imageList, "s_imageList");
    HandleClose(HandleOf(s_imageList));
    s_imageList = nullptr;
}

// The art at half its cell size, vertically centred at the left; the icon over it when the
// button was marked. Disabled buttons show the second cell.
void Draw(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m, bool marked) {
    if (!(m->layers & LAYER_FLAG) || !s_imageList) return;
    const float w = CELL.x * 0.5f, h = CELL.y * 0.5f;
    const float y0 = (m->client.y0 + m->client.y1 - h) * 0.5f;
    const MathRect rect = {m->client.x0, y0, m->client.x0 + w, y0 + h};
    FrameContentAddImage(hdr->frameId, &rect, s_imageList, FrameIsEnabled(hdr->frameId) ? 0 : 1, LAYER, nullptr);
    if (marked) FrameContentAddImage(hdr->frameId, &rect, s_imageList, IMAGE_ICON, LAYER, nullptr);
}

}  // namespace

void ActPlatformImageBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = UiCtlBtnProc;
            *m->baseFlags |= CLASS_FLAGS;
            return;
        }
        case FRAME_MSG_CLASS_LOAD: ClassLoad(); return;
        case FRAME_MSG_CLASS_UNLOAD: ClassUnload(); return;
        case ACT_PLATFORM_IMAGE_BTN_MSG_MARK:
            // The class word holds the mark: the button keeps nothing else of its own.
            if (hdr->param && *hdr->param != (uintptr_t)(p1 != nullptr)) {
                *hdr->param = p1 != nullptr;
                FrameInvalidate(hdr->frameId);
            }
            return;
        case FRAME_MSG_CONTENT_BUILD:
            FrameDefProc(hdr, p1, p2);
            Draw(hdr, (const FrameContentBuildMsg*)p1, hdr->param && *hdr->param);
            return;
    }
    FrameDefProc(hdr, p1, p2);
}

HFrameImageList ActPlatformImageBtnGetImageList() { return s_imageList; }
