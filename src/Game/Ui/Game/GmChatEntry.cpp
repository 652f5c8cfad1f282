/*
 * Carries typed text from the message and whisper-name entries to CommCliSendText or to a command
 * run on the spot. The class pushed on both entries forwards keys and colour requests as
 * notifications, which OnEntryNotify routes by entry. Each check of the message text leaves its
 * failure flags in the window record, where they block the send key and feed the entry's colour.
 * Send composes the message for the current tab and tries game master commands, then player
 * commands, before sending it as chat. An entry being destroyed leaves its text and focus with the
 * chat edit client.
 */
#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/GmChatInternal.h"
#include "Game/Ui/Game/GmChatMessage.h"
#include "Game/Ui/UiUrl.h"
#include "Net/GameLib/GmChatText.h"

// The chat window's two entries: keys, the sent history, building and sending the message,
// the commands the window runs itself, the character check with its marks and hint, and
// insertions from other windows.

namespace IGmChat {
namespace {

constexpr uint32_t NOTIFY_ENTRY_CHANGED = 7;
constexpr uint32_t KEY_CANCEL = 9;
constexpr uint32_t KEY_SEND = 20;
constexpr uint32_t KEY_SEND_PAD = 105;
constexpr uint32_t KEY_SWITCH = 22;
constexpr uint32_t KEY_OLDER = 28;
constexpr uint32_t KEY_NEWER = 31;
constexpr uint32_t KEY_CATCH_ALL_FLAGS = 5;
// GmChatEditProc handles this message under the literal number 100, so the two must change
// together.
constexpr uint32_t ENTRY_MSG_HINT = 100;
constexpr uint32_t TEXT_HINT_BAD_CHARS = 715;
constexpr uint32_t TEXT_HINT_REGION = 714;
constexpr uint32_t TEXT_INSERT_TOO_LONG = 63457;
constexpr uint32_t COMM_TYPE_NOTICE = 7;
constexpr uint32_t PREF_VALUE_CHAT_TAB = 2;
constexpr uint32_t PREF_FLAG_OUTPOST_ENTRY = 47;
constexpr uint32_t URL_ID_WIKI = 20;
constexpr uint32_t URL_CHARS = 256;
constexpr uint32_t UI_MSG_EXAMINE = 0x10000196;
constexpr uint32_t UI_MSG_TOGGLE_EXAMINE = 0x10000197;
constexpr uint32_t UI_MSG_HELP = 0x1000019B;
constexpr uint32_t UI_MSG_REPORT = 0x1000006E;

struct ReportNote {
    uint32_t kind;
    const char16_t* name;
};

// Clears the message, leaves the sent history and drops the key focus. Only the entry state closes
// the window here; an expanded window stays expanded.
void EndEntry(Window& w) {
    SetEntryText(Child(w, GM_CHAT_CHILD_MESSAGE), u"");
    ChatEditStopBrowsing();
    FrameSetKeyFocus(0);
    if (w.state == GM_CHAT_STATE_ENTRY) SetState(w, GM_CHAT_STATE_CLOSED, w.tab);
}

// Switches tabs on a shifted tab key, but only while the entry is empty, so that the same shifted
// character can still be typed inside a message.
void OtherKey(Window& w, uint32_t entry, const FrameKeyMsg& key) {
    const uint32_t page = GmChatKeyToTab(key.key);
    if (page >= CHAT_TABS || !EntryText(entry).empty() || !(key.modifiers & EVENT_MOD_SHIFT)) return;
    SelectTabByKey(w, page);
    // The key's character is still to come: the window swallows it.
    FrameRegisterKeyCatchAll(w.frameId, KEY_CATCH_ALL_FLAGS);
}

void MessageKey(Window& w, const FrameKeyMsg& key) {
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    switch (key.key) {
        case KEY_CANCEL: EndEntry(w); return;
        case KEY_SEND:
        case KEY_SEND_PAD:
            // Text that failed the check stays in the entry with its focus, so the player can
            // correct it.
            if (w.checkFailureFlags) return;
            Send(w);
            EndEntry(w);
            return;
        case KEY_SWITCH: FrameSetKeyFocus(Child(w, GM_CHAT_CHILD_WHISPER_NAME)); return;
        case KEY_OLDER:
        case KEY_NEWER: {
            const char16_t* line = key.key == KEY_OLDER ? ChatEditOlderLine() : ChatEditNewerLine();
            if (!line) return;
            SetEntryText(message, line);
            // The flags and marks still describe the replaced text, so the recalled line is
            // checked before the send key relies on them.
            CheckEntryText(w, w.tab);
            return;
        }
        default: OtherKey(w, message, key); return;
    }
}

void WhisperNameKey(Window& w, const FrameKeyMsg& key) {
    const uint32_t whisper = Child(w, GM_CHAT_CHILD_WHISPER_NAME);
    switch (key.key) {
        case KEY_SEND:
        case KEY_SEND_PAD:
            if (!EntryText(whisper).empty()) FrameSetKeyFocus(Child(w, GM_CHAT_CHILD_MESSAGE));
            else EndEntry(w);
            return;
        case KEY_CANCEL:
            // Unlike cancel in the message entry, this does not call EndEntry, so the message text
            // is not cleared here.
            FrameSetKeyFocus(0);
            if (w.state == GM_CHAT_STATE_ENTRY) SetState(w, GM_CHAT_STATE_CLOSED, w.tab);
            return;
        case KEY_SWITCH: FrameSetKeyFocus(Child(w, GM_CHAT_CHILD_MESSAGE)); return;
        default: OtherKey(w, whisper, key); return;
    }
}

// Gives the permission that CheckEntryText hands to GmChatTextValidate. Types 3, 11 and 12 get it
// only for an observer or when the mission client reports unrestricted chat.
bool AllSetsAllowed(uint32_t commType) {
    if (commType != 3 && commType != 11 && commType != 12) return true;
    return MissionCliIsObserver() || MissionCliIsChatUnrestricted();
}

}  // namespace

// Fills just the outputs that are not null, so a caller can ask for the typed text alone. The name
// stays empty unless the window is on the whisper tab.
void BuildMessage(const Window& w, uint32_t tab, std::u16string* message, std::u16string* typed,
                  std::u16string* whisperName) {
    ASSERT_TEXT(tab < CHAT_TABS, "tab < CHAT_TABS");
    const std::u16string t = EntryText(Child(w, GM_CHAT_CHILD_MESSAGE));
    const std::u16string name = w.tab == GM_CHAT_TAB_WHISPER ? EntryText(Child(w, GM_CHAT_CHILD_WHISPER_NAME)) : u"";
    if (message) *message = GmChatComposeMessage(tab, t, name);
    if (typed) *typed = t;
    if (whisperName) *whisperName = name;
}

void Send(Window& w) {
    std::u16string message, typed;
    BuildMessage(w, w.tab, &message, &typed, nullptr);
    if (!GmChatIsSendable(message, typed)) return;
    // Added before the commands run, so a command can be recalled from the history like any other
    // line.
    ChatEditAddSentLine(typed.c_str());
    // A command runner returns false for text it does not take, including a known command with
    // unfit arguments, and the text then goes out as chat.
    if (!RunGmCommand(w, typed) && !RunCommand(w, typed)) {
        const uint32_t manual = AvSelectGetManual();
        // A target goes along only for text starting with a slash while a manual selection exists:
        // /x with a selection carries AvSelectGetTarget's answer, plain x carries 0.
        const uint32_t target = typed[0] == u'/' && manual ? AvSelectGetTarget() : 0;
        // The tab is saved once per window, with the first text handed to CommCliSendText; locally
        // run commands do not count.
        if (!w.sentOnce) {
            PrSetValue(PREF_VALUE_CHAT_TAB, w.tab);
            w.sentOnce = 1;
        }
        CommCliSendText(message.c_str(), target);
    }
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST && PrGetFlag(PREF_FLAG_OUTPOST_ENTRY)) {
        PrSetFlag(PREF_FLAG_OUTPOST_ENTRY, 0);
        FrameSendMsg(Child(w, GM_CHAT_CHILD_MESSAGE), CTL_EDIT_MSG_SET_HINT, nullptr, nullptr);
    }
}

