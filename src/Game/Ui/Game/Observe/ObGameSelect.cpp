/*
 * The window keeps a list control in step with the mission client's table of running matches and
 * turns the player's choice, or a countdown's, into a request to watch one. On a list notice it
 * compares game keys on both sides, sends the list its removals and then its additions, and tells
 * the picker which keys it may choose and which are excluded. The selection and the wait for an
 * answer together decide whether the Observe button is enabled. The countdown is a child frame
 * with its own clock; the window answers its expiry with a pick or a restart.
 */
#include "Game/Ui/Game/Observe/ObGameSelect.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Observe/ObAutoPicker.h"
#include "Game/Ui/Game/Observe/ObGameList.h"
#include "Game/Ui/Game/Observe/ObInternal.h"
#include "Game/Ui/UiCountdown.h"

namespace {

constexpr uint32_t TEXT_HEADING = 831, TEXT_NO_GAMES = 832, TEXT_CLOSE = 40, TEXT_OBSERVE = 827;
constexpr uint32_t TEXT_AUTO = 50512, TEXT_AUTO_NEXT = 50511, TEXT_JOIN = 8;
constexpr uint32_t HEADING_STYLE = 0x100, VIEW_STYLE = 0x20000, BUTTON_STYLE = 0x40100, AUTO_STYLE = 0x100;
constexpr uint32_t CHECK_STYLE = 0x10300, COUNTDOWN_STYLE = 0x24300, COUNTDOWN_TEXT_STYLE = 7;
constexpr uint32_t PLACE_ROW = 0x130, PLACE_BUTTON = 0x89, PLACE_FILL = 0x60;
constexpr float BUTTON_MIN_WIDTH = 120.0f;

constexpr uint32_t REQUEST_TIMER = 0;
constexpr float REQUEST_SECONDS = 15.0f;
// Negative because the clock runs upwards: it starts at -15 and has expired once its seconds reach
// 0.
constexpr int32_t COUNTDOWN_SECONDS = -15;

// Copies the keys out of the array the message fills, so callers can sort them, or change the list
// while walking them. The selector is one of the OB_GAME_KEYS_ values.
std::vector<uint32_t> ListKeys(uint32_t list, uint32_t selector) {
    Array<uint32_t> keys(16);
    FrameSendMsg(list, OB_GAME_LIST_MSG_GET_KEYS, (void*)(uintptr_t)selector, &keys);
    return std::vector<uint32_t>(keys.Ptr(), keys.Ptr() + keys.Count());
}

class CObGameSelect : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, HEADING_STYLE, OB_SELECT_CHILD_HEADING, CtlTextProc, (void*)TextCode(TEXT_HEADING), u"Heading");
        const uint32_t empty = FrameCreate(f, VIEW_STYLE, OB_SELECT_CHILD_EMPTY, UiCtlViewProc, nullptr, u"Empty");
        CtlViewSetPage(empty, 0, CtlTextProc, (void*)TextCode(TEXT_NO_GAMES));
        FrameCreate(f, AUTO_STYLE, OB_SELECT_CHILD_AUTO, ObAutoCountdownProc, nullptr, u"Auto");
        // Hidden until Refresh finds a match to show.
        FrameCreate(f, FRAME_STYLE_HIDDEN, OB_SELECT_CHILD_LIST, ObGameListProc, nullptr, u"Games");
        FrameCreate(f, BUTTON_STYLE, OB_SELECT_CHILD_CLOSE, UiCtlBtnProc, (void*)TextCode(TEXT_CLOSE), u"Close");
        FrameCreate(f, BUTTON_STYLE, OB_SELECT_CHILD_OBSERVE, UiCtlBtnProc, (void*)TextCode(TEXT_OBSERVE), u"Observe");
        // Both subscriptions come before the request below, so its notification cannot arrive
        // unheard.
        FrameSubscribeMsg(f, MISSION_NOTIFY_OBSERVE_DONE);
        FrameSubscribeMsg(f, MISSION_NOTIFY_OBSERVE_LIST);
        m_selected = 0;
        FrameEnable(Child(OB_SELECT_CHILD_OBSERVE), false);
        FrameSetTimer(f, REQUEST_TIMER, REQUEST_SECONDS);
        IOb::RequestList();
    }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t || t->timerId != REQUEST_TIMER) return;
        IOb::RequestList();
        // The handler sets the timer again after each firing, which keeps the requests going for
        // as long as the window is open.
        FrameSetTimer(m_frameId, REQUEST_TIMER, REQUEST_SECONDS);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        switch (n->childCode) {
            case OB_SELECT_CHILD_LIST:
                // Expanding or collapsing a category changes only what may be picked
                // automatically. A double-click is passed on as a click of the Observe button, so
                // both ways of asking take the same path.
                if (n->notifyId == OB_GAME_LIST_NOTIFY_EXPANDED) UpdateExcluded();
                else if (n->notifyId == OB_GAME_LIST_NOTIFY_DOUBLE_CLICK)
                    FrameSendMsg(Child(OB_SELECT_CHILD_OBSERVE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                else if (n->notifyId == OB_GAME_LIST_NOTIFY_SELECTED) Select((uint32_t)(uintptr_t)n->p1);
                break;
            case OB_SELECT_CHILD_CLOSE:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameClose(m_frameId);
                break;
            case OB_SELECT_CHILD_OBSERVE:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) Observe();
                break;
            case OB_SELECT_CHILD_AUTO:
                if (n->notifyId == OB_AUTO_NOTIFY_EXPIRED) PickAutomatically();
                break;
            default: break;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        Layout(&margins, nullptr);
    }

    // Runs the same layout as OnSized, but with a total to fill in place of frames to move. The
    // result keeps its earlier value when nothing took up room.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        Layout(&margins, &occupied);
        if (occupied.x != 0.0f || occupied.y != 0.0f) *m->result = occupied;
    }

    void HandleMsg(uint32_t msgId) {
        if (msgId == MISSION_NOTIFY_OBSERVE_LIST) {
            Refresh();
        } else if (msgId == MISSION_NOTIFY_OBSERVE_DONE) {
            // The answer ends the wait whatever its outcome. The key is tested again because the
            // selection may have changed to none in the meantime.
            m_pending = false;
            FrameEnable(Child(OB_SELECT_CHILD_OBSERVE), m_selected != 0);
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The selection may change while a request is outstanding. The key is stored then too, but the
    // button stays disabled until the answer arrives and HandleMsg looks at the key again.
    void Select(uint32_t key) {
        if (key == m_selected) return;
        m_selected = key;
        FrameEnable(Child(OB_SELECT_CHILD_OBSERVE), !m_pending && key != 0);
    }

    // The table may have changed since the player chose: only a listed game is asked for.
    void Observe() {
        if (!m_selected) return;
        if (!IOb::FindGame(m_selected)) {
            LogMsgA(LOG_ERROR, "Observe: game %u left the list before the request; nothing sent", m_selected);
            return;
        }
        // Set before the request goes out, so that an answer delivered during the call would clear
        // it and not be overwritten afterwards.
        m_pending = true;
        FrameEnable(Child(OB_SELECT_CHILD_OBSERVE), false);
        IOb::ObserveGame(m_selected);
    }

    // Updates the list by difference, leaving rows alone whose match is still in the table. With
    // keys 3, 5 and 9 listed and 5 and 7 in the table, it removes 3 and 9, adds 7 and sends
    // nothing for 5.
    void Refresh() {
        const uint32_t list = Child(OB_SELECT_CHILD_LIST);
        std::vector<uint32_t> listed = ListKeys(list, OB_GAME_KEYS_ALL);
        // The binary searches below need both sides in key order, so the keys are sorted here and
        // the records further down.
        std::sort(listed.begin(), listed.end());
        std::vector<const MissionCliObserveGameInfo*> games;
        const uint32_t count = IOb::ReadGameCount();
        for (uint32_t i = 0; i < count; ++i) {
            const MissionCliObserveGameInfo* game = IOb::ReadGame(i);
            if (game) games.push_back(game);
            else LogMsgA(LOG_ERROR, "Observe: no record at index %u of %u; skipped", i, count);
        }
        std::sort(games.begin(), games.end(),
                  [](const MissionCliObserveGameInfo* a, const MissionCliObserveGameInfo* b) { return a->gameKey < b->gameKey; });
        // The search compares record with key and key with record, so the comparator takes either
        // order and the Key overloads reduce both to a number.
        auto held = [&](uint32_t key) {
            return std::binary_search(games.begin(), games.end(), key, [](const auto& a, const auto& b) {
                return Key(a) < Key(b);
            });
        };
        uint32_t previous = 0;
        for (size_t i = 0; i < listed.size(); ++i) {
            // A key listed twice gets one removal. Testing i as well keeps a first key of 0 from
            // being taken for a repeat of the initial previous.
            if (i && listed[i] == previous) continue;
            previous = listed[i];
            if (!held(listed[i])) FrameSendMsg(list, OB_GAME_LIST_MSG_REMOVE, (void*)(uintptr_t)listed[i], nullptr);
        }
        // The record pointers come from the table and serve this one pass; the window keeps only
        // keys.
        for (const MissionCliObserveGameInfo* game : games)
            if (!std::binary_search(listed.begin(), listed.end(), game->gameKey))
                FrameSendMsg(list, OB_GAME_LIST_MSG_ADD, (void*)game, nullptr);
        // Comes after the removals and additions, because the picker must get the keys of the list
        // as it now stands: those in collapsed categories as excluded, those in expanded ones as
        // candidates.
        UpdateExcluded();
        const std::vector<uint32_t> visible = ListKeys(list, OB_GAME_KEYS_EXPANDED);
        ObAutoPickerUpdate(ObAutoPickerGet(), visible.data(), (uint32_t)visible.size());
        // A standing selection is left alone; the first match is chosen only when there is none.
        // If the list reports no key, the 0 stays and the button remains disabled.
        if (!m_selected) {
            uint32_t key = 0;
            FrameSendMsg(list, OB_GAME_LIST_MSG_SELECT_FIRST, nullptr, &key);
            m_selected = key;
            FrameEnable(Child(OB_SELECT_CHILD_OBSERVE), !m_pending && key != 0);
        }
        // One of the two is shown and the other hidden, which is why Layout can give both the same
        // area.
        FrameShow(list, !games.empty());
        FrameShow(Child(OB_SELECT_CHILD_EMPTY), games.empty());
    }

    static uint32_t Key(const MissionCliObserveGameInfo* game) { return game->gameKey; }
    static uint32_t Key(uint32_t key) { return key; }

    void UpdateExcluded() {
        const std::vector<uint32_t> collapsed = ListKeys(Child(OB_SELECT_CHILD_LIST), OB_GAME_KEYS_COLLAPSED);
        ObAutoPickerSetExcluded(ObAutoPickerGet(), collapsed.data(), (uint32_t)collapsed.size());
    }

    // The picker may have no key, or one that has left the table since the last refresh, so the
    // key is looked up before use. Without a usable one the countdown, which stopped at its
    // expiry, is restarted to try again after another 15 seconds.
    void PickAutomatically() {
        const uint32_t key = ObAutoPickerPick(ObAutoPickerGet());
        if (key && IOb::FindGame(key)) {
            Select(key);
            Observe();
        } else {
            FrameSendMsg(Child(OB_SELECT_CHILD_AUTO), OB_AUTO_MSG_RESTART, nullptr, nullptr);
        }
    }

    // The order matters, since each step leaves less room for the next: heading and countdown from
    // the top, the button row from the bottom, the rest for the list. With a null occupied the
    // frames are placed; otherwise they are only measured and the total gathers there.
    void Layout(MathRect* margins, MathVec2* occupied) {
        const float line = FrameGetFontHeight(m_frameId);
        for (uint32_t code : {OB_SELECT_CHILD_HEADING, OB_SELECT_CHILD_AUTO}) {
            Place(Child(code), PLACE_ROW, margins, nullptr, occupied);
            if (occupied) FrameInsetMarginsMeasure(line, FRAME_PLACE_TOP, margins, occupied);
            else FrameInsetMargins(line, FRAME_PLACE_TOP, margins);
        }
        // The buttons are laid out in a copy of the margins so that they share one row. The real
        // margins then lose the greater height once: buttons 20 and 24 high take 24 from the
        // bottom, not 44.
        MathRect row = *margins;
        float tallest = 0.0f;
        for (uint32_t code : {OB_SELECT_CHILD_CLOSE, OB_SELECT_CHILD_OBSERVE}) {
            FrameMarginsParams params = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0.0f, 0, 0, 0, 0};
            Place(Child(code), PLACE_BUTTON, &row, &params, occupied);
            tallest = std::max(tallest, params.h);
        }
        if (occupied) FrameInsetMarginsMeasure(tallest, FRAME_PLACE_BOTTOM, margins, occupied);
        else FrameInsetMargins(tallest, FRAME_PLACE_BOTTOM, margins);
        for (uint32_t code : {OB_SELECT_CHILD_LIST, OB_SELECT_CHILD_EMPTY}) {
            // A fresh copy for each, so the first frame cannot use up the room of the second.
            MathRect rest = *margins;
            Place(Child(code), PLACE_FILL, &rest, nullptr, occupied);
        }
    }

    static void Place(uint32_t frame, uint32_t flags, MathRect* margins, FrameMarginsParams* params, MathVec2* occupied) {
        if (occupied) FrameMeasureMargins(frame, flags, margins, occupied, params);
        else FrameSetMargins(frame, flags, margins, params);
    }

    uint32_t m_selected = 0;
    // While true, the Observe button stays disabled whatever is selected.
    bool m_pending = false;
};

