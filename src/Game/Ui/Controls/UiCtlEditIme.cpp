#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

// The input method's candidate and reading windows on the game's panel art, with the game's
// page buttons and candidate rows.

namespace {

constexpr uint32_t UI_IME_PANEL_FLAGS = UI_CTL_FRAME_ART_C;
constexpr uint32_t UI_IME_SELECTED_STYLE = 0x1;

// The page buttons: flat game buttons (whose insets follow the push) with a literal label.
void PageButton(const FrameMsgHdr* hdr, void* p1, void* p2, const char16_t* label) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            const FrameClassCreateMsg* create = (const FrameClassCreateMsg*)p1;
            *create->baseProc = UiCtlBtnProc;
            *create->baseFlags = UI_CTL_BTN_FLAT;
            return;
        }
        case FRAME_MSG_CREATED:
            FrameDefProc(hdr, p1, p2);
            CtlBtnSetLiteralText(hdr->frameId, label);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlImeNextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PageButton(hdr, p1, p2, u">"); }
void UiCtlImePrevBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PageButton(hdr, p1, p2, u"<"); }

// A candidate row: the game's row, its text drawn with style bit 0 while it is the chosen one.
void UiCtlImeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlSelectTextProc; return;
        case CTL_TEXT_SEL_MSG_DRAW_TEXT: {
            if (!CtlTextSelectableIsSelected(hdr->frameId)) break;
            FrameTextLayoutRecord record = *(const FrameTextLayoutRecord*)p1;
            record.style |= UI_IME_SELECTED_STYLE;
            FrameDefProc(hdr, &record, p2);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void UiCtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlImeCandProc; return;
        case FRAME_MSG_CREATE: FramePushClass(hdr->frameId, UiCtlFrameArtProc, UI_IME_PANEL_FLAGS); break;
        case CTL_IME_CAND_MSG_GET_SETUP: {
            ASSERT_TEXT(p2, "param");
            ImeCandSetup* setup = (ImeCandSetup*)p2;
            setup->nextBtnProc = UiCtlImeNextBtnProc;
            setup->prevBtnProc = UiCtlImePrevBtnProc;
            setup->entryProc = UiCtlImeEntryProc;
            setup->scrollProc = UiCtlScrollProc;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlImeReadingProc; return;
        case FRAME_MSG_CREATE: FramePushClass(hdr->frameId, UiCtlFrameArtProc, UI_IME_PANEL_FLAGS); break;
        // The panel is the frame: the engine's own background stays away.
        case FRAME_MSG_CONTENT_REQUEST:
            if (((const FrameContentRequestMsg*)p1)->kind == 0) return;
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
