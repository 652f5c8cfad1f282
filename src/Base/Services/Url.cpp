/*
 * Turns a url id into an address and hands addresses to the desktop's opener program. UrlBuild
 * looks the id up in a constant table whose entry type selects the format; UrlGet, UrlBuildSearch
 * and UrlOpenId all go through it. Types that depend on the language read one shared atomic, which
 * UrlSetLanguage must have set first. Opening starts a child process and returns at once, while a
 * detached thread waits for that child to end.
 */
#include "Base/Services/Url.h"

#include <atomic>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/UrlTestHooks.h"

// POSIX leaves this declaration to the program. UrlOpenA passes it on so that the opener inherits
// the client's environment.
extern char** environ;

namespace {

// Deployment addresses. They live under the reserved ".example" domain until the service
// has its real ones, so that no build can send a player to a stranger's site.
#define URL_PRODUCT_SITE "https://www.torvane.example"
#define URL_ACCOUNT_SITE "https://account.torvane.example"
#define URL_HELP_CENTRE "https://help.torvane.example"
#define URL_WIKI "https://wiki.torvane.example"
#define URL_STORE "https://store.torvane.example"
#define URL_RELATED_SERVICE "https://play.ostrelan.example"
#define URL_PASSWORD_HELP "https://support.ostrelan.example/password/"

constexpr int32_t LANGUAGE_INVALID = -1;
constexpr int32_t LANGUAGE_ENGLISH = 0;

// How an entry's address is built.
enum UrlType : uint32_t {
    URL_TYPE_SITE,           // product site, the data, the language
    URL_TYPE_ACCOUNT,        // account site and the data
    URL_TYPE_NEWS,           // a news page of the product site; takes no page name
    URL_TYPE_FIXED,          // the data is the whole address; takes no page name
    URL_TYPE_HELP,           // help centre in the help language; takes no page name
    URL_TYPE_WIKI,           // the page name, else the data, else the main page
    URL_TYPE_PASSWORD_HELP,  // the publisher's page for the language
    URL_TYPE_NEWS_PAGE,      // as URL_TYPE_NEWS, page name ignored
    URL_TYPES
};

struct UrlData {
    UrlType type;
    const char* data;
};

// An entry's position is its url id, so inserting one in the middle renumbers all that follow. Too
// many entries do not compile, but a missing one at the end would be zero-filled: type
// URL_TYPE_SITE with a null data pointer, which UrlBuild would read through.
constexpr UrlData s_urls[URL_IDS] = {
    {URL_TYPE_FIXED, ""},  // URL_ID_NONE
    {URL_TYPE_HELP, ""},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_WIKI, "List_of_fansites"},
    {URL_TYPE_SITE, ""},
    {URL_TYPE_WIKI, "Category:Guides"},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},  // 10
    {URL_TYPE_ACCOUNT, "password-reset"},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_FIXED, URL_HELP_CENTRE "/hc/en-us/articles/360001804087"},
    {URL_TYPE_HELP, ""},
    {URL_TYPE_FIXED, URL_HELP_CENTRE "/hc"},
    {URL_TYPE_PASSWORD_HELP, ""},
    {URL_TYPE_WIKI, "Game_updates"},
    {URL_TYPE_WIKI, ""},  // 20: URL_ID_WIKI_PAGE
    {URL_TYPE_NEWS, "2"},
    {URL_TYPE_NEWS, "4"},
    {URL_TYPE_NEWS, "5"},
    {URL_TYPE_NEWS, "1"},
    {URL_TYPE_NEWS, "3"},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},  // 30
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_ACCOUNT_SITE},
    {URL_TYPE_FIXED, URL_RELATED_SERVICE},
    {URL_TYPE_HELP, "articles/115015910888-Error-Code-45"},
    {URL_TYPE_NEWS_PAGE, "11"},  // 40
    {URL_TYPE_NEWS_PAGE, "12"},
    {URL_TYPE_NEWS_PAGE, "13"},
    {URL_TYPE_NEWS_PAGE, "14"},
    {URL_TYPE_NEWS_PAGE, "15"},
    {URL_TYPE_NEWS_PAGE, "16"},
    {URL_TYPE_NEWS_PAGE, "17"},
    {URL_TYPE_NEWS_PAGE, "18"},
    {URL_TYPE_FIXED, URL_STORE},
    {URL_TYPE_NEWS_PAGE, "20"},
    {URL_TYPE_NEWS_PAGE, "21"},  // 50
    {URL_TYPE_NEWS_PAGE, "23"},
};

