// The hero unlock page: the offered heroes' rows, the selection's price line and the unlock's
// round trip.
#include "Game/Ui/Game/Vendor/VnUnlockHero.h"

#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

constexpr uint32_t TEXT_STYLE = 0x100, ROW_TEXT_STYLE = 0x20300, ROW_PRICE_STYLE = 0x80300, BUTTON_STYLE = 0x40100;
constexpr uint32_t VIEW_STYLE = 0x20100;
constexpr uint32_t TEXT_INTRO = 54517, TEXT_POINTS = 1070, TEXT_UNLOCK = 35046, TEXT_LEAVE = 967;
constexpr uint32_t TEXT_ROW = 56262, TEXT_ROW_UNLOCKED = 1076, TEXT_ROW_PRICE = 4;
constexpr uint32_t TEXT_PRICE = 54516, TEXT_PRICE_UNLOCKED = 54559;
constexpr uint32_t COLOR_POINTS = 0xFFFFEAB8, COLOR_UNLOCKED = 0xFFA0A0A0, COLOR_SHORT = 0xFFFC423B;
constexpr uint32_t COLOR_NORMAL = 0xFFF0F0F0, COLOR_SELECTED = 0xFFFFEAB8;
// Indices of 32-bit words within one offer. The flags are its last word, so whoever creates a row
// must pass a full offer of VN_HERO_OFFER_WORDS words.
constexpr uint32_t WORD_PROFESSION = 3, WORD_GEOMETRY = 5, WORD_SKELETON = 6, WORD_FLAGS = 17;
// The hero turns under the mouse, framed whole (the doll's pose kind 4).
constexpr VnHeroDollCamera DOLL_CAMERA = {1, 1, 4};

// Read once, when a page creates its doll child; setting it later does not change a page that is
// already open.
FrameProc s_dollProc = nullptr;
// Combined with the hero id by OR: hero 5 is sent as 0x0E000005.
constexpr uint32_t CHOICE_UNLOCK = 0x0E000000;
// Looked for inside the notification the list passes on from a row; it asks for the unlock just as
// the button does.
constexpr uint32_t ROW_NOTIFY_ACTIVATE = 9;

// The message carries a pointer to the colour, here to this function's own parameter, which lives
// only as long as the send.
void SetColor(uint32_t text, uint32_t color) { FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr); }

// The table row is read without a check, so the id must be a valid hero. The page drops bad offers
// before it makes rows and tests for an empty selection before it asks for a cost.
uint32_t Cost(uint32_t hero) { return ConstHeroGetClientData(hero)->cost; }

