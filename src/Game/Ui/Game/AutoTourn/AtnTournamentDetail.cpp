// The detail pane of one tournament: its name and start, description, schedule, the two
// numbers of its form, a further count and its tickets. It reads the table on every refresh.
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstTime.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace {

constexpr uint32_t TEXT_STYLE = 0x300, NAME_TEXT_STYLE = 8, PLACE_ROW = 0x130;
// TEXT_NUMBERS is indexed by the tournament's type, so it serves types 0 and 1 and Refresh has to
// keep others away from it.
constexpr uint32_t TEXT_FURTHER = 63452, TEXT_TICKETS = 69946, TEXT_NUMBERS[2] = {59856, 61748};
constexpr uint32_t TEXT_SCHEDULE_WRAP = 62465, TEXT_DAILY = 59861, TEXT_ONCE = 59862, TEXT_RECURRING = 73510;
constexpr uint32_t TEXT_WEEKLY = 73511, TEXT_CONTINUOUS = 59879;
constexpr uint32_t CLOCK_FLAGS = 2, DATE_FORM = 1;

// Chooses the wording by period. Period 0 shows the clock and date of the start and the clock of
// the second time, period 1 the clock and date of the third time, and periods 2 to 4 the ready
// schedule text. An unknown period is logged and gives ATN_NO_TEXT.
const char16_t* Schedule(const IAtn::Tourn& t) {
    const char16_t* schedule = ConstTournamentGetScheduleText(t.period, t.progressLimit, t.progressValue);
    switch (t.period) {
        case 0:
            return TextCodeFormat(TEXT_DAILY, TEXT_PARAM_CODED1,
                                  ConstTimeFormatClock(IAtn::FileTime(t.start), CLOCK_FLAGS), TEXT_PARAM_CODED2,
                                  ConstTimeFormatDate(IAtn::FileTime(t.start), DATE_FORM), TEXT_PARAM_CODED3,
                                  ConstTimeFormatClock(IAtn::FileTime(t.second), CLOCK_FLAGS), TEXT_PARAM_END);
        case 1:
            return TextCodeFormat(TEXT_ONCE, TEXT_PARAM_CODED1,
                                  ConstTimeFormatClock(IAtn::FileTime(t.third), CLOCK_FLAGS), TEXT_PARAM_CODED2,
                                  ConstTimeFormatDate(IAtn::FileTime(t.third), DATE_FORM), TEXT_PARAM_END);
        case 2:
        case 3: return TextCodeFormat(TEXT_RECURRING, TEXT_PARAM_CODED1, schedule, TEXT_PARAM_END);
        case 4: return TextCodeFormat(TEXT_WEEKLY, TEXT_PARAM_CODED1, schedule, TEXT_PARAM_END);
        case 5: return TextCode(TEXT_CONTINUOUS);
        default:
            LogMsgA(LOG_ERROR, "Tournament %u: period %u has no schedule form", t.id, t.period);
            return TextCode(ATN_NO_TEXT);
    }
}

// Setting the tournament and showing it are separate messages: ATN_DETAIL_MSG_SET stores the id,
// and nothing on the pane changes until ATN_DETAIL_MSG_REFRESH arrives. A sender must therefore
// set first and refresh second.
class CAtnTournamentDetail : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        // Creates the children by counting through their codes, so those codes must stay
        // consecutive from ATN_DETAIL_CHILD_DESC to ATN_DETAIL_CHILD_SCHEDULE. A child numbered
        // outside that range would not be created here.
        for (uint32_t code = ATN_DETAIL_CHILD_DESC; code <= ATN_DETAIL_CHILD_SCHEDULE; ++code) {
            const uint32_t text = FrameCreate(m_frameId, TEXT_STYLE, code, CtlTextProc, nullptr, nullptr);
            if (code == ATN_DETAIL_CHILD_NAME) FrameSetTextStyle(text, NAME_TEXT_STYLE);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout({0.0f, 0.0f, m->clientW, m->clientH}, nullptr);
    }

    // Runs the same Layout as OnSized over the available size and reports the room it took up, so
    // that measuring and placing can't drift apart.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathVec2 occupied = {0.0f, 0.0f};
        Layout({0.0f, 0.0f, m->availW, m->availH}, &occupied);
        *m->result = occupied;
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        // The pointer parameter carries the id itself and is not an address.
        if (msgId == ATN_DETAIL_MSG_SET) m_tournId = (uint32_t)(uintptr_t)p1;
        else if (msgId == ATN_DETAIL_MSG_REFRESH) Refresh();
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Set(uint32_t code, const char16_t* coded) { CtlTextSetCodedText(Child(code), coded); }

    void Refresh() {
        // Id 0 means that no tournament was set; the pane then keeps the texts it has.
        if (!m_tournId) return;
        IAtn::Tourn t{};
        const bool found = IAtn::ReadTourn(m_tournId, &t);
        // A stored id must still name a tournament in the table when the refresh comes; the
        // tournament view checks this before it sends one.
        ASSERT_TEXT(found, "tourn");
        // A count of 0 hides the row and leaves its text alone, since Layout gives hidden children
        // no room.
        FrameShow(Child(ATN_DETAIL_CHILD_FURTHER), t.furtherCount != 0);
        if (t.furtherCount)
            Set(ATN_DETAIL_CHILD_FURTHER,
                TextCodeFormat(TEXT_FURTHER, TEXT_PARAM_NUM1, t.furtherCount, TEXT_PARAM_END));
        // The type is checked before the name lookup; a type outside the range is logged below and
        // shown with ATN_NO_TEXT as its name.
        const uint32_t ticketName =
            t.ticketType < TOURNAMENT_TICKET_TYPES ? ConstTournamentGetTicketName(t.ticketType) : ATN_NO_TEXT;
        if (t.ticketType >= TOURNAMENT_TICKET_TYPES)
            LogMsgA(LOG_ERROR, "Tournament %u: ticket type %u has no name", t.id, t.ticketType);
        Set(ATN_DETAIL_CHILD_TICKETS, TextCodeFormat(TEXT_TICKETS, TEXT_PARAM_NUM1, t.ticketCount, TEXT_PARAM_CODED2,
                                                     TextCode(ticketName), TEXT_PARAM_END));
        FrameShow(Child(ATN_DETAIL_CHILD_DESC), t.descText != ATN_NO_TEXT);
        if (t.descText != ATN_NO_TEXT) {
            // The buffer must outlive the Set call, because Description formats its text into it.
            Array<char16_t> desc(128);
            Set(ATN_DETAIL_CHILD_DESC, IAtn::Description(t, &desc));
        }
        Array<char16_t> name(128);
        Set(ATN_DETAIL_CHILD_NAME, IAtn::NameLine(t, &name));
        if (t.type > 1) LogMsgA(LOG_ERROR, "Tournament %u: type %u has no numbers form", t.id, t.type);
        // The type test guards the index into the two entries of TEXT_NUMBERS; a type above 1 gets
        // ATN_NO_TEXT.
        Set(ATN_DETAIL_CHILD_NUMBERS, t.type > 1 ? TextCode(ATN_NO_TEXT)
                                                 : TextCodeFormat(TEXT_NUMBERS[t.type], TEXT_PARAM_NUM1, t.numberA,
                                                                  TEXT_PARAM_NUM2, t.numberB, TEXT_PARAM_END));
        Set(ATN_DETAIL_CHILD_SCHEDULE,
            TextCodeFormat(TEXT_SCHEDULE_WRAP, TEXT_PARAM_CODED1, Schedule(t), TEXT_PARAM_END));
        // Rows may have been shown or hidden and texts may have changed height, so the old layout
        // no longer holds.
        FrameInvalidateLayout(m_frameId);
    }

    // Places the shown rows one after another, each taking its room out of margins for the next.
    // The order of the list below is the order on screen and differs from the order of the child
    // codes.
    void Layout(MathRect margins, MathVec2* occupied) {
        const float line = FrameGetFontHeight(m_frameId);
        for (uint32_t code : {ATN_DETAIL_CHILD_NAME, ATN_DETAIL_CHILD_DESC, ATN_DETAIL_CHILD_SCHEDULE,
                              ATN_DETAIL_CHILD_NUMBERS, ATN_DETAIL_CHILD_FURTHER, ATN_DETAIL_CHILD_TICKETS}) {
            const uint32_t child = Child(code);
            if (!FrameIsShown(child)) continue;
            IAtn::Place(child, PLACE_ROW, &margins, nullptr, occupied);
            // Only the description is followed by a gap, one line high. A hidden description is
            // skipped above and so leaves no gap either.
            if (code == ATN_DETAIL_CHILD_DESC) IAtn::Inset(line, FRAME_PLACE_TOP, &margins, occupied);
        }
    }

    // 0 until ATN_DETAIL_MSG_SET names a tournament.
    uint32_t m_tournId = 0;
};

}  // namespace

void AtnTournamentDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    // The control must be looked up through hdr->param after this call, not before, since the call
    // may create or destroy it. The slot holds a UiCtl pointer, hence the cast in two steps below.
    UiCtlInstance<CAtnTournamentDetail>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnTournamentDetail*>((UiCtl*)*hdr->param)->HandleMsg(msgId, p1);
}
