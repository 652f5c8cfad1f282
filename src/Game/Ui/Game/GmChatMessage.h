// The chat window's rules that need no frame: which channel a tab and a hot key stand for,
// the colours of a channel, how the text sent is built from the tab, the whisper name and the
// typed text, which typed texts are commands, and how an insertion joins the typed text.
// No state beyond the command tables built on first use: interactive thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Const/Const.h"

// Tabs (page codes) 0..5; GM_CHAT_TABS stands for none.
constexpr uint32_t CHAT_TABS = 6;
constexpr uint32_t GM_CHAT_TAB_WHISPER = 5;

// The comm type of a page (COMM_TYPES for none) and the page of a hot key (CHAT_TABS for
// none); the hot key of a page (KEYS for none).
uint32_t GmChatTabToCommType(uint32_t page);
uint32_t GmChatKeyToTab(uint32_t keyId);
uint32_t GmChatTabToKey(uint32_t page);
// The designator character that names a comm type's channel at the start of a message, or 0.
char16_t GmChatDesignator(uint32_t commType);
// The filter preference flag of a comm type, or PREF_FLAGS when it has none.
uint32_t GmChatFilterFlag(uint32_t commType);

// Colours (ARGB) of the log's lines and of the typed text per tab.
uint32_t GmChatTextColor(uint32_t commType);
uint32_t GmChatAccentColor(uint32_t commType);
uint32_t GmChatEntryColor(uint32_t tab, uint32_t checkFailureFlags, const std::u16string& typed);

// The message for a tab: the typed text as it is when it begins with a designator or "/";
// else the tab's designator, on the whisper tab the whisper name and ",", then the typed
// text. tab < CHAT_TABS (fatal otherwise).
std::u16string GmChatComposeMessage(uint32_t tab, const std::u16string& typed, const std::u16string& whisperName);
// Whether a message carries anything to send: the typed text is not empty and something
// other than blanks follows the message's first character.
bool GmChatIsSendable(const std::u16string& message, const std::u16string& typed);

// Commands: the token after a leading "/" looked up in the game master's or the player's
// table (case-insensitive, whole token); GM_CHAT_COMMAND_NONE when the text does not begin
// with "/", has no token or the token is in neither table. *rest receives what follows the
// token and the blanks after it.
enum GmChatCommand : uint32_t {
    GM_CHAT_PLAYER_WIKI = 0,
    GM_CHAT_PLAYER_REPORT = 1,
    GM_CHAT_PLAYER_HELP = 2,
    GM_CHAT_GM_EXAMINE = 1,
    GM_CHAT_GM_TOGGLE_EXAMINE = 2,
    GM_CHAT_GM_CHAT_DUMP = 4,
    GM_CHAT_COMMAND_NONE = 5,
};
uint32_t GmChatFindCommand(const char16_t* typed, bool gameMasterTable, std::u16string* rest);

// An insertion (a template link) joined to the typed text: false, and *joined unchanged, when
// the two together would pass GM_CHAT_INSERT_CHARS characters; the whole insertion is kept
// otherwise, however close to the limit.
bool GmChatJoinInsert(const std::u16string& typed, const std::u16string& text, std::u16string* joined);

// The typed text's room: 121 characters, or on the whisper tab 120 less the whisper name.
uint32_t GmChatEntryLimit(uint32_t tab, uint32_t whisperNameChars);

constexpr uint32_t GM_CHAT_MESSAGE_CHARS = 122;  // a built message's room, terminator included
constexpr uint32_t GM_CHAT_INSERT_CHARS = 120;
constexpr uint32_t GM_CHAT_ENTRY_CHARS = 121;
constexpr uint32_t GM_CHAT_WHISPER_NAME_CHARS = 20;
constexpr uint32_t GM_CHAT_KEY_COMMAND = 192;  // opens the entry with "/" typed
