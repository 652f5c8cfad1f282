/*
 * Runs character creation as a sequence of pages under one root frame. The shared CrContext holds
 * the current page and the player's choices; buttons change its state, and BuildPage shows the
 * matching children when CR_MSG_STATE arrives. Creating goes in two steps: the choice is sent to
 * the server, and on NOTE_CREATED the root selects the new character and waits for the play
 * answer. That answer leads to the parent being notified or an error being shown. Children are
 * disabled from the first request on, and enabled again if creation fails.
 */
#include "Game/Ui/Game/CharCreate/CharCreate.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiNavButton.h"
#include "Game/Ui/Game/CharCreate/CrAppearance.h"
#include "Game/Ui/Game/CharCreate/CrAppearanceDoll.h"
#include "Game/Ui/Game/CharCreate/CrBodyScale.h"
#include "Game/Ui/Game/CharCreate/CrChapter.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Controls/UiPanel.h"
#include "Game/Ui/Game/CharCreate/CrDownload.h"
#include "Game/Ui/Game/CharCreate/CrItemColor.h"
#include "Game/Ui/Game/CharCreate/CrModes.h"
#include "Game/Ui/Game/CharCreate/CrName.h"
#include "Game/Ui/Game/CharCreate/CrSex.h"
#include "Game/Ui/Game/CharCreate/CrState.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiDevice.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiIcon.h"
#include "Game/Ui/UiScreens.h"

// The root of character creation. The server's answers reach it as the mission client's
// notifications and the network client's result; what they carry was bounded where they were
// read (the created character's summary by its message format), so the root copies them as
// they are.

