/*
 * Holds the chat tables and the rules for turning typed text into a message or a command. A key
 * leads to a tab, the tab to a communication type, and the type to its designator, filter flag and
 * colours. Composing puts the tab's designator in front of the typed text unless the player typed
 * one. The lookups answer an out-of-range index with a fallback value instead of reading past a
 * table.
 */
#include "Game/Ui/Game/GmChatMessage.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/TokenTable.h"
#include "Game/Comm/CommCli.h"
#include "Game/Pref/Pref.h"

namespace {

struct TabRow {
    uint32_t commType;
    uint32_t key;
};
// The row index is the tab page. Each type used here needs a designator in COMM_ROWS, or
// GmChatComposeMessage asserts: tab 1 has type 0, which gives "%".
constexpr TabRow TAB_ROWS[CHAT_TABS] = {{3, 49}, {0, 53}, {9, 50}, {11, 51}, {12, 52}, {14, 3}};

// The row index is the communication type. A designator of 0 means that the type has no prefix
// character. Types 1 and 11 share filter flag 9, so one preference covers both.
struct CommRow {
    char16_t designator;
    uint32_t filterFlag;  // PREF_FLAGS: never filtered
    uint32_t text;
    uint32_t accent;
};
// clang-format off
constexpr CommRow COMM_ROWS[COMM_TYPES] = {
    {u'%', 4,          0xFFE0E0E0, 0xFFFFC060},
    {0,    9,          0xFFE0E0E0, 0xFF60A0FF},
    {0,    PREF_FLAGS, 0xFFC0D0FF, 0xFFC0D0FF},
    {u'!', 8,          0xFFFFFFFF, 0xFFFFFF80},
    {0,    PREF_FLAGS, 0xFFB0B0B0, 0xFFCCCCCC},
    {0,    PREF_FLAGS, 0xFF50FFDF, 0xFF50FFDF},
    {0,    6,          0xFFFFFFFF, 0xFFFFFFFF},
    {0,    PREF_FLAGS, 0xFFCCCCCC, 0xFFCCCCCC},
    {0,    PREF_FLAGS, 0xFF50FFDF, 0xFFCCCCCC},
    {u'@', 7,          0xFFE0E0E0, 0xFF00FF60},
    {0,    PREF_FLAGS, 0xFF80FF80, 0xFF80FF80},
    {u'#', 9,          0xFFE0E0E0, 0xFF80C0FF},
    {u'$', 10,         0xFFFFC4C0, 0xFFFFC0C4},
    {0,    PREF_FLAGS, 0xFFFF9020, 0xFFFF9020},
    {u'"', PREF_FLAGS, 0xFFE0E0E0, 0xFF80C0FF},
};
// clang-format on
constexpr uint32_t COLOR_OTHER = 0xFFCCCCCC;
// Indexed by tab, not by communication type, and separate from the accents: tab 0 uses 0xFFFFFFFF,
// while its type 3 has the accent 0xFFFFFF80.
constexpr uint32_t ENTRY_COLORS[CHAT_TABS] = {0xFFFFFFFF, 0xFFFFC060, 0xFF00FF60, 0xFF80C0FF, 0xFFFFC0C4, 0xFFE0E0E0};
constexpr uint32_t ENTRY_COLOR_PLAIN = 0xFFFFFFFF;

// Holds the designators of COMM_ROWS plus "/", which belongs to commands. A designator added to a
// row must be added here too, or typing it will not override the tab.
constexpr char16_t TYPED_DESIGNATORS[] = u"!\"#$%/@";

bool IsBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u' '; }

// clang-format off
constexpr TokenItem GM_COMMANDS[] = {
    {u".chatDump", GM_CHAT_GM_CHAT_DUMP}, {u".examine", GM_CHAT_GM_EXAMINE},
    {u".toggleexamine", GM_CHAT_GM_TOGGLE_EXAMINE},
};
// The words stand without the slash, because GmChatFindCommand starts its token behind it. Several
// words may share one value, as the help words do.
constexpr TokenItem PLAYER_COMMANDS[] = {
    {u"wiki", GM_CHAT_PLAYER_WIKI}, {u"report", GM_CHAT_PLAYER_REPORT},
    {u"help", GM_CHAT_PLAYER_HELP}, {u"도움", GM_CHAT_PLAYER_HELP}, {u"도움줘", GM_CHAT_PLAYER_HELP},
    {u"aide", GM_CHAT_PLAYER_HELP}, {u"hilfe", GM_CHAT_PLAYER_HELP}, {u"aiuto", GM_CHAT_PLAYER_HELP},
    {u"ayuda", GM_CHAT_PLAYER_HELP}, {u"幫助", GM_CHAT_PLAYER_HELP}, {u"帮助", GM_CHAT_PLAYER_HELP},
    {u"ヘルプ", GM_CHAT_PLAYER_HELP}, {u"pomoc", GM_CHAT_PLAYER_HELP},
};
// clang-format on

const TokenTable* Table(bool gameMaster) {
    // Both tables are built together on the first call and kept from then on. The flag has no
    // lock, so calls must come from one thread.
    static TokenTable s_gm, s_player;
    static bool s_built;
    if (!s_built) {
        TokenTableBuild(&s_gm, sizeof(GM_COMMANDS) / sizeof(GM_COMMANDS[0]), GM_COMMANDS);
        TokenTableBuild(&s_player, sizeof(PLAYER_COMMANDS) / sizeof(PLAYER_COMMANDS[0]), PLAYER_COMMANDS);
        s_built = true;
    }
    return gameMaster ? &s_gm : &s_player;
}

}  // namespace

