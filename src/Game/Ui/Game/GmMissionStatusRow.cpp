// One row of the mission status panel: a text, an optional clock and up to three buttons.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmMissionStatus.h"
#include "Game/Ui/Game/GmMissionStatusReads.h"

namespace {

constexpr uint32_t TEXT_STYLE = 0x4300, CLOCK_STYLE = 0x80300, BUTTON_STYLE = 0x40300, SMALL_TEXT_STYLE = 8;
constexpr uint32_t TEXT_FLAGS = 8;
constexpr uint32_t TEXT_START = 1210, TEXT_READY = 24, TEXT_TOURNAMENT = 63139;
constexpr uint32_t PLACE_ROW = 0x112;
constexpr float TEXT_MAX_WIDTH = 300.0f, GAP = 4.0f, BUTTON_MIN_WIDTH = 100.0f;
constexpr float FLASH_PERIOD = 0.5f;
constexpr uint32_t CLOCK_TIMER = 0;
constexpr float CLOCK_SECONDS = 0.25f;

// What the row's buttons broadcast, and what the tournament button listens to.
constexpr uint32_t UI_MSG_STATUS_START = 0x100001A8;       // p1 the row's value
constexpr uint32_t UI_MSG_TOURNAMENT_SHOW = 0x1000018C;    // p1 -> tournament id
constexpr uint32_t UI_MSG_TOURNAMENT_SHOWN = 0x1000018B;   // p2 -> word the window sets to 1
constexpr uint32_t UI_MSG_TOURNAMENT_WINDOW = 0x1000018D;  // p1 1 created, 0 destroyed

// The plain row background: insets {left, bottom, right, top}.
constexpr float PLAIN_INSETS[4] = {7.0f, 9.0f, 7.0f, 9.0f};

// Answers only the insets query, and only when p2 gives an array to fill, which needs room for
// four floats in the order of PLAIN_INSETS. Everything else goes on to FrameDefProc.
void GmStatusPlainProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_GET_INSETS && p2) {
        float* insets = (float*)p2;
        for (int i = 0; i < 4; ++i) insets[i] = PLAIN_INSETS[i];
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Ties a button's child code to the row flag that asks for it and to its text number.
// RebuildButtons and Layout both walk the table of these, so a new button needs an entry there and
// a click case in OnNotify.
struct ButtonSpec {
    uint32_t code, flag, text;
};
// Created in this order, which is also the order they are laid out in.
constexpr ButtonSpec BUTTONS[] = {
    {GM_STATUS_ROW_CHILD_TOURNAMENT, GM_STATUS_ROW_TOURNAMENT, TEXT_TOURNAMENT},
    {GM_STATUS_ROW_CHILD_START, GM_STATUS_ROW_START, TEXT_START},
    {GM_STATUS_ROW_CHILD_READY, GM_STATUS_ROW_READY, TEXT_READY},
};

// Each message 85 replaces the row's whole state through Set, which creates, reuses or destroys
// the child frames to match. Between such messages only the clock timer changes the row: it calls
// Tick, which rewrites the clock text and may switch the flash of the start button. The children
// are looked up by code each time, not kept as handles, because rebuilding the buttons replaces
// their frames.
class CGmStatusRow : public UiCtl {
public:
    // The row subscribes, not the tournament button, since the button comes and goes with the
    // flags while the row stays. HandleMsg passes the news on to whichever button exists.
    void OnCreate(void*, uint32_t) override { FrameSubscribeMsg(m_frameId, UI_MSG_TOURNAMENT_WINDOW); }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t || t->timerId != CLOCK_TIMER) return;
        // The elapsed time comes from the message, not from CLOCK_SECONDS, so a late timer does
        // not make the clock lose time. The timer is then set again for the next tick.
        Tick(t->elapsed, false);
        FrameSetTimer(m_frameId, CLOCK_TIMER, CLOCK_SECONDS);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->notifyId != CTL_BTN_NOTIFY_CLICK) return;
        switch (n->childCode) {
            case GM_STATUS_ROW_CHILD_START:
                FrameBroadcastMsg(UI_MSG_STATUS_START, (void*)(uintptr_t)m_value, nullptr);
                break;
            case GM_STATUS_ROW_CHILD_READY:
                // Nothing in this class enables this button again, so one click sends one request
                // until a rebuild puts a new button in its place.
                FrameEnable(n->frameId, false);
                IGmStatus::RequestReady();
                break;
            case GM_STATUS_ROW_CHILD_TOURNAMENT: {
                // This message carries a pointer to a local copy, valid only until the broadcast
                // returns; the start message above carries the value itself in p1.
                uint32_t tournament = m_value;
                FrameBroadcastMsg(UI_MSG_TOURNAMENT_SHOW, &tournament, nullptr);
                break;
            }
            default: break;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        // A null second argument makes Layout place the children. OnMeasure runs the same walk
        // with a size to fill in, so the measured and placed arrangements follow one set of rules.
        Layout(&margins, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        Layout(&margins, &occupied);
        *m->result = occupied;
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        if (msgId == GM_STATUS_ROW_MSG_SET && p1) Set(*(const GmStatusRowData*)p1);
        else if (msgId == UI_MSG_TOURNAMENT_WINDOW) {
            // A nonzero p1 means the tournament window was created, so the button is disabled
            // while the window exists and enabled again when p1 is 0.
            if (const uint32_t button = Child(GM_STATUS_ROW_CHILD_TOURNAMENT)) FrameEnable(button, p1 == nullptr);
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Flags and value are stored first because Tick and RebuildButtons read them from the members.
    // Each part of the row is then brought into line with the data: a part that is no longer asked
    // for is destroyed, and an existing clock or text frame is reused.
    void Set(const GmStatusRowData& data) {
        const uint32_t f = m_frameId;
        m_flags = data.flags;
        m_value = data.value;
        SetBackground((data.flags & GM_STATUS_ROW_TIP) != 0);
        FrameInvalidateLayout(f);
        // Stops the previous clock before its state is replaced; only a row with a valid timer
        // type starts it again below.
        FrameKillTimer(f, CLOCK_TIMER);
        // A clock without a timer cannot run: the seconds are dropped (logged).
        uint32_t timer = data.timer;
        if (timer >= GM_STATUS_TIMERS) {
            LogMsgA(LOG_ERROR, "Mission status: timer type %u unknown; no clock", timer);
            timer = GM_STATUS_TIMER_NONE;
        }
        if (timer != GM_STATUS_TIMER_NONE) {
            m_timer = timer;
            // Only a countdown uses clockSeconds. Counting up starts at 0, and for the instance
            // clock the 0 is overwritten by the forced Tick below.
            m_time = timer == GM_STATUS_TIMER_DOWN ? (double)data.clockSeconds : 0.0;
            // The clock frame must exist before Tick, which looks it up to write the time.
            if (!Child(GM_STATUS_ROW_CHILD_CLOCK)) Text(GM_STATUS_ROW_CHILD_CLOCK, CLOCK_STYLE, u"Clock");
            // Forced, because m_shown may still hold the same number from an earlier clock. If
            // that clock ended at 10 and a new one starts at 10, an unforced tick would return
            // early and leave the new frame without its time.
            Tick(0.0f, true);
            FrameSetTimer(f, CLOCK_TIMER, CLOCK_SECONDS);
        } else {
            m_timer = GM_STATUS_TIMER_NONE;
            if (const uint32_t clock = Child(GM_STATUS_ROW_CHILD_CLOCK)) FrameDestroy(clock);
        }
        if (data.text && data.text[0]) {
            uint32_t text = Child(GM_STATUS_ROW_CHILD_TEXT);
            if (!text) text = Text(GM_STATUS_ROW_CHILD_TEXT, TEXT_STYLE, u"Text");
            CtlTextSetCodedText(text, data.text);
        } else if (const uint32_t text = Child(GM_STATUS_ROW_CHILD_TEXT)) {
            FrameDestroy(text);
        }
        // Runs after Tick so that the buttons are made from the final flags. A 20 second countdown
        // with a start button has had its flash flag set by then, and a 60 second one has had it
        // cleared, whatever the data said.
        RebuildButtons();
    }

    uint32_t Text(uint32_t code, uint32_t style, const char16_t* name) {
        const uint32_t frame = FrameCreate(m_frameId, style, code, CtlTextProc, nullptr, name);
        FrameSetTextStyle(frame, SMALL_TEXT_STYLE);
        CtlSendMsg90(frame, TEXT_FLAGS);
        return frame;
    }

    void SetBackground(bool tip) {
        const FrameProc want = tip ? UiCtlTipProc : GmStatusPlainProc;
        // An unchanged background is left alone. Otherwise the old class is popped before the new
        // one is pushed, so the row carries one background class at a time.
        if (m_backgroundClass && m_background == want) return;
        if (m_backgroundClass) FramePopClass(m_frameId, m_backgroundClass);
        m_backgroundClass = FramePushClass(m_frameId, want, 0);
        m_background = want;
    }

    void RebuildButtons() {
        // All buttons go before any is created, since the new ones take the same child codes and
        // have to come in table order.
        for (const ButtonSpec& b : BUTTONS)
            if (const uint32_t button = Child(b.code)) FrameDestroy(button);
        for (const ButtonSpec& b : BUTTONS) {
            if (!(m_flags & b.flag)) continue;
            const uint32_t button = FrameCreate(m_frameId, BUTTON_STYLE, b.code, UiCtlBtnProc, (void*)TextCode(b.text), nullptr);
            // Blinking is set only here, at creation, which is why Tick rebuilds the buttons when
            // the flash flag changes.
            if (b.code == GM_STATUS_ROW_CHILD_START && (m_flags & GM_STATUS_ROW_START_FLASH)) {
                const float period = FLASH_PERIOD;
                FrameSendMsg(button, CTL_BTN_MSG_SET_BLINK, (void*)&period, nullptr);
            } else if (b.code == GM_STATUS_ROW_CHILD_TOURNAMENT) {
                // The tournament window answers when it is open: then it is already showing.
                uint32_t shown = 0;
                // With no window to answer, shown stays 0 and the button is enabled.
                FrameBroadcastMsg(UI_MSG_TOURNAMENT_SHOWN, nullptr, &shown);
                FrameEnable(button, shown == 0);
            }
        }
    }

    // Advances the clock by its type, then updates the text only when the whole second changes or
    // force is set. At four ticks a second most calls end at that comparison.
    void Tick(float elapsed, bool force) {
        switch (m_timer) {
            // The countdown stops at 0, which also keeps the conversion to an unsigned number
            // below valid.
            case GM_STATUS_TIMER_DOWN: m_time = std::max(0.0, m_time - elapsed); break;
            case GM_STATUS_TIMER_UP: m_time += elapsed; break;
            case GM_STATUS_TIMER_INSTANCE: {
                // Read afresh each time, so elapsed is not used and no timing error builds up.
                m_time = IGmStatus::ReadInstanceMs() / 1000.0;
                break;
            }
            default: return;
        }
        // Rounds to the nearest second: 30.25 left shows 30 and 30.75 shows 31. The flash limit is
        // tested on this rounded number, so the flash starts with the displayed 30.
        const uint32_t seconds = (uint32_t)std::lround(m_time);
        if (!force && seconds == m_shown) return;
        m_shown = seconds;
        if ((m_flags & GM_STATUS_ROW_START) && m_timer == GM_STATUS_TIMER_DOWN) {
            const bool flash = seconds <= GM_STATUS_FLASH_SECONDS;
            if (flash != ((m_flags & GM_STATUS_ROW_START_FLASH) != 0)) {
                // The flag is known to differ from the wanted state, so flipping it sets the right
                // one. Going from 31 to 30 turns it on once, and later seconds leave the buttons
                // alone.
                m_flags ^= GM_STATUS_ROW_START_FLASH;
                RebuildButtons();
                FrameInvalidateLayout(m_frameId);
            }
        }
        CtlTextSetCodedText(Child(GM_STATUS_ROW_CHILD_CLOCK), ConstTimeFormatHms(seconds));
    }

    // Walks the children in the order text, clock, buttons. With occupied given it only measures,
    // otherwise it places; the two helpers hide that choice so both passes stay in step.
    void Layout(MathRect* margins, MathVec2* occupied) {
        auto place = [&](uint32_t frame, FrameMarginsParams* params) {
            if (occupied) FrameMeasureMargins(frame, PLACE_ROW, margins, occupied, params);
            else FrameSetMargins(frame, PLACE_ROW, margins, params);
        };
        auto gap = [&]() {
            if (occupied) FrameInsetMarginsMeasure(GAP, FRAME_PLACE_TOP, margins, occupied);
            else FrameInsetMargins(GAP, FRAME_PLACE_TOP, margins);
        };
        if (const uint32_t text = Child(GM_STATUS_ROW_CHILD_TEXT)) {
            MathVec2 desired{};
            const MathVec2 most = {margins->x1 - margins->x0, margins->y1 - margins->y0};
            FrameGetDesiredSize(&desired, text, &most);
            // The text gets the width it asks for up to the limit: 180 stays 180, while 420
            // becomes 300.
            FrameMarginsParams params = {FrameMarginsParams::INPUT_WIDTH, std::min(desired.x, TEXT_MAX_WIDTH), 0.0f, 0, 0, 0, 0};
            place(text, &params);
            gap();
        }
        if (const uint32_t clock = Child(GM_STATUS_ROW_CHILD_CLOCK)) {
            place(clock, nullptr);
            gap();
        }
        for (const ButtonSpec& b : BUTTONS) {
            const uint32_t button = Child(b.code);
            // A hidden button takes no space in either pass.
            if (!button || !FrameIsShown(button)) continue;
            FrameMarginsParams params = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0.0f, 0, 0, 0, 0};
            place(button, &params);
        }
    }

    // What FramePushClass returned, kept for the later pop; 0 while no background has been pushed.
    uint32_t m_backgroundClass = 0;
    FrameProc m_background = nullptr;
    uint32_t m_value = 0;
    uint32_t m_flags = 0;
    uint32_t m_timer = GM_STATUS_TIMER_NONE;
    // In seconds with the fraction kept, so quarter-second ticks add up between changes of the
    // text.
    double m_time = 0.0;
    // The whole second last written to the clock; the start value stands for none yet.
    uint32_t m_shown = 0xFFFFFFFF;
};

}  // namespace

// UiCtlInstance sees the message first. HandleMsg then runs only if the parameter word holds an
// instance, so the word is tested after that call.
void GmStatusRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CGmStatusRow>(hdr, p1, p2);
    if (hdr->param && *hdr->param) static_cast<CGmStatusRow*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1);
}
