// The store frame's small children: the logo, the top bar and the warning line.
#include "Game/Ui/Store/StorePages.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// The logo's picture under its text, and the thin bar along the top; each stretched over
// the frame.
constexpr uint32_t LOGO_ART = 134737, TOP_BAR_ART = 200563;
constexpr Coord2u LOGO_ART_DIMS = {512, 128}, TOP_BAR_ART_DIMS = {256, 8};
constexpr uint32_t ART_TEX_OP = 7;

// The art quad over the frame's outer rect on a rebuild of layer 0.
void AddArtQuad(const FrameMsgHdr* hdr, void* p1, uint32_t art, Coord2u dims) {
    const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
    if (!m || !(m->layers & 1)) return;
    char16_t path[3];
    MakeArchiveFilePath(art, path);
    FrameContentAddArt(hdr->frameId, &m->outer, path, dims, {0, 0}, dims, ART_TEX_OP, 0, 0, nullptr);
}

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
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) AddArtQuad(hdr, p1, LOGO_ART, LOGO_ART_DIMS);
    StaticTextClass(hdr, p1, p2, STORE_TEXT_LOGO);
}

void StoreWarningProc(const FrameMsgHdr* hdr, void* p1, void* p2) { StaticTextClass(hdr, p1, p2, STORE_TEXT_WARNING); }

void StoreTopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) AddArtQuad(hdr, p1, TOP_BAR_ART, TOP_BAR_ART_DIMS);
    FrameDefProc(hdr, p1, p2);
}

