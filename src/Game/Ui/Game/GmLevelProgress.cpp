/*
 * Shows the character's experience within the current level as a bar, with a level-up button while
 * a preference flag is set. Stat messages reach OnNote, which refills the bar and raises the flag
 * when the level changes. The button follows the flag: a click or an attribute message clears it,
 * and the message about the flag's change creates or destroys the button. OnPlaced records the
 * bar's shape and screen quarter, and OnSized uses them to place the button.
 */
#include "Game/Ui/Game/GmLevelProgress.h"

#include <algorithm>

#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmCharAttribReads.h"
#include "Game/Ui/Game/GmChat.h"

namespace {

constexpr uint32_t BAR_STYLE = 0x10080, BAR_MOUSE_FLAGS = 17, BUTTON_STYLE_MOBILE = 0x40120;
constexpr uint32_t TEXT_BUTTON = 822, TEXT_LABEL = 821;
constexpr uint32_t STAT_EXPERIENCE = 0, STAT_LEVEL = 9;
constexpr uint32_t ANNOUNCE_AGENT = 2;
constexpr float THIN_SHARE = 0.08f, THIN_MIN = 4.0f;

class CLevelProgress : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        const uint32_t bar = FrameCreate(m_frameId, BAR_STYLE, GM_LEVEL_PROGRESS_CHILD_BAR, UiCtlProgressStatProc, nullptr, u"Bar");
        FrameSetMouseFlags(bar, BAR_MOUSE_FLAGS, 0);
        // The flag may be set before this frame exists, and no change message would tell of it, so
        // it is read once here.
        if (PrGetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP)) CreateButton();
        Fill(true);
        FrameSubscribeMsg(m_frameId, UI_MSG_AGENT_ATTRIBUTES);
        FrameSubscribeMsg(m_frameId, UI_MSG_CHAR_STAT_CHANGED);
        FrameSubscribeMsg(m_frameId, UI_MSG_PREF_FLAG_CHANGED);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        if (n->childCode == GM_LEVEL_PROGRESS_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
            // The parent is told first, then the flag is cleared; the button itself goes when
            // OnNote receives the flag's change.
            FrameNotifyParent(m_frameId, GM_LEVEL_PROGRESS_NOTIFY_LEVEL_UP, nullptr, nullptr);
            PrSetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP, 0);
        } else if (n->childCode == GM_LEVEL_PROGRESS_CHILD_BAR && n->notifyId == FRAME_NOTIFY_MOUSE_DOWN &&
                   n->p1 && ((const FrameMouseMsg*)n->p1)->button == FRAME_BUTTON_LEFT) {
            // A left press on the bar selects the player's own agent, and with the announce key
            // held also announces it. Without a valid agent nothing happens.
            const uint32_t agent = CharCliAgentGetControlled();
            if (!AvValidate(agent)) return;
            AvSelectSetManual(agent);
            if (GmChatIsAnnounceKeyHeld()) CharCliSendAnnounce(ANNOUNCE_AGENT, agent);
        }
    }

    // Works out whether the bar is tall and which half of the screen its centre is in, both across
    // and up.
    void OnPlaced(void* p1) override {
        const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
        if (!m) return;
        MathVec2 screen{};
        FrameGetPlacement(0, nullptr, &screen, nullptr, nullptr);
        const MathVec2 centre = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
        MathVec2 at = centre;
        const uint32_t parent = FrameGetParent(m_frameId);
        // The placement is relative to the parent, so the centre is mapped to frame 0, whose size
        // it is compared with. Without a parent it is used as it is.
        if (parent) FrameMapPoint(&at, parent, &centre, 0);
        // The frame's origin is its bottom-left corner: the upper half has the larger y.
        const bool tall = m->outerH > m->outerW, upper = at.y > screen.y / 2.0f, right = at.x > screen.x / 2.0f;
        // Layout is invalidated just when an answer changes; otherwise every placement would ask
        // for another layout.
        if (tall == m_tall && upper == m_upper && right == m_right) return;
        m_tall = tall;
        m_upper = upper;
        m_right = right;
        FrameInvalidateLayout(m_frameId);
    }

    // Keeps the longer side and makes the other 8% of it, at least 4 and otherwise no more than is
    // available. 400 by 100 gives 400 by 32; 40 by 20 would give 3.2 and so gets 4; 20 by 300
    // would give 24 but stays 20 wide. A square counts as horizontal.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const float w = m->availW, h = m->availH;
        if (h <= w) *m->result = {w, std::max(THIN_MIN, std::min(h, THIN_SHARE * w))};
        else *m->result = {std::max(THIN_MIN, std::min(w, THIN_SHARE * h)), h};
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const MathVec2 all = {0.0f, 0.0f}, full = {m->clientW, m->clientH};
        FrameSetRect(FrameGetChild(m_frameId, GM_LEVEL_PROGRESS_CHILD_BAR), &all, &full);
        const uint32_t button = FrameGetChild(m_frameId, GM_LEVEL_PROGRESS_CHILD_BUTTON);
        if (!button) return;
        MathVec2 size{};
        const MathVec2 unbounded = {0.0f, 0.0f};
        // Zero stands for no bound, so the button reports its natural size.
        FrameGetDesiredSize(&size, button, &unbounded);
        const bool mobile = Mobile();
        // In the upper half the button hangs below the bar, in the lower half above it.
        float x = 0.0f, y = m_upper ? -1.0f - size.y : m->clientH + 1.0f;
        if (!m_tall && !mobile) {
            // Under or over a horizontal bar the button is at least as wide as the bar. A wider
            // one keeps the edge nearer the screen's side and sticks out towards the middle: a bar
            // of 100 and a button of 140 give x = -40 in the right half and 0 in the left.
            size.x = std::max(m->clientW, size.x);
            x = m_right ? m->clientW - size.x : 0.0f;
        } else {
            x = (m->clientW - size.x) / 2.0f;
            // The mobile button sits centred on the bar itself, so this replaces the y chosen
            // above.
            if (mobile) y = (m->clientH - size.y) / 2.0f;
        }
        const MathVec2 at = {x, y};
        FrameSetRect(button, &at, &size);
    }

    void OnNote(uint32_t msg, void* p1) {
        switch (msg) {
            case UI_MSG_CHAR_STAT_CHANGED: {
                const uint32_t stat = (uint32_t)(uintptr_t)p1;
                if (stat == STAT_EXPERIENCE) {
                    // The label shows just the level, so an experience change leaves it alone.
                    Fill(false);
                } else if (stat == STAT_LEVEL) {
                    Fill(true);
                    PrSetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP, 1);
                }
                break;
            }
            case UI_MSG_PREF_FLAG_CHANGED: {
                const PrNotify* n = (const PrNotify*)p1;
                if (!n || n->pref != GM_LEVEL_PROGRESS_PREF_LEVEL_UP) break;
                const uint32_t button = FrameGetChild(m_frameId, GM_LEVEL_PROGRESS_CHILD_BUTTON);
                // Both the flag and the button are checked, so a repeated message neither adds a
                // second button nor destroys a missing one.
                if (n->value && !button) CreateButton();
                else if (!n->value && button) FrameDestroy(button);
                FrameInvalidateLayout(m_frameId);
                break;
            }
            case UI_MSG_AGENT_ATTRIBUTES: {
                const uint32_t* words = (const uint32_t*)p1;
                // A zero in the second word of the payload clears the flag, and the button goes
                // with it.
                if (words && words[1] == 0) PrSetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP, 0);
                break;
            }
            default: break;
        }
    }