namespace {

// LEAVING is set by the cancel button and answers UI_MSG_ASK_CREATE_WAITS. AWAIT_PLAY spans the
// time from the character select request to its answer, and answers UI_MSG_ASK_DISCONNECT.
constexpr uint32_t CR_ROOT_LEAVING = 0x1, CR_ROOT_AWAIT_PLAY = 0x2;
constexpr uint32_t ALL_PAGES = (1u << CREATE_STATES) - 1;
constexpr uint32_t SOUND_CLICK = 175328;
constexpr uint32_t TITLE_TEXT = 348, TITLE_STYLE = 0x24000;
constexpr uint32_t CREATE_TEXT = 447, CREATE_STYLE = 0x44000;
constexpr uint32_t HELP_TEXT = 438, HELP_TEXT_STYLE = 0x100, HELP_TEXT_FLAGS = 16;
constexpr uint32_t HELP_PICTURE = 175120, HELP_TEXTURE_FLAGS = 48, HELP_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t NAME_CHARS = 20;  // the create request's name field
constexpr uint32_t PLAY_RESULT_CODE = NET_RESULT_CHARACTER_SELECT;
constexpr uint32_t PLAY_ANSWER_ENTER = 0, PLAY_ANSWER_BACK = 1;

// The mission client's notifications and the item client's, by their bus codes.
enum : uint32_t {
    NOTE_PROFESSIONS = 0x1000004e,
    NOTE_CREATED = MISSION_NOTIFY_188,
    NOTE_CREATE_FAILED = MISSION_NOTIFY_18B,
    NOTE_ITEM_CHANGED = 0x100000f7,
    NOTE_ITEM_ADDED = 0x100000f8,
    NOTE_ITEM_REMOVED = 0x100000f9,
    NOTE_ITEM_CHANGED_2 = 0x100000fb,
    NOTE_GAME_STATUS = 0x10000050,
    NOTE_UNUSED = 0x10000030,
};

void StateTitleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StateCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CameraHelpProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Describes one child of the root. The row's index is also its child code, so the table's order
// has to agree with the CR_ROOT_CHILD_ constants.
struct Row {
    const char16_t* name;
    FrameProc proc;
    uint32_t pages;  // bit n: page n
    bool deckOut;    // left out on a Steam Deck
    // Applied once, when the child is created, and just for values above 0.
    int32_t layer;
    // The child takes the key focus each time a page containing it is built, not just at its
    // creation.
    bool focus;
    bool contextParam;  // created with the context (the buttons take their label instead)
};
// The masks read by bit: 0x38 is pages 3 to 5, 0x1F pages 0 to 4 and 0x3E pages 1 to 5. So the
// first page has Cancel in place of Prev, and page 5 has Create in place of Next.
const Row ROWS[CR_ROOT_ROWS] = {
    {u"Appearance", CrAppearanceProc, 1u << 3, false, 0, false, true},
    {u"BodyScale", CrBodyScaleProc, 1u << 4, false, 0, false, true},
    {u"CameraHelp", CameraHelpProc, 1u << 5, true, 0, false, true},
    {u"Chapter", CrChapterProc, 1u << 0, false, 0, false, true},
    {u"Doll", CrAppearanceDollProc, 0x38, false, 0, false, true},
    {u"ItemColor", CrItemColorProc, 1u << 4, false, 0, false, true},
    {u"Modes", CrModesProc, 1u << 5, false, 0, false, true},
    {u"Name", CrNameProc, 1u << 5, false, 0, true, true},
    {u"Profession", CrProfessionProc, 1u << 1, false, 0, false, true},
    {u"Sex", CrSexProc, 1u << 2, false, 0, true, true},
    {u"State", CrStateProc, ALL_PAGES, false, 0, false, true},
    {u"StateCancel", UiNavButtonProc, 1u << 0, false, 2, false, false},
    {u"StateCreate", StateCreateProc, 1u << 5, false, 2, false, true},
    {u"StateNext", UiNavButtonProc, 0x1F, false, 2, false, false},
    {u"StatePrev", UiNavButtonProc, 0x3E, false, 2, false, false},
    {u"StateTitle", StateTitleProc, ALL_PAGES, false, 1, false, false},
};

struct PageRow {
    const char16_t* form;
    uint32_t title;
};
// Indexed by the context's state, so the rows must stay in the order the pages are walked through;
// the page bits in ROWS count the same way.
const PageRow PAGES[CREATE_STATES] = {
    {u"CharCreate-StateChapterSelection", 362}, {u"CharCreate-StateProfession", 364},
    {u"CharCreate-StateSex", 366},              {u"CharCreate-StateAppearance", 360},
    {u"CharCreate-StateBody", 361},             {u"CharCreate-StateName", 365},
};

// Allocated in Open and deleted in Close; the frame's param word holds the pointer in between. It
// owns the context, which the children merely borrow.
struct Root {
    CrContext* m_context;
    uint32_t m_frame;
    uint32_t m_rootFlags;
    // Filled in stages: ReadName puts the typed name here for Create to send, then OnCreated
    // overwrites the name and adds the rest from the server's note.
    CrCreatedCharacter m_created;
};

// Picks the base class, its style and its create parameter while the class is being set up. The
// text given here is a starting value: BuildPage sends the page's own title right after creating
// the child.
void StateTitleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = CtlTextProc;
        *m->style |= TITLE_STYLE;
        // The base copies its coded text at its creation, which follows at once.
        *m->baseCreateParam = (void*)TextCode(TITLE_TEXT);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Works like StateTitleProc with a button as the base. The base's create parameter becomes the
// label's text code, in place of the context that the row passes.
void StateCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = UiCtlBtnProc;
        *m->style |= CREATE_STYLE;
        *m->baseCreateParam = (void*)TextCode(CREATE_TEXT);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// The name page's note on moving the camera: a line of text and the mouse picture.
void CameraHelpProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Everything but the creation goes to the default handling; the two children are built once
    // and need no state here.
    if (hdr->msgId != FRAME_MSG_CREATE) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    const uint32_t frame = hdr->frameId;
    uint32_t text = FrameCreate(frame, HELP_TEXT_STYLE, 0, CtlTextProc, (void*)TextCode(HELP_TEXT), u"TxtHelp");
    const uint32_t white = 0xFFFFFFFF;
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&white, nullptr);
    // The flags travel in the pointer word itself, whereas the colour above is passed by address.
    FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)HELP_TEXT_FLAGS, nullptr);
    uint32_t image = FrameCreate(frame, 0, 1, CtlImgProc, nullptr, u"ImgHelp");
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(HELP_PICTURE).path, HELP_TEXTURE_FLAGS);
    const uint32_t op = 0, layerWord = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerWord, nullptr, nullptr, HELP_MATERIAL_FLAGS, 0);
    // The texture must stay open until the material has been made from it. The test skips the
    // close when no texture was created.
    if (texture) HandleClose(HandleOf(texture));
    CtlImgImage picture = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {64.0f, 128.0f}};
    FrameSendMsg(image, CTL_IMG_MSG_SET_IMAGE, &picture, nullptr);
    // Closed after the image has been sent the picture, because the message carries this handle.
    if (material) HandleClose(HandleOf(material));
    FramePushClass(frame, UiPanelProc, 0);
    FrameApplyForm(frame, u"CharCreate-CameraHelp");
}

