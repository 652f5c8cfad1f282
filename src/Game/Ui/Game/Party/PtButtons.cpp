/*
 * Drives the party buttons as one frame class whose type, read from the create parameter, picks
 * the label, tooltip and action. PtButtonProc answers class creation itself, laying the game
 * button underneath, and hands other messages to the frame's CPtButton. Party notes and a new
 * selection from the parent end in Apply, which sets visibility, enabled state and tooltip. A
 * click or PT_BUTTON_MSG_ACT ends in Act, which tells the parent first and then changes the party
 * or broadcasts for another window. What Msg does not finish goes on to the game button through
 * FrameDefProc.
 */
#include "Game/Ui/Game/Party/PtButtons.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Party/PtButtonsInternal.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_BROADCAST_BATTLE = 0x100001A5;
constexpr uint32_t PT_BROADCAST_PARTY_SEARCH = 0x100001AE;
// The subscription in FRAME_MSG_CREATE and the match in Msg walk this same array, so a note added
// here is both received and answered with Apply.
constexpr uint32_t PT_LEAVE_NOTES[] = {0x1000011B, 0x1000011C, 0x1000011E, 0x1000011F, 0x10000123, 0x10000128};
constexpr uint32_t NOTE_LEADER = 0x10000122, NOTE_LOCK = 0x1000012A;
// The party search window closed or opened: the search button redraws.
constexpr uint32_t NOTE_SEARCH_CLOSED = 0x100001AB, NOTE_SEARCH_OPENED = 0x100001AD;

constexpr uint32_t PT_BUTTON_STYLE = 0x40000;
constexpr uint32_t PT_BUTTON_FLAGS = 3;
// Indexed by button type, so the order must follow the PARTY_BUTTON_ values: type 1, leave, gets
// 1212.
constexpr uint32_t PT_BUTTON_LABELS[PARTY_BUTTON_TYPES] = {1209, 1212, 79358, 57810};
constexpr float PT_BUTTON_COMPACT_SIDE = 48.0f;
constexpr uint32_t PT_BUTTON_STYLE_COMPACT = 0x1000000;
// Tooltips of the leave, battle and search buttons; the remove button's follows its state.
constexpr uint32_t PT_BUTTON_TIPS[PARTY_BUTTON_TYPES] = {1209, 39942, 79355, 52266};
// Differs from the tooltip texts in use, so the first SetTip of a button that is not compact is
// not taken for a repeat.
constexpr uint32_t TEXT_NONE = 100298;

// The game button under the party button, labelled by its type.
void OnClassCreate(FrameClassCreateMsg* msg) {
    const uint32_t* type = (const uint32_t*)msg->createParam;
    ASSERT_TEXT(type, "msg.createParam");
    ASSERT_TEXT(*type < PARTY_BUTTON_TYPES, "m_type < PARTY_BUTTON_TYPES");
    *msg->baseProc = UiCtlBtnProc;
    *msg->baseFlags = PT_BUTTON_FLAGS;
    *msg->baseCreateParam = (void*)TextCode(PT_BUTTON_LABELS[*type]);
    *msg->style |= PT_BUTTON_STYLE;
}

