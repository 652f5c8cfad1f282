// The store frame's small children and the panel decoration; the catalogue, cart and
// checkout pages answer as plain frames until their own files replace these bodies.
#include "Game/Ui/Store/StorePages.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

constexpr uint32_t PANEL_LAYER = 7;
constexpr uint32_t PANEL_CONTENT = 0x1;
// How far the art reaches past the page: left, top, right, bottom.
constexpr float PANEL_GROW[4] = {13, 16, 11, 26};
constexpr float PANEL_MARGIN = 5;

void PlainPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// A static text of the given text id (the engine text as base).
void StaticTextClass(const FrameMsgHdr* hdr, void* p1, void* p2, uint32_t textId) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        const FrameClassCreateMsg* m = (const FrameClassCreateMsg*)p1;
        *m->baseProc = CtlTextProc;
        *m->baseCreateParam = (void*)TextCode(textId);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void StoreLogoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_DOWN) {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m && !m->modifiers) {
            FrameNotifyParent(hdr->frameId, STORE_LOGO_NOTIFY_CLICK, nullptr, nullptr);
            StorePlayClick();
            return;
        }
    }
    StaticTextClass(hdr, p1, p2, STORE_TEXT_LOGO);
}

void StoreWarningProc(const FrameMsgHdr* hdr, void* p1, void* p2) { StaticTextClass(hdr, p1, p2, STORE_TEXT_WARNING); }

void StoreTopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }

void StorePanelClassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & PANEL_CONTENT)) break;
            const MathRect rect = {m->outer.x0 - PANEL_GROW[0], m->outer.y0 - PANEL_GROW[1], m->outer.x1 + PANEL_GROW[2],
                                   m->outer.y1 + PANEL_GROW[3]};
            char16_t path[3];
            MakeArchiveFilePath((hdr->classFlags & 1) ? STORE_PANEL_ART_ALT : STORE_PANEL_ART, path);
            FrameContentAddArtGrid(hdr->frameId, &rect, path, {128, 128}, 7, 0, PANEL_LAYER, nullptr);
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            for (int side = 0; side < 4; ++side) insets[side] = PANEL_MARGIN;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreCategoryTabsProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreCheckoutProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreLoginFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreSignUpFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StorePromoProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreNavBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreStartPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
void StoreProductPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PlainPageProc(hdr, p1, p2); }
