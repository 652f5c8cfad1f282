// The battle guide window and its entries. The window keeps only its frame; the battles come
// from the party client, the tournaments from the mission client, and the type chosen last
// and the names typed per place kind from the party windows' lasting state. A battle whose
// type has no texts at this place is left out (logged) rather than stopping the program.
#include "Game/Ui/Game/Party/PtBattleGuide.h"

#include <initializer_list>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Party/PtBattleRules.h"
#include "Game/Ui/Game/Party/PtContext.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"

namespace {

// Builds the window that lists the battles and enters the selected one. Fill adds one list item
// per usable battle with the battle's index as item code, so the sort handler, the entries and
// Selected look the battle up by that index. Selection changes and typing arrive in OnNotify and
// lead to Update, which sets the main button and shows or hides the name field. A click, the
// field's enter notification and a double click on an entry all come to Enter. A ticket battle
// asks first and joins in Confirmed; the others join at once. Joining destroys the window, so it
// must be the last step.
constexpr uint32_t BUTTON_STYLE = 0x40100, EDIT_STYLE = 0x2C100, CAPTION_STYLE = 0x100, VIEW_STYLE = 0x20000;
constexpr uint32_t CONFIRM_STYLE = 0x94000, ENTRY_TEXT_STYLE = 0x300, ENTRY_TITLE_STYLE = 0x80300;
constexpr uint32_t TITLE_TEXT_STYLE = 8;
constexpr int32_t DEPTH_SELECTION = -1;
constexpr uint32_t LABEL_CANCEL = 24, LABEL_TOURNAMENT = 63141, TEXT_YES = 25, TEXT_NO = 26;
// This table and the three after it are indexed by the place that PtBattlePlace returns.
constexpr uint32_t TITLES[PT_BATTLE_PLACES] = {61770, 61771};
constexpr uint32_t CAPTIONS[PT_BATTLE_PLACES] = {59813, 59814};
constexpr uint32_t QUESTIONS[PT_BATTLE_PLACES] = {63142, 63143};
// Longest name per place, without the terminator: reads ask for NAME_UNITS + 1. The buffers hold
// PARTY_BATTLE_NAME_UNITS + 1 units, so no entry here may exceed PARTY_BATTLE_NAME_UNITS.
constexpr uint32_t NAME_UNITS[PT_BATTLE_PLACES] = {32, 20};
constexpr uint32_t UI_REGISTRATIONS = 0x10000116, UI_TOURNAMENT_SHOW = 0x1000018C;
constexpr uint32_t TYPE_SKIPPED_A = 8, TYPE_SKIPPED_B = 9;
constexpr uint32_t TYPE_NUMBERED = 4, TYPE_TOURNAMENT = 6, TYPE_TICKET = 7;
constexpr uint32_t TOURNAMENT_TYPES_FIRST = 6, TOURNAMENT_TYPES_LAST = 10;
constexpr uint32_t ENTRY_NOTIFY_SELECT = CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, ENTRY_NOTIFY_DOUBLE_CLICK = 9;

// The icons: 64 x 64 cells of a 128 x 128 art file.
constexpr uint32_t ICON_FORMAT = 19, ICON_TEX_OP = 7, ICON_LAYERS = 18, ICON_ART_FILE = 283989, ICON_IMAGES = 4;
constexpr float ICON_SIDE = 64.0f;
// Shared by all entries. PtBattleEntryProc creates it when the class loads and closes it when the
// class unloads; while it is null, entries are built without a picture.
HFrameImageList sm_iconImageList = nullptr;

// For battles that must exist: a missing one trips the assertion, with `what` as its text. Code
// that can cope with a battle that has gone uses PartyCliBattleGet or Selected.
const PartyCliBattle& Battle(uint32_t id, const char* what) {
    const PartyCliBattle* battle = PartyCliBattleGet(id);
    ASSERT_TEXT(battle, what);
    return *battle;
}

// The list's sort handler. It gets the frames of two items, whose child codes are battle indexes,
// and compares only the kinds. Both battles must still be known to the party client.
uint32_t EntryAfter(uint32_t a, uint32_t b) {
    return PtBattleGoesAfter(Battle(FrameGetChildCode(a), "leftPartyBattle").kind,
                             Battle(FrameGetChildCode(b), "rightPartyBattle").kind);
}

// One row of the list. Its texts and picture are set once, on creation; a changed battle shows up
// because Fill clears the list and builds new rows.
class CBattleEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        ASSERT_TEXT(p1, "msg.createParam");
        // p1 points to the creation parameter, and that parameter is the battle index itself cast
        // to a pointer, not an address. Index 0 is refused here, which lets Fill use 0 for
        // "nothing selected".
        m_battleId = (uint32_t)(uintptr_t) * (void* const*)p1;
        ASSERT_TEXT(m_battleId, "m_battleId");
        const uint32_t f = m_frameId;
        const PartyCliBattle& battle = Battle(m_battleId, "partyBattle");
        PtBattleTexts texts = {};
        // Fill adds a row only after the same lookup has succeeded, so a failure here is a program
        // error and not a case to handle.
        ASSERT(PtBattleGetTexts(battle.kind, PtBattlePlace(), &texts));
        const uint32_t image = FrameCreate(f, 0x300, PT_BATTLE_ENTRY_CHILD_IMAGE, CtlImgProc, nullptr, nullptr);
        // The picture control draws the icon's cell of the list's page.
        MathVec2 uvSize{}, uvPos{};
        if (HGrMaterial material =
                sm_iconImageList ? FrameImageListGetImage(sm_iconImageList, texts.image, &uvSize, &uvPos) : nullptr) {
            // The natural size is that of one 64 x 64 cell, not of the whole 128 x 128 page; the
            // uv size and position pick the cell.
            const MathVec2 natural = {ICON_SIDE, ICON_SIDE};
            CtlImgSetImage(image, material, &natural, {uvSize.x, uvSize.y}, {uvPos.x, uvPos.y});
            // The lookup handed out a handle of its own, which has to be closed once the picture
            // control has been given the material.
            HandleClose(HandleOf(material));
        }
        const uint32_t selection =
            FrameCreate(f, 0, PT_BATTLE_ENTRY_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr);
        // The selection frame spans the whole row and overlaps the other children, so its depth is
        // set explicitly.
        FrameSetDepthLayer(selection, DEPTH_SELECTION);
        const uint32_t description =
            FrameCreate(f, ENTRY_TEXT_STYLE, PT_BATTLE_ENTRY_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
        const uint32_t title =
            FrameCreate(f, ENTRY_TITLE_STYLE, PT_BATTLE_ENTRY_CHILD_TITLE, CtlTextMlProc, nullptr, nullptr);
        FrameSetTextStyle(title, TITLE_TEXT_STYLE);
        // The children give up their mouse flags so that presses and hover reach the row itself,
        // where OnMouseDown and OnMouseFocus handle them.
        for (uint32_t child : {PT_BATTLE_ENTRY_CHILD_IMAGE, PT_BATTLE_ENTRY_CHILD_SELECTION,
                               PT_BATTLE_ENTRY_CHILD_DESCRIPTION, PT_BATTLE_ENTRY_CHILD_TITLE})
            FrameSetMouseFlags(FrameGetChild(f, child), 0, ~0u);
        SetTexts(battle, texts, title, description);
    }

    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!m || m->button != FRAME_BUTTON_LEFT || !m->over) return;
        // The select notification goes out before the double click, because the window answers a
        // double click by entering whatever is selected at that moment. That may destroy the
        // window together with this row, so nothing may follow the second notification.
        FrameNotifyParent(m_frameId, ENTRY_NOTIFY_SELECT, nullptr, nullptr);
        if (m->source & FRAME_POINTER_DOUBLE_CLICK)
            FrameNotifyParent(m_frameId, ENTRY_NOTIFY_DOUBLE_CLICK, nullptr, nullptr);
    }

    void OnMouseFocus(void* p1) override {
        FrameSendMsg(FrameGetChild(m_frameId, PT_BATTLE_ENTRY_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_HOVER, p1,
                     nullptr);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        Place(&r, nullptr);
    }

    // Runs the same Place as OnSized, but in measuring mode, so the height asked for and the later
    // layout cannot drift apart. The row takes the full width on offer and only as much height as
    // its contents occupy.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect r = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        Place(&r, &occupied);
        *m->result = {m->availW, occupied.y};
    }

    void Handle(uint32_t msgId) {
        if (msgId != CTL_FRAME_LIST_ITEM_MSG_DESELECT && msgId != CTL_FRAME_LIST_ITEM_MSG_SELECT) return;
        // The comparison gives 1 for the select message and 0 for deselect, which is the state the
        // selection frame is sent.
        FrameSendMsg(FrameGetChild(m_frameId, PT_BATTLE_ENTRY_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_SELECTED,
                     (void*)(uintptr_t)(msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT), nullptr);
    }

private:
    // Fills the title and description from the kind's text ids. Each case passes the parameters
    // for its own texts, so a new kind whose texts have parameters needs a case here.
    static void SetTexts(const PartyCliBattle& battle, const PtBattleTexts& texts, uint32_t title,
                         uint32_t description) {
        // The battle's name is the server's: a string parameter, never markup.
        IPtSearch::Tournament tournament = {};
        const bool needsTournament = battle.kind == TYPE_TOURNAMENT || battle.kind == TYPE_TICKET;
        // The list leaves out a battle whose tournament is unknown; one that went meanwhile keeps
        // the tournament's texts empty.
        if (needsTournament) IPtSearch::ReadTournament(battle.tournament, &tournament);
        switch (battle.kind) {
            case 2:
            case TYPE_NUMBERED:
                CtlTextMlSetCodedText(title, TextCodeFormat(texts.title, TEXT_PARAM_STR1, battle.name, TEXT_PARAM_END));
                CtlTextMlSetCodedText(description, TextCodeFormat(texts.description, TEXT_PARAM_STR1, battle.name,
                                                                  TEXT_PARAM_NUM1, battle.valueA, TEXT_PARAM_END));
                return;
            case TYPE_TOURNAMENT:
                // The tournament's name is a text id, not a string, so it goes in as a coded
                // parameter, unlike the battle name above.
                CtlTextMlSetCodedText(title, TextCodeFormat(texts.title, TEXT_PARAM_CODED1,
                                                            TextCode(tournament.nameText), TEXT_PARAM_END));
                CtlTextMlSetCodedText(
                    description, TextCodeFormat(texts.description, TEXT_PARAM_NUM1, tournament.ticketCount,
                                                TEXT_PARAM_CODED1, TextCode(tournament.ticketNameText), TEXT_PARAM_NUM2,
                                                tournament.furtherCount, TEXT_PARAM_END));
                return;
            case TYPE_TICKET:
                CtlTextMlSetCodedText(title, TextCodeFormat(texts.title, TEXT_PARAM_CODED1,
                                                            TextCode(tournament.nameText), TEXT_PARAM_END));
                CtlTextMlSetCodedText(description, TextCode(texts.description));
                return;
            // The remaining kinds have fixed texts that are given no parameters.
            default:
                CtlTextMlSetCodedText(title, TextCode(texts.title));
                CtlTextMlSetCodedText(description, TextCode(texts.description));
                return;
        }
    }

    // Lays the row out, or only measures it when `occupied` is given. Both modes run the same
    // steps through put and inset, so a change to the layout changes the measured height with it.
    void Place(MathRect* r, MathVec2* occupied) {
        const uint32_t f = m_frameId;
        // Half the font height, rounded to a whole number, is the gap used throughout: a height of
        // 13 gives 6.5 + 0.5 = 7, and 14 gives 7.5, cut to 7.
        const float h = (float)(uint32_t)(FrameGetFontHeight(f) / 2.0f + 0.5f);
        const auto put = [&](uint32_t code, uint32_t flags) {
            if (occupied) FrameMeasureMargins(FrameGetChild(f, code), flags, r, occupied, nullptr);
            else FrameSetMargins(FrameGetChild(f, code), flags, r, nullptr);
        };
        const auto inset = [&](uint32_t edges) {
            if (occupied) FrameInsetMarginsMeasure(h, edges, r, occupied);
            else FrameInsetMargins(h, edges, r);
        };
        // The selection frame fills the row whatever its size, so it has no part in measuring. It
        // is placed on a copy because the steps below still need the full rectangle.
        if (!occupied) {
            MathRect whole = *r;
            FrameSetMargins(FrameGetChild(f, PT_BATTLE_ENTRY_CHILD_SELECTION), 0x60, &whole, nullptr);
        }
        // Each step works in what the former ones left of r, so the order is the layout: outer
        // gap, picture, gap, title, gap, description.
        inset(FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP);
        put(PT_BATTLE_ENTRY_CHILD_IMAGE, 0x94);
        inset(FRAME_PLACE_LEFT);
        put(PT_BATTLE_ENTRY_CHILD_TITLE, 0x114);
        inset(FRAME_PLACE_BOTTOM);
        put(PT_BATTLE_ENTRY_CHILD_DESCRIPTION, 0x114);
    }

    uint32_t m_battleId = 0;
};

