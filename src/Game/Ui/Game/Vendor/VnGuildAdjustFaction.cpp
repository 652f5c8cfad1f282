// The guild faction adjustment page: the standing by the player's points, the confirmation by
// the typed name and the donation's round trip.
#include "Game/Ui/Game/Vendor/VnGuildAdjustFaction.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

constexpr uint32_t STATUS_STYLE = 0x300, HEADER_STYLE = 0x8300, BUTTON_STYLE = 0x40300, BOX_STYLE = 0x300;
constexpr uint32_t EDIT_STYLE = 0x92E300;
constexpr uint32_t HEADER_TEXT_STYLE = 3, PROMPT_TEXT_STYLE = 8;
constexpr uint32_t TEXT_DONATE = 1010, TEXT_LEAVE = 967, TEXT_HINT = 1009;
// LEANING_BOTH doubles as the starting value for the alliance's faction: 4 equals neither faction
// 0 nor 1, so if nothing is filled in it matches no offer. POINTS_POOR is inclusive: 2499 is still
// poor and 2500 is not.
constexpr uint32_t FACTIONS = 2, LEANING_BOTH = 4, POINTS_POOR = 2499;
// Indexed by faction: 0 reads stat 1 and 1 reads stat 3. The page's stat message handler tests for
// the same two numbers, so a change here must be made there as well.
constexpr uint32_t STAT_POINTS[FACTIONS] = {1, 3};

// The texts of one faction. Header, prompt and statement are fixed parts of the page, while the
// other six are the status texts among which VnGuildFactionStanding picks.
struct FactionTexts {
    uint32_t header, rich, elsewhere, poor, otherAlliance, shortOf, noGuild, prompt, statement;
};
constexpr FactionTexts TEXTS[FACTIONS] = {
    {1012, 1011, 1013, 1014, 1015, 1016, 1017, 1021, 1020},
    {1018, 31190, 31191, 31192, 31193, 31194, 31195, 1022, 1019},
};

// Names are the players' own text: quoted for the marked-up texts they go into.
void Quote(Array<char16_t>* out, const char16_t* name) {
    CtlTextMlAppendQuoted(out, name ? name : u"");
    out->Add(0);
}