void Click() { UiPlaySound(UiArtPath(SOUND_CLICK).path, false); }

bool OnDeck() { return UiIsSteamDeck(); }

// Shows the children of the page, creating the missing ones; the others are hidden, never
// destroyed, so a page keeps what the player chose on it.
void BuildPage(Root* root) {
    const uint32_t page = CrContextGetState(root->m_context);
    ASSERT_TEXT(page < CREATE_STATES, "state < CREATE_STATES");
    for (uint32_t code = 0; code < CR_ROOT_ROWS; ++code) {
        const Row& row = ROWS[code];
        // The shift binds tighter than the mask, so this tests bit `page`. On page 4 that selects
        // BodyScale, Doll, ItemColor, State, StateNext, StatePrev and StateTitle.
        const bool belongs = (row.pages >> page & 1) && !(row.deckOut && OnDeck());
        uint32_t child = FrameGetChild(root->m_frame, code);
        if (!belongs) {
            if (child) FrameShow(child, false);
            // A child that does not belong and does not exist yet is left uncreated until its page
            // is first reached.
            continue;
        }
        if (child) {
            FrameShow(child, true);
        } else {
            child = FrameCreate(root->m_frame, 0, code, row.proc, row.contextParam ? root->m_context : nullptr,
                                row.name);
            if (row.layer > 0) FrameSetDepthLayer(child, row.layer);
            // The button does not exist before its page is first built, and CR_MSG_CAN_CREATE does
            // nothing without it, so the current answer has to be fetched here.
            if (code == CR_ROOT_CHILD_CREATE) FrameEnable(child, CrContextCanCreate(root->m_context));
        }
        if (row.focus) FrameSetKeyFocus(child);
        if (code == CR_ROOT_CHILD_TITLE)
            FrameSendMsg(child, CTL_TEXT_MSG_SET_CODED_TEXT, (void*)TextCode(PAGES[page].title), nullptr);
    }
    FrameApplyForm(root->m_frame, PAGES[page].form);
}

// Turning the children on is not unconditional: the create button also needs the context's
// consent, or it could be pressed before the choices allow it. Children not yet created are
// skipped.
void EnableChildren(Root* root, bool on) {
    for (uint32_t code = 0; code < CR_ROOT_ROWS; ++code) {
        uint32_t child = FrameGetChild(root->m_frame, code);
        if (!child) continue;
        FrameEnable(child, code == CR_ROOT_CHILD_CREATE ? on && CrContextCanCreate(root->m_context) : on);
    }
}

// The name the "Name" child holds, into the created record's name (at most 20 units, not
// always terminated there).
void ReadName(Root* root) {
    // One unit longer than the field and zeroed, so the text sent on stays terminated. Without a
    // name child the record's name becomes empty.
    char16_t name[NAME_CHARS + 1] = {};
    if (uint32_t child = FrameGetChild(root->m_frame, CR_ROOT_CHILD_NAME))
        FrameSendMsg(child, CR_NAME_MSG_GET_TEXT, (void*)(uintptr_t)(NAME_CHARS + 1), name);
    memcpy(root->m_created.name, name, sizeof(root->m_created.name));
}

