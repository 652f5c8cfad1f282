#include <cstdint>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/Credits/Credits.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmNpc.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmVote.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Ui.h"

// The UI codes that open and close floating dialogs with a record: the announcement, a trade
// the trade client started, the hero commanders, the template dialogs and the vendor's
// offers, and the vote on a party member; the feat board and the mercenary roster; the account
// storage and the stylist; and the credits, rolling or in their window. The trade start and the commanders' heroes come from the server through their
// client modules, so a trade window already open or a hero without its commander is logged
// and dropped here; the template codes are the client's own windows' requests.

namespace {

enum : uint32_t {
    UI_MSG_ANNOUNCEMENT = 0x10000028,
    UI_MSG_VOTE = 0x1000006e,
    UI_MSG_OPEN_FEAT_BOARD = 0x10000042,
    UI_MSG_OPEN_MERCENARY_ROSTER = 0x10000044,
    UI_MSG_CREDITS_ROLL = 0x10000099,
    UI_MSG_CREDITS_WINDOW = 0x10000170,
    UI_MSG_NPC_INTERACT = 0x100000a6,
    UI_MSG_DIALOG_MOVED = 0x10000084,
    UI_MSG_VENDOR_OPEN = 0x100000b5,
    UI_MSG_TRADE_START = 0x10000165,
    UI_MSG_HERO_COMMANDER_CLOSE = 0x1000019c,
    UI_MSG_HERO_COMMANDER_OPEN = 0x1000019d,
    UI_MSG_HERO_COMMANDER_TOGGLE = 0x1000019e,
    UI_MSG_TEMPLATES_CLOSE = 0x100001ba,
    UI_MSG_TEMPLATES_IS_OPEN = 0x100001bb,
    UI_MSG_TEMPLATES_LOAD = 0x100001bc,
    UI_MSG_TEMPLATES_MANAGE = 0x100001bd,
    UI_MSG_TEMPLATES_SAVE = 0x100001be,
    UI_MSG_TEMPLATES_CODE = 0x100001bf,
    UI_MSG_BOOK_SHOW = 0x100000f4,
    UI_MSG_OPEN_ACCOUNT_STORAGE = 0x10000040,
    UI_MSG_OPEN_HAIR_STYLE = 0x10000043,
    UI_MSG_OPEN_HAIR_STYLE_AGAIN = 0x10000198,
    UI_MSG_DYE_OPEN = 0x10000195,  // {dye, item to dye}: an inventory slot's dye drop
};
constexpr uint32_t GM_VIEW_DIALOG_CODES[] = {
    UI_MSG_DIALOG_MOVED,          UI_MSG_NPC_INTERACT,          UI_MSG_ANNOUNCEMENT,          UI_MSG_VENDOR_OPEN,         UI_MSG_TRADE_START,     UI_MSG_HERO_COMMANDER_CLOSE,
    UI_MSG_HERO_COMMANDER_OPEN,   UI_MSG_HERO_COMMANDER_TOGGLE, UI_MSG_TEMPLATES_CLOSE, UI_MSG_TEMPLATES_IS_OPEN,
    UI_MSG_TEMPLATES_LOAD,        UI_MSG_TEMPLATES_MANAGE,    UI_MSG_TEMPLATES_SAVE,  UI_MSG_TEMPLATES_CODE,
    UI_MSG_VOTE,                  UI_MSG_CREDITS_ROLL,          UI_MSG_CREDITS_WINDOW,      UI_MSG_OPEN_FEAT_BOARD,
    UI_MSG_BOOK_SHOW,             UI_MSG_OPEN_MERCENARY_ROSTER, UI_MSG_OPEN_ACCOUNT_STORAGE, UI_MSG_OPEN_HAIR_STYLE,
    UI_MSG_OPEN_HAIR_STYLE_AGAIN, UI_MSG_DYE_OPEN,
};

// The mercenary roster's row of the floating dialogs.
constexpr uint32_t GM_VIEW_DLG_MERCENARY_ROSTER = 24;

// A dialog's frame tells the window it opens its agent (or record) with this message.
constexpr uint32_t GM_VIEW_DLG_MSG_SET = 85;

constexpr uint32_t GM_VIEW_CHILD_TRADE_BUTTON = 124;
constexpr uint32_t FRIEND_CATEGORY_TRADED = 4;
constexpr uint32_t GM_VIEW_TRADE_PROMPT_SOUND = 134899;

uint32_t Value(const void* p1) { return (uint32_t)(uintptr_t)p1; }

// The credits: the roll of the chapter a message names over the world, behind the other
// HUD children, and the window of every chapter, which opens on the last.
constexpr uint32_t GM_VIEW_CHILD_CREDITS_ROLL = 2, GM_VIEW_CHILD_CREDITS_WINDOW = 3;
constexpr uint32_t CREDITS_ROLL_STYLE = 128, CREDITS_WINDOW_STYLE = 0x1020;
constexpr int32_t CREDITS_ROLL_DEPTH = -5;
constexpr uint32_t CREDITS_WINDOW_CLASS = 345, CREDITS_WINDOW_CHAPTER = 5;

void CreditsRoll(uint32_t view, uint32_t chapter) {
    if (FrameGetChild(view, GM_VIEW_CHILD_CREDITS_ROLL)) return;
    const uint32_t roll = FrameCreate(view, CREDITS_ROLL_STYLE, GM_VIEW_CHILD_CREDITS_ROLL, CreditsProc, nullptr, nullptr);
    FrameSetDepthLayer(roll, CREDITS_ROLL_DEPTH);
    FrameSendMsg(roll, CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)chapter, nullptr);
}

