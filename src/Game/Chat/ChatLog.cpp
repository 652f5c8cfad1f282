/*
 * Keeps recent chat lines in a ring of coded strings and turns network results into chat lines. A
 * result arrives as an application event, is unpacked by ChatLogOnAppEvent and goes through
 * ChatLogOnNetResult to the branch for its code; whispers are filtered there, then delivered or
 * queued until delivery opens. ChatLogDump walks the ring through ChatLogNextLine and hands the
 * joined text to TextDecode, whose callback writes the file. All of this shares s_log, so
 * ChatStart must run before results are handled or delivery opens, while adding, reading and
 * resetting lines tolerate a missing log.
 */
#include "Game/Chat/ChatLog.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatFilter.h"
#include "Game/Comm/CommCli.h"
#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t CHAT_LOG_TYPE_NEVER = 7;
constexpr uint32_t CHAT_LOG_TYPE_SYSTEM = 10;
constexpr uint32_t CHAT_LOG_TYPE_NOTICE = 13;
constexpr uint32_t CHAT_LOG_TYPE_WHISPER = 14;
constexpr uint32_t CHAT_LOG_PREF_STRANGERS = 85;  // whispers from players not known are dropped
constexpr uint32_t CHAT_LOG_SOUND_FLAGS = 0x40;
constexpr uint32_t CHAT_LOG_DUMP_NUMBERS = 1000;
constexpr uint32_t CHAT_LOG_NAME_CHARS = 20;
constexpr uint32_t CHAT_LOG_NAME_CODE = 49;  // result 49's record: a code and a name
constexpr uint32_t CHAT_LOG_QUEUE_MAX = 256; // whispers waiting for delivery to open

// Each id is tied to the TEXT_PARAM list passed with it below, so an id and its parameters have to
// change together.
enum ChatLogText : uint32_t {
    CHAT_TEXT_LINE_BREAK = 2,
    CHAT_TEXT_WHISPER = 1645,
    CHAT_TEXT_WHISPER_NAME = 1917,
    CHAT_TEXT_NOTICE_NAMED = 1891,
    CHAT_TEXT_NAME_RESULT = 1890,
    CHAT_TEXT_NOTICE_COUNT = 1892,
    CHAT_TEXT_NOTICE_FULL = 1926,
    CHAT_TEXT_NOTICE_VALUE = 1925,
    CHAT_TEXT_DUMP_WRITTEN = 37650,
    CHAT_TEXT_DUMP_FULL = 37651,
};

struct ChatLogEntry {
    uint32_t commType;
    uint64_t time;
    std::u16string coded;
};

struct ChatLogWhisper {
    uint32_t value;
    std::u16string sender;
    std::u16string text;
};

// Owns the stored lines. whisperers and whispererOrder hold the same names, each once, and have to
// be changed together: the map gives the time, the deque the order of expiry.
struct ChatLog {
    // The slot the next line goes to; once the ring is full, that is also the oldest line's slot.
    uint32_t head = 0;
    uint32_t deliver = 0;
    ChatLogEntry* entries[CHAT_LOG_LINES] = {};
    std::unordered_map<std::u16string, uint32_t> whisperers;  // name -> last whisper (ms)
    std::deque<std::u16string> whispererOrder;                // oldest first
    std::deque<ChatLogWhisper> pending;

    ~ChatLog() {
        for (ChatLogEntry* entry : entries) delete entry;
    }
};

ChatLog* s_log = nullptr;

void ChatLogShow(uint32_t commType, const char16_t* coded) {
    // Lines carrying a server's text may not be valid coded text: those are logged and dropped.
    CommCliShowServerMessage(commType, coded);
}

// With the preference set, a sender passes as a party member, as a friend of the first two
// categories, or, in category LOCAL2, only while being the current trade partner. A name not found
// in either list fails.
bool ChatLogPasses(const std::u16string& sender) {
    if (!PrGetFlag(CHAT_LOG_PREF_STRANGERS)) return true;
    uint32_t player = CharCliFindPlayerByName(sender.c_str());
    uint32_t index = 0;
    if (player && PartyCliFindPlayer(0, player, &index)) return true;
    const FriendEntry* entry = FriendFindByCharacter(sender.c_str());
    if (!entry) return false;
    if (entry->category == FRIEND_CATEGORY_FRIEND || entry->category == FRIEND_CATEGORY_LOCAL1) return true;
    return entry->category == FRIEND_CATEGORY_LOCAL2 && TradeCliIsPartner(sender.c_str());
}

