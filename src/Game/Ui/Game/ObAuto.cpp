/*
 * Runs a small observer panel with two check buttons, one for following and one for hiding the UI.
 * On creation the buttons are set from the stored preference flags, and each later check or
 * uncheck is written back, so the flags carry the state from one panel to the next. Following also
 * drives the camera's observer switch and sends the choice out. Layout and measuring walk the same
 * two children in the same order, and measuring has to run after the base class has answered.
 */
#include "Game/Ui/Game/ObAuto.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlFadePanel.h"
#include "Game/Ui/Controls/UiCtlHideUiButton.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/GmCam.h"

namespace {

constexpr uint32_t FOLLOW_STYLE = 0x10300, HIDE_UI_STYLE = 0x300, TEXT_FOLLOW = 828;
constexpr uint32_t PLACE_ROW = 0x114;
constexpr float PANEL_WIDTH = 130.0f;

class CObAuto : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        // The panel's background (the game's framed art, its third look) and its fade: it rests
        // dimmed and comes up while the mouse is over it.
        FramePushClass(f, UiCtlFrameArtProc, UI_CTL_FRAME_ART_C);
        FramePushClass(f, UiCtlFadePanelProc, 0);
        const uint32_t follow =
            FrameCreate(f, FOLLOW_STYLE, OB_AUTO_PANEL_CHILD_FOLLOW, UiCtlBtnProc, (void*)TextCode(TEXT_FOLLOW), u"Follow");
        const uint32_t hide = FrameCreate(f, HIDE_UI_STYLE, OB_AUTO_PANEL_CHILD_HIDE_UI, UiCtlHideUiProc, nullptr, u"HideUi");
        // Shown as checked only when the camera switch and the preference agree. A preference left
        // on while the camera is not following gives an unchecked button.
        const bool following = GmCamGetSwitch(GM_CAM_SWITCH_OBSERVER) && PrGetFlag(OB_PREF_FLAG_FOLLOW);
        FrameSendMsg(follow, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)following, nullptr);
        FrameSendMsg(hide, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(PrGetFlag(OB_PREF_FLAG_HIDE_UI) != 0), nullptr);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Both buttons report by state, so other notifications, such as plain clicks, are dropped
        // here.
        if (!n || (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED)) return;
        const uint32_t on = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
        if (n->childCode == OB_AUTO_PANEL_CHILD_FOLLOW) {
            // The sent choice, the camera switch and the preference all take the same value.
            // Leaving one out would make the button disagree with the camera the next time the
            // panel is created.
            CharCliSendChoice20(on);
            GmCamSetSwitch(GM_CAM_SWITCH_OBSERVER, on);
            PrSetFlag(OB_PREF_FLAG_FOLLOW, on);
        } else if (n->childCode == OB_AUTO_PANEL_CHILD_HIDE_UI) {
            PrSetFlag(OB_PREF_FLAG_HIDE_UI, on);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        // One rect is shared by both passes, so the second button is placed in what the first has
        // left.
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        for (uint32_t code : {OB_AUTO_PANEL_CHILD_FOLLOW, OB_AUTO_PANEL_CHILD_HIDE_UI})
            FrameSetMargins(FrameGetChild(m_frameId, code), PLACE_ROW, &margins, nullptr);
    }

    // Runs after the base measure has answered: the children add their rows, the width is fixed.
    void Measure(void* p1) {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
        // Starts from the base measure's result, and each child then extends it. Only the height
        // is kept: an occupied size of 90 by 60 is answered as 130 by 60.
        MathVec2 occupied = *m->result;
        for (uint32_t code : {OB_AUTO_PANEL_CHILD_FOLLOW, OB_AUTO_PANEL_CHILD_HIDE_UI})
            FrameMeasureMargins(FrameGetChild(m_frameId, code), PLACE_ROW, &margins, &occupied, nullptr);
        *m->result = {PANEL_WIDTH, occupied.y};
    }
};

}  // namespace

void ObAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Must come first, as it produces the result that Measure builds on.
    UiCtlInstance<CObAuto>(hdr, p1, p2);
    // The param word is tested after the call because there may be no instance. It holds a UiCtl
    // pointer, so it is cast to that type before the step down to CObAuto.
    if (hdr->msgId == FRAME_MSG_MEASURE && hdr->param && *hdr->param)
        static_cast<CObAuto*>((UiCtl*)*hdr->param)->Measure(p1);
}