// The confirmation box: a prompt, a statement with the player's and the alliance leader's names,
// and an edit in which the player's name must be typed. It tells its parent only when the match
// changes or when enter is pressed on a match; the decision to donate stays with the page.
class CVnGuildFactionBox {
public:
    // The create parameter is the faction number itself, not a pointer. A number past the table
    // falls back to 0, so that TEXTS can be indexed without a further test.
    CVnGuildFactionBox(uint32_t frameId, void* createParam)
        : m_frameId(frameId), m_faction((uint32_t)(uintptr_t)createParam < FACTIONS ? (uint32_t)(uintptr_t)createParam : 0) {}

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            // The answer goes into the caller's variable through p2, so the state can be asked for
            // without waiting for a notice.
            case VN_FACTION_BOX_MSG_MATCHES:
                ASSERT_TEXT(p2, "canExecute");
                *(uint32_t*)p2 = m_matches ? 1 : 0;
                return;
            case VN_FACTION_BOX_MSG_SET_NAME:
                ASSERT_TEXT(p1, "playerName");
                // Both the statement and the match depend on the name, so each is brought up to
                // date after the copy. The box keeps its own copy and not the sender's pointer.
                StrCopy(m_name, (const char16_t*)p1, IVnReads::VN_PLAYER_NAME_CHARS);
                Statement();
                Compare();
                return;
            case FRAME_MSG_NOTIFY:
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1; n && n->childCode == VN_FACTION_BOX_CHILD_EDIT) {
                    if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) Compare();
                    else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && m_matches)
                        FrameNotifyParent(m_frameId, VN_FACTION_BOX_NOTIFY_ENTER, nullptr, nullptr);
                }
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Create() {
        const uint32_t prompt = FrameCreate(m_frameId, STATUS_STYLE, VN_FACTION_BOX_CHILD_PROMPT, CtlTextMlProc,
                                            (void*)TextCode(TEXTS[m_faction].prompt), nullptr);
        FrameSetTextStyle(prompt, PROMPT_TEXT_STYLE);
        FrameCreate(m_frameId, STATUS_STYLE, VN_FACTION_BOX_CHILD_STATEMENT, CtlTextMlProc, nullptr, nullptr);
        const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLE, VN_FACTION_BOX_CHILD_EDIT, UiCtlEditProc, nullptr, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)IVnReads::VN_PLAYER_NAME_CHARS, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(TEXT_HINT), nullptr);
        // The name is still empty at this point; the statement is written again when the parent
        // sends it.
        Statement();
    }

    void Statement() {
        Array<char16_t> name, leader;
        Quote(&name, m_name);
        Quote(&leader, IVnReads::ReadAllianceLeaderName());
        CtlTextMlSetCodedText(Child(VN_FACTION_BOX_CHILD_STATEMENT),
                              TextCodeFormat(TEXTS[m_faction].statement, TEXT_PARAM_STR1, name.Ptr(), TEXT_PARAM_STR2,
                                             leader.Ptr(), TEXT_PARAM_END));
    }

    // Exactly the player's name: case and every character count.
    void Compare() {
        char16_t typed[IVnReads::VN_PLAYER_NAME_CHARS] = {};
        CtlEditGetText(Child(VN_FACTION_BOX_CHILD_EDIT), IVnReads::VN_PLAYER_NAME_CHARS, typed);
        // Without the first test an empty edit would equal a name not yet set and count as a
        // confirmation.
        const bool matches = m_name[0] && StrCmp(typed, m_name, IVnReads::VN_PLAYER_NAME_CHARS) == 0;
        // Notices go out on changes only. For the name Ann, typing "An" sends nothing, the last n
        // sends a match, and one more letter sends its loss. Box and page both start at false, so
        // they agree from the beginning.
        if (matches == m_matches) return;
        m_matches = matches;
        FrameNotifyParent(m_frameId, VN_FACTION_BOX_NOTIFY_MATCH, (void*)(uintptr_t)matches, nullptr);
    }

    uint32_t m_frameId;
    uint32_t m_faction;
    char16_t m_name[IVnReads::VN_PLAYER_NAME_CHARS] = {};
    bool m_matches = false;
};

