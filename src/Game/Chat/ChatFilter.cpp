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
    bool loaded = false;

    void Empty() {
        suppress.Free();
        censor.Free();
    }
    void Close() {
        suppress.Add(0);
        censor.Add(0);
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

char16_t ChatFilterFold(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + (u'a' - u'A')) : c; }

bool ChatFilterIsBoundary(char16_t c) {
    switch (c) {
        case 0:
        case u' ':
        case u'"':
        case u',':
        case u'-':
        case u'.':
        case u':':
        case u';':
        case u'<':
        case u'>': return true;
        default: return false;
    }
}

// Whether the phrase stands at `at`, ignoring ASCII case.
bool ChatFilterStartsWith(const char16_t* at, const char16_t* phrase) {
    uint32_t i = 0;
    while (phrase[i] && ChatFilterFold(at[i]) == ChatFilterFold(phrase[i])) ++i;
    return !phrase[i];
}

// Where each ASCII unit stands in the text (folded), so that a phrase is tried only where
// its first unit is: a list of a thousand phrases then costs a few tries each, not a walk
// of the whole line each. Units past ASCII are found by walking.
class CChatFilterIndex {
public:
    void Build(const char16_t* text) {
        uint32_t length = StrLen(text);
        m_next.SetCount(length);
        for (int32_t& head : m_head) head = -1;
        for (uint32_t i = length; i-- > 0;) {
            char16_t c = ChatFilterFold(text[i]);
            if (c >= CHAT_FILTER_INDEX_UNITS) continue;
            m_next[i] = m_head[c];
            m_head[c] = (int32_t)i;
        }
    }
    // The first position where unit c (folded, below 128) stands; -1 when none.
    int32_t First(char16_t c) const { return m_head[c]; }
    int32_t Next(int32_t at) const { return m_next[(uint32_t)at]; }

    static constexpr char16_t CHAT_FILTER_INDEX_UNITS = 128;

private:
    int32_t m_head[CHAT_FILTER_INDEX_UNITS];
    Array<int32_t> m_next{256};
};

// Whether the occurrence at `at` of `length` units stands as a word of text.
bool ChatFilterIsWord(const char16_t* text, const char16_t* at, uint32_t length) {
    if (at > text && !ChatFilterIsBoundary(at[-1])) return false;
    return ChatFilterIsBoundary(at[length]);
}

// Handles an occurrence at `at`: false when it does not count (a word entry inside a longer
// word). A suppress list empties the text; a censor list dashes the occurrence out.
bool ChatFilterHit(char16_t* text, char16_t* at, uint32_t length, char16_t kind, bool suppress) {
    if (kind == CHAT_FILTER_KIND_WORD && !ChatFilterIsWord(text, at, length)) return false;
    if (suppress) text[0] = 0;
    else
        for (uint32_t i = 0; i < length; ++i) at[i] = u'-';
    return true;
}

// Matches one list: returns true when the text was suppressed. Every counting occurrence of
// a censor entry is dashed out, and a word entry goes on looking past occurrences inside
// longer words, so "xbad bad" still loses its second "bad".
bool ChatFilterMatch(char16_t* text, const Array<char16_t>& list, bool suppress) {
    ASSERT_TEXT(list.Count() != 0, "matches.Count() != 0");
    static CChatFilterIndex s_index;
    s_index.Build(text);
    const char16_t* entry = list.Ptr();
    while (*entry) {
        char16_t kind = *entry++;
        const char16_t* phrase = entry;
        uint32_t length = StrLen(phrase);
        entry += length + 1;
        if (!length) continue;
        bool dashed = false;
        char16_t first = ChatFilterFold(phrase[0]);
        if (first < CChatFilterIndex::CHAT_FILTER_INDEX_UNITS) {
            for (int32_t at = s_index.First(first); at >= 0; at = s_index.Next(at)) {
                if (!ChatFilterStartsWith(text + at, phrase)) continue;  // also where dashes now stand
                if (!ChatFilterHit(text, text + at, length, kind, suppress)) continue;
                if (suppress) return true;
                dashed = true;
            }
        } else {
            for (char16_t* at = text; *at; ++at) {
                if (!ChatFilterStartsWith(at, phrase) || !ChatFilterHit(text, at, length, kind, suppress)) continue;
                if (suppress) return true;
                dashed = true;
            }
        }
        // Dashes are new units where later phrases may begin.
        if (dashed) s_index.Build(text);
    }
    return false;
}

bool ChatFilterMatchSet(char16_t* text, const ChatFilterSet& set) {
    if (ChatFilterMatch(text, set.suppress, true)) return true;
    ChatFilterMatch(text, set.censor, false);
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