// One hero's row. It copies the hero, profession and unlocked flag out of the offer when it is
// built and keeps no pointer to it. Afterwards it follows the points by itself through the stat
// message, but learns of an unlock only when the page sends VN_HERO_ENTRY_MSG_UNLOCKED.
class CVnUnlockHeroEntry {
public:
    CVnUnlockHeroEntry(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const uint32_t* offer = (const uint32_t*)createParam;
        ASSERT_TEXT(offer, "heroDef");
        m_hero = offer[0];
        m_profession = offer[WORD_PROFESSION];
        m_unlocked = (offer[WORD_FLAGS] & VN_HERO_FLAG_UNLOCKED) != 0;
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_MOUSE_DOWN:
                // The double click bit is added to the notification id, so a double click reaches
                // the list under another id than a single one. Other buttons are swallowed.
                if (const FrameMouseMsg* m = (const FrameMouseMsg*)p1; m && m->button == FRAME_BUTTON_LEFT)
                    FrameNotifyParent(m_frameId,
                                      CTL_FRAME_LIST_ITEM_NOTIFY_SELECT + (m->source & FRAME_POINTER_DOUBLE_CLICK),
                                      nullptr, nullptr);
                return;
            case CTL_FRAME_LIST_ITEM_MSG_DESELECT: SetColor(Child(VN_HERO_ENTRY_CHILD_NAME), COLOR_NORMAL); return;
            case CTL_FRAME_LIST_ITEM_MSG_SELECT: SetColor(Child(VN_HERO_ENTRY_CHILD_NAME), COLOR_SELECTED); return;
            case VN_HERO_ENTRY_MSG_UNLOCKED:
                m_unlocked = true;
                Price();
                return;
            case UI_MSG_CHAR_STAT_CHANGED:
                // The stat's number is carried in the pointer value itself, not behind it. Only a
                // change of the unlock points can alter the price's colour.
                if ((uint32_t)(uintptr_t)p1 == IVnReads::VN_STAT_UNLOCK_POINTS) Price();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Create() {
        Array<char16_t> name, profession;
        TextCodeToBuffer(&name, ConstHeroGetClientData(m_hero)->nameText);
        // A profession past the table takes the name of profession 0, which keeps the lookup in
        // range for a creator that has not checked the offer as the page does.
        TextCodeToBuffer(&profession, ConstCharGetProfessionName(m_profession < CHAR_PROFESSIONS ? m_profession : 0));
        FrameCreate(m_frameId, ROW_TEXT_STYLE, VN_HERO_ENTRY_CHILD_NAME, CtlTextProc,
                    (void*)TextCodeFormat(TEXT_ROW, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED2, profession.Ptr(),
                                          TEXT_PARAM_END),
                    nullptr);
        // Created without text: Price fills it in, and so must run after this child exists.
        FrameCreate(m_frameId, ROW_PRICE_STYLE, VN_HERO_ENTRY_CHILD_PRICE, CtlTextProc, nullptr, nullptr);
        SetColor(Child(VN_HERO_ENTRY_CHILD_NAME), COLOR_NORMAL);
        Price();
        FrameSubscribeMsg(m_frameId, UI_MSG_CHAR_STAT_CHANGED);
    }

    // Sets text and colour together, since both depend on the unlocked flag. With a cost of 100,
    // 99 points give the short colour and 100 the normal one; an unlocked hero is grey whatever
    // the points.
    void Price() {
        const uint32_t price = Child(VN_HERO_ENTRY_CHILD_PRICE);
        const uint32_t cost = Cost(m_hero);
        CtlTextSetCodedText(price, m_unlocked ? TextCode(TEXT_ROW_UNLOCKED)
                                              : TextCodeFormat(TEXT_ROW_PRICE, TEXT_PARAM_NUM1, cost, TEXT_PARAM_END));
        SetColor(price, m_unlocked                               ? COLOR_UNLOCKED
                        : IVnReads::ReadUnlockPoints() < cost ? COLOR_SHORT
                                                                 : COLOR_NORMAL);
    }

    uint32_t m_frameId;
    uint32_t m_hero = 0, m_profession = 0;
    bool m_unlocked = false;
};

// The page. Offers fill the list and the per-hero arrays; a selection in the list goes through
// Select, which refreshes the button, price and detail from those arrays. Unlock moves the
// selected hero into m_pending and sends the choice, and the result moves it on to m_done. One
// request can be open at a time, and the selection may change while it is.
class CVnUnlockHero {
public:
    CVnUnlockHero(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnServiceRecord* record = (const VnServiceRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_UNLOCK_HERO, "service == CHAR_TRANSACTION_UNLOCK_HERO");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_CHAR_STAT_CHANGED:
                // Any other stat is ignored. The points feed three places: their own line, the
                // price's colour and whether the button is enabled.
                if ((uint32_t)(uintptr_t)p1 != IVnReads::VN_STAT_UNLOCK_POINTS) return;
                Points();
                RefreshPrice();
                RefreshUnlock();
                return;
            case UI_MSG_VENDOR_HERO_OFFERS: OnOffers((const CharCliNoteList*)p1); return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // Taking the result clears m_pending, which has to happen before RefreshUnlock, or
                // the button would stay disabled after a failure.
                if (!TakeResult(p1)) return;
                RefreshUnlock();
                VnShowTransactionError(m_frameId, VN_HERO_CHILD_ERROR, p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (TakeResult(p1)) OnUnlocked();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The rows belong to the frame inside the scrolling view, so list messages have to go there
    // and not to the view child.
    uint32_t List() const { return CtlViewGetPage(Child(VN_HERO_CHILD_LIST)); }
    // Heroes past the bits seen so far are locked.
    bool Unlocked(uint32_t hero) const { return hero < m_unlocked.size() && m_unlocked[hero]; }
    // Grows the bits just far enough: marking hero 7 in an empty vector makes 8 entries, with 0 to
    // 6 locked.
    void SetUnlocked(uint32_t hero) {
        if (hero >= m_unlocked.size()) m_unlocked.resize(hero + 1);
        m_unlocked[hero] = true;
    }

    // VnTakeResult works on a flag while the page holds a hero id, so a local bool stands in for
    // it. The id is kept in m_done because the selection may no longer be the hero the request was
    // for.
    bool TakeResult(const void* payload) {
        bool pending = m_pending != 0;
        if (!VnTakeResult(payload, CHAR_TRANSACTION_UNLOCK_HERO, &pending)) return false;
        m_done = m_pending;
        m_pending = 0;
        return true;
    }

    // Children come first, then the three refreshes that look them up by code, then the
    // subscriptions. The refreshes are needed here because the stat message tells only of later
    // changes.
    void Create() {
        FrameCreate(m_frameId, TEXT_STYLE, VN_HERO_CHILD_TEXT, CtlTextMlProc, (void*)TextCode(TEXT_INTRO), nullptr);
        SetColor(FrameCreate(m_frameId, TEXT_STYLE, VN_HERO_CHILD_POINTS, CtlTextProc, nullptr, nullptr), COLOR_POINTS);
        FrameCreate(m_frameId, TEXT_STYLE, VN_HERO_CHILD_PRICE, CtlTextProc, nullptr, nullptr);
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, VN_HERO_CHILD_LIST, UiCtlViewProc, nullptr, nullptr);
        CtlViewSetPage(view, CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, CtlFrameListSelectProc, nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_HERO_CHILD_UNLOCK, UiCtlBtnProc, (void*)TextCode(TEXT_UNLOCK), nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_HERO_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
        // The detail texts stay hidden until a hero is selected; RefreshDetail shows them.
        for (uint32_t code : {VN_HERO_CHILD_DETAIL_NAME, VN_HERO_CHILD_DETAIL_PROFESSION, VN_HERO_CHILD_DETAIL_DESCRIPTION})
            FrameShow(FrameCreate(m_frameId, TEXT_STYLE, code, CtlTextProc, nullptr, nullptr), false);
        // With no doll set, the default procedure still gives a frame, so later lookups of this
        // child find one.
        const uint32_t doll = FrameCreate(m_frameId, VN_HERO_DOLL_STYLE, VN_HERO_CHILD_DETAIL_DOLL,
                                          s_dollProc ? s_dollProc : FrameDefProc, nullptr, nullptr);
        FrameSendMsg(doll, VN_HERO_DOLL_MSG_CAMERA, (void*)&DOLL_CAMERA, nullptr);
        FrameShow(doll, false);
        Points();
        RefreshPrice();
        RefreshUnlock();
        for (uint32_t msg : {UI_MSG_CHAR_STAT_CHANGED, UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_HERO_OFFERS,
                             UI_MSG_VENDOR_TRANSACTION_DONE})
            FrameSubscribeMsg(m_frameId, msg);
    }

    void Points() {
        CtlTextSetCodedText(Child(VN_HERO_CHILD_POINTS),
                            TextCodeFormat(TEXT_POINTS, TEXT_PARAM_NUM1, IVnReads::ReadUnlockPoints(), TEXT_PARAM_END));
    }

    // Run after a change of selection, points or unlock state. With nothing selected it hides the
    // line and returns before hero 0 could be looked up.
    void RefreshPrice() {
        const uint32_t price = Child(VN_HERO_CHILD_PRICE);
        FrameShow(price, m_selection != 0);
        if (!m_selection) return;
        if (Unlocked(m_selection)) {
            Array<char16_t> name;
            TextCodeToBuffer(&name, ConstHeroGetClientData(m_selection)->nameText);
            CtlTextSetCodedText(price, TextCodeFormat(TEXT_PRICE_UNLOCKED, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END));
            SetColor(price, COLOR_UNLOCKED);
            return;
        }
        const uint32_t cost = Cost(m_selection);
        CtlTextSetCodedText(price, TextCodeFormat(TEXT_PRICE, TEXT_PARAM_NUM1, cost, TEXT_PARAM_END));
        SetColor(price, IVnReads::ReadUnlockPoints() < cost ? COLOR_SHORT : COLOR_NORMAL);
    }

    // The order of the tests matters: a selection of 0 ends the expression before Cost is asked
    // for it. Points equal to the cost are enough.
    bool CanUnlock() const {
        return m_selection && !m_pending && !Unlocked(m_selection) && IVnReads::ReadUnlockPoints() >= Cost(m_selection);
    }

    void RefreshUnlock() { FrameEnable(Child(VN_HERO_CHILD_UNLOCK), CanUnlock()); }

    void RefreshDetail() {
        const uint32_t name = Child(VN_HERO_CHILD_DETAIL_NAME), profession = Child(VN_HERO_CHILD_DETAIL_PROFESSION),
                       description = Child(VN_HERO_CHILD_DETAIL_DESCRIPTION);
        const uint32_t doll = Child(VN_HERO_CHILD_DETAIL_DOLL);
        for (uint32_t child : {name, profession, description}) FrameShow(child, m_selection != 0);
        if (!m_selection) {
            FrameShow(doll, false);
            return;
        }
        // The doll is shown only when the model call reports success, so a hero whose figure
        // cannot be shown has its texts alone.
        FrameShow(doll, IVnReads::ShowCreatureModel(doll, m_models[m_selection][0], m_models[m_selection][1]));
        const ConstHeroClientData* row = ConstHeroGetClientData(m_selection);
        CtlTextSetCodedText(name, TextCode(row->nameText));
        // No range check is needed: OnOffers stores only professions below CHAR_PROFESSIONS, and a
        // hero without an offer reads as 0.
        CtlTextSetCodedText(profession, TextCode(ConstCharGetProfessionName(m_professions[m_selection])));
        CtlTextSetCodedText(description, TextCode(row->descriptionText));
    }

    // Hero ids and professions come from the server: one past the tables is logged and left out.
    void OnOffers(const CharCliNoteList* note) {
        if (!note || !note->rows) return;
        const uint32_t* offers = (const uint32_t*)note->rows;
        for (uint32_t i = 0; i < note->count; ++i) {
            // Offers lie end to end, 18 words each, so the one at index 2 starts at word 36.
            const uint32_t* offer = offers + i * VN_HERO_OFFER_WORDS;
            // Hero 0 is refused because 0 means no selection and no request elsewhere in the page.
            // The two upper bounds guard the arrays written below and the profession name lookup.
            if (!offer[0] || offer[0] >= HEROES || offer[WORD_PROFESSION] >= CHAR_PROFESSIONS) {
                LogMsg(LOG_ERROR, u"VnUnlockHero: hero %u of profession %u; left out", offer[0], offer[WORD_PROFESSION]);
                continue;
            }
            // The mark is only ever added: a later offer without the flag does not lock the hero
            // again.
            if (offer[WORD_FLAGS] & VN_HERO_FLAG_UNLOCKED) SetUnlocked(offer[0]);
            m_professions[offer[0]] = offer[WORD_PROFESSION];
            m_models[offer[0]][0] = offer[WORD_SKELETON];
            m_models[offer[0]][1] = offer[WORD_GEOMETRY];
            uint32_t existing = 0;
            // A hero offered twice keeps its one row. The arrays above take the newer values, but
            // the row keeps those it was created with.
            FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)offer[0], &existing);
            if (!existing) CtlFrameListAddItem(List(), 0, offer[0], VnUnlockHeroEntryProc, (void*)offer);
        }
        // The offers may have marked the selected hero as unlocked, which disables the button.
        RefreshUnlock();
    }