// By language id: English, Korean, French, German, Italian, Spanish, Chinese traditional,
// Chinese simplified, Japanese, Polish, Russian.
constexpr const char* s_languageAbbrev[] = {"en", "en", "fr", "de", "en", "es", "en", "en", "en", "en", "en"};
// Indexed by the same language ids as the abbreviations, yet not derived from them: Italian and
// Japanese have pages of their own here, while the other table gives "en" for both.
constexpr const char* s_passwordHelp[arrsize(s_languageAbbrev)] = {
    URL_PASSWORD_HELP "en", URL_PASSWORD_HELP "en", URL_PASSWORD_HELP "fr", URL_PASSWORD_HELP "de",
    URL_PASSWORD_HELP "it", URL_PASSWORD_HELP "es", URL_PASSWORD_HELP "en", URL_PASSWORD_HELP "en",
    URL_PASSWORD_HELP "ja", URL_PASSWORD_HELP "en", URL_PASSWORD_HELP "en",
};

// Includes the terminator, so UrlOpenId opens at most 255 characters.
constexpr uint32_t URL_OPEN_CHARS = 256;
constexpr uint32_t URL_PAGE_NAME_CHARS = 256;

std::atomic<int32_t> s_language{LANGUAGE_INVALID};
const char* s_opener = "xdg-open";

// The language of an address that depends on it.
int32_t UrlLanguage() {
    // Read once, so that the checks and the returned index concern the same value even if another
    // thread sets the language meanwhile.
    int32_t language = s_language;
    ASSERT(LANGUAGE_INVALID != language);
    ASSERT((unsigned)language < arrsize(s_languageAbbrev));
    return language;
}

// Plain ASCII ranges, independent of the C locale; bytes of multi-byte UTF-8 characters are 0x80
// or above and so are never plain.
bool UrlIsPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void UrlBuild(uint32_t urlId, const char* pageName, uint32_t chars, char* buffer) {
    ASSERT(urlId != URL_ID_NONE);
    ASSERT(urlId < arrsize(s_urls));
    ASSERT(pageName);
    ASSERT(chars > 0);
    ASSERT(buffer);
    const UrlData& urlData = s_urls[urlId];
    switch (urlData.type) {
        case URL_TYPE_SITE: {
            const char* abbrev = s_languageAbbrev[UrlLanguage()];
            // Without data the middle part is dropped together with its slash, so no empty path
            // segment arises.
            if (urlData.data[0]) StrPrintfA(buffer, chars, "%s/%s/%s", URL_PRODUCT_SITE, urlData.data, abbrev);
            else StrPrintfA(buffer, chars, "%s/%s", URL_PRODUCT_SITE, abbrev);
            break;
        }
        case URL_TYPE_ACCOUNT: StrPrintfA(buffer, chars, "%s/%s", URL_ACCOUNT_SITE, urlData.data); break;
        case URL_TYPE_NEWS:
        case URL_TYPE_NEWS_PAGE:
            // The two news types share one format and differ only in this check: the first insists
            // on an empty page name, the second accepts one and ignores it.
            if (urlData.type == URL_TYPE_NEWS) ASSERT(!pageName[0]);
            StrPrintfA(buffer, chars, "%s/herald/default.php?id=%s&lang=%s", URL_PRODUCT_SITE, urlData.data,
                       s_languageAbbrev[UrlLanguage()]);
            break;
        case URL_TYPE_FIXED:
            ASSERT(!pageName[0]);
            StrCopyA(buffer, urlData.data, chars);
            break;
        case URL_TYPE_HELP: {
            ASSERT(!pageName[0]);
            int32_t language = UrlLanguage();
            // Language id 0 gets the regional code "en-us"; the others use their abbreviation,
            // such as "fr" for id 2.
            const char* helpLanguage = language == LANGUAGE_ENGLISH ? "en-us" : s_languageAbbrev[language];
            StrPrintfA(buffer, chars, "%s/hc/%s/%s", URL_HELP_CENTRE, helpLanguage, urlData.data);
            break;
        }
        case URL_TYPE_WIKI: {
            // The page name goes into the address as it stands, so a caller with free text must
            // encode it first, as UrlBuildSearch does.
            const char* page = pageName[0] ? pageName : urlData.data[0] ? urlData.data : "Main_Page";
            StrPrintfA(buffer, chars, "%s/wiki/%s", URL_WIKI, page);
            break;
        }
        case URL_TYPE_PASSWORD_HELP: StrCopyA(buffer, s_passwordHelp[UrlLanguage()], chars); break;
        default: FATAL_SWITCH(urlData.type);
    }
}

