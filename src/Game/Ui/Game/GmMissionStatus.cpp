// The mission status panel: the score boxes and the status rows, driven by notifications of
// the party and mission clients.
#include "Game/Ui/Game/GmMissionStatus.h"

#include <algorithm>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmMissionStatusReads.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Score/ScoreBox.h"

namespace {

constexpr uint32_t SCORE_STYLE = 768, ROW_STYLE = 0x300;
constexpr uint32_t TEXT_LEADER_WAIT = 59834, TEXT_UNKNOWN = 3;
constexpr float ROW_GAP = 10.0f, CENTRE_GAP = 5.0f;
constexpr uint32_t PLACE_ROW = 0x112;

// Notifications the panel follows (payloads from the party and mission clients).
constexpr uint32_t UI_MSG_REDIRECT = 0x1000012D;      // PartyCliTextNote {text, button word, seconds}
constexpr uint32_t UI_MSG_PARTY_WAIT = 0x1000013D;    // MissionCliTournNotice {text, flags, tournament, seconds}
constexpr uint32_t UI_MSG_LEADER_STATE = 0x10000118;  // u32 state
constexpr uint32_t UI_MSG_READY_STATE = 0x10000130;   // u32 state
constexpr uint32_t UI_MSG_STATUS_QUERY = 0x100001B7;  // p2 -> the panel's frame id
// Subscribed to in OnCreate. GM_STATUS_MSG_LEADER_NOTICE is handled too but is not listed, so it
// has to be sent to the panel's own frame.
constexpr uint32_t NOTIFIES[] = {UI_MSG_REDIRECT, UI_MSG_PARTY_WAIT, MISSION_NOTIFY_CLOCK, MISSION_NOTIFY_CLOCK_REMOVED,
                                 UI_MSG_LEADER_STATE, UI_MSG_READY_STATE, UI_MSG_STATUS_QUERY};

// A missing payload reads as state 0, which the leader and ready messages treat as the end of the
// notice.
uint32_t Word(const void* p) { return p ? *(const uint32_t*)p : 0; }

// Rows are child frames made on demand, and whether a child exists is the record of whether its
// row is shown. Messages go through SetRow or Remove, both of which end in Changed, which asks for
// the layout done in OnSized.
class CGmMissionStatus : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameSetMouseFlags(f, 0, 0xFFFFFFFF);
        // The one child made up front. Changed hides and shows it instead of destroying it.
        FrameCreate(f, SCORE_STYLE, GM_STATUS_CHILD_SCORE, ScoreBoxHostProc, nullptr, u"ScoreBoxes");
        for (uint32_t msg : NOTIFIES) FrameSubscribeMsg(f, msg);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float w = m->clientW, h = m->clientH;
        const uint32_t score = Child(GM_STATUS_CHILD_SCORE);
        const MathVec2 avail = {w, h};
        MathVec2 scoreSize{};
        FrameGetDesiredSize(&scoreSize, score, &avail);
        // The height the rows take up from the bottom edge; the score boxes are set on top of it.
        float band = 0.0f;
        // Boxes wider than they are high leave room for rows side by side; otherwise the rows are
        // stacked.
        if (scoreSize.x > scoreSize.y) {
            // Side by side under the boxes: the first of redirect and clock ends left of the
            // centre, the other row begins right of it.
            uint32_t rows[2] = {};
            uint32_t count = 0;
            for (uint32_t code : {GM_STATUS_CHILD_REDIRECT, GM_STATUS_CHILD_CLOCK, GM_STATUS_CHILD_PARTY_WAIT})
                if (const uint32_t row = Child(code); row && count < 2) rows[count++] = row;
            // The clock stands on the right in every pair. It comes first in the loop's order only
            // when paired with the party wait row, and the swap corrects that.
            if (count == 2 && FrameGetChildCode(rows[0]) == GM_STATUS_CHILD_CLOCK) std::swap(rows[0], rows[1]);
            float tallest = 0.0f;
            for (uint32_t i = 0; i < count; ++i) {
                MathVec2 size{};
                FrameGetDesiredSize(&size, rows[i], &avail);
                float x = w * 0.5f - size.x * 0.5f;
                // In a panel 400 wide, a single row of 120 starts at 140. In a pair, the left row
                // of 120 runs from 75 to 195 and the right one starts at 205, leaving 5 on each
                // side of the centre.
                if (count == 2) x = i == 0 ? w * 0.5f - CENTRE_GAP - size.x : w * 0.5f + CENTRE_GAP;
                const MathVec2 offset = {x, 0.0f};
                FrameSetRect(rows[i], &offset, &size);
                tallest = std::max(tallest, size.y);
            }
            // The gap is added only when there is a row, so without rows the boxes sit at the
            // bottom edge.
            band = count ? tallest + ROW_GAP : 0.0f;
        } else {
            MathRect margins = {0.0f, 0.0f, w, h};
            for (uint32_t code : {GM_STATUS_CHILD_REDIRECT, GM_STATUS_CHILD_CLOCK, GM_STATUS_CHILD_PARTY_WAIT}) {
                const uint32_t row = Child(code);
                if (!row) continue;
                FrameMarginsParams params = {};
                // The placement reports the row's height in params.h, and the margins are then
                // inset by the gap for the next row. Two rows 20 high give a band of 60.
                FrameSetMargins(row, PLACE_ROW, &margins, &params);
                FrameInsetMargins(ROW_GAP, FRAME_PLACE_TOP, &margins);
                band += params.h + ROW_GAP;
            }
        }
        if (FrameIsShown(score)) {
            const MathVec2 offset = {(w - scoreSize.x) * 0.5f, band}, size = scoreSize;
            FrameSetRect(score, &offset, &size);
        }
    }

    // Gets every message of the frame after UiCtl has had it, so ids not listed here are simply
    // passed over.
    void HandleMsg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case UI_MSG_REDIRECT: {
                const PartyCliTextNote* note = (const PartyCliTextNote*)p1;
                // An empty text is the signal to take the row away, just like a missing note.
                if (!note || !note->text || !note->text[0]) {
                    Remove(GM_STATUS_CHILD_REDIRECT);
                    break;
                }
                // The note's id is used as the seconds to count down: zero gives a row without a
                // timer.
                GmStatusRowData data = {note->id, note->flag ? GM_STATUS_ROW_READY : 0u, note->text,
                                        note->id ? GM_STATUS_TIMER_DOWN : GM_STATUS_TIMER_NONE, 0};
                SetRow(GM_STATUS_CHILD_REDIRECT, data);
                break;
            }
            case UI_MSG_PARTY_WAIT: {
                const MissionCliTournNotice* note = (const MissionCliTournNotice*)p1;
                if (!note || !note->text || !note->text[0]) {
                    Remove(GM_STATUS_CHILD_PARTY_WAIT);
                    break;
                }
                // Bit 2 of the code moves up to become flag 8, bit 4 marks a tournament, and bit 1
                // sets the start flag together with flag 1. A code of 3 thus gives 8, the start
                // flag and 1.
                const uint32_t flags = ((note->code & 2) << 2) | ((note->code & 4) ? GM_STATUS_ROW_TOURNAMENT : 0u) |
                                       ((note->code & 1) ? GM_STATUS_ROW_START | 1u : 0u);
                GmStatusRowData data = {note->remainingSeconds, flags, note->text,
                                        note->remainingSeconds ? GM_STATUS_TIMER_DOWN : GM_STATUS_TIMER_NONE,
                                        note->tournament};
                SetRow(GM_STATUS_CHILD_PARTY_WAIT, data);
                break;
            }
            case MISSION_NOTIFY_CLOCK: {
                const MissionCliClockNote* note = (const MissionCliClockNote*)p1;
                // The old clock goes first, so every clock note gets a fresh row, and a missing
                // note leaves none.
                Remove(GM_STATUS_CHILD_CLOCK);
                if (!note) break;
                uint32_t flags = note->flag0 ? GM_STATUS_ROW_TIP : 0u;
                // Read once when the note arrives; the row keeps this answer until the next clock
                // note.
                if (IGmStatus::ReadCanStart()) flags |= GM_STATUS_ROW_READY;
                GmStatusRowData data = {0, flags, note->text,
                                        note->flag1 ? GM_STATUS_TIMER_NONE : GM_STATUS_TIMER_INSTANCE, 0};
                SetRow(GM_STATUS_CHILD_CLOCK, data);
                break;
            }
            case MISSION_NOTIFY_CLOCK_REMOVED: Remove(GM_STATUS_CHILD_CLOCK); break;
            case UI_MSG_LEADER_STATE: LeaderNotice(Word(p1)); break;
            // The same notice with the state in the pointer value itself, where the message above
            // carries a pointer to it.
            case GM_STATUS_MSG_LEADER_NOTICE: LeaderNotice((uint32_t)(uintptr_t)p1); break;
            case UI_MSG_READY_STATE:
                // Only state 0 acts. The redirect row goes first, and a player who is ready then
                // gets the leader notice in the same place.
                if (Word(p1) == 0) {
                    Remove(GM_STATUS_CHILD_REDIRECT);
                    if (IGmStatus::ReadIsReady()) LeaderNotice(1);
                }
                break;
            case UI_MSG_STATUS_QUERY:
                // The answer goes back through p2, so the asker has to provide a place for it.
                if (p2) *(uint32_t*)p2 = m_frameId;
                break;
            default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Uses the redirect row, so a notice and a redirect replace each other. For the leader nothing
    // happens, not even the removal for state 0.
    void LeaderNotice(uint32_t state) {
        if (IGmStatus::ReadIsLeader()) return;
        if (state == 0) {
            Remove(GM_STATUS_CHILD_REDIRECT);
            return;
        }
        const char16_t* name = nullptr;
        // Failure means there is no leader at all. Success with a null name is a leader whose name
        // is not known, and the text below then uses a stock word.
        if (!IGmStatus::ReadLeaderName(&name)) {
            LogMsgA(LOG_ERROR, "Mission status: no leader in the party for the leader notice");
            return;
        }
        // The name is the player's own: a literal parameter, never read as coded text.
        const char16_t* text = name ? TextCodeFormat(TEXT_LEADER_WAIT, TEXT_PARAM_STR1, name, TEXT_PARAM_END)
                                    : TextCodeFormat(TEXT_LEADER_WAIT, TEXT_PARAM_CODED1, TextCode(TEXT_UNKNOWN),
                                                     TEXT_PARAM_END);
        GmStatusRowData data = {0, GM_STATUS_ROW_LEADER, text, GM_STATUS_TIMER_NONE, 0};
        SetRow(GM_STATUS_CHILD_REDIRECT, data);
    }

    // The three rows come from independent notifications: when a third one arrives, the
    // oldest of the other two gives way.
    void SetRow(uint32_t code, GmStatusRowData data) {
        // The clock's tip flag depends on its note, while the other rows get it every time.
        if (code != GM_STATUS_CHILD_CLOCK) data.flags |= GM_STATUS_ROW_TIP;
        uint32_t row = Child(code);
        if (!row) {
            uint32_t others = 0, oldest = 0, oldestAge = 0xFFFFFFFF;
            for (uint32_t other : {GM_STATUS_CHILD_REDIRECT, GM_STATUS_CHILD_PARTY_WAIT, GM_STATUS_CHILD_CLOCK}) {
                if (other == code || !Child(other)) continue;
                ++others;
                // Picks the smaller stamp: with redirect at 5 and the clock at 3, the clock gives
                // way. Stamps of rows already gone are harmless because the loop skips codes
                // without a child.
                if (m_age[other] < oldestAge) oldestAge = m_age[other], oldest = other;
            }
            // Keeps at most two rows alive, which the side by side layout counts on, as it places
            // no more than two.
            if (others == 2) {
                LogMsgA(LOG_ERROR, "Mission status: a third row (%u) while two are shown; row %u gives way", code, oldest);
                FrameDestroy(Child(oldest));
            }
            row = FrameCreate(m_frameId, ROW_STYLE, code, GmStatusRowProc, nullptr, nullptr);
        }
        // Stamped on updates as well as on creation, so the oldest row is the one set least
        // recently.
        m_age[code] = ++m_counter;
        FrameSendMsg(row, GM_STATUS_ROW_MSG_SET, &data, nullptr);
        Changed();
    }

    void Remove(uint32_t code) {
        if (const uint32_t row = Child(code)) FrameDestroy(row);
        // Runs even if there was no row, so callers may remove without checking first.
        Changed();
    }

    void Changed() {
        // The redirect and party wait rows hide the score boxes; the clock alone leaves them
        // visible.
        FrameShow(Child(GM_STATUS_CHILD_SCORE), !Child(GM_STATUS_CHILD_REDIRECT) && !Child(GM_STATUS_CHILD_PARTY_WAIT));
        FrameInvalidateLayout(m_frameId);
        FrameRequestLayout(m_frameId);
    }

    // Indexed by the row's child code, so a row's code has to stay below 4.
    uint32_t m_age[4] = {};
    uint32_t m_counter = 0;
};

}  // namespace

void GmMissionStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CGmMissionStatus>(hdr, p1, p2);
    // The param word is tested after UiCtlInstance, which may just have created or destroyed the
    // panel object.
    if (hdr->param && *hdr->param) static_cast<CGmMissionStatus*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}