// Whether the text child exists is the on state: Start creates it, Stop destroys it, and each
// returns at once when there is nothing to change. The flag preference carries that state over to
// the next time the window is opened.
class CObAutoCountdown : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t check =
            FrameCreate(m_frameId, CHECK_STYLE, OB_AUTO_CHILD_CHECK, UiCtlBtnProc, (void*)TextCode(TEXT_AUTO), u"Check");
        // Start is called directly and does not rely on a notification from the button. Should
        // checking it send one as well, the second Start finds the text and does nothing.
        if (PrGetFlag(OB_PREF_FLAG_AUTO)) {
            FrameSendMsg(check, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
            Start();
        }
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != OB_AUTO_CHILD_CHECK) return;
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) Start();
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) Stop();
    }

    void OnTick(void* p1) override {
        const FrameTickMsg* t = (const FrameTickMsg*)p1;
        if (!t) return;
        bool changed = false;
        // The text is rebuilt only when the clock reports a change, not on each tick.
        UiCountdownAdvance(&m_clock, t->smoothed, &changed);
        if (changed) ShowText();
        if (UiCountdownSeconds(&m_clock) >= 0) {
            // Ticks stop before the parent is told, because the parent may send
            // OB_AUTO_MSG_RESTART from inside the notification. Unsubscribing afterwards would
            // stop the countdown it had just restarted.
            FrameUnsubscribeMsg(m_frameId, FRAME_MSG_TICK);
            FrameNotifyParent(m_frameId, OB_AUTO_NOTIFY_EXPIRED, nullptr, nullptr);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, OB_AUTO_CHILD_CHECK), PLACE_ROW, &margins, nullptr);
        // The second row, a font height further down, is laid out only while the text exists.
        // OnMeasure must count the same rows, or the size asked for would not match the placement.
        if (const uint32_t text = Text()) {
            FrameInsetMargins(FrameGetFontHeight(m_frameId), FRAME_PLACE_TOP, &margins);
            FrameSetMargins(text, PLACE_ROW, &margins, nullptr);
        }
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        FrameMeasureMargins(FrameGetChild(m_frameId, OB_AUTO_CHILD_CHECK), PLACE_ROW, &margins, &occupied, nullptr);
        if (const uint32_t text = Text()) {
            FrameInsetMarginsMeasure(FrameGetFontHeight(m_frameId), FRAME_PLACE_TOP, &margins, &occupied);
            FrameMeasureMargins(text, PLACE_ROW, &margins, &occupied, nullptr);
        }
        *m->result = occupied;
    }

    void HandleMsg(uint32_t msgId) {
        if (msgId != OB_AUTO_MSG_RESTART) return;
        // Unsubscribing first means a restart in the middle of a countdown does not subscribe to
        // ticks a second time.
        UiCountdownSet(&m_clock, COUNTDOWN_SECONDS);
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_TICK);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_TICK);
        if (Text()) ShowText();
    }

