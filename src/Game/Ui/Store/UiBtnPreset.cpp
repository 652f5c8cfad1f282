/*
 * Builds caption buttons on top of the game-UI button by filling in the class-creation message.
 * Each public procedure passes its preset to PresetProc, which writes the style bits, the caption
 * and the base procedure into that message and leaves all others to FrameDefProc. The captions are
 * file-wide arrays, so the pointer put into the message outlives the call.
 */
#include "Game/Ui/Store/UiBtnPreset.h"

#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

struct Preset {
    uint32_t textId;
    uint32_t style;
    Array<char16_t>* caption;  // coded once per class: the button reads it while it is created
};

void OnClassCreate(const Preset& preset, void* p1) {
    FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
    *msg->style |= preset.style;
    // Coded only while empty: a second class creation reuses the text, and a pointer handed out
    // earlier is not moved by a refill.
    if (!preset.caption->Count()) TextCodeToBuffer(preset.caption, preset.textId);
    *msg->baseCreateParam = (void*)preset.caption->Ptr();
    *msg->baseProc = UiCtlBtnProc;
    *msg->style |= UI_CTL_BTN_STYLE_ART;
}

void PresetProc(const Preset& preset, const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        OnClassCreate(preset, p1);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

Array<char16_t> s_cancel, s_next, s_back, s_purchase;

}  // namespace

void UiBtnCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    PresetProc({UI_BTN_PRESET_TEXT_CANCEL, UI_BTN_PRESET_STYLE_LEFT, &s_cancel}, hdr, p1, p2);
}
void UiBtnNextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    PresetProc({UI_BTN_PRESET_TEXT_NEXT, UI_BTN_PRESET_STYLE_RIGHT, &s_next}, hdr, p1, p2);
}
void UiBtnBackProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    PresetProc({UI_BTN_PRESET_TEXT_BACK, UI_BTN_PRESET_STYLE_LEFT, &s_back}, hdr, p1, p2);
}
void UiBtnPurchaseProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    PresetProc({UI_BTN_PRESET_TEXT_PURCHASE, UI_BTN_PRESET_STYLE_RIGHT, &s_purchase}, hdr, p1, p2);
}
