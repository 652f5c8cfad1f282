#include "Game/Chat/ChatFilter.h"

#include <sys/stat.h>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Profile.h"
#include "Game/Chat/ChatFilterMatcher.h"
#include "Game/Chat/ChatFilterTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Const/ConstFilterChat.h"

// A phrase list is one array of units: entries {kind, phrase, 0} back to back, closed by a 0
// kind. Kind 'w' wants the phrase as a whole word, 'a' anywhere.

namespace {

constexpr char16_t CHAT_FILTER_KIND_WORD = u'w';
constexpr char16_t CHAT_FILTER_KIND_ANY = u'a';
constexpr uint32_t CHAT_FILTER_MOTD_FILE_ID = 10;
constexpr uint32_t CHAT_FILTER_PATH_CHARS = 1024;
const char16_t* const SECTION = u"ChatFilter";

struct ChatFilterSet {
    Array<char16_t> suppress{256};
    Array<char16_t> censor{256};
    CChatFilterMatcher suppressMatcher, censorMatcher;  // built over the lists when they load
    bool loaded = false;

    void Empty() {
        suppressMatcher.Free();
        censorMatcher.Free();
        suppress.Free();
        censor.Free();
    }
    void Close() {
        suppress.Add(0);
        censor.Add(0);
        suppressMatcher.Build(suppress);
        censorMatcher.Build(censor);
        loaded = true;
    }
};

struct ChatFilterState {
    ChatFilterSet user;
    uint32_t lastCheckMs = 0;
    uint64_t fileTime = 0;
    bool fileFixed = false;  // a test loaded the lists itself
    ChatFilterSet server;
} s_filter;

bool ChatFilterMatchSet(char16_t* text, const ChatFilterSet& set) {
    if (set.suppressMatcher.Match(text, true)) return true;
    set.censorMatcher.Match(text, false);
    return false;
}

void ChatFilterAppend(Array<char16_t>* list, char16_t kind, const char16_t* phrase) {
    list->Add(kind);
    list->AddN(phrase, StrLen(phrase) + 1);
}

// Appends one entry per key of the section, in the profile's order.
void ChatFilterReadProfile(HProfile profile, ChatFilterSet* set) {
    HProfKeyEnum keys = ProfileKeyEnumCreate(profile, SECTION);
    while (const char16_t* key = ProfileKeyEnumNext(keys)) {
        const char16_t* action = ProfileGetString(profile, SECTION, key, u"Censor", 0);
        Array<char16_t>* list = nullptr;
        if (StrCmpI(action, u"Censor") == 0) list = &set->censor;
        else if (StrCmpI(action, u"Suppress") == 0) list = &set->suppress;
        if (!list) continue;
        const char16_t* match = ProfileGetString(profile, SECTION, key, u"", 1);
        ChatFilterAppend(list, StrCmpI(match, u"Word") == 0 ? CHAT_FILTER_KIND_WORD : CHAT_FILTER_KIND_ANY, key);
    }
    HandleClose(HandleOf(keys));
}

// Parses a file into the set; false when it cannot be added.
bool ChatFilterParseFile(const char16_t* path, ChatFilterSet* set, bool logFailure) {
    HProfile profile = ProfileCreate();
    bool added = ProfileAddFile(profile, path);
    if (added) ChatFilterReadProfile(profile, set);
    else if (logFailure) LogMsg(LOG_ERROR, u"Failed to load message of the day file.");
    HandleClose(HandleOf(profile));
    return added;
}

// The file's last-write time, or false when it cannot be looked at.
bool ChatFilterFileTime(const char16_t* path, uint64_t* time) {
    char utf8[4 * CHAT_FILTER_PATH_CHARS];
    StrUnicodeToUtf8(utf8, path, sizeof(utf8));
    struct stat info;
    if (stat(utf8, &info) != 0) return false;
    *time = (uint64_t)info.st_mtim.tv_sec * 10000000u + (uint64_t)info.st_mtim.tv_nsec / 100u;
    return true;
}

void ChatFilterRefreshUser() {
    ChatFilterSet& user = s_filter.user;
    uint32_t now = TimeGetMs();
    if (s_filter.fileFixed || (user.loaded && now - s_filter.lastCheckMs < CHAT_FILTER_CHECK_MS)) return;
    s_filter.lastCheckMs = now;
    char16_t path[CHAT_FILTER_PATH_CHARS];
    OsGetUserDataDir(CHAT_FILTER_PATH_CHARS, path);
    StrCat(path, u"/", CHAT_FILTER_PATH_CHARS);
    StrCat(path, CHAT_FILTER_FILE, CHAT_FILTER_PATH_CHARS);
    // A deleted file keeps the lists last loaded in effect.
    uint64_t time = 0;
    if (!ChatFilterFileTime(path, &time)) return;
    if (user.loaded && time <= s_filter.fileTime) return;
    s_filter.fileTime = time;
    user.Empty();
    ChatFilterParseFile(path, &user, false);
    user.Close();
}

void ChatFilterRefreshServer() {
    ChatFilterSet& server = s_filter.server;
    if (server.loaded || NetGameClientIsMotdPending()) return;
    char16_t path[3];
    MakeArchiveFilePath(CHAT_FILTER_MOTD_FILE_ID, path);
    // Marked loaded also after a failure: the file is not tried again this run.
    ChatFilterParseFile(path, &server, true);
    server.Close();
}

}  // namespace

void ChatFilterApply(char16_t* text, uint32_t level) {
    ASSERT_TEXT(text, "text");
    ChatFilterCheck(text, level);
    ChatFilterRefreshUser();
    if (s_filter.user.loaded && ChatFilterMatchSet(text, s_filter.user)) return;
    if (level == 0) return;
    ChatFilterRefreshServer();
    if (s_filter.server.loaded) ChatFilterMatchSet(text, s_filter.server);
}

void ChatFilterTestReset() {
    s_filter.user.Empty();
    s_filter.user.loaded = false;
    s_filter.server.Empty();
    s_filter.server.loaded = false;
    s_filter.fileTime = 0;
    s_filter.lastCheckMs = 0;
    s_filter.fileFixed = false;
}

void ChatFilterTestLoadUserText(const char16_t* text, uint32_t chars) {
    s_filter.user.Empty();
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text, chars);
    ChatFilterReadProfile(profile, &s_filter.user);
    HandleClose(HandleOf(profile));
    s_filter.user.Close();
    s_filter.fileFixed = true;
}