// The fallback COMM_TYPES is itself out of range for the lookups by type, so it can be passed on:
// GmChatDesignator then gives 0.
uint32_t GmChatTabToCommType(uint32_t page) { return page < CHAT_TABS ? TAB_ROWS[page].commType : COMM_TYPES; }

uint32_t GmChatKeyToTab(uint32_t keyId) {
    for (uint32_t page = 0; page < CHAT_TABS; ++page)
        if (TAB_ROWS[page].key == keyId) return page;
    // CHAT_TABS means that the key selects no tab; key 50, for example, selects tab 2.
    return CHAT_TABS;
}

uint32_t GmChatTabToKey(uint32_t page) { return page < CHAT_TABS ? TAB_ROWS[page].key : KEYS; }

char16_t GmChatDesignator(uint32_t commType) { return commType < COMM_TYPES ? COMM_ROWS[commType].designator : 0; }

uint32_t GmChatFilterFlag(uint32_t commType) {
    // PREF_FLAGS is no real flag index. Callers must test for it before using the result as one.
    return commType < COMM_TYPES ? COMM_ROWS[commType].filterFlag : PREF_FLAGS;
}

uint32_t GmChatTextColor(uint32_t commType) { return commType < COMM_TYPES ? COMM_ROWS[commType].text : COLOR_OTHER; }

uint32_t GmChatAccentColor(uint32_t commType) {
    return commType < COMM_TYPES ? COMM_ROWS[commType].accent : COLOR_OTHER;
}

uint32_t GmChatEntryColor(uint32_t tab, uint32_t checkFailureFlags, const std::u16string& typed) {
    // The range test also protects the table access below.
    if (checkFailureFlags || (!typed.empty() && typed[0] == u'/') || tab >= CHAT_TABS) return ENTRY_COLOR_PLAIN;
    return ENTRY_COLORS[tab];
}

// On tab 1, "hello" becomes "%hello", while "#hi" stays "#hi" because its own designator wins.
// Both paths cut the result to one less than GM_CHAT_MESSAGE_CHARS, which leaves room for a
// terminator.
std::u16string GmChatComposeMessage(uint32_t tab, const std::u16string& typed, const std::u16string& whisperName) {
    ASSERT_TEXT(tab < CHAT_TABS, "tab < CHAT_TABS");
    // A designator the player typed names the channel whatever the tab.
    for (const char16_t* d = TYPED_DESIGNATORS; *d; ++d)
        if (!typed.empty() && typed[0] == *d) return typed.substr(0, GM_CHAT_MESSAGE_CHARS - 1);
    const uint32_t commType = GmChatTabToCommType(tab);
    ASSERT_TEXT(commType != COMM_TYPES, "COMM_TYPES != commType");
    const char16_t designator = GmChatDesignator(commType);
    ASSERT_TEXT(designator, "commDesignator");
    std::u16string message(1, designator);
    // The name goes before the text, with the comma marking where it ends. The length cut below
    // therefore takes from the end of the typed text first.
    if (tab == GM_CHAT_TAB_WHISPER) message += whisperName + u",";
    message += typed;
    if (message.size() > GM_CHAT_MESSAGE_CHARS - 1) message.resize(GM_CHAT_MESSAGE_CHARS - 1);
    return message;
}

bool GmChatIsSendable(const std::u16string& message, const std::u16string& typed) {
    // The test on typed is needed for whispers: the name and comma alone would pass the loop below
    // as non-blank characters.
    if (typed.empty() || message.empty()) return false;
    // Starts at 1 to skip the designator, so "!" followed by spaces is not sendable.
    for (size_t i = 1; i < message.size(); ++i)
        if (!IsBlank(message[i])) return true;
    return false;
}

uint32_t GmChatFindCommand(const char16_t* typed, bool gameMasterTable, std::u16string* rest) {
    if (rest) rest->clear();
    if (!typed || typed[0] != u'/') return GM_CHAT_COMMAND_NONE;
    const char16_t* cursor = typed + 1;
    char16_t token[GM_CHAT_MESSAGE_CHARS];
    if (!StrTokenize(&cursor, token, GM_CHAT_MESSAGE_CHARS, u" ")) return GM_CHAT_COMMAND_NONE;
    while (*cursor == u' ') ++cursor;
    // Set before the lookup, so rest also holds the remaining text when the command is unknown.
    // For "/wiki  fire" the token is "wiki" and rest is "fire".
    if (rest) *rest = cursor;
    uint32_t value = TOKEN_VALUE_NONE;
    if (!TokenTableFind(Table(gameMasterTable), token, &value)) return GM_CHAT_COMMAND_NONE;
    return value;
}

bool GmChatJoinInsert(const std::u16string& typed, const std::u16string& text, std::u16string* joined) {
    // Lengths of 100 and 20 still fit, while 100 and 21 are refused and leave joined untouched.
    if (typed.size() + text.size() > GM_CHAT_INSERT_CHARS) return false;
    // The room is the 120 characters the check allows, its terminator beside them: an
    // insertion that just fits keeps its last character (a template link's closing "]").
    *joined = typed + text;
    return true;
}

uint32_t GmChatEntryLimit(uint32_t tab, uint32_t whisperNameChars) {
    if (tab != GM_CHAT_TAB_WHISPER) return GM_CHAT_ENTRY_CHARS;
    // The name uses up part of the room: 5 characters leave 115 of the 120. The comparison keeps
    // the unsigned subtraction from wrapping when the name is longer than the room.
    return whisperNameChars < GM_CHAT_INSERT_CHARS ? GM_CHAT_INSERT_CHARS - whisperNameChars : 0;
}
