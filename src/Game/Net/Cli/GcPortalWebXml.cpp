/*
 * Reads the gate's XML replies in place and escapes text for the requests. XmlNextTag scans for
 * tags, XmlFirstElement and XmlFindEnd pair them into elements, and XmlForEachChild walks the
 * children for the public search functions. What these hand out are raw pointer ranges into the
 * caller's reply, neither copied nor terminated, so they last no longer than that buffer.
 * PortalXmlDecode turns such a range into plain text, and PortalXmlAppendEscaped does the reverse
 * with the same entity table.
 */
#include "Game/Net/Cli/GcPortalWebXml.h"

#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcPortalWeb.h"

namespace {

struct XmlTag {
    const char* start;  // the '<'
    const char* end;    // past the '>'
    const char* name;
    uint32_t nameChars;
    const char* attrs;  // from after the name to before the '>' (or "/>")
    const char* attrsEnd;
    bool closing;  // "</name>"
    bool empty;    // "<name/>": no content, no end tag
};

bool XmlIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length test comes before each compare, so memcmp does not read past end.
const char* XmlFind(const char* p, const char* end, const char* what) {
    size_t length = strlen(what);
    for (; end - p >= (ptrdiff_t)length; ++p) {
        if (!memcmp(p, what, length)) return p;
    }
    return nullptr;
}

// The next complete tag at or after p, passing over "<?...?>", "<!...>" and comments.
bool XmlNextTag(const char* p, const char* end, XmlTag* tag) {
    for (;;) {
        p = (const char*)memchr(p, '<', (size_t)(end - p));
        if (!p) return false;
        const char* q = p + 1;
        if (q < end && (*q == '?' || *q == '!')) {
            // A comment is searched for its full end mark, so a '>' inside it does not end it.
            // Moving close by 2 puts it on the final '>', the same place the plain search below
            // finds, and p continues one past it in both cases.
            const char* close = end - q >= 3 && !memcmp(q, "!--", 3) ? XmlFind(q + 3, end, "-->") : nullptr;
            if (close) close += 2;
            else close = (const char*)memchr(q, '>', (size_t)(end - q));
            if (!close) return false;
            p = close + 1;
            continue;
        }
        tag->start = p;
        tag->closing = q < end && *q == '/';
        if (tag->closing) ++q;
        tag->name = q;
        while (q < end && !XmlIsBlank(*q) && *q != '>' && *q != '/') ++q;
        tag->nameChars = (uint32_t)(q - tag->name);
        const char* close = (const char*)memchr(q, '>', (size_t)(end - q));
        if (!close) return false;
        tag->attrs = q;
        tag->attrsEnd = close;
        // In "NoSync /" between the angle brackets, the character before '>' is the slash, so the
        // tag is empty and attrsEnd steps back to leave the slash out.
        tag->empty = !tag->closing && close > q && close[-1] == '/';
        if (tag->empty) --tag->attrsEnd;
        tag->end = close + 1;
        return true;
    }
}

// Lengths are compared first because the tag's name is not zero-terminated.
bool XmlNameIs(const XmlTag& tag, const char* name, bool caseless) {
    uint32_t length = StrLenA(name);
    if (tag.nameChars != length) return false;
    return caseless ? !StrCmpIA(tag.name, name, length) : !memcmp(tag.name, name, length);
}

// The end tag that closes the element opened by `open`, searched from its content on;
// elements of the same name nested inside it are counted.
bool XmlFindEnd(const XmlTag& open, const char* end, XmlTag* close) {
    // For a Row that holds another Row, the depth goes 1, 2, 1, 0, and the tag that brings it to 0
    // is the match. Tags of other names are passed over, and the names must agree in case.
    uint32_t depth = 1;
    for (const char* p = open.end; XmlNextTag(p, end, close); p = close->end) {
        if (close->nameChars != open.nameChars || memcmp(close->name, open.name, open.nameChars)) continue;
        if (close->closing) {
            if (!--depth) return true;
        } else if (!close->empty) {
            ++depth;
        }
    }
    return false;
}

// An element: its opening tag and its content.
struct XmlElement {
    XmlTag tag;
    const char* content;
    const char* contentEnd;
};

// The first element of [p, end); false when there is none or it is not closed.
bool XmlFirstElement(const char* p, const char* end, XmlElement* element) {
    XmlTag tag;
    for (; XmlNextTag(p, end, &tag); p = tag.end) {
        // An end tag without a start is skipped rather than treated as an error.
        if (tag.closing) continue;
        element->tag = tag;
        // An empty element keeps this zero-length content just past its tag.
        element->content = element->contentEnd = tag.end;
        if (tag.empty) return true;
        XmlTag close;
        if (!XmlFindEnd(tag, end, &close)) return false;
        element->contentEnd = close.start;
        return true;
    }
    return false;
}

// Each child element of parent in order, while visit returns true. A child that is not
// closed ends the walk.
template <typename Visit>
void XmlForEachChild(const XmlElement& parent, Visit visit) {
    XmlElement child;
    for (const char* p = parent.content; XmlFirstElement(p, parent.contentEnd, &child);) {
        if (!visit(child)) return;
        // For an element with content this is the '<' of its end tag, which the next step reads
        // and passes.
        p = child.tag.empty ? child.tag.end : child.contentEnd;
        // Past the child's end tag.
        XmlTag close;
        if (!child.tag.empty && XmlNextTag(p, parent.contentEnd, &close)) p = close.end;
    }
}

bool XmlRoot(const char* xml, uint32_t bytes, XmlElement* root) {
    return xml && XmlFirstElement(xml, xml + bytes, root);
}

// A C number in base 0 filling the whole value, into *out; false leaves *out alone.
template <typename T>
bool XmlReadNumber(const char* value, uint32_t chars, bool isSigned, T* out) {
    char text[32];
    // Leaves room for the terminator, so at most 31 characters are accepted.
    if (!chars || chars >= sizeof(text)) return false;
    memcpy(text, value, chars);
    text[chars] = 0;
    const char* stop = nullptr;
    uint32_t number = isSigned ? (uint32_t)StrToIntA(text, &stop, 0) : StrToUnsignedA(text, &stop, 0);
    // Parsing must stop exactly at the end: "0x1F" gives 31, while "12abc" stops after two
    // characters and is rejected.
    if (stop != text + chars) return false;
    *out = (T)number;
    return true;
}

}  // namespace

