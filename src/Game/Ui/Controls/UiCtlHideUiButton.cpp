// The hide-UI button: a countdown on its label, then the interface and cursor hidden until
// the next input.
#include "Game/Ui/Controls/UiCtlHideUiButton.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

constexpr uint32_t HIDE_UI_ADDED_STYLE = 0x10000;  // a toggle
// Id of the button frame's one timer; Msg asserts that no other id arrives.
constexpr uint32_t TIMER_COUNTDOWN_DELAY = 1;

// The rest of a controller's messages: its layout arranges the children when the frame is
// sized and measures them after the base answered (a measure of 0 x 0 keeps the base's).
void LayoutDefProc(const Ui::CLayout& layout, const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_SIZED) {
        const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
        MathRect rect = {0.0f, 0.0f, sized->clientW, sized->clientH};
        layout.Arrange(&rect);
    }
    FrameDefProc(hdr, p1, p2);
    if (hdr->msgId != FRAME_MSG_MEASURE) return;
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m->result) return;
    const MathVec2 max = {m->availW, m->availH};
    MathVec2 size;
    layout.Measure(&size, &max);
    if (size.x != 0.0f || size.y != 0.0f) *m->result = size;
}

class CHideUi;
// The live button, or null when there is none. The input handler is a static function without an
// object, so it finds the button here.
CHideUi* s_instance;

// The stages are held by flags and registrations. Switching on registers the input handlers and
// starts a 1 second timer; the timer starts the countdown, which runs on tick messages; at zero
// the interface hides. Input in any of these stages goes through OnInput back to the timer. Hiding
// therefore comes about 11 seconds after the last input, 1 of waiting and 10 of counting.
class CHideUi {
public:
    CHideUi(uint32_t frameId, void*) : m_frameId(frameId) { m_layout.SetFrame(frameId); }

    static void ClassMsg(const FrameMsgHdr* hdr, void* p1, void*) {
        if (hdr->msgId != FRAME_MSG_CLASS_CREATE) return;
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = UiCtlBtnProc;
        *m->style |= HIDE_UI_ADDED_STYLE;
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                // The old frame must go while s_instance still points at it: its destroy message
                // asserts that and then clears the pointer. Assigning first would trip the assert.
                if (s_instance) FrameDestroy(s_instance->m_frameId);
                s_instance = this;
                // The base handles creation before the label is set, and the return keeps
                // LayoutDefProc from passing the message on twice.
                FrameDefProc(hdr, p1, p2);
                RestoreLabel();
                return;
            case FRAME_MSG_DESTROY:
                ASSERT_TEXT(s_instance == this, "s_instance == this");
                // SwitchOff does not undo the hiding, so the interface and cursor are shown first;
                // otherwise they would stay hidden with no handler left to bring them back.
                ShowInterface();
                SwitchOff();
                s_instance = nullptr;
                break;
            case FRAME_MSG_NOTIFY_SELF: {
                const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) SwitchOn();
                else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) SwitchOff();
                break;
            }
            // The message still goes on to the base after the switch, because the base holds the
            // checked state that IsOn asks for.
            case CTL_BTN_MSG_SET_CHECKED:
                if (p1) SwitchOn();
                else SwitchOff();
                break;
            case FRAME_MSG_TIMER:
                ASSERT_TEXT(((const FrameTimerMsg*)p1)->timerId == TIMER_COUNTDOWN_DELAY,
                            "msg.code == TIMER_COUNTDOWN_DELAY");
                // The checked state is read when the timer fires, so a wait that began with the
                // button on starts no countdown if it is off by then.
                if (IsOn()) StartCountdown();
                return;
            case FRAME_MSG_TICK: Count(((const FrameTickMsg*)p1)->smoothed); return;
            default: break;
        }
        LayoutDefProc(m_layout, hdr, p1, p2);
    }