private:
    bool Mobile() const { return FrameTestStyles(m_frameId, GM_LEVEL_PROGRESS_STYLE_MOBILE) != 0; }

    // Must be called while there is no button: OnCreate calls it once, and OnNote looks for one
    // first. Mobile uses a plain button with its own style and subclass, the desktop a tip button.
    void CreateButton() {
        const char16_t* text = TextCode(TEXT_BUTTON);
        if (Mobile()) {
            const uint32_t button =
                FrameCreate(m_frameId, BUTTON_STYLE_MOBILE, GM_LEVEL_PROGRESS_CHILD_BUTTON, UiCtlBtnProc, (void*)text, u"LevelUp");
            FrameSubclass(button, UiCtlBtnProc, 1, 0);
        } else {
            FrameCreate(m_frameId, 0, GM_LEVEL_PROGRESS_CHILD_BUTTON, UiCtlTipButtonProc, (void*)text, u"LevelUp");
        }
        FrameInvalidateLayout(m_frameId);
    }

    void Fill(bool label) {
        const uint32_t bar = FrameGetChild(m_frameId, GM_LEVEL_PROGRESS_CHILD_BAR);
        const uint32_t experience = IGmCharAttrib::ReadStat(STAT_EXPERIENCE);
        uint32_t start = 0, next = 0;
        IGmCharAttrib::ReadExperienceStep(experience, &start, &next);
        const GmLevelProgressFill fill = GmLevelProgressGetFill(experience, start, next);
        // The maximum goes first, so the new value is never set against the previous level's
        // range.
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)fill.range, nullptr);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)fill.value, nullptr);
        if (label)
            FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_TEXT,
                         (void*)TextCodeFormat(TEXT_LABEL, TEXT_PARAM_NUM1, IGmCharAttrib::ReadStat(STAT_LEVEL), TEXT_PARAM_END),
                         nullptr);
    }

    // Written by OnPlaced and read by OnSized. The starting values describe a horizontal bar at
    // the lower left, which is why such a bar needs no new layout when first placed.
    bool m_tall = false, m_upper = false, m_right = false;
};

}  // namespace

// Turns total experience into progress within the level: 2500 between 2000 and 4000 gives a range
// of 2000 and a value of 500. Experience outside the step gives 1 of 1, a full bar, and keeps the
// unsigned subtractions from wrapping.
GmLevelProgressFill GmLevelProgressGetFill(uint32_t experience, uint32_t start, uint32_t next) {
    if (experience < start || experience > next) return {1, 1};
    return {next - start, experience - start};
}

void GmLevelProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CLevelProgress>(hdr, p1, p2);
    // The slot is empty when no control exists, such as after its destruction, so it is checked
    // after UiCtlInstance has run.
    if (!hdr->param || !*hdr->param) return;
    // These three are the messages OnCreate subscribes to; a new subscription must be added here
    // too, or OnNote won't see it.
    if (hdr->msgId == UI_MSG_AGENT_ATTRIBUTES || hdr->msgId == UI_MSG_CHAR_STAT_CHANGED || hdr->msgId == UI_MSG_PREF_FLAG_CHANGED)
        static_cast<CLevelProgress*>((UiCtl*)*hdr->param)->OnNote(hdr->msgId, p1);
}
