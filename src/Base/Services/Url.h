// Web addresses: every address the client shows or opens comes from one table indexed by
// url id, built in the current URL language, so that windows name a destination by number.
// Also URL encoding, the wiki's search addresses and opening an address in the user's
// browser. The table is constant and the language an atomic value: any thread.
#pragma once

#include <cstdint>

constexpr uint32_t URL_ID_NONE = 0;
constexpr uint32_t URL_ID_WIKI_PAGE = 20;  // the wiki page the caller names
constexpr uint32_t URL_IDS = 52;

// --- Building ----------------------------------------------------------------------------

// Writes the address of urlId (8-bit), cut to chars - 1 characters and terminated. The
// page name (never null) names the wiki page of the wiki entries and must be empty for the
// news, fixed and help entries. Fatal: URL_ID_NONE or an id from URL_IDS on, a null page
// name or buffer, chars 0, a page name where none is taken ("!pageName[0]"), and an
// address that depends on the language before UrlSetLanguage ("LANGUAGE_INVALID !=
// language").
void UrlBuild(uint32_t urlId, const char* pageName, uint32_t chars, char* buffer);
// UrlBuild with an empty page name.
void UrlGet(uint32_t urlId, uint32_t dstChars, char* dst);
// The wiki's search address for a text (not empty: "searchText[0]"): its UTF-8 bytes
// URL-encoded after "?search=", as the page name of URL_ID_WIKI_PAGE.
void UrlBuildSearch(const char16_t* searchText, uint32_t dstChars, char* dst);

// URL encoding: ASCII letters, digits and '_' stay, a blank becomes '+', every other byte
// '%' and two upper-case hexadecimal digits. A byte's encoding that does not fit whole in
// dstChars - 1 characters is left out with everything after it; the output is always
// terminated. Fatal: dstChars 0 ("chars").
void UrlEncode(char* dst, uint32_t dstChars, const char* src);
// The room any encoding of src fits in: 3 x its length + 1.
uint32_t UrlEncodeSize(const char* src);

// --- Opening -----------------------------------------------------------------------------

// Opens an address (or a file) in the user's preferred program, without waiting for it;
// whether that worked is not reported. Fatal: an empty address ("url[0]").
void UrlOpenA(const char* url);
void UrlOpen(const char16_t* url);
// Builds the address of urlId into 256 bytes and opens it.
void UrlOpenId(uint32_t urlId);

// --- Language ----------------------------------------------------------------------------

// Sets the language of the addresses (a language id 0 to 10; any other value stores 0) and
// returns the value stored. Until the first call no language is set.
int32_t UrlSetLanguage(int32_t language);
int32_t UrlGetLanguage();  // -1 until set