// The window itself. It keeps no battle pointer between messages, only the place and the
// tournament being confirmed, since the party client's battles can change while it is open.
class CBattleGuideFrame : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        // Read first, because the captions, the title, the name limit and Fill are all chosen by
        // it.
        m_place = PtBattlePlace();
        FrameCreate(f, BUTTON_STYLE, PT_BATTLE_CHILD_MAIN, UiCtlBtnProc, nullptr, nullptr);
        FrameCreate(f, BUTTON_STYLE, PT_BATTLE_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(LABEL_CANCEL), nullptr);
        FrameCreate(f, BUTTON_STYLE, PT_BATTLE_CHILD_TOURNAMENT, UiCtlBtnProc, (void*)TextCode(LABEL_TOURNAMENT),
                    nullptr);
        const uint32_t name = FrameCreate(f, EDIT_STYLE, PT_BATTLE_CHILD_NAME, UiCtlEditProc, nullptr, nullptr);
        FrameSendMsg(name, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)NAME_UNITS[m_place], nullptr);
        const uint32_t view = FrameCreate(f, VIEW_STYLE, PT_BATTLE_CHILD_LIST, UiCtlViewProc, nullptr, nullptr);
        // The list is the view's page, so List() has nothing to return before this call; the sort
        // handler and Fill have to come after it.
        CtlViewSetPage(view, 0, CtlFrameListSelectProc, nullptr);
        FramePushClass(view, UiCtlFrameArtProc, 0);
        FrameCreate(f, CAPTION_STYLE, PT_BATTLE_CHILD_CAPTION, CtlTextProc, (void*)TextCode(CAPTIONS[m_place]),
                    nullptr);
        // Set before Fill, so that the entries are added with the order already in place.
        CtlFrameListSetSortHandler(List(), EntryAfter);
        Fill();
        const Array<char16_t>& stored = PtContextGet().battleNames[m_place];
        // The stored name includes its terminator, so even an empty name has a count of 1. A count
        // of 0 means the storage was never set up.
        ASSERT_TEXT(stored.Count(), "nameStorage->Ptr()");
        CtlEditSetText(name, stored.Ptr());
        // Needs the entries from Fill. Update follows because it depends on both the selection and
        // the name just restored.
        SelectStoredType();
        FrameSetTitle(f, TextCode(TITLES[m_place]));
        Update();
        FrameSubscribeMsg(f, UI_REGISTRATIONS);
    }

    void OnCloseQuery(void* veto) override {
        // The veto is only checked for presence and never written, so this handler does not hold
        // up the close; it just takes the ready state back.
        ASSERT_TEXT(veto, "breakClose");
        PartyCliReadyCancel();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        switch (n->childCode) {
            case PT_BATTLE_CHILD_MAIN:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) Enter();
                return;
            case PT_BATTLE_CHILD_CANCEL:
                if (n->notifyId != CTL_BTN_NOTIFY_CLICK) return;
                // The button destroys the frame directly, so it takes the ready state back itself.
                PartyCliReadyCancel();
                FrameDestroy(m_frameId);
                return;
            case PT_BATTLE_CHILD_TOURNAMENT:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK && Selected()) {
                    // Receivers get the address of this local, so it is valid only while the
                    // broadcast runs.
                    uint32_t tournament = Selected()->tournament;
                    FrameBroadcastMsg(UI_TOURNAMENT_SHOW, &tournament, nullptr);
                }
                return;
            case PT_BATTLE_CHILD_CONFIRM:
                if (n->notifyId == DLG_MSG_NOTIFY_YES) Confirmed();
                return;
            // The list and the field go with the window: what they held stays for the next one.
            case PT_BATTLE_CHILD_NAME:
                // Last chance to read the text, as the field is about to go.
                if (n->notifyId == FRAME_NOTIFY_DESTROYING) StoreName();
                else if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) Update();
                else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) ClickMain();
                return;
            case PT_BATTLE_CHILD_LIST:
                if (n->notifyId == FRAME_NOTIFY_DESTROYING) {
                    const PartyCliBattle* battle = Selected();
                    // The kind is stored, not the index, so the next window can select a battle of
                    // the same kind even if it is a different one.
                    PtContextGet().battleType = battle ? battle->kind : PT_BATTLE_TYPE_NONE;
                } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                    // The list wraps the entry's own notification in its p1. Only the double click
                    // matters here; a plain selection comes separately as the list's selected
                    // notification.
                    const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                    if (item && item->notifyId == ENTRY_NOTIFY_DOUBLE_CLICK) ClickMain();
                } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED ||
                           n->notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
                    Update();
                }
                return;
            default: return;
        }
    }

    // Hands out the space in order: the button row, then the name line if it is shown, then the
    // list with all that is left.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        float tallest = 0.0f;
        MathRect row = r;
        for (uint32_t b : {PT_BATTLE_CHILD_CANCEL, PT_BATTLE_CHILD_MAIN, PT_BATTLE_CHILD_TOURNAMENT}) {
            const uint32_t button = Child(b);
            // A hidden button is passed over so that it takes no room from the row the buttons
            // share.
            if (!FrameIsShown(button)) continue;
            FrameMarginsParams params = {};
            params.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
            params.width = 100.0f;
            FrameSetMargins(button, 0x89, &row, &params);
            MathVec2 size = {0.0f, 0.0f};
            FrameGetDesiredSize(&size, button, nullptr);
            if (size.y > tallest) tallest = size.y;
        }
        // The tallest button decides the row's height: heights of 24, 26 and 24 take 26 + 3 = 29
        // from the list.
        FrameInsetMargins(tallest + 3.0f, FRAME_PLACE_TOP, &r);
        // Update shows and hides the field and its caption together, so testing the field covers
        // both.
        if (FrameIsShown(Child(PT_BATTLE_CHILD_NAME))) {
            MathVec2 caption = {0.0f, 0.0f}, field = {0.0f, 0.0f};
            FrameGetDesiredSize(&caption, Child(PT_BATTLE_CHILD_CAPTION), nullptr);
            FrameGetDesiredSize(&field, Child(PT_BATTLE_CHILD_NAME), nullptr);
            // The taller of the two sets the line: a caption of 16 and a field of 22 make a line
            // of 22 and take 25 from the list.
            const float height = caption.y > field.y ? caption.y : field.y;
            MathRect line = r;
            line.y0 = line.y1 - height;
            FrameSetMargins(Child(PT_BATTLE_CHILD_CAPTION), 0x86, &line, nullptr);
            FrameSetMargins(Child(PT_BATTLE_CHILD_NAME), 0x22, &line, nullptr);
            FrameInsetMargins(height + 3.0f, FRAME_PLACE_TOP, &r);
        }
        FrameSetMargins(Child(PT_BATTLE_CHILD_LIST), 0x60, &r, nullptr);
    }

    // Rebuilds the list when the battles change. An open confirmation is closed if no battle names
    // its tournament any more, and Update runs last because the selection may be gone.
    void Handle(uint32_t msgId) {
        if (msgId != UI_REGISTRATIONS) return;
        Fill();
        const uint32_t confirm = Child(PT_BATTLE_CHILD_CONFIRM);
        if (confirm && !FindTournamentBattle(m_confirmTournament)) FrameDestroy(confirm);
        Update();
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return CtlViewGetPage(Child(PT_BATTLE_CHILD_LIST)); }

    // Null in two cases: nothing is selected, or the selected battle has left the party client
    // while its row is still listed. Callers have to allow for both.
    const PartyCliBattle* Selected() const {
        uint32_t code = 0;
        return CtlFrameListGetSelection(List(), &code) ? PartyCliBattleGet(code) : nullptr;
    }

    // Rebuilds the list from the party client and keeps the selection where it can. It does not
    // touch the buttons, so Update has to follow.
    void Fill() {
        const PartyCliBattle* selected = Selected();
        // Taken before the clear, which removes the selected item.
        const uint32_t keep = selected ? selected->index : 0;
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
        uint32_t cursor = 0;
        while (const PartyCliBattle* battle = PartyCliBattleEnum(&cursor)) {
            // These kinds have texts at neither place; skipping them here avoids an error in the
            // log on each rebuild.
            if (battle->kind == TYPE_SKIPPED_A || battle->kind == TYPE_SKIPPED_B) continue;
            PtBattleTexts texts = {};
            if (!PtBattleGetTexts(battle->kind, m_place, &texts)) continue;
            // The battles and the tournaments come in apart: a battle naming a tournament the
            // client does not know cannot be shown or entered.
            IPtSearch::Tournament tournament = {};
            if ((battle->kind == TYPE_TOURNAMENT || battle->kind == TYPE_TICKET) &&
                !IPtSearch::ReadTournament(battle->tournament, &tournament)) {
                LogMsgA(LOG_ERROR, "Battle guide: battle %u names unknown tournament %u; not listed", battle->index,
                        battle->tournament);
                continue;
            }
            CtlFrameListAddItem(List(), 0, battle->index, PtBattleEntryProc, (void*)(uintptr_t)battle->index);
        }
        // The former selection may not have been listed again; then nothing is selected and Update
        // disables the main button.
        if (keep && CtlFrameListGetItemFrameId(List(), keep)) CtlFrameListSelect(List(), keep);
    }

    // Walks the items in list order and selects the first one of the stored kind. Without a match
    // the selection stays as it is.
    void SelectStoredType() {
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            if (Battle(code, "partyBattle").kind == PtContextGet().battleType) {
                CtlFrameListSelect(List(), code);
                return;
            }
            const uint32_t after = code;
            // Reset so that the loop ends if there is no further item and the call leaves `frame`
            // unwritten.
            frame = 0;
            CtlFrameListGetItem(List(), CTL_FRAME_LIST_AFTER, after, &frame, &code);
        }
    }

    bool NameEmpty() const {
        // One character and the terminator are enough to tell whether anything was typed. A single
        // space counts as a name.
        char16_t text[2] = {};
        CtlEditGetText(Child(PT_BATTLE_CHILD_NAME), 2, text);
        return !text[0];
    }

    // Brings the buttons and the name field in line with the selection and the typed text. It must
    // run after any change to either, or the main button keeps a stale label and state.
    void Update() {
        const PartyCliBattle* battle = Selected();
        IPtSearch::Tournament tournament = {};
        // A ticket battle whose tournament has gone takes no entry.
        if (battle && battle->kind == TYPE_TICKET && !IPtSearch::ReadTournament(battle->tournament, &tournament))
            tournament.ticketType = PT_BATTLE_TICKET_NO_ENTRY;
        const PtBattleButton main = PtBattleMainButton(battle, NameEmpty(), tournament.ticketType);
        CtlBtnSetText(Child(PT_BATTLE_CHILD_MAIN), TextCode(main.label));
        FrameEnable(Child(PT_BATTLE_CHILD_MAIN), main.enabled);
        // The range also spans kinds 8 and 9, but Fill lists neither, so the button appears for 6,
        // 7 and 10.
        FrameShow(Child(PT_BATTLE_CHILD_TOURNAMENT),
                  battle && battle->kind >= TOURNAMENT_TYPES_FIRST && battle->kind <= TOURNAMENT_TYPES_LAST);
        const bool named = battle && battle->kind == PT_BATTLE_TYPE_NAMED;
        FrameShow(Child(PT_BATTLE_CHILD_NAME), named);
        FrameShow(Child(PT_BATTLE_CHILD_CAPTION), named);
        // OnSized skips hidden children, so showing or hiding one calls for a new layout.
        FrameInvalidateLayout(m_frameId);
    }

    // The field's enter notification and the double click go through the button, so they arrive at
    // Enter by the same click notification as the mouse.
    void ClickMain() { FrameSendMsg(Child(PT_BATTLE_CHILD_MAIN), CTL_BTN_MSG_CLICK, nullptr, nullptr); }

    void Enter() {
        const PartyCliBattle* battle = Selected();
        // Update disables the main button while nothing is selected, so a click is expected to
        // find a battle.
        ASSERT_TEXT(battle, "haveSelection");
        if (battle->kind == TYPE_TICKET) {
            IPtSearch::Tournament tournament = {};
            if (!IPtSearch::ReadTournament(battle->tournament, &tournament)) {
                LogMsgA(LOG_ERROR, "Battle guide: tournament %u of battle %u has gone; not entered",
                        battle->tournament, battle->index);
                return;
            }
            // The confirmation has one child code, so a box still open from an earlier click makes
            // way for the new one.
            if (const uint32_t old = Child(PT_BATTLE_CHILD_CONFIRM)) FrameDestroy(old);
            const uint32_t box = FrameCreate(m_frameId, CONFIRM_STYLE, PT_BATTLE_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                             (void*)TextCodeFormat(QUESTIONS[m_place], TEXT_PARAM_CODED1,
                                                                   TextCode(tournament.nameText), TEXT_PARAM_END),
                                             nullptr);
            FramePushClass(box, UiCtlDlgProc, 0);
            // The tournament is remembered, not the battle's index, because the battle may be
            // replaced by another of the same tournament while the question is open.
            m_confirmTournament = battle->tournament;
            FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
            FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
            return;
        }
        // Stays empty for kinds that take no name; the join call gets the text either way.
        char16_t text[PARTY_BATTLE_NAME_UNITS + 1] = {};
        if (battle->kind == PT_BATTLE_TYPE_NAMED)
            CtlEditGetText(Child(PT_BATTLE_CHILD_NAME), NAME_UNITS[m_place] + 1, text);
        PartyCliJoinBattle(battle->index, text);
        // Destroying the window also brings the notifications that store the typed name and the
        // selected kind. The frame must not be used afterwards.
        FrameDestroy(m_frameId);
    }

    // Gives the first battle naming the tournament, in the party client's order, or null if there
    // is none.
    const PartyCliBattle* FindTournamentBattle(uint32_t tournament) const {
        uint32_t cursor = 0;
        while (const PartyCliBattle* battle = PartyCliBattleEnum(&cursor))
            if (battle->tournament == tournament) return battle;
        return nullptr;
    }

    void Confirmed() {
        ASSERT_TEXT(m_confirmTournament, "tournamentId");
        const PartyCliBattle* battle = FindTournamentBattle(m_confirmTournament);
        // The server may replace the ticket's battle without the change notice that would
        // have closed this confirmation.
        if (!battle) {
            LogMsgA(LOG_ERROR, "Battle guide: no battle of tournament %u is offered any more; not entered",
                    m_confirmTournament);
            // Forgets the tournament, as its question no longer has a battle behind it.
            m_confirmTournament = 0;
            Fill();  // the list shows what the table holds now
            Update();
            return;
        }
        PartyCliJoinBattle(battle->index, u"");
        FrameDestroy(m_frameId);
    }

    void StoreName() {
        const uint32_t name = Child(PT_BATTLE_CHILD_NAME);
        if (!name) return;
        char16_t text[PARTY_BATTLE_NAME_UNITS + 1] = {};
        CtlEditGetText(name, NAME_UNITS[m_place] + 1, text);
        Array<char16_t>& stored = PtContextGet().battleNames[m_place];
        stored.SetCount(0);
        // The loop runs up to and including the terminator: "abc" stores 4 units and an empty
        // field stores 1, which is what OnCreate asserts when it reads the name back.
        for (uint32_t i = 0; i <= StrLen(text); ++i) stored.Add(text[i]);
    }

    uint32_t m_place = PT_BATTLE_PLACE_KIND4;
    // The tournament the confirmation asks about; 0 until a box has been opened, and again when
    // its battle was not found.
    uint32_t m_confirmTournament = 0;
};

}  // namespace