// The new character's byte in the account's character order, kept in string preference 1.
void StoreOrder(Root* root, const char16_t* name) {
    // The network client's list is read by index until it reports no further entry.
    std::vector<NetCharacterEntry> characters;
    NetCharacterEntry entry = {};
    for (uint32_t i = 0; NetGameClientGetCharacterAt(i, &entry); ++i) characters.push_back(entry);
    // Stays 0 when there is no pregame frame to ask.
    uint32_t slot = 0;
    if (uint32_t pregame = CrContextGetPregameFrame(root->m_context))
        FrameSendMsg(pregame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    std::vector<uint8_t> order = CharCreateOrderInsert(UiChSelectOrderRead(PrGetString(PREF_STRING_SLOT_ORDER)),
                                                       std::move(characters), name, slot);
    PrSetString(PREF_STRING_SLOT_ORDER, UiChSelectOrderPack(order).data());
}

// Sends the name already in m_created, so ReadName must have run before. The create button does
// that itself; a retry from the error dialog relies on OnCreateFailed having done it.
void Create(Root* root) {
    Click();
    const uint32_t appearance = CrContextGetCurrentAppearance(root->m_context);
    const uint32_t flags = CharCreateFlags(CrContextTestFlags(root->m_context, ~0u));
    // Keeps the player from changing or sending anything while the server decides; OnCreateFailed
    // turns the children on again.
    EnableChildren(root, false);
    char16_t name[NAME_CHARS + 1] = {};
    // The record's name may fill all its units without a terminator; the extra zero unit of this
    // buffer supplies one.
    memcpy(name, root->m_created.name, sizeof(root->m_created.name));
    StoreOrder(root, name);
    MissionCliSendCharacterChoice(name, appearance, flags);
}

// Only changes the context's state; the children follow when CR_MSG_STATE reaches CharCreateProc.
// A step from page 0 to -1, or past the last page, is dropped after the click sound.
void GoToPage(Root* root, int32_t step) {
    Click();
    const uint32_t page = CrContextGetState(root->m_context);
    const int32_t next = (int32_t)page + step;
    if (next < 0 || next >= (int32_t)CREATE_STATES) return;
    CrContextSetState(root->m_context, (uint32_t)next);
}

// Routes the children's notifications by child code. The selection pages and the Next button share
// one case, so confirming a choice on those pages moves on just as the button does.
void OnNotify(Root* root, const FrameNotifyMsg* n) {
    const uint32_t id = n->notifyId;
    switch (n->childCode) {
        case CR_ROOT_CHILD_CHAPTER:
        case CR_ROOT_CHILD_PROFESSION:
        case CR_ROOT_CHILD_SEX:
        case CR_ROOT_CHILD_NEXT:
            if (id == 7) GoToPage(root, 1);
            return;
        case CR_ROOT_CHILD_PREV:
            if (id == 7) GoToPage(root, -1);
            return;
        case CR_ROOT_CHILD_CANCEL:
            if (id != 7) return;
            Click();
            // Set before the parent is told, so a UI_MSG_ASK_CREATE_WAITS sent while it handles
            // the notification is already answered with yes.
            root->m_rootFlags |= CR_ROOT_LEAVING;
            FrameNotifyParent(root->m_frame, CR_ROOT_NOTIFY_CANCEL, nullptr, nullptr);
            return;
        case CR_ROOT_CHILD_CREATE:
            if (id != 7) return;
            ReadName(root);
            Create(root);
            return;
        case CR_ROOT_CHILD_CREATE_ERROR:
            // 8 sends the same request again with the stored name; 7 gives the page back to the
            // player.
            if (id == 8) Create(root);
            else if (id == 7) EnableChildren(root, true);
            return;
        case CR_ROOT_CHILD_PLAY_ERROR:
            if (id == 7 || id == 8) FrameNotifyParent(root->m_frame, CR_ROOT_NOTIFY_TO_LOGIN, nullptr, nullptr);
            return;
    }
}

// Second step of creation: records what the server returned, then asks to enter the game with the
// new character. A missing note is ignored.
void OnCreated(Root* root, const MissionCliNote188* note) {
    if (!note) return;
    // The message format bounds the summary (NET_CHARACTER_SUMMARY_MAX): a longer one closed
    // the connection before it came here.
    ASSERT_TEXT(note->bytes <= NET_CHARACTER_SUMMARY_MAX, "msg.summaryBytes <= NET_CHARACTER_SUMMARY_MAX");
    char16_t name[NAME_CHARS + 1] = {};
    // Stops at 20 units or at the terminator. The buffer has 21 zeroed units, so the copy stays
    // terminated, and a null text leaves an empty name.
    for (uint32_t i = 0; note->text && i < NAME_CHARS && note->text[i]; ++i) name[i] = note->text[i];
    PrSetString(PREF_STRING_SECURITY_CHARACTER_NAME, name);
    EnableChildren(root, false);
    if (uint32_t child = FrameGetChild(root->m_frame, CR_ROOT_CHILD_NAME))
        FrameSendMsg(child, CR_NAME_MSG_DROP_FOCUS, nullptr, nullptr);
    CrContextSetCreated(root->m_context);
    // This child stays up until OnPlayAnswer destroys it.
    FrameCreate(root->m_frame, 0, CR_ROOT_CHILD_WAIT, DlgNetCancelProc, nullptr, nullptr);
    uint32_t status[2] = {0, 0};
    FrameBroadcastMsg(NOTE_GAME_STATUS, status, nullptr);
    CrCreatedCharacter& created = root->m_created;
    memcpy(created.key, note->words, sizeof(created.key));
    memcpy(created.name, name, sizeof(created.name));
    created.mission = note->value;
    created.summaryBytes = note->bytes;
    // Clears the whole buffer first, so the bytes behind a shorter summary are zeros and not
    // remains of earlier data.
    memset(created.summary, 0, sizeof(created.summary));
    // The blob is not touched for an empty summary.
    if (note->bytes) memcpy(created.summary, note->blob, note->bytes);
    // Subscribed before the select request goes out. OnPlayAnswer removes the subscription, so the
    // root listens to application events just for this wait.
    FrameSubscribeMsg(root->m_frame, FRAME_MSG_APP_EVENT);
    NetGameClientCharacterSelect(name);
    root->m_rootFlags |= CR_ROOT_AWAIT_PLAY;
}

void OnPlayAnswer(Root* root, const FrameAppEventMsg* m) {
    // Application events with other codes arrive here as well. The flag restricts this to the
    // answer the root is waiting for, and clearing it below makes a repeated one ignored.
    if (!m || m->code != PLAY_RESULT_CODE || !(root->m_rootFlags & CR_ROOT_AWAIT_PLAY)) return;
    root->m_rootFlags &= ~CR_ROOT_AWAIT_PLAY;
    FrameUnsubscribeMsg(root->m_frame, FRAME_MSG_APP_EVENT);
    if (uint32_t wait = FrameGetChild(root->m_frame, CR_ROOT_CHILD_WAIT)) FrameDestroy(wait);
    uint32_t result = 0;
    if (m->bytes < sizeof(result) || !m->payload) {
        LogMsgA(LOG_ERROR, "CharCreate: a play answer of %u bytes; taken as refused", m->bytes);
        // Neither of the two known answers equals ~0u, so a short or missing payload takes the
        // error branch below.
        result = ~0u;
    } else {
        memcpy(&result, m->payload, sizeof(result));
    }
    if (result == PLAY_ANSWER_ENTER) {
        // The parent gets a pointer into the root's own record, which ends with the root: what it
        // wants to keep must be copied.
        FrameNotifyParent(root->m_frame, CR_ROOT_NOTIFY_CREATED, &root->m_created, nullptr);
    } else if (result == PLAY_ANSWER_BACK) {
        FrameNotifyParent(root->m_frame, CR_ROOT_NOTIFY_TO_LOGIN, nullptr, nullptr);
    } else {
        UiErrorRecord record = {};
        record.code = result;
        UiErrorShow(root->m_frame, CR_ROOT_CHILD_PLAY_ERROR, PLAY_RESULT_CODE, &record);
    }
}

// Reads the name from its child again, both for the error text and because a retry sends
// m_created.name as it stands. A missing code is shown as 0.
void OnCreateFailed(Root* root, const uint32_t* code) {
    EnableChildren(root, true);
    ReadName(root);
    char16_t name[NAME_CHARS + 1] = {};
    memcpy(name, root->m_created.name, sizeof(root->m_created.name));
    UiErrorShowCreate(root->m_frame, CR_ROOT_CHILD_CREATE_ERROR, code ? *code : 0, name);
}

// Builds the root's state, then the context, then the children, since the rows marked contextParam
// are created with the context. Without a parameter the pregame frame is 0 and the PvE start is
// used.
void Open(const FrameMsgHdr* hdr, const UiCharCreateParam* param) {
    Root* root = new Root{};
    root->m_frame = hdr->frameId;
    *hdr->param = (uintptr_t)root;
    root->m_context = CrContextCreate();
    CrContextInit(root->m_context, param ? param->pregame : 0);
    if (param && param->keepCharacter) CrContextStartPvp(root->m_context);
    else CrContextStartPve(root->m_context);
    // Created ahead of its pages: the doll's row lists pages 3 to 5, so on an earlier page
    // BuildPage finds it and hides it.
    FrameCreate(root->m_frame, 0, CR_ROOT_CHILD_DOLL, CrAppearanceDollProc, root->m_context, ROWS[CR_ROOT_CHILD_DOLL].name);
    BuildPage(root);
    // FRAME_MSG_APP_EVENT is left out on purpose of the list: OnCreated subscribes to it when
    // there is an answer to wait for.
    for (uint32_t code : {(uint32_t)CR_MSG_STATE, (uint32_t)CR_MSG_CAN_CREATE, (uint32_t)FRAME_MSG_AFTER_TICK,
                          (uint32_t)FRAME_MSG_GAMEPAD_STATE, (uint32_t)NOTE_UNUSED, (uint32_t)NOTE_PROFESSIONS,
                          (uint32_t)NOTE_CREATE_FAILED, (uint32_t)NOTE_CREATED, (uint32_t)NOTE_ITEM_ADDED,
                          (uint32_t)NOTE_ITEM_REMOVED, (uint32_t)NOTE_ITEM_CHANGED_2, (uint32_t)NOTE_ITEM_CHANGED,
                          (uint32_t)UI_MSG_ASK_CREATE_WAITS, (uint32_t)UI_MSG_ASK_DISCONNECT})
        FrameSubscribeMsg(root->m_frame, code);
    FrameGamepadEnable(root->m_frame);
}

// Drops the composite cache and the icons along with the root. The param word is zeroed at the
// end, so a later message finds no root and goes to the default handling.
void Close(const FrameMsgHdr* hdr, Root* root) {
    CpsCacheDestroy();
    UiIconFreeAll();
    ASSERT_TEXT(root && root->m_context, "m_context");
    CrContextDelete(root->m_context);
    delete root;
    *hdr->param = 0;
}

void Answer(void* p1, bool yes) {
    // A no leaves the asker's word as it was, so one listener cannot erase another's yes; the
    // asker has to set it to 0 beforehand.
    if (p1 && yes) *(uint32_t*)p1 = 1;
}

}  // namespace