void UrlGet(uint32_t urlId, uint32_t dstChars, char* dst) { UrlBuild(urlId, "", dstChars, dst); }

void UrlBuildSearch(const char16_t* searchText, uint32_t dstChars, char* dst) {
    ASSERT(searchText[0]);
    uint32_t utf8Bytes = StrUtf8Size(searchText);
    char* utf8 = (char*)MEM_ALLOC(utf8Bytes);
    StrUnicodeToUtf8(utf8, searchText, utf8Bytes);
    // Sized for the worst case, so the encoding below is never cut.
    uint32_t encodedChars = UrlEncodeSize(utf8);
    char* encoded = (char*)MEM_ALLOC(encodedChars);
    UrlEncode(encoded, encodedChars, utf8);
    char pageName[URL_PAGE_NAME_CHARS];
    // The page name holds 255 characters, 8 of them the prefix, which leaves 247 for the encoded
    // text.
    StrPrintfA(pageName, arrsize(pageName), "?search=%s", encoded);
    UrlBuild(URL_ID_WIKI_PAGE, pageName, dstChars, dst);
    MemFree(encoded);
    MemFree(utf8);
}

void UrlEncode(char* dst, uint32_t dstChars, const char* src) {
    uint32_t chars = dstChars;
    ASSERT(chars);
    uint32_t out = 0;
    // Read as unsigned, because a negative char would give a wrong high digit after the shift.
    // Byte 0xE9 splits into 14 and 9 and becomes "%E9".
    for (const unsigned char* s = (const unsigned char*)src; *s; ++s) {
        uint32_t need = UrlIsPlain(*s) || *s == ' ' ? 1 : 3;
        // Keeps one character back for the terminator and never writes part of an escape. With
        // dstChars 4, "a&b" gives "a": the '&' needs 3 characters, and 1 + 3 is more than 3.
        if (out + need > chars - 1) break;
        if (UrlIsPlain(*s)) {
            dst[out++] = (char)*s;
        } else if (*s == ' ') {
            dst[out++] = '+';
        } else {
            dst[out++] = '%';
            dst[out++] = (char)StrHexDigit(*s >> 4);
            dst[out++] = (char)StrHexDigit(*s & 0xF);
        }
    }
    dst[out] = 0;
}

// Every byte counted as an escape, plus the terminator: "a b" asks for 10 characters though it
// encodes to 3 and a terminator.
uint32_t UrlEncodeSize(const char* src) { return 3 * StrLenA(src) + 1; }

void UrlOpenA(const char* url) {
    ASSERT(url[0]);
    // An argument vector, never a shell: the address is data, whatever it holds.
    char* argv[] = {(char*)s_opener, (char*)url, nullptr};
    pid_t pid;
    // Searches PATH for the opener. The error number is the return value, not errno, which is why
    // err is what gets logged.
    int err = posix_spawnp(&pid, s_opener, nullptr, nullptr, argv, environ);
    if (err) {
        LogMsgA(LOG_ERROR, "UrlOpen: cannot start %s (errno %d)", s_opener, err);
        // No child was started, so pid holds nothing to wait for.
        return;
    }
    // The opener may live as long as the browser it starts; collect it whenever it ends
    // so that it leaves no zombie behind.
    std::thread([pid] {
        // A signal can interrupt the wait, which is then repeated; any other failure ends the
        // thread. The pid is captured by value because UrlOpenA has usually returned by then.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void UrlOpen(const char16_t* url) {
    ASSERT(url[0]);
    uint32_t bytes = StrUtf8Size(url);
    char* url8 = (char*)MEM_ALLOC(bytes);
    StrUnicodeToUtf8(url8, url, bytes);
    UrlOpenA(url8);
    // The child has its own copy of its arguments once the spawn has returned, so the buffer can
    // go even while the opener is running.
    MemFree(url8);
}

void UrlOpenId(uint32_t urlId) {
    char url[URL_OPEN_CHARS];
    // The page name is empty here, so URL_ID_WIKI_PAGE opens the wiki's main page.
    UrlGet(urlId, arrsize(url), url);
    UrlOpenA(url);
}

int32_t UrlSetLanguage(int32_t language) {
    // The unsigned comparison catches negative ids too: -1 turns into 4294967295 and is stored as
    // 0. The unset state therefore cannot come back after the first call.
    if ((unsigned)language >= arrsize(s_languageAbbrev)) language = 0;
    s_language = language;
    return language;
}

int32_t UrlGetLanguage() { return s_language; }

// Only the pointer is kept, and UrlOpenA reads it at each call.
void UrlTestSetOpener(const char* program) { s_opener = program ? program : "xdg-open"; }