bool RunGmCommand(Window&, const std::u16string& typed) {
    if (!MissionCliIsGameMaster()) return false;
    std::u16string rest;
    switch (GmChatFindCommand(typed.c_str(), true, &rest)) {
        case GM_CHAT_GM_EXAMINE:
            if (!AvSelectGetManual() || !rest.empty()) return false;
            FrameBroadcastMsg(UI_MSG_EXAMINE, nullptr, nullptr);
            return true;
        case GM_CHAT_GM_TOGGLE_EXAMINE: FrameBroadcastMsg(UI_MSG_TOGGLE_EXAMINE, nullptr, nullptr); return true;
        case GM_CHAT_GM_CHAT_DUMP:
            // The log's own numbered file in its own folder: nothing typed names the path.
            ChatLogDump();
            return true;
        default: return false;
    }
}

bool RunCommand(Window& w, const std::u16string& typed) {
    std::u16string rest;
    switch (GmChatFindCommand(typed.c_str(), false, &rest)) {
        case GM_CHAT_PLAYER_WIKI: {
            // Only the wiki's own addresses: the typed words go in encoded as a search.
            char url[URL_CHARS] = {};
            // The buffer lives only in this block, so listeners can use the address only during
            // the broadcast.
            if (!rest.empty()) UrlBuildSearch(rest.c_str(), URL_CHARS, url);
            else UrlGet(URL_ID_WIKI, URL_CHARS, url);
            FrameBroadcastMsg(UI_MSG_OPEN_URL, url, nullptr);
            return true;
        }
        case GM_CHAT_PLAYER_REPORT: {
            // Needs the whisper tab, a name in its entry and no further words; otherwise Send
            // treats the line as ordinary text.
            if (!rest.empty() || w.tab != GM_CHAT_TAB_WHISPER) return false;
            const std::u16string name = EntryText(Child(w, GM_CHAT_CHILD_WHISPER_NAME));
            if (name.empty()) return false;
            ReportNote note = {0, name.c_str()};
            FrameBroadcastMsg(UI_MSG_REPORT, &note, nullptr);
            return true;
        }
        case GM_CHAT_PLAYER_HELP: FrameBroadcastMsg(UI_MSG_HELP, nullptr, nullptr); return true;
        default: return false;
    }
}