bool PortalXmlFindElements(const char* xml, uint32_t bytes, PortalXmlParam* params, uint32_t count) {
    // Cleared before the reply is looked at, so a name that is not found, or a reply that is
    // refused, leaves a null text.
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_TEXT(params[i].name, "params[i].name");
        params[i].text = nullptr;
        params[i].chars = 0;
    }
    XmlElement root;
    // The root may be written in any case, but the child names below must match exactly. True says
    // the root was right, not that the children were found.
    if (!XmlRoot(xml, bytes, &root) || !XmlNameIs(root.tag, "Reply", true)) return false;
    XmlForEachChild(root, [&](const XmlElement& child) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!XmlNameIs(child.tag, params[i].name, false)) continue;
            // The content is stored still escaped, and a later child of the same name replaces an
            // earlier one.
            params[i].text = child.content;
            params[i].chars = (uint32_t)(child.contentEnd - child.content);
        }
        return true;
    });
    return true;
}

bool PortalXmlReadError(const char* xml, uint32_t bytes, PortalWebError* error) {
    XmlTag tag;
    // The first tag must open an Error element. Fields whose attribute is missing or not a number
    // keep the caller's values.
    if (!xml || !XmlNextTag(xml, xml + bytes, &tag) || tag.closing || !XmlNameIs(tag, "Error", true)) return false;
    const char* p = tag.attrs;
    const char* end = tag.attrsEnd;
    while (p < end) {
        while (p < end && XmlIsBlank(*p)) ++p;
        const char* name = p;
        while (p < end && !XmlIsBlank(*p) && *p != '=') ++p;
        uint32_t nameChars = (uint32_t)(p - name);
        while (p < end && XmlIsBlank(*p)) ++p;
        if (p == end || *p != '=') {
            if (p < end) ++p;  // a word without a value
            continue;
        }
        ++p;
        while (p < end && XmlIsBlank(*p)) ++p;
        const char* value = p;
        // A quoted value runs to the next quote and may hold blanks; an unquoted one ends at a
        // blank. So code = 17 and code="17" both give 17.
        if (p < end && *p == '"') {
            value = ++p;
            while (p < end && *p != '"') ++p;
        } else {
            while (p < end && !XmlIsBlank(*p)) ++p;
        }
        uint32_t valueChars = (uint32_t)(p - value);
        if (p < end && *p == '"') ++p;
        auto is = [&](const char* want) { return nameChars == StrLenA(want) && !memcmp(name, want, nameChars); };
        if (is("code")) XmlReadNumber(value, valueChars, true, &error->code);
        else if (is("server")) XmlReadNumber(value, valueChars, false, &error->server);
        else if (is("module")) XmlReadNumber(value, valueChars, false, &error->module);
        else if (is("line")) XmlReadNumber(value, valueChars, true, &error->line);
    }
    return true;
}