// The page: nearly everything it shows follows from Standing, which is worked out anew from the
// current reads at each refresh. Two flags of its own add to it: whether the typed name matches,
// as reported by the box, and whether a donation is still unanswered.
class CVnGuildAdjustFaction {
public:
    CVnGuildAdjustFaction(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnGuildFactionRecord* record = (const VnGuildFactionRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_GUILD_ADJUST_FACTION,
                    "service.service == CHAR_TRANSACTION_GUILD_ADJUST_FACTION");
        // The vendor frame has already dropped offers that fail this test, so it holds here for
        // pages opened that way. Everything below indexes tables with m_faction unchecked.
        ASSERT_TEXT(VnGuildFactionOfferValid(record), "No valid case for switch variable 'faction'");
        m_faction = record->faction;
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_CHAR_STAT_CHANGED:
                // Other stats can't change the page. Both factions' points lead to a refresh,
                // whichever faction the page is for.
                if (const uint32_t stat = (uint32_t)(uintptr_t)p1; stat == 1 || stat == 3) Refresh();
                return;
            case UI_MSG_VENDOR_GUILD_JOINED:
            case UI_MSG_VENDOR_GUILD_LEFT:
            case UI_MSG_VENDOR_GUILD_FACTION: Refresh(); return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // VnTakeResult works on m_issued directly, so the two refreshes, which read the
                // flag, have to come after it.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_GUILD_ADJUST_FACTION, &m_issued)) return;
                RefreshBox();
                RefreshDonate();
                VnShowTransactionError(m_frameId, VN_FACTION_CHILD_ERROR, p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                // The status text isn't redrawn here; it follows the stat and guild messages,
                // which run the full Refresh.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_GUILD_ADJUST_FACTION, &m_issued)) return;
                RefreshBox();
                RefreshDonate();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The alliance's points are read only because the call returns them together with the faction.
    // What counts for the donation is the player's own stat.
    VnFactionStanding Standing() const {
        uint32_t allianceFaction = LEANING_BOTH, points = 0;
        IVnReads::ReadAllianceFaction(&allianceFaction, &points);
        return VnGuildFactionStanding(m_faction, IVnReads::ReadOwnGuildId() != 0, IVnReads::ReadFactionLeaning(),
                                      allianceFaction, IVnReads::ReadStat(STAT_POINTS[m_faction]));
    }

    void Create() {
        const uint32_t header = FrameCreate(m_frameId, HEADER_STYLE, VN_FACTION_CHILD_HEADER, CtlTextMlProc,
                                            (void*)TextCodeFormat(TEXTS[m_faction].header, TEXT_PARAM_NUM1,
                                                                  VN_FACTION_DONATION, TEXT_PARAM_NUM2,
                                                                  VN_FACTION_DONATION, TEXT_PARAM_END),
                                            nullptr);
        FrameSetTextStyle(header, HEADER_TEXT_STYLE);
        FrameCreate(m_frameId, STATUS_STYLE, VN_FACTION_CHILD_STATUS, CtlTextMlProc, nullptr, nullptr);
        const uint32_t box =
            FrameCreate(m_frameId, BOX_STYLE, VN_FACTION_CHILD_BOX, VnGuildFactionBoxProc, (void*)(uintptr_t)m_faction, nullptr);
        // Sent after creation because the box writes the name into its statement child, which its
        // create message makes.
        FrameSendMsg(box, VN_FACTION_BOX_MSG_SET_NAME, (void*)IVnReads::ReadPlayerName(), nullptr);
        const uint32_t donate =
            FrameCreate(m_frameId, BUTTON_STYLE, VN_FACTION_CHILD_DONATE, UiCtlBtnProc, (void*)TextCode(TEXT_DONATE), nullptr);
        // No name has been typed yet, so the button starts disabled.
        FrameEnable(donate, false);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_FACTION_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
        // Needs all the children above, as it shows, hides or fills header, status, box and
        // button.
        Refresh();
        for (uint32_t msg : {UI_MSG_CHAR_STAT_CHANGED, UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_TRANSACTION_DONE,
                             UI_MSG_VENDOR_GUILD_JOINED, UI_MSG_VENDOR_GUILD_LEFT, UI_MSG_VENDOR_GUILD_FACTION})
            FrameSubscribeMsg(m_frameId, msg);
    }

    // Takes a frame id, not a child code. Layout is requested only when the visibility really
    // changes, so frequent refreshes stay cheap.
    void Show(uint32_t child, bool show) {
        if (FrameIsShown(child) == show) return;
        FrameShow(child, show);
        FrameRequestLayout(m_frameId);
    }

    // One set of parameters serves every status text: the alliance's points, the player's points,
    // the donation and the two names. The names are quoted because the text is marked up.
    void RefreshStatus(const VnFactionStanding& standing) {
        uint32_t allianceFaction = LEANING_BOTH, alliancePoints = 0;
        IVnReads::ReadAllianceFaction(&allianceFaction, &alliancePoints);
        Array<char16_t> name, leader;
        Quote(&name, IVnReads::ReadPlayerName());
        Quote(&leader, IVnReads::ReadAllianceLeaderName());
        CtlTextMlSetCodedText(Child(VN_FACTION_CHILD_STATUS),
                              TextCodeFormat(standing.statusText, TEXT_PARAM_NUM1, alliancePoints, TEXT_PARAM_NUM2,
                                             IVnReads::ReadStat(STAT_POINTS[m_faction]), TEXT_PARAM_NUM3,
                                             VN_FACTION_DONATION, TEXT_PARAM_STR1, name.Ptr(), TEXT_PARAM_STR2,
                                             leader.Ptr(), TEXT_PARAM_END));
    }

    // Hidden when no donation is possible, and merely disabled while one is unanswered, so the box
    // keeps its place and its typed name during the wait.
    void RefreshBox() {
        const bool can = Standing().canDonate;
        const uint32_t box = Child(VN_FACTION_CHILD_BOX);
        Show(box, can);
        FrameEnable(box, can && !m_issued);
    }

    // Visible under the same condition as the box, but enabled only with a matching name as well.
    // Any change to m_confirmed or m_issued needs this call.
    void RefreshDonate() {
        const bool can = Standing().canDonate;
        const uint32_t donate = Child(VN_FACTION_CHILD_DONATE);
        Show(donate, can);
        FrameEnable(donate, can && m_confirmed && !m_issued);
    }

    void Refresh() {
        const VnFactionStanding standing = Standing();
        // The header depends on eligible, not on canDonate: a member of a fitting alliance who
        // lacks the points still sees it, while box and button are hidden.
        Show(Child(VN_FACTION_CHILD_HEADER), standing.eligible);
        RefreshStatus(standing);
        RefreshBox();
        RefreshDonate();
    }

    void Donate() {
        // Only what the button's rule allows goes out, whatever clicked it.
        if (m_issued || !m_confirmed || !Standing().canDonate) return;
        // Set before sending, so that a second click or enter is stopped by the test above until
        // the result comes.
        m_issued = true;
        RefreshBox();
        RefreshDonate();
        IVnReads::SendDonateFaction(m_faction, VN_FACTION_DONATION);
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_FACTION_CHILD_DONATE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            Donate();
        } else if (n.childCode == VN_FACTION_CHILD_LEAVE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
        } else if (n.childCode == VN_FACTION_CHILD_BOX && n.notifyId == VN_FACTION_BOX_NOTIFY_MATCH) {
            // The match travels in p1 as 0 or 1, so a non-null pointer means confirmed.
            m_confirmed = n.p1 != nullptr;
            RefreshDonate();
        } else if (n.childCode == VN_FACTION_CHILD_BOX && n.notifyId == VN_FACTION_BOX_NOTIFY_ENTER) {
            Donate();
        }
    }

    uint32_t m_frameId;
    uint32_t m_faction = 0;
    // m_confirmed changes only with the box's match notices, so it outlasts a donation as long as
    // the typed name stays. m_issued runs from Donate to the matching result.
    bool m_confirmed = false, m_issued = false;
};

}  // namespace