// Packs the context's flags into the request's bits. ICON0 alone gives 2, ICON3 alone 1, both 3
// and neither 0; SELF_FOUND adds 4, so all three make 7.
uint32_t CharCreateFlags(uint32_t f) {
    uint32_t flags = 0;
    if (f & CR_FLAG_MODE_ICON0) flags = 2;
    if (f & CR_FLAG_MODE_ICON3) flags = (f & CR_FLAG_MODE_ICON0) ? 3 : 1;
    if (f & CR_FLAG_SELF_FOUND) flags |= 4;
    return flags;
}

// Each byte belongs to a character by its place in name order, so a new name shifts the later
// bytes by one. With old bytes {1, 2} for Ann and Cid, adding Bob in slot 2 gives {1, 3, 2}: the
// new byte is the slot plus 1.
std::vector<uint8_t> CharCreateOrderInsert(const std::vector<uint8_t>& old, std::vector<NetCharacterEntry> characters,
                                           const char16_t* name, uint32_t createSlot) {
    // Characters marked deleted must go before the sort, or they would take up places and shift
    // the bytes of those behind them.
    characters.erase(std::remove_if(characters.begin(), characters.end(),
                                     [](const NetCharacterEntry& e) { return e.deleteMark != 0; }),
                     characters.end());
    // Compares by character code, not by language rules, so "Z" sorts before "a". The bound covers
    // names that fill their field without a terminator.
    auto compare = [](const char16_t* a, const char16_t* b) {
        for (uint32_t i = 0; i < NET_CHARACTER_NAME_CHARS; ++i) {
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
            if (!a[i]) return 0;
        }
        return 0;
    };
    std::sort(characters.begin(), characters.end(),
              [&](const NetCharacterEntry& a, const NetCharacterEntry& b) { return compare(a.name, b.name) < 0; });
    char16_t newName[NET_CHARACTER_NAME_CHARS] = {};
    for (uint32_t i = 0; name && i < NET_CHARACTER_NAME_CHARS && name[i]; ++i) newName[i] = name[i];
    const size_t n = characters.size();
    // Starts as "append": it stays n when no existing name sorts after the new one, which also
    // covers an empty list. An equal name does not count as greater, so the new one goes behind
    // it.
    size_t p = n;
    for (size_t i = 0; i < n; ++i) {
        if (compare(characters[i].name, newName) > 0) {
            p = i;
            break;
        }
    }
    // The old bytes past the kept characters' count are not the list's (the result is that
    // count plus the new byte); a stored order shorter than the list reads as zeros.
    std::vector<uint8_t> result;
    for (size_t i = 0; i < p; ++i) result.push_back(i < old.size() ? old[i] : 0);
    result.push_back((uint8_t)(createSlot + 1));
    // Continues with old[p], not old[p + 1]: the new byte is extra and replaces none.
    for (size_t i = p; i < n; ++i) result.push_back(i < old.size() ? old[i] : 0);
    return result;
}