void CreditsWindow(uint32_t view) {
    if (FrameGetChild(view, GM_VIEW_CHILD_CREDITS_WINDOW)) return;
    const uint32_t window =
        FrameCreate(view, CREDITS_WINDOW_STYLE, GM_VIEW_CHILD_CREDITS_WINDOW, CreditsProc, nullptr, nullptr);
    FramePushClass(window, UiCtlDlgProc, CREDITS_WINDOW_CLASS);
    FrameSetDefSize(window, 300, 300);
    const MathVec2 offset = {362.0f, 234.0f}, size = {300.0f, 300.0f};
    FrameSetRect(window, &offset, &size);
    FrameSendMsg(window, CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)CREDITS_WINDOW_CHAPTER, nullptr);
}

uint32_t DialogFrame(uint32_t view, uint32_t index) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index); }

// {incoming, player}: the trade client opened a trade. A second one while the window stands
// would take the open trade's window away: dropped.
void TradeStart(uint32_t view, void* p1) {
    const uint32_t* record = (const uint32_t*)p1;
    if (DialogFrame(view, GM_VIEW_DLG_TRADE)) {
        LogMsg(LOG_ERROR, u"GmView: trade start with player %u while a trade window is open; dropped", record[1]);
        return;
    }
    const uint32_t player = record[1];
    if (player < GM_VIEW_PLAYER_IDS && CharCliPlayerGetAgentId(player)) GmApiRememberPlayer(player, FRIEND_CATEGORY_TRADED);
    const char16_t* form;
    if (record[0]) {
        char16_t sound[3];
        MakeArchiveFilePath(GM_VIEW_TRADE_PROMPT_SOUND, sound);
        UiPlaySound(sound, false);
        form = u"GmView-Trade-Prompt";
    } else {
        GmViewDialogOpen(view, GM_VIEW_DLG_INVENTORY, true, nullptr);
        GmViewSetControlShown(view, GM_VIEW_CHILD_TRADE_BUTTON, false, GM_VIEW_SHOW_OWN);
        form = u"GmView-Trade";
    }
    GmViewDialogOpen(view, GM_VIEW_DLG_TRADE, true, p1);
    FrameApplyForm(view, form);
}

// value: hero id. The hero and its slot are the party's, which the server drives: a hero
// without a commander, a slot past the dialogs or a hero without an agent is dropped.
void Commander(uint32_t view, uint32_t msg, uint32_t heroId) {
    const GmContextCommander* commander = GmHeroCommanderFind(heroId);
    if (!commander) {
        LogMsg(LOG_ERROR, u"GmView: UI message 0x%x for hero %u, which has no commander; dropped", msg, heroId);
        return;
    }
    const uint32_t slot = commander->slotIndex;
    if (slot >= GM_VIEW_DLG_AGENT_COMMANDERS) {
        LogMsg(LOG_ERROR, u"GmView: commander slot %u of hero %u past the %u dialogs; dropped", slot, heroId,
               GM_VIEW_DLG_AGENT_COMMANDERS);
        return;
    }
    const uint32_t dialog = DialogFrame(view, GM_VIEW_DLG_AGENT_COMMANDER + slot);
    const bool open = msg == UI_MSG_HERO_COMMANDER_OPEN || (msg == UI_MSG_HERO_COMMANDER_TOGGLE && !dialog);
    if (!open) {
        if (dialog) FrameClose(dialog);
        return;
    }
    const CharCliHeroData* hero = CharCliHeroGet(heroId);
    if (!hero || !hero->agent) {
        LogMsg(LOG_ERROR, u"GmView: hero %u has no agent for its commander; dropped", heroId);
        return;
    }
    if (uint32_t frame = GmViewDialogOpen(view, GM_VIEW_DLG_AGENT_COMMANDER + slot, true, nullptr))
        FrameSendMsg(frame, GM_VIEW_DLG_MSG_SET, (void*)(uintptr_t)hero->agent, nullptr);
}