// The root's name is not checked, and a reply without rows succeeds with no calls. The text passed
// to func is still escaped.
bool PortalXmlForEachAlias(const char* xml, uint32_t bytes, PortalXmlAliasFunc func, void* context) {
    XmlElement root;
    if (!XmlRoot(xml, bytes, &root)) return false;
    XmlForEachChild(root, [&](const XmlElement& row) {
        if (!XmlNameIs(row.tag, "Row", true)) return true;
        XmlForEachChild(row, [&](const XmlElement& field) {
            if (!XmlNameIs(field.tag, "Alias", true)) return true;
            func(context, field.content, (uint32_t)(field.contentEnd - field.content));
            // Ends the walk of this row, so it gives at most one alias; the rows after it are
            // still visited.
            return false;
        });
        return true;
    });
    return true;
}

namespace {

struct XmlEntity {
    const char* text;
    char ch;
};
// Just these five are known; any other reference, such as a numeric one, is copied through
// unchanged.
constexpr XmlEntity XML_ENTITIES[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
};

}  // namespace

bool PortalXmlDecode(const char* text, uint32_t chars, char* dst, uint32_t dstChars) {
    ASSERT(dstChars);
    uint32_t written = 0;
    for (uint32_t i = 0; i < chars;) {
        char ch = text[i];
        uint32_t taken = 1;
        if (ch == '&') {
            for (const XmlEntity& e : XML_ENTITIES) {
                uint32_t length = StrLenA(e.text);
                if (chars - i >= length && !memcmp(text + i, e.text, length)) {
                    ch = e.ch;
                    // The whole entity is skipped, so its result is not decoded again: "&amp;lt;"
                    // becomes "&lt;" and stays that way.
                    taken = length;
                    break;
                }
            }
        }
        // One place is kept for the terminator: "abc" fits 4 characters, while with 3 the result
        // is "ab" and false.
        if (written + 1 >= dstChars) {
            dst[written] = 0;
            return false;
        }
        dst[written++] = ch;
        i += taken;
    }
    dst[written] = 0;
    return true;
}

void PortalXmlAppendEscaped(Array<char>* out, const char* text) {
    // Drops the terminator of the text so far, if there is one, so that the new text joins on
    // directly. A character grows to at most six: "a<b" becomes "a&lt;b".
    if (out->Count() && !*out->Top()) out->SetCount(out->Count() - 1);
    for (const char* p = text; *p; ++p) {
        const char* entity = nullptr;
        for (const XmlEntity& e : XML_ENTITIES) {
            if (e.ch == *p) entity = e.text;
        }
        if (entity) out->Append(entity, StrLenA(entity));
        else out->Add(*p);
    }
    out->Add(0);
}