void CheckEntryText(Window& w, uint32_t tab) {
    // Tab 6, none chosen yet, ends here, since BuildMessage asserts on it.
    if (tab >= CHAT_TABS) return;
    std::u16string typed;
    BuildMessage(w, tab, nullptr, &typed, nullptr);
    const uint32_t commType = GmChatTabToCommType(tab);
    char16_t cleaned[GM_CHAT_MESSAGE_CHARS] = {};
    const uint32_t previous = w.checkFailureFlags;
    uint32_t flags = 0;
    GmChatTextValidate(cleaned, typed.c_str(), GM_CHAT_MESSAGE_CHARS, NetGameClientGetTerritory(),
                       AllSetsAllowed(commType), &flags);
    w.checkFailureFlags = flags;
    std::vector<uint32_t> marks(typed.size(), 0);
    bool any = false;
    const uint32_t cleanedChars = StrLen(cleaned);
    for (size_t i = 0; i < typed.size(); ++i) {
        // A mark is set where the cleaned text differs or has already ended: typed abcd against
        // cleaned abX gives 0, 0, 1, 1.
        marks[i] = i >= cleanedChars || cleaned[i] != typed[i] ? 1 : 0;
        any = any || marks[i];
    }
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    CtlMsgPair pair = {0, 0};
    if (any) pair = {(uintptr_t)typed.size(), (uintptr_t)marks.data()};
    FrameSendMsg(message, CTL_EDIT_MSG_SET_CHAR_MARKS, &pair, nullptr);
    // The hint message goes out only when the flags change, not on each keystroke with the same
    // failure.
    if (flags != previous) {
        // Invalid characters outrank the region when both flags are set. Any other flag shows no
        // hint but still blocks sending, as MessageKey tests for nonzero.
        const uint32_t hint = flags & CHAT_FAILURE_INVALID_CHAR ? TEXT_HINT_BAD_CHARS
                              : flags & CHAT_FAILURE_REGION    ? TEXT_HINT_REGION
                                                               : TEXT_NO_HINT;
        FrameSendMsg(message, ENTRY_MSG_HINT, (void*)(uintptr_t)hint, nullptr);
    }
}

// Only on the whisper tab does the name's length enter the limit; elsewhere it counts as 0.
void SetEntryLimit(Window& w) {
    const uint32_t nameChars =
        w.tab == GM_CHAT_TAB_WHISPER ? (uint32_t)EntryText(Child(w, GM_CHAT_CHILD_WHISPER_NAME)).size() : 0;
    const uint32_t limit = GmChatEntryLimit(w.tab, nameChars);
    FrameSendMsg(Child(w, GM_CHAT_CHILD_MESSAGE), CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)limit, nullptr);
}

void InsertText(Window& w, const char16_t* text) {
    if (w.state == GM_CHAT_STATE_CLOSED) SetState(w, GM_CHAT_STATE_EXPANDED, w.tab);
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    std::u16string joined;
    // A failed join leaves the entry's text unchanged and tells the player through a notice.
    if (!GmChatJoinInsert(EntryText(message), text, &joined)) {
        CommCliShowCodedMessage(COMM_TYPE_NOTICE, TextCode(TEXT_INSERT_TOO_LONG));
        return;
    }
    SetEntryText(message, joined);
    SetEntryLimit(w);
    CheckEntryText(w, w.tab);
}