// The template dialogs by their own index (0-6): code equip, code skill, load equip, load
// skill, manage, save equip, save skill. An index or kind past them is the client's own
// fault.
uint32_t TemplateDialog(uint32_t t) {
    ASSERT(t < GM_VIEW_TEMPLATE_DIALOGS);
    return GM_VIEW_DLG_TEMPLATES_FIRST + t;
}

uint32_t TemplateByKind(uint32_t kind, uint32_t forKind0, uint32_t forKind1) {
    ASSERT(kind < 2);
    return TemplateDialog(kind == 0 ? forKind0 : forKind1);
}

constexpr uint32_t TEMPLATE_MANAGE = 4;

void OpenWhenClosed(uint32_t view, uint32_t index, void* param) {
    if (!DialogFrame(view, index)) GmViewDialogOpen(view, index, true, param);
}

void Templates(uint32_t view, uint32_t msg, void* p1, void* p2) {
    switch (msg) {
        case UI_MSG_TEMPLATES_CLOSE: {
            const uint32_t dialog = DialogFrame(view, TemplateDialog(Value(p1)));
            ASSERT(dialog);
            FrameClose(dialog);
            return;
        }
        case UI_MSG_TEMPLATES_IS_OPEN:
            if (!p2) {
                LogMsg(LOG_ERROR, u"GmView: query 0x%x without a place for its answer; dropped", msg);
                return;
            }
            *(uint32_t*)p2 = DialogFrame(view, TemplateDialog(Value(p1))) ? 1 : 0;
            return;
        case UI_MSG_TEMPLATES_MANAGE:
            ASSERT(!DialogFrame(view, TemplateDialog(TEMPLATE_MANAGE)));
            GmViewDialogOpen(view, TemplateDialog(TEMPLATE_MANAGE), true, p1);
            return;
        default: break;
    }
    if (!IGmView::HasRecord(msg, p1)) return;
    const uint32_t* words = (const uint32_t*)p1;
    switch (msg) {
        case UI_MSG_TEMPLATES_LOAD:
            // Builds change only outside explorable maps.
            if (MissionCliGetMap() != MISSION_MAP_GAME) OpenWhenClosed(view, TemplateByKind(words[0], 3, 2), p1);
            return;
        case UI_MSG_TEMPLATES_SAVE: OpenWhenClosed(view, TemplateByKind(words[0], 6, 5), p1); return;
        case UI_MSG_TEMPLATES_CODE: {
            const uint32_t index = TemplateByKind(words[1], 1, 0);
            GmViewDialogOpen(view, index, false, nullptr);
            GmViewDialogOpen(view, index, true, p1);
            return;
        }
        default: return;
    }
}

// The vendor's offers: the service kind of an NPC's own dialog, and the kinds that need the
// big layout of the vendor window (which never shrinks while it stands).
constexpr uint32_t VENDOR_KIND_NPC = 6;
constexpr uint32_t VENDOR_KINDS_BIG[] = {8, 9};
constexpr uint32_t PREF_WINDOW_VENDOR = 95;
constexpr uint32_t TEXT_UNKNOWN_NAME = 3;
constexpr uint32_t VENDOR_BIG_CLASS_FLAGS = UI_CTL_DLG_NO_ACTIVATE_NOTICE;  // 4
enum : uintptr_t { VENDOR_LAYOUT_NONE, VENDOR_LAYOUT_SMALL, VENDOR_LAYOUT_BIG };

struct VendorRecord {
    uint32_t kind;
    uint32_t agent;
    uint32_t value;
    uint32_t newInteraction;
};

// The NPC's name while the agent is still there, else the unknown name.
void SetVendorTitle(uint32_t frame, uint32_t agent) {
    FrameSetTitle(frame, AgentIsValid(agent) ? CharCliAgentGetName(agent) : TextCode(TEXT_UNKNOWN_NAME));
}