// hdr->param leads to the slot of the window's object, which is empty before creation, so early
// messages go only to UiCtlInstance. The cast is unchecked: its class must be the one named in
// UiCtlInstance.
void PartyBattle(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CBattleGuideFrame*>((UiCtl*)*hdr->param)->Handle(hdr->msgId);
    UiCtlInstance<CBattleGuideFrame>(hdr, p1, p2);
}

// The class load and unload messages concern the shared icons, not a single row, so they return
// before any row object is looked at.
void PtBattleEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_LOAD) {
        ASSERT_TEXT(!sm_iconImageList, "!sm_iconImageList");
        sm_iconImageList = FrameImageListCreate(ICON_FORMAT, ICON_TEX_OP, ICON_LAYERS, {64, 64}, {128, 128},
                                                UiArtPath(ICON_ART_FILE).path, ICON_IMAGES);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_UNLOAD) {
        ASSERT_TEXT(sm_iconImageList, "sm_iconImageList");
        HandleClose(HandleOf(sm_iconImageList));
        // Cleared so that the assertion holds when the class is loaded again.
        sm_iconImageList = nullptr;
        return;
    }
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CBattleEntry*>((UiCtl*)*hdr->param)->Handle(hdr->msgId);
    UiCtlInstance<CBattleEntry>(hdr, p1, p2);
}
