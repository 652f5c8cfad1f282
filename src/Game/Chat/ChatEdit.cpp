/*
 * Holds the chat line's texts, history and name suggestions in one static state, s_edit, which
 * every function here works on. The chat's start resets it, registers a handler for friend results
 * and sets both fragments to empty texts. Sent lines enter the history, and a marker walks through
 * it when lines are recalled. Whisper partners, game view openings and friend results lead to a
 * rebuild of the completion set, which is broadcast only when its content differs from the last
 * one. Without a game view, partners are not recorded and rebuilds do nothing.
 */
#include "Game/Chat/ChatEdit.h"

#include <deque>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Chat/Chat.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Party/Cli/PartyCli.h"

namespace {

constexpr int32_t CHAT_EDIT_NOWHERE = -1;

// A count of 0 means unset. An empty text still holds its terminator, so it has a count of 1 and
// counts as set.
struct ChatEditFragment {
    Array<char16_t> text{32};
    uint32_t hadFocus = 0;
};

// The history: lines oldest first; the marker sits before line `marker` (so between lines,
// or at an end), or nowhere; the current line is an index or nowhere.
struct ChatEditState {
    ChatEditFragment message;
    ChatEditFragment whisperName;
    std::deque<std::u16string> history;
    // While a recalled line is showing, it is the one at marker - 1, whether ChatEditOlderLine or
    // ChatEditNewerLine reached it. ChatEditAddSentLine relies on this.
    int32_t marker = CHAT_EDIT_NOWHERE;
    int32_t current = CHAT_EDIT_NOWHERE;
    std::deque<std::u16string> partners;  // most recent first
    uint32_t gameView = 0;
    Array<char16_t> completion{256};
    bool listening = false;
} s_edit;

void ChatEditGetFragment(const ChatEditFragment& fragment, Array<char16_t>* text, uint32_t* hadFocus, const char* name) {
    ASSERT_TEXT(text, "text");
    ASSERT_TEXT(hadFocus, "hadFocus");
    // Fatal for a fragment never set since the last reset; name is the text the failure reports.
    ASSERT_TEXT(fragment.text.Count(), name);
    text->Copy(fragment.text.Ptr(), fragment.text.Count());
    *hadFocus = fragment.hadFocus;
}

void ChatEditSetFragment(ChatEditFragment* fragment, const char16_t* text, uint32_t hadFocus) {
    ASSERT_TEXT(text, "text");
    fragment->text.Copy(text, StrLen(text) + 1);
    fragment->hadFocus = hadFocus;
}

// Cuts a name to 20 units, the form partners are stored and compared in. Two names that agree on
// their first 20 units are therefore one partner.
std::u16string ChatEditName(const char16_t* name) {
    std::u16string out;
    for (uint32_t i = 0; name[i] && i < CHAT_EDIT_NAME_CHARS; ++i) out += name[i];
    return out;
}

void ChatEditAppendName(Array<char16_t>* set, const char16_t* name) {
    const char16_t* coded = TextCodeFormat(CHAT_EDIT_COMPLETION_TEXT, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    uint32_t words = 0;
    while (coded[words]) ++words;
    // The extra unit is the terminator, which is what separates one coded string from the next in
    // the set.
    set->AddN(coded, words + 1);
}

bool ChatEditIsOwn(const char16_t* own, const char16_t* name) {
    return StrCmp(own, name, CHAT_EDIT_NAME_CHARS) == 0;
}

void ChatEditOnAppEvent(const EventRecord* event, const void* payload) {
    // The result code is the first four bytes of the payload, little-endian; a shorter event has
    // none and is ignored.
    if (event->bytes < 4) return;
    ChatEditOnNetResult(ByteLoadLe32(payload));
}

void ChatEditListen(bool on) {
    // Keeps the handler from being added twice or removed when it is not there, so callers need
    // not know the current state.
    if (on == s_edit.listening) return;
    if (on) EventAddHandler(EVENT_APP, ChatEditOnAppEvent, 0);
    else EventRemoveHandler(EVENT_APP, ChatEditOnAppEvent);
    s_edit.listening = on;
}

}  // namespace

void ChatEditGetMessageFragment(Array<char16_t>* text, uint32_t* hadFocus) {
    ChatEditGetFragment(s_edit.message, text, hadFocus, "s_fragmentMessage.Count()");
}

bool ChatEditHasFragments() { return s_edit.message.text.Count() && s_edit.whisperName.text.Count(); }

void ChatEditSetMessageFragment(const char16_t* text, uint32_t hadFocus) {
    ChatEditSetFragment(&s_edit.message, text, hadFocus);
}

void ChatEditGetWhisperNameFragment(Array<char16_t>* text, uint32_t* hadFocus) {
    ChatEditGetFragment(s_edit.whisperName, text, hadFocus, "s_fragmentWhisperName.Count()");
}

void ChatEditSetWhisperNameFragment(const char16_t* text, uint32_t hadFocus) {
    ChatEditSetFragment(&s_edit.whisperName, text, hadFocus);
}

void ChatEditAddSentLine(const char16_t* line) {
    ASSERT_TEXT(line && *line, "length");
    if (s_edit.marker != CHAT_EDIT_NOWHERE) {
        if (s_edit.marker > 0) {
            s_edit.current = s_edit.marker - 1;
            // The recalled line was sent unchanged: current stays on it and nothing is stored.
            // Only the recalled line is compared, so a line typed anew is stored even if the
            // history already has it.
            if (s_edit.history[s_edit.current] == line) return;
        }
    } else {
        s_edit.current = CHAT_EDIT_NOWHERE;
    }
    s_edit.history.emplace_back(line);
    if (s_edit.history.size() > CHAT_EDIT_HISTORY) {
        s_edit.history.pop_front();
        // Dropping the oldest line shifts every index down by one; the marker follows to stay
        // between the same two lines.
        if (s_edit.marker > 0) --s_edit.marker;
    }
    s_edit.current = (int32_t)s_edit.history.size() - 1;
}

// Places the marker just before the current line, or at the end when there is none.
static void ChatEditPlaceMarker() {
    if (s_edit.marker != CHAT_EDIT_NOWHERE) return;
    s_edit.marker = s_edit.current != CHAT_EDIT_NOWHERE ? s_edit.current : (int32_t)s_edit.history.size();
}

const char16_t* ChatEditOlderLine() {
    if (s_edit.marker == CHAT_EDIT_NOWHERE) ChatEditPlaceMarker();
    else if (s_edit.marker >= 2) --s_edit.marker;
    return s_edit.marker > 0 ? s_edit.history[s_edit.marker - 1].c_str() : nullptr;
}

const char16_t* ChatEditNewerLine() {
    ChatEditPlaceMarker();
    if (s_edit.marker >= (int32_t)s_edit.history.size()) return nullptr;
    return s_edit.history[s_edit.marker++].c_str();
}

void ChatEditStopBrowsing() { s_edit.marker = CHAT_EDIT_NOWHERE; }

void ChatEditRememberWhisperPartner(const char16_t* name) {
    if (!s_edit.gameView || !name) return;
    std::u16string key = ChatEditName(name);
    for (auto it = s_edit.partners.begin(); it != s_edit.partners.end(); ++it) {
        if (*it == key) {
            // The loop must end here, since erasing invalidates the iterator. One match is enough
            // because no key is ever stored twice.
            s_edit.partners.erase(it);
            break;
        }
    }
    // Checked after the erase, so a known partner moves to the front of a full list without
    // pushing anyone out: 8 becomes 7, then 8 again.
    if (s_edit.partners.size() >= CHAT_EDIT_PARTNERS) s_edit.partners.pop_back();
    s_edit.partners.push_front(key);
    ChatEditRebuildCompletionSet();
}

const char16_t* ChatEditGetLastWhisperPartner() {
    return s_edit.partners.empty() ? nullptr : s_edit.partners.front().c_str();
}

// Builds the new set aside and compares it with the old one, so listeners are not disturbed when
// nothing changed. The order is partners, party, friends, guild; a reordering also counts as a
// change.
void ChatEditRebuildCompletionSet() {
    if (!s_edit.gameView) return;
    Array<char16_t> set(256);
    const char16_t* ownText = GuildCliGetOwnGuildText();
    const char16_t* own = ownText ? ownText : u"";
    for (const std::u16string& partner : s_edit.partners)
        if (!ChatEditIsOwn(own, partner.c_str())) ChatEditAppendName(&set, partner.c_str());
    uint32_t localPlayer = MissionCliGetPlayerId();
    uint32_t players = PartyCliGetPlayerCount(0);
    for (uint32_t i = 0; i < players; ++i) {
        const PartyCliPlayer* member = PartyCliGetPlayer(0, i);
        ASSERT_TEXT(member, "member");
        // Skips members without flag bit 0, and the local player, who is recognised here by id
        // rather than by name.
        if (!(member->flags & 1) || member->playerId == localPlayer) continue;
        const char16_t* chatName = CharCliPlayerGetPlainNameForChat(member->playerId);
        char16_t name[CHAT_EDIT_NAME_CHARS];
        // Drops trailing tags and cuts the name to fit; a missing chat name is treated as empty.
        ChatCopyName(name, chatName ? chatName : u"", CHAT_EDIT_NAME_CHARS);
        ChatEditAppendName(&set, name);
    }
    uint32_t index = 0;
    while (const FriendEntry* entry = FriendNext(&index))
        if (entry->status != 0 && !ChatEditIsOwn(own, entry->characterName)) ChatEditAppendName(&set, entry->characterName);
    uint32_t cursor = 0;
    while (const GuildCliMember* member = GuildCliMemberEnum(&cursor))
        if (member->memberValue2 != 0 && !ChatEditIsOwn(own, member->name2)) ChatEditAppendName(&set, member->name2);
    bool same = set.Count() == s_edit.completion.Count() &&
                (set.Count() == 0 || MemCmp(set.Ptr(), s_edit.completion.Ptr(), set.Bytes()) == 0);
    s_edit.completion.Copy(set.Ptr(), set.Count());
    // The broadcast carries a pointer to the stored set, so the copy above must come first or
    // listeners would read the old names.
    if (!same) FrameBroadcastMsg(0x1000007E, &s_edit.completion, nullptr);
}

void ChatEditCopyCompletionSet(Array<char16_t>* out) {
    ASSERT_TEXT(out, "packedEncodedTextSet");
    out->Copy(s_edit.completion.Ptr(), s_edit.completion.Count());
}

void ChatEditGameViewOpened() {
    // Must be set before the rebuild, which returns at once without it.
    s_edit.gameView = 1;
    ChatEditRebuildCompletionSet();
}

// The partners and the last completion set stay. Reopening compares against that set and
// broadcasts only if the names changed meanwhile.
void ChatEditGameViewClosed() { s_edit.gameView = 0; }

void ChatEditReset() {
    s_edit.partners.clear();
    s_edit.history.clear();
    s_edit.marker = CHAT_EDIT_NOWHERE;
    s_edit.current = CHAT_EDIT_NOWHERE;
    s_edit.message.text.Free();
    s_edit.whisperName.text.Free();
    // Runs after the partners are cleared so that they drop out of the set. With no game view it
    // does nothing, and the old set stays until the next opening.
    ChatEditRebuildCompletionSet();
    ChatEditListen(false);
}

void ChatEditStart() {
    // The reset has to come first: it frees both fragments and removes the handler, undoing the
    // three steps below if it ran later.
    ChatEditReset();
    ChatEditListen(true);
    ChatEditSetMessageFragment(u"", 0);
    ChatEditSetWhisperNameFragment(u"", 0);
}

void ChatEditOnNetResult(uint32_t code) {
    if (code == NET_RESULT_FRIEND || code == NET_RESULT_FRIEND_STATUS) ChatEditRebuildCompletionSet();
}