void OpenVendor(uint32_t view, void* p1) {
    const VendorRecord* record = (const VendorRecord*)p1;
    FrameProc page = nullptr;
    uint32_t title = 0;
    if (!VnFrameGetPage(record->kind, &page, &title)) {
        // The server's kind picks the page: one without a page opens no empty window.
        LogMsg(LOG_ERROR, u"GmView: a vendor offer of kind %u has no page; dropped", record->kind);
        return;
    }
    const bool npc = record->kind == VENDOR_KIND_NPC;
    const uint32_t index = npc ? GM_VIEW_DLG_VENDOR_NPC : GM_VIEW_DLG_VENDOR;
    if (record->newInteraction) {
        if (uint32_t old = DialogFrame(view, index)) FrameDestroy(old);
        IGmView::Get().interactingNpc = record->agent;
        GmViewCloseInteractionDialogs(view);
    }
    uint32_t frame = DialogFrame(view, index);
    if (npc) {
        // The faction window takes no layout of its own; its title follows every offer.
        frame = GmViewDialogOpen(view, index, true, nullptr);
        if (!frame) return;
        SetVendorTitle(frame, record->agent);
        FrameSendMsg(frame, GM_VIEW_DLG_MSG_SET, p1, nullptr);
        return;
    }
    bool big = false;
    for (uint32_t kind : VENDOR_KINDS_BIG) big = big || record->kind == kind;
    const uintptr_t wanted = big ? VENDOR_LAYOUT_BIG : VENDOR_LAYOUT_SMALL;
    const uintptr_t layout = frame ? FrameGetUserData(frame) : VENDOR_LAYOUT_NONE;
    if (!frame || (layout != wanted && layout != VENDOR_LAYOUT_BIG)) {
        if (!frame) {
            frame = GmViewDialogOpen(view, index, true, nullptr);
            if (!frame) return;
            SetVendorTitle(frame, record->agent);
        }
        FrameSetUserData(frame, wanted);
        if (big) {
            // The big window fills its place: the dialog class drops its close button, grips and
            // title for flags 4 alone (its close keys go with the button).
            FrameSubclass(frame, UiCtlDlgProc, VENDOR_BIG_CLASS_FLAGS, ~CLASS_FLAG_DISPATCHABLE);
            UiCtlDlgUpdateKeys(frame, VENDOR_BIG_CLASS_FLAGS);
            FrameInvalidateLayout(frame);
            FrameApplyForm(view, u"GmView-Vendor-Big");
        } else {
            FrameApplyForm(view, u"GmView-Vendor");
            GmViewDialogApplyPref(frame, true, true, PREF_WINDOW_VENDOR);
        }
    }
    FrameSendMsg(frame, GM_VIEW_DLG_MSG_SET, p1, nullptr);
}

// {speaker kind, agent, coded text}: a dialogue starts in a new window, or, without a
// text, the open one goes.
void NpcInteract(uint32_t view, void* p1) {
    const GmNpcInteractParam* record = (const GmNpcInteractParam*)p1;
    if (!record->codedText || !record->codedText[0]) {
        GmViewDialogOpen(view, GM_VIEW_DLG_NPC_INTERACT, false, nullptr);
        return;
    }
    GmViewCloseInteractionDialogs(view);
    GmViewDialogOpen(view, GM_VIEW_DLG_NPC_INTERACT, true, p1);
    IGmView::Get().interactingNpc = record->agent;
}

// {leech reason allowed, player name}: from the server, the chat's "report" and the party
// search. The dialog asks about the name it is made with, so a second vote makes it again.
void Vote(uint32_t view, const CharCliNoteValueText* record) {
    if (!record->text || !record->text[0]) {
        LogMsg(LOG_ERROR, u"GmView: a vote without a player name; dropped");
        return;
    }
    GmVoteCreate create = {record->value, record->text};
    GmViewDialogOpen(view, GM_VIEW_DLG_VOTE, true, &create);
}

// The book window: a child of the view made on the first book shown, which hears every
// further one itself (the same book again closes it).
constexpr uint32_t GM_VIEW_CHILD_BOOK = 10, GM_VIEW_BOOK_STYLE = 0x20, GM_VIEW_BOOK_MSG_OPEN = 85;
FrameProc s_bookProc;