// The preference is tested here, not on arrival, so a queued whisper is judged by the setting at
// the time delivery opens. A dropped whisper makes no sound and leaves its sender unremembered.
void ChatLogDeliver(const ChatLogWhisper& whisper) {
    if (!ChatLogPasses(whisper.sender)) return;
    uint32_t now = TimeGetMs();
    while (!s_log->whispererOrder.empty()) {
        const std::u16string& oldest = s_log->whispererOrder.front();
        // The unsigned difference stays right when the millisecond counter wraps. A name last
        // heard at 10000 is still known at 189999 (179999 ms) and expires at 190000. The deque is
        // sorted by last whisper, so the first name still fresh ends the search.
        if (now - s_log->whisperers[oldest] < CHAT_LOG_WHISPER_QUIET_MS) break;
        // The map entry goes first, because oldest refers to the deque's front and dies with
        // pop_front.
        s_log->whisperers.erase(oldest);
        s_log->whispererOrder.pop_front();
    }
    auto found = s_log->whisperers.find(whisper.sender);
    if (found == s_log->whisperers.end()) {
        char16_t path[3];
        MakeArchiveFilePath(CHAT_LOG_WHISPER_SOUND, path);
        if (HSound sound = SndPlay(path, CHAT_LOG_SOUND_FLAGS)) HandleClose(HandleOf(sound));
    } else {
        // A known sender's old place is taken out before the name is added at the back; otherwise
        // the name would stand twice and the deque would no longer be in time order.
        for (auto it = s_log->whispererOrder.begin(); it != s_log->whispererOrder.end(); ++it) {
            if (*it == whisper.sender) {
                s_log->whispererOrder.erase(it);
                break;
            }
        }
    }
    s_log->whisperers[whisper.sender] = now;
    s_log->whispererOrder.push_back(whisper.sender);
    ChatEditRememberWhisperPartner(whisper.sender.c_str());
    ChatLogShow(CHAT_LOG_TYPE_WHISPER, TextCodeFormat(CHAT_TEXT_WHISPER, TEXT_PARAM_STR1, whisper.sender.c_str(),
                                                      TEXT_PARAM_STR2, whisper.text.c_str(), TEXT_PARAM_END));
}

// A string of at most `units` units at `at` within `end`, cut at its first zero.
std::u16string ChatLogString(const uint8_t* at, const uint8_t* end, uint32_t units) {
    std::u16string out;
    // Both bytes of a unit must lie before end, so an odd last byte is ignored: 5 bytes give at
    // most 2 units, and at equal to end gives an empty string.
    for (uint32_t i = 0; i < units && at + 2 * i + 2 <= end; ++i) {
        char16_t c = (char16_t)ByteLoadLe16(at + 2 * i);
        if (!c) break;
        out += c;
    }
    return out;
}

void ChatLogOnWhisper(const uint8_t* record, uint32_t bytes) {
    // The code and the full name field must be there, 4 + 2 * 20 = 44 bytes. The text takes
    // whatever follows, so a record of exactly 44 bytes has an empty text and is dropped below.
    if (bytes < 4 + 2 * CHAT_LOG_NAME_CHARS) return;
    const uint8_t* end = record + bytes;
    ChatLogWhisper whisper = {ByteLoadLe32(record), ChatLogString(record + 4, end, CHAT_LOG_NAME_CHARS),
                              ChatLogString(record + 4 + 2 * CHAT_LOG_NAME_CHARS, end, NET_SERVER_TEXT_CHARS)};
    uint32_t level = PrGetChatFilterLevel();
    // The filter works on a copy of the name, used only to see whether it gets emptied. Party,
    // friend and trade lookups need the name as it arrived.
    std::u16string sender = whisper.sender;
    ChatFilterApply(sender.data(), level);
    ChatFilterApply(whisper.text.data(), level);
    // A zero the filter writes into the buffer does not change the string's size, so the size is
    // cut to the first zero before empty() is asked.
    whisper.text.resize(std::char_traits<char16_t>::length(whisper.text.c_str()));
    if (!sender[0] || whisper.text.empty()) return;
    if (s_log->deliver) ChatLogDeliver(whisper);
    else if (s_log->pending.size() < CHAT_LOG_QUEUE_MAX) s_log->pending.push_back(whisper);
}