// The button's state; its face is the game button's until the party art is drawn.
class CPtButton {
public:
    CPtButton(uint32_t frame, void* createParam) : m_frame(frame) {
        ASSERT_TEXT(createParam, "msg.createParam");
        // Copied rather than kept as a pointer: CPtFormation::Build passes the address of a local
        // variable.
        m_type = *(const uint32_t*)createParam;
        ASSERT(m_type < PARTY_BUTTON_TYPES);
    }
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                for (uint32_t code : PT_LEAVE_NOTES) FrameSubscribeMsg(m_frame, code);
                for (uint32_t code : {NOTE_LEADER, NOTE_LOCK, NOTE_SEARCH_CLOSED, NOTE_SEARCH_OPENED})
                    FrameSubscribeMsg(m_frame, code);
                Apply();
                break;
            case NOTE_SEARCH_CLOSED:
            case NOTE_SEARCH_OPENED: FrameInvalidate(m_frame); return;
            case PT_BUTTON_MSG_SELECTION:
                // A null p1 leaves the selection as it was; the button is still brought up to
                // date.
                if (p1) m_selection = *(const PtSelection*)p1;
                Apply();
                return;
            case PT_BUTTON_MSG_ACT: Act(); return;
            // A press of the primary button that ends over it acts; the game button below
            // keeps the pushed look.
            case FRAME_MSG_MOUSE_DOWN:
                if (((const FrameMouseMsg*)p1)->button == FRAME_BUTTON_LEFT) m_pushed = true;
                break;
            case FRAME_MSG_MOUSE_UP: {
                const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
                if (mouse->button != FRAME_BUTTON_LEFT) break;
                // The press must have begun here, end over the button and find it still enabled.
                // FrameDefProc runs before Act so that the game button has handled the release
                // before the action changes anything.
                const bool click = m_pushed && mouse->over && FrameIsEnabled(m_frame);
                m_pushed = false;
                FrameDefProc(hdr, p1, p2);
                if (click) Act();
                return;
            }
            case FRAME_MSG_MEASURE:
                if (FrameTestStyles(m_frame, PT_BUTTON_STYLE_COMPACT)) {
                    *((const FrameMeasureMsg*)p1)->result = {PT_BUTTON_COMPACT_SIDE, PT_BUTTON_COMPACT_SIDE};
                    return;
                }
                break;
            case NOTE_LEADER:
            case NOTE_LOCK: Apply(); return;
            default:
                for (uint32_t code : PT_LEAVE_NOTES)
                    if (hdr->msgId == code) {
                        Apply();
                        return;
                    }
                break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    // Remove depends on the lock and the selection, leave on the party's size and the lock; battle
    // and search only get their tooltip. The parent is told after the change, so that it lays out
    // with the new visibility.
    void Apply() {
        if (m_type == PARTY_BUTTON_REMOVE) {
            FrameShow(m_frame, !PartyCliIsMembershipLocked());
            const bool enabled = IPtButtons::RemoveEnabled(m_selection);
            FrameEnable(m_frame, enabled);
            FrameNotifyParent(m_frame, PT_BUTTON_NOTIFY_RESIZED, nullptr, nullptr);
            if (FrameIsValid(m_frame)) SetTip(IPtButtons::RemoveTooltip(enabled, m_selection));
            return;
        }
        if (m_type == PARTY_BUTTON_LEAVE) {
            FrameShow(m_frame, IPtButtons::LeaveShown());
            FrameNotifyParent(m_frame, PT_BUTTON_NOTIFY_RESIZED, nullptr, nullptr);
        }
        if (FrameIsValid(m_frame)) SetTip(PT_BUTTON_TIPS[m_type]);
    }
    // A compact button has no tooltip; the others change theirs only with its text.
    void SetTip(uint32_t text) {
        if (FrameTestStyles(m_frame, PT_BUTTON_STYLE_COMPACT) || text == m_tipText) return;
        m_tipText = text;
        const char16_t* tip = TextCode(text);
        FrameSetTip(m_frame, 0, UiTipProc, tip, StrBytes(tip));
    }
    void Act() {
        FrameNotifyParent(m_frame, PT_BUTTON_NOTIFY_ACTING, nullptr, nullptr);
        switch (m_type) {
            case PARTY_BUTTON_REMOVE:
                // The parent has had its notification by now, even when there is nothing to
                // remove.
                if (!m_selection.valid) return;
                PtRemoveSelection(m_selection);
                // Dropped so that a second press does not ask for the same member again; the
                // parent sends the next selection.
                m_selection = {};
                Apply();
                return;
            case PARTY_BUTTON_LEAVE:
                PartyCliLeave();
                CharCliHeroSendMessage1f(HEROES);  // dismisses every hero of the player
                return;
            case PARTY_BUTTON_BATTLE: FrameBroadcastMsg(PT_BROADCAST_BATTLE, nullptr, nullptr); return;
            // The only type left is search, as the constructor admits no value of 4 or more.
            default: FrameBroadcastMsg(PT_BROADCAST_PARTY_SEARCH, nullptr, nullptr); return;
        }
    }

    uint32_t m_frame;
    uint32_t m_type = 0;
    PtSelection m_selection = {};
    bool m_pushed = false;
    uint32_t m_tipText = TEXT_NONE;
};

}  // namespace

void PtButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        OnClassCreate((FrameClassCreateMsg*)p1);
        return;
    }
    CtlInstance<CPtButton>::Proc(hdr, p1, p2);
}