void BookShow(uint32_t view, void* p1) {
    if (!s_bookProc) {
        LogMsg(LOG_ERROR, u"GmView: a book to show, but the book window is not given");
        return;
    }
    uint32_t book = FrameGetChild(view, GM_VIEW_CHILD_BOOK);
    if (!book) {
        book = FrameCreate(view, GM_VIEW_BOOK_STYLE, GM_VIEW_CHILD_BOOK, s_bookProc, nullptr, u"Book");
        FrameApplyForm(view, u"GmView");
    }
    FrameSendMsg(book, GM_VIEW_BOOK_MSG_OPEN, p1, nullptr);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
        case UI_MSG_DIALOG_MOVED:
            if (IGmView::HasRecord(msgId, p1)) GmViewDialogSaveMoved(view, *(const uint32_t*)p1);
            return true;
        case UI_MSG_NPC_INTERACT:
            if (IGmView::HasRecord(msgId, p1)) NpcInteract(view, p1);
            return true;
        case UI_MSG_ANNOUNCEMENT:
            if (IGmView::HasRecord(msgId, p1)) GmViewDialogOpen(view, GM_VIEW_DLG_ANNOUNCEMENT, true, p1);
            return true;
        case UI_MSG_VOTE:
            if (IGmView::HasRecord(msgId, p1)) Vote(view, (const CharCliNoteValueText*)p1);
            return true;
        case UI_MSG_CREDITS_ROLL:
            if (IGmView::HasRecord(msgId, p1)) CreditsRoll(view, *(const uint32_t*)p1);
            return true;
        case UI_MSG_CREDITS_WINDOW: CreditsWindow(view); return true;
        case UI_MSG_OPEN_FEAT_BOARD:
            // An open board hears the message itself; a closed one opens and is told it.
            if (!DialogFrame(view, GM_VIEW_DLG_FEAT_BOARD))
                if (const uint32_t board = GmViewDialogOpen(view, GM_VIEW_DLG_FEAT_BOARD, true, nullptr))
                    FrameSendMsg(board, msgId, p1, p2);
            return true;
        case UI_MSG_BOOK_SHOW:
            if (IGmView::HasRecord(msgId, p1)) BookShow(view, p1);
            return true;
        case UI_MSG_OPEN_MERCENARY_ROSTER:
            GmViewDialogOpen(view, GM_VIEW_DLG_MERCENARY_ROSTER, true, nullptr);
            return true;
        case UI_MSG_OPEN_ACCOUNT_STORAGE:
            // The record is the window's create parameter: a storage already open is made
            // again with the new one.
            if (!IGmView::HasRecord(msgId, p1)) return true;
            // The server may ask before the own inventory or any storage bag has come: the
            // window would have no page to show.
            if (!ItemCliHasOwnInventory() || !ItemCliGetStorageBagCount()) {
                LogMsgA(LOG_ERROR, "GmView: account storage (mode %u) dropped: %s", ((const uint32_t*)p1)[1],
                        ItemCliHasOwnInventory() ? "no storage bag yet" : "no own inventory yet");
                return true;
            }
            GmViewDialogOpen(view, GM_VIEW_DLG_INV_ACCOUNT, true, p1);
            return true;
        case UI_MSG_DYE_OPEN:
            // The record is the dye window's create parameter {first dye, item to dye}.
            if (IGmView::HasRecord(msgId, p1)) GmViewDialogOpen(view, GM_VIEW_DLG_DYE, true, p1);
            return true;
        case UI_MSG_OPEN_HAIR_STYLE:
        case UI_MSG_OPEN_HAIR_STYLE_AGAIN: GmViewDialogOpen(view, GM_VIEW_DLG_HAIR_STYLE, true, nullptr); return true;
        case UI_MSG_TRADE_START:
            if (IGmView::HasRecord(msgId, p1)) TradeStart(view, p1);
            return true;
        case UI_MSG_VENDOR_OPEN:
            if (IGmView::HasRecord(msgId, p1)) OpenVendor(view, p1);
            return true;
        case UI_MSG_HERO_COMMANDER_CLOSE:
        case UI_MSG_HERO_COMMANDER_OPEN:
        case UI_MSG_HERO_COMMANDER_TOGGLE: Commander(view, msgId, Value(p1)); return true;
        case UI_MSG_TEMPLATES_CLOSE:
        case UI_MSG_TEMPLATES_IS_OPEN:
        case UI_MSG_TEMPLATES_LOAD:
        case UI_MSG_TEMPLATES_MANAGE:
        case UI_MSG_TEMPLATES_SAVE:
        case UI_MSG_TEMPLATES_CODE: Templates(view, msgId, p1, p2); return true;
        default: return false;
    }
}

}  // namespace

void GmViewSetBookProc(FrameProc proc) { s_bookProc = proc; }

const IGmView::DispatchFamily IGmView::DISPATCH_DIALOGS = {GM_VIEW_DIALOG_CODES, std::size(GM_VIEW_DIALOG_CODES),
                                                           Handle};