// Code 118 gives two lines, the one naming the player and then the result's own text. Code 123
// shows no line and calls the portal login instead.
void ChatLogOnWhisperResult(const NetWhisperResult& result) {
    std::u16string name = ChatLogString((const uint8_t*)result.name, (const uint8_t*)(result.name + NET_SERVER_TEXT_CHARS),
                                        NET_SERVER_TEXT_CHARS);
    std::u16string text = ChatLogString((const uint8_t*)result.text, (const uint8_t*)(result.text + NET_SERVER_TEXT_CHARS),
                                        NET_SERVER_TEXT_CHARS);
    uint32_t textId = CommCliGetResultText(result.code);
    if (result.code == 118)
        ChatLogShow(CHAT_LOG_TYPE_SYSTEM, TextCodeFormat(CHAT_TEXT_WHISPER_NAME, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_END));
    if (result.code == 118 || result.code == 2) ChatEditRememberWhisperPartner(name.c_str());
    if (result.code == 123) {
        NetGameClientPortalLogin(nullptr, nullptr, nullptr);
        return;
    }
    ChatLogShow(CHAT_LOG_TYPE_SYSTEM, TextCodeFormat(textId, TEXT_PARAM_NUM1, result.number, TEXT_PARAM_STR1, name.c_str(),
                                                     TEXT_PARAM_STR2, text.c_str(), TEXT_PARAM_END));
}

// The payload is the code at byte 0 and the record's size at byte 8, with the record from byte 12.
// The first check keeps event->bytes - 12 from wrapping below zero, which the second relies on to
// hold the stated size within the event.
void ChatLogOnAppEvent(const EventRecord* event, const void* payload) {
    if (event->bytes < 12) return;
    const uint8_t* p = (const uint8_t*)payload;
    uint32_t bytes = ByteLoadLe32(p + 8);
    if (bytes > event->bytes - 12) return;
    ChatLogOnNetResult(ByteLoadLe32(p), p + 12, bytes);
}

void ChatLogOnDecoded(void*, const char16_t* text) { ChatLogWriteDump(text); }

}  // namespace

void ChatStart() {
    // The log has to exist before the handler is added, since ChatLogOnNetResult asserts it. An
    // existing log is kept with its lines.
    if (!s_log) s_log = new ChatLog;
    ChatEditStart();
    // Removing the handler first keeps a repeated ChatStart from registering it twice, which would
    // show each result twice.
    EventRemoveHandler(EVENT_APP, ChatLogOnAppEvent);
    EventAddHandler(EVENT_APP, ChatLogOnAppEvent, 0);
}

void ChatClear() {
    EventRemoveHandler(EVENT_APP, ChatLogOnAppEvent);
    // The cancel names the same callback and null argument that ChatLogDump passes to TextDecode;
    // the two calls have to stay matched.
    TextDecodeCancel(ChatLogOnDecoded, nullptr);
    delete s_log;
    s_log = nullptr;
    ChatEditReset();
}

void ChatLogReset() {
    if (!s_log) return;
    for (ChatLogEntry*& entry : s_log->entries) {
        delete entry;
        entry = nullptr;
    }
    s_log->head = 0;
}

void ChatLogOpenDelivery() {
    ASSERT_TEXT(s_log, "s_log");
    s_log->deliver = 1;
    std::deque<ChatLogWhisper> pending;
    // The queue is moved to a local before the loop, so nothing that delivery sets off can change
    // the list being walked. As deliver is already 1, a whisper arriving meanwhile would not be
    // queued.
    pending.swap(s_log->pending);
    for (const ChatLogWhisper& whisper : pending) ChatLogDeliver(whisper);
}

void ChatLogCloseDelivery() {
    if (s_log) s_log->deliver = 0;
}

void ChatLogAddLine(const char16_t* codedText, uint32_t commType) {
    ASSERT_TEXT(codedText, "text");
    if (!s_log || commType == CHAT_LOG_TYPE_NEVER) return;
    ChatLogEntry*& slot = s_log->entries[s_log->head];
    delete slot;
    uint32_t words = 0;
    while (codedText[words]) ++words;
    slot = new ChatLogEntry{commType, TimeGetFileTime(), std::u16string(codedText, words)};
    // The 512th line goes to slot 511 and wraps head to 0; the 513th then replaces slot 0, leaving
    // the oldest line in slot 1.
    s_log->head = (s_log->head + 1) % CHAT_LOG_LINES;
}

