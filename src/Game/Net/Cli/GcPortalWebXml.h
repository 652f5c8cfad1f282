// The web login's XML: a minimal reader over reply bytes, which come from the network and
// may be anything, and the escaping of text written into requests. The reader walks tags
// ('<', an optional '/', the name up to a blank, '/' or '>', then to the closing '>'),
// skips declarations and comments, and finds an element's end by counting nested elements
// of the same name. Element texts are handed out raw; PortalXmlDecode turns the five
// predefined entities back into characters. No state: any thread.
#pragma once

#include <cstdint>

template <typename T>
class Array;
struct PortalWebError;

// One wanted child of the reply's root: name in; text (pointing into the reply, not
// terminated) and its length out. text stays null when no child has the name.
struct PortalXmlParam {
    const char* name;
    const char* text;
    uint32_t chars;
};

// Requires the root element to be named "Reply" (any case), then records for each param
// the text of the last child element with exactly that name. False, with every text null,
// when the root is not a complete "Reply" element. Fatal: a null name ("params[i].name").
bool PortalXmlFindElements(const char* xml, uint32_t bytes, PortalXmlParam* params, uint32_t count);

// When the first element is named "Error" (any case): reads its attributes "code",
// "server", "module" and "line", in any order, each only when its whole value is a C
// number (base 0), into the fields of *error (others are left alone), and returns true.
bool PortalXmlReadError(const char* xml, uint32_t bytes, PortalWebError* error);

// The game-account list: for each child "Row" of the root (any name, any case), the
// text of its first child "Alias" (any case). False when the root cannot be read.
typedef void (*PortalXmlAliasFunc)(void* context, const char* text, uint32_t chars);
bool PortalXmlForEachAlias(const char* xml, uint32_t bytes, PortalXmlAliasFunc func, void* context);

// Writes text with "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" undone, terminated, into
// dst. False when it did not fit (dst then holds what fitted).
bool PortalXmlDecode(const char* text, uint32_t chars, char* dst, uint32_t dstChars);
// Appends text with '&', '<', '>', '"' and '\'' escaped; the array stays terminated.
void PortalXmlAppendEscaped(Array<char>* out, const char* text);
// The most characters PortalXmlAppendEscaped writes for chars characters of text.
constexpr uint32_t PortalXmlEscapedSize(uint32_t chars) { return 6 * chars; }