void OnNameChanged(Window& w) {
    SetEntryLimit(w);
    CheckEntryText(w, w.tab);
}

// A code other than the message entry's is taken for the whisper name, so the caller must pass
// notifications of these two entries only.
bool OnEntryNotify(Window& w, const FrameNotifyMsg& n) {
    const bool isMessage = n.childCode == GM_CHAT_CHILD_MESSAGE;
    switch (n.notifyId) {
        case FRAME_NOTIFY_DESTROYING: {
            const std::u16string text = EntryText(n.frameId);
            const uint32_t focus = FrameHasKeyFocus(n.frameId) ? 1 : 0;
            if (isMessage) ChatEditSetMessageFragment(text.c_str(), focus);
            else ChatEditSetWhisperNameFragment(text.c_str(), focus);
            return true;
        }
        case NOTIFY_ENTRY_CHANGED:
            if (isMessage) CheckEntryText(w, w.tab);
            else OnNameChanged(w);
            return true;
        case NOTIFY_ENTRY_COLOR:
            // The whisper-name entry leaves the colour at the 0 that GmChatEditProc preset, so its
            // drawing record stays unchanged.
            if (isMessage && n.p2)
                *(uint32_t*)n.p2 = GmChatEntryColor(w.tab, w.checkFailureFlags, EntryText(n.frameId));
            return true;
        case NOTIFY_ENTRY_KEY:
            if (!n.p1) return true;
            if (isMessage) MessageKey(w, *(const FrameKeyMsg*)n.p1);
            else WhisperNameKey(w, *(const FrameKeyMsg*)n.p1);
            return true;
        default: return false;
    }
}

}  // namespace IGmChat

// --- The class pushed on both entries --------------------------------------------------------

namespace {

constexpr uint32_t HINT_CODE = 0x1000000;
constexpr uint32_t HINT_STYLE = 288;
constexpr float HINT_MAX_WIDTH = 400.0f;

void PlaceHint(uint32_t entry, const FrameSizedMsg* m) {
    const uint32_t hint = FrameGetChild(entry, HINT_CODE);
    if (!hint || !m) return;
    MathVec2 rootSize = {};
    FrameGetPlacement(0, nullptr, &rootSize, nullptr, nullptr);
    const MathVec2 centre = {m->clientW * 0.5f, m->clientH * 0.5f};
    MathVec2 inRoot = centre;
    FrameMapPoint(&inRoot, entry, &centre, 0);
    const MathVec2 unbounded = {HINT_MAX_WIDTH, 10000.0f};
    MathVec2 size = {};
    FrameGetDesiredSize(&size, hint, &unbounded);
    // On each axis, an entry centre in the root's first half puts the hint past the entry's far
    // edge, otherwise before its origin. With a root 1000 by 800, an entry 300 by 20 centred at
    // (200, 700) and a hint 150 by 40, the position is (300, -40).
    const MathVec2 at = {inRoot.x < rootSize.x * 0.5f ? m->clientW : -size.x,
                         inRoot.y < rootSize.y * 0.5f ? m->clientH : -size.y};
    FrameSetRect(hint, &at, &size);
}

}  // namespace

void GmChatEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_KEY_DOWN:
            // The window sees the key first; the break then lets the default handling have it too.
            FrameNotifyParent(hdr->frameId, IGmChat::NOTIFY_ENTRY_KEY, p1, nullptr);
            break;
        case FRAME_MSG_SIZED: PlaceHint(hdr->frameId, (const FrameSizedMsg*)p1); break;
        case CTL_EDIT_MSG_DRAW_TEXT: {
            uint32_t color = 0;
            // The window fills the colour during this call; 0 means it made no choice.
            FrameNotifyParent(hdr->frameId, IGmChat::NOTIFY_ENTRY_COLOR, nullptr, &color);
            if (color && p1) ((FrameTextLayoutRecord*)p1)->color = color;
            break;
        }
        case 99: FrameInvalidate(hdr->frameId); return;
        case 100: {
            const uint32_t textId = (uint32_t)(uintptr_t)p1;
            uint32_t hint = FrameGetChild(hdr->frameId, HINT_CODE);
            if (textId == IGmChat::TEXT_NO_HINT) {
                if (hint) FrameDestroy(hint);
                return;
            }
            if (!hint) hint = FrameCreate(hdr->frameId, HINT_STYLE, HINT_CODE, GmChatHintProc, nullptr, nullptr);
            CtlTextMlSetCodedText(hint, TextCode(textId));
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