const char16_t* ChatLogNextLine(uint32_t* position, uint32_t* commType, uint64_t* time) {
    ASSERT_TEXT(position, "index");
    ASSERT_TEXT(commType, "type");
    *commType = COMM_TYPES;
    if (time) *time = 0;
    if (!s_log) return nullptr;
    // Positions count from head, and empty slots are skipped. With 3 lines in slots 0 to 2, head
    // is 3, so position 0 runs on to 509, where (509 + 3) % 512 = 0 is the oldest line. A line
    // added between two calls moves head and shifts every position by one.
    for (uint32_t at = *position; at < CHAT_LOG_LINES; ++at) {
        const ChatLogEntry* entry = s_log->entries[(at + s_log->head) % CHAT_LOG_LINES];
        if (!entry) continue;
        *position = at + 1;
        *commType = entry->commType;
        if (time) *time = entry->time;
        return entry->coded.c_str();
    }
    *position = CHAT_LOG_LINES;
    return nullptr;
}

uint32_t ChatLogHideFlag(uint32_t commType) {
    ASSERT_TEXT(commType < COMM_TYPES, "commType < COMM_TYPES");
    switch (commType) {
        case 0: return 4;
        case 1:
        case 11: return 9;
        case 3: return 8;
        case 6: return 6;
        case 9: return 7;
        case 12: return 10;
        default: return PREF_FLAGS;
    }
}

bool ChatLogIsHidden(uint32_t commType) {
    uint32_t flag = ChatLogHideFlag(commType);
    // PREF_FLAGS means no flag, so it has to be ruled out before PrGetFlag is asked.
    return flag != PREF_FLAGS && PrGetFlag(flag);
}

void ChatLogDump() {
    if (!s_log) return;
    Array<char16_t> coded(1024);
    uint32_t position = 0, commType = 0;
    while (const char16_t* line = ChatLogNextLine(&position, &commType, nullptr)) {
        if (ChatLogIsHidden(commType)) continue;
        TextAppendCoded(&coded, line);
        // Two breaks after each line leave an empty line between entries in the file.
        TextAppend(&coded, CHAT_TEXT_LINE_BREAK);
        TextAppend(&coded, CHAT_TEXT_LINE_BREAK);
    }
    if (coded.Count()) TextDecode(coded.Ptr(), ChatLogOnDecoded, nullptr);
}

uint32_t ChatLogWriteDump(const char16_t* displayText) {
    char16_t userData[1024];
    OsGetUserDataDir(1024, userData);
    fs::path folder = fs::path(std::u16string(userData)) / "ChatDumps";
    std::error_code error;
    fs::create_directory(folder, error);
    // A folder that already exists sets no error in create_directory; the second test catches a
    // plain file of that name.
    if (error || !fs::is_directory(folder, error)) return 0;
    // Only number 0 starts as used: it is never given out, because 0 is the return value for
    // failure.
    bool used[CHAT_LOG_DUMP_NUMBERS] = {true};
    uint32_t largest = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
        std::string name = file.path().filename().string();
        // "tv???.txt": the three characters before the extension are the number.
        if (name.size() != 9 || name.compare(0, 2, "tv") != 0 || name.compare(5, 4, ".txt") != 0) continue;
        uint32_t number = 0;
        bool digits = true;
        for (size_t i = 2; i < 5; ++i) {
            digits = digits && name[i] >= '0' && name[i] <= '9';
            number = number * 10 + (uint32_t)(name[i] - '0');
        }
        // The number is worked out even from characters that are not digits, so it may index used
        // only after this test; "tv041.txt" gives 41.
        if (!digits) continue;
        used[number] = true;
        if (number > largest) largest = number;
    }
    // With 3 and 41 present the next is 42, and gaps are left alone. Once 999 exists, the loop
    // takes the lowest free number from 1, and number stays 0 when there is none.
    uint32_t number = largest + 1;
    if (number >= CHAT_LOG_DUMP_NUMBERS) {
        number = 0;
        for (uint32_t i = 1; i < CHAT_LOG_DUMP_NUMBERS && !number; ++i)
            if (!used[i]) number = i;
    }
    std::u16string folderText = folder.u16string();
    if (!number) {
        CommCliShowCodedMessage(CHAT_LOG_TYPE_SYSTEM, TextCodeFormat(CHAT_TEXT_DUMP_FULL, TEXT_PARAM_STR1,
                                                                     folderText.c_str(), TEXT_PARAM_END));
        return 0;
    }
    char name[16];
    snprintf(name, sizeof(name), "tv%03u.txt", number);
    fs::path path = folder / name;
    std::string bytes;
    for (const char16_t* at = displayText;; ++at) {
        // The length 2 is needed, as a string built from the literal alone would stop at the zero
        // byte and lose half of the CR unit.
        if (*at == u'\n') bytes += std::string("\r\0", 2);
        bytes += (char)(*at & 0xFF);
        bytes += (char)(*at >> 8);
        if (!*at) break;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out.write(bytes.data(), (std::streamsize)bytes.size());
    // Closing flushes the stream, so a write that fails only then is still seen by the test after
    // it.
    out.close();
    if (!out) return 0;
    std::u16string pathText = path.u16string();
    CommCliShowCodedMessage(CHAT_LOG_TYPE_SYSTEM, TextCodeFormat(CHAT_TEXT_DUMP_WRITTEN, TEXT_PARAM_STR1,
                                                                 pathText.c_str(), TEXT_PARAM_END));
    return number;
}