private:
    bool IsOn() const {
        uint32_t checked = 0;
        FrameSendMsg(m_frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        return checked != 0;
    }

    // Both the checked notification and the set-checked message lead here, so m_handlers keeps a
    // repeated call from registering the handlers twice. The timer is set anew each time, which
    // restarts the wait.
    void SwitchOn() {
        if (!m_handlers) {
            for (uint32_t id : UI_CTL_HIDE_UI_INPUT_EVENTS) EventAddHandler(id, OnInput, 0);
            m_handlers = true;
        }
        FrameKillTimer(m_frameId, TIMER_COUNTDOWN_DELAY);
        FrameSetTimer(m_frameId, TIMER_COUNTDOWN_DELAY, UI_CTL_HIDE_UI_DELAY);
    }

    // Destroying the button calls this in whatever stage it is, so m_counting and m_handlers limit
    // the clean-up to what was really registered.
    void SwitchOff() {
        StopCountdown();
        FrameKillTimer(m_frameId, TIMER_COUNTDOWN_DELAY);
        if (m_handlers) {
            for (uint32_t id : UI_CTL_HIDE_UI_INPUT_EVENTS) EventRemoveHandler(id, OnInput);
            m_handlers = false;
        }
    }

    void StartCountdown() {
        m_countdown = -UI_CTL_HIDE_UI_COUNTDOWN;
        // No real second equals INT32_MIN, so the next ShowTime must write the label. Without the
        // reset, a countdown stopped while still at 10 would start again with the plain label, as
        // the second would seem unchanged.
        m_shownSecond = INT32_MIN;
        ShowTime();
        if (!m_counting) {
            m_counting = true;
            FrameSubscribeMsg(m_frameId, FRAME_MSG_TICK);
        }
    }

    void StopCountdown() {
        if (m_counting) {
            m_counting = false;
            FrameUnsubscribeMsg(m_frameId, FRAME_MSG_TICK);
        }
        RestoreLabel();
    }

    void Count(float dt) {
        if (!m_counting) return;
        m_countdown += dt;
        // With ticks of 0.25 s the 40th brings -10 to 0 and hides the interface. Stopping first
        // ends the tick subscription and puts the plain label back, ready for when the button is
        // seen again.
        if (m_countdown >= 0.0f) {
            StopCountdown();
            HideInterface();
            return;
        }
        ShowTime();
    }

    // The label shows the whole seconds left whenever that number changes.
    void ShowTime() {
        // The cast cuts towards zero: -10.0 shows 10, -9.98 already shows 9, and everything above
        // -1 shows 0 until the interface hides.
        const int32_t second = (int32_t)m_countdown;
        if (second == m_shownSecond) return;
        m_shownSecond = second;
        const uint32_t left = (uint32_t)std::abs(second);
        char16_t minutes[8], seconds[8];
        Format2(minutes, left / 60);
        Format2(seconds, left % 60);
        Array<char16_t> coded;
        TextCodeToBuffer(&coded, UI_CTL_HIDE_UI_TEXT_LABEL);
        TextAppendFormat(&coded, UI_CTL_HIDE_UI_TEXT_LITERAL, TEXT_PARAM_STR1, u" ", TEXT_PARAM_END);
        TextAppendFormat(&coded, UI_CTL_HIDE_UI_TEXT_TIME, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR2, seconds,
                         TEXT_PARAM_END);
        CtlBtnSetText(m_frameId, coded.Ptr());
    }

    // Copies at most 7 characters and a terminator, to fit the 8-element buffers of ShowTime. A
    // value below 100 gives two digits, so 5 becomes "05".
    static void Format2(char16_t* out, uint32_t value) {  // "%02i"
        char narrow[16];
        snprintf(narrow, sizeof(narrow), "%02u", value);
        uint32_t i = 0;
        for (; narrow[i] && i < 7; ++i) out[i] = (char16_t)narrow[i];
        out[i] = 0;
    }

    void RestoreLabel() {
        Array<char16_t> coded;
        CtlBtnSetText(m_frameId, TextCodeToBuffer(&coded, UI_CTL_HIDE_UI_TEXT_LABEL));
    }

    void HideInterface() {
        if (!m_interfaceShown) return;
        m_interfaceShown = false;
        FrameShowHideable(false);
        FrameShowCursor(false);
    }

    void ShowInterface() {
        // OnInput calls this for each input event, so the flag lets the engine calls through only
        // when something was hidden.
        if (m_interfaceShown) return;
        m_interfaceShown = true;
        FrameShowHideable(true);
        FrameShowCursor(true);
    }

    // Any input: the countdown stops, the interface comes back, and the wait starts again.
    static void OnInput(const EventRecord*, const void*) {
        CHideUi* self = s_instance;
        if (!self) return;
        self->StopCountdown();
        self->ShowInterface();
        // Replacing the timer makes the wait run from the newest input, so steady mouse movement
        // keeps pushing the countdown back.
        FrameKillTimer(self->m_frameId, TIMER_COUNTDOWN_DELAY);
        FrameSetTimer(self->m_frameId, TIMER_COUNTDOWN_DELAY, UI_CTL_HIDE_UI_DELAY);
    }

    uint32_t m_frameId;
    Ui::CLayout m_layout;
    float m_countdown = 0.0f;  // seconds, counting up towards 0
    int32_t m_shownSecond = INT32_MIN;
    bool m_interfaceShown = true;
    bool m_counting = false;
    bool m_handlers = false;
};

class CHoverPanel {
public:
    CHoverPanel(uint32_t frameId, void*) : m_frameId(frameId) { m_layout.SetFrame(frameId); }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                // The fades below start from fixed opacities, so the frame has to begin at the
                // idle one.
                FrameSetOpacity(m_frameId, UI_CTL_HOVER_OPACITY_IDLE);
                FrameSubscribeMsg(m_frameId, FRAME_MSG_MOUSE_FOCUS_CHANGED);
                break;
            case FRAME_MSG_MOUSE_FOCUS_CHANGED: {
                const FrameMouseFocusMsg* m = (const FrameMouseFocusMsg*)p1;
                // Only crossing the panel's border starts a fade. When the mouse moves from one
                // child to another, both tests are true and the opacity is left alone.
                const bool inNew = FrameIsAncestor(m_frameId, m->newFocus) != 0;
                const bool inOld = FrameIsAncestor(m_frameId, m->oldFocus) != 0;
                if (inNew && !inOld)
                    FrameFadeOpacity(m_frameId, UI_CTL_HOVER_OPACITY_IDLE, UI_CTL_HOVER_OPACITY_OVER,
                                     UI_CTL_HOVER_FADE_SECONDS, 0);
                else if (inOld && !inNew)
                    FrameFadeOpacity(m_frameId, UI_CTL_HOVER_OPACITY_OVER, UI_CTL_HOVER_OPACITY_IDLE,
                                     UI_CTL_HOVER_FADE_SECONDS, 0);
                return;
            }
            default: break;
        }
        LayoutDefProc(m_layout, hdr, p1, p2);
    }

private:
    uint32_t m_frameId;
    Ui::CLayout m_layout;
};

}  // namespace

void UiCtlHideUiProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CHideUi>::Proc(hdr, p1, p2); }

void UiCtlHoverPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CHoverPanel>::Proc(hdr, p1, p2); }