private:
    uint32_t Text() const { return FrameGetChild(m_frameId, OB_AUTO_CHILD_TEXT); }

    void Start() {
        if (Text()) return;
        // The clock is set before ticks are asked for and before ShowText reads it.
        UiCountdownSet(&m_clock, COUNTDOWN_SECONDS);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_TICK);
        const uint32_t text = FrameCreate(m_frameId, COUNTDOWN_STYLE, OB_AUTO_CHILD_TEXT, CtlTextProc, nullptr, u"Countdown");
        FrameSetTextStyle(text, COUNTDOWN_TEXT_STYLE);
        ShowText();
        PrSetFlag(OB_PREF_FLAG_AUTO, 1);
    }

    void Stop() {
        const uint32_t text = Text();
        if (!text) return;
        FrameDestroy(text);
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_TICK);
        PrSetFlag(OB_PREF_FLAG_AUTO, 0);
    }

    // Joins the fixed text, a space and the clock's own text into one coded string, which the text
    // control receives whole. The text child must exist.
    void ShowText() {
        Array<char16_t> text(64);
        TextCodeToBuffer(&text, TEXT_AUTO_NEXT);
        TextAppendFormat(&text, TEXT_JOIN, TEXT_PARAM_STR1, u" ", TEXT_PARAM_END);
        TextAppendCoded(&text, UiCountdownText(&m_clock));
        CtlTextSetCodedText(Text(), text.Ptr());
    }

    UiCountdown m_clock;
};

}  // namespace

void ObGameSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CObGameSelect>(hdr, p1, p2);
    // Only the observe list's notices reach the instance here: a click on Close has closed the
    // window inside the dispatch above, and its instance is gone with it.
    if (hdr->msgId != MISSION_NOTIFY_OBSERVE_LIST && hdr->msgId != MISSION_NOTIFY_OBSERVE_DONE) return;
    if (hdr->param && *hdr->param) static_cast<CObGameSelect*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId);
}

void ObAutoCountdownProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CObAutoCountdown>(hdr, p1, p2);
    // The slot is read after the dispatch, which may have created or ended the instance; if it is
    // empty, the message stops here.
    if (hdr->param && *hdr->param) static_cast<CObAutoCountdown*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId);
}