    // Tests CanUnlock again because a row's activation also leads here, without passing the
    // button. m_pending is set before the choice is sent, so the result finds its request however
    // soon it comes.
    void Unlock() {
        if (!CanUnlock()) return;
        m_pending = m_selection;
        IVnReads::SendDialogChoice(m_pending | CHOICE_UNLOCK);
        RefreshUnlock();
    }

    // Works on m_done, not on the selection. The row is told by message because it holds its own
    // flag; a hero without a row is still marked in the page's bits.
    void OnUnlocked() {
        SetUnlocked(m_done);
        uint32_t row = 0;
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)m_done, &row);
        if (row) FrameSendMsg(row, VN_HERO_ENTRY_MSG_UNLOCKED, nullptr, nullptr);
        RefreshPrice();
        RefreshUnlock();
    }

    // An id past the table counts as no selection, which keeps the array and table lookups of the
    // refreshes in range.
    void Select(uint32_t hero) {
        m_selection = hero < HEROES ? hero : 0;
        RefreshUnlock();
        RefreshPrice();
        RefreshDetail();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_HERO_CHILD_UNLOCK && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            Unlock();
        } else if (n.childCode == VN_HERO_CHILD_LEAVE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
        } else if (n.childCode == VN_HERO_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
            Select((uint32_t)(uintptr_t)n.p1);
        } else if (n.childCode == VN_HERO_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
            // Only the current hero's deselection clears the page; one that arrives for the old
            // row after a new selection must not wipe the new one.
            if ((uint32_t)(uintptr_t)n.p1 == m_selection) Select(0);
        } else if (n.childCode == VN_HERO_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n.p1 &&
                   ((const FrameNotifyMsg*)n.p1)->notifyId == ROW_NOTIFY_ACTIVATE) {
            // The list wraps the row's notification in its own, with p1 pointing to the inner one.
            // The unlock is for the current selection, not for a hero named by the notification.
            Unlock();
        }
    }

    uint32_t m_frameId;
    // Hero ids, with 0 for none in each: the open request, the last answered request and the
    // selected row.
    uint32_t m_pending = 0, m_done = 0, m_selection = 0;
    std::vector<bool> m_unlocked;
    // Indexed by hero id, as are the models, and filled before the hero's row is added, so a row
    // that can be selected has its values.
    uint32_t m_professions[HEROES] = {};
    uint32_t m_models[HEROES][2] = {};  // skeleton, geometry
};

}  // namespace

void VnSetHeroDollProc(FrameProc proc) { s_dollProc = proc; }

void VnUnlockHeroEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnUnlockHeroEntry>::Proc(hdr, p1, p2); }

void VnUnlockHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnUnlockHero>::Proc(hdr, p1, p2); }