// Each branch checks the record's size before reading, and a record too short for its code is
// dropped without a line.
void ChatLogOnNetResult(uint32_t code, const void* record, uint32_t bytes) {
    ASSERT_TEXT(s_log, "s_log");
    const uint8_t* p = (const uint8_t*)record;
    switch (code) {
        case NET_RESULT_WHISPER: ChatLogOnWhisper(p, bytes); break;
        case NET_RESULT_WHISPER_RESULT: {
            if (bytes < sizeof(NetWhisperResult)) return;
            NetWhisperResult result;
            // The copy gives the structure its proper alignment, which a pointer into the event's
            // payload need not have.
            memcpy(&result, record, sizeof(result));
            ChatLogOnWhisperResult(result);
            break;
        }
        case 47:
            if (bytes >= 4 && ByteLoadLe32(p)) ChatLogShow(CHAT_LOG_TYPE_NOTICE, TextCode(CHAT_TEXT_NOTICE_VALUE));
            break;
        case NET_RESULT_NOTICE_ADDED: {
            if (bytes < 16) return;
            NetNotice notice;
            if (!NetGameClientGetNotice(p, &notice)) return;
            std::u16string name = ChatLogString((const uint8_t*)notice.name, (const uint8_t*)(notice.name + NET_CHARACTER_NAME_CHARS),
                                                NET_CHARACTER_NAME_CHARS);
            ChatLogShow(CHAT_LOG_TYPE_SYSTEM,
                        TextCodeFormat(CHAT_TEXT_NOTICE_NAMED, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_END));
            break;
        }
        case CHAT_LOG_NAME_CODE: {
            if (bytes < 4) return;
            uint32_t resultCode = ByteLoadLe32(p);
            std::u16string name = ChatLogString(p + 4, p + bytes, CHAT_LOG_NAME_CHARS);
            uint32_t textId = resultCode ? CommCliGetResultText(resultCode) : CHAT_TEXT_NAME_RESULT;
            ChatLogShow(CHAT_LOG_TYPE_SYSTEM, TextCodeFormat(textId, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_END));
            break;
        }
        case NET_RESULT_NOTICE_COUNT: {
            if (bytes < 4) return;
            uint32_t number = ByteLoadLe32(p);
            ChatLogShow(CHAT_LOG_TYPE_SYSTEM, TextCodeFormat(CHAT_TEXT_NOTICE_COUNT, TEXT_PARAM_NUM1, number, TEXT_PARAM_END));
            // From 30 upwards a second line follows the count: 29 gives one line, 30 gives two.
            if (number >= 30) ChatLogShow(CHAT_LOG_TYPE_SYSTEM, TextCode(CHAT_TEXT_NOTICE_FULL));
            break;
        }
        default: break;
    }
}