// Creation and destruction are handled first because they make and end the root. Until it exists,
// and after it is gone, other messages get the default handling.
void CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Root* root = hdr->param ? (Root*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        // p1 points to the parameter pointer, not to the parameter, so it is checked and then
        // dereferenced once; Open copes with a null result.
        case FRAME_MSG_CREATE: Open(hdr, p1 ? *(const UiCharCreateParam* const*)p1 : nullptr); return;
        case FRAME_MSG_DESTROY: Close(hdr, root); return;
        default: break;
    }
    if (!root) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
        case FRAME_MSG_NOTIFY:
            if (p1) OnNotify(root, (const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_AFTER_TICK: CrContextTick(root->m_context); return;
        case FRAME_MSG_APP_EVENT: OnPlayAnswer(root, (const FrameAppEventMsg*)p1); return;
        case CR_MSG_STATE: BuildPage(root); return;
        case CR_MSG_CAN_CREATE:
            // Nothing to do before the button's page was first built, as BuildPage asks the
            // context itself on creating it.
            if (uint32_t create = FrameGetChild(root->m_frame, CR_ROOT_CHILD_CREATE))
                FrameEnable(create, CrContextCanCreate(root->m_context));
            return;
        case NOTE_CREATED: OnCreated(root, (const MissionCliNote188*)p1); return;
        case NOTE_CREATE_FAILED: OnCreateFailed(root, (const uint32_t*)p1); return;
        case NOTE_ITEM_ADDED:
            if (p1) CrContextOnItemAdded(root->m_context, *(const uint32_t*)p1);
            return;
        case NOTE_ITEM_REMOVED:
            if (p1) CrContextOnItemRemoved(root->m_context, *(const uint32_t*)p1);
            return;
        case NOTE_ITEM_CHANGED:
        case NOTE_ITEM_CHANGED_2:
            if (p1) CrContextOnItemChanged(root->m_context, *(const uint32_t*)p1);
            return;
        case NOTE_PROFESSIONS: {
            const uint32_t* words = (const uint32_t*)p1;
            // The note names an agent in word 0 and the profession in word 1; those about other
            // agents are ignored.
            if (words && CharCliIsOwnAgent(words[0])) CrContextSetProfession(root->m_context, words[1]);
            return;
        }
        case UI_MSG_ASK_CREATE_WAITS: Answer(p2, root->m_rootFlags & CR_ROOT_LEAVING); return;
        case UI_MSG_ASK_DISCONNECT: Answer(p2, root->m_rootFlags & CR_ROOT_AWAIT_PLAY); return;
        case CR_ROOT_MSG_GET_CONTEXT:
            // Lends the pointer: the context still belongs to the root and is deleted in Close.
            if (p2) *(CrContext**)p2 = root->m_context;
            return;
        // Subscribed in Open but swallowed here, so these two do not reach FrameDefProc.
        case FRAME_MSG_GAMEPAD_STATE:
        case NOTE_UNUSED: return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