// Reads the faction straight from the record, so callers must have checked that it isn't null and
// is of the guild faction kind.
bool VnGuildFactionOfferValid(const void* record) {
    const VnGuildFactionRecord* offer = (const VnGuildFactionRecord*)record;
    if (offer->faction < FACTIONS) return true;
    LogMsg(LOG_ERROR, u"VnGuildAdjustFaction: an offer for faction %u; dropped", offer->faction);
    return false;
}

// Decides what the player may do, in a fixed order: the leaning first, then membership in a guild,
// then the alliance's faction, and only then the points. The first obstacle picks the status text,
// and both flags stay false unless all but the points are in order.
VnFactionStanding VnGuildFactionStanding(uint32_t faction, bool inGuild, uint32_t leaning, uint32_t allianceFaction,
                                         uint32_t points) {
    const FactionTexts& texts = TEXTS[faction < FACTIONS ? faction : 0];
    VnFactionStanding standing = {texts.elsewhere, false, false};
    // For an offer of faction 0 a leaning of 0 or 4 goes on, while a leaning of 1 ends here with
    // the elsewhere text.
    if (leaning != LEANING_BOTH && leaning != faction) return standing;
    if (!inGuild) {
        standing.statusText = texts.noGuild;
    } else if (allianceFaction != faction) {
        standing.statusText = texts.otherAlliance;
    } else {
        standing.eligible = true;
        standing.canDonate = points >= VN_FACTION_DONATION;
        // Up to 2499 points give poor, from 2500 to just under the donation shortOf, and the
        // donation itself or more rich. The last limit is the same as for canDonate, so the rich
        // text and the donate button appear together.
        standing.statusText = points <= POINTS_POOR ? texts.poor : points < VN_FACTION_DONATION ? texts.shortOf : texts.rich;
    }
    return standing;
}

void VnGuildFactionBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnGuildFactionBox>::Proc(hdr, p1, p2); }

void VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnGuildAdjustFaction>::Proc(hdr, p1, p2);
}
