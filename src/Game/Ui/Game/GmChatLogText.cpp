/*
 * Rewrites a chat line's marked-up text in passes over the same string. Splitting turns the
 * paragraphs of a guild line into counted runs and leaves the last piece behind a plain "<quote>".
 * Marking takes what follows that tag as the player's part and replaces the tag with counted runs
 * and link anchors, so splitting has to come first. Marking ends by calling the filter pass, which
 * maps the shown characters to their positions in the markup and writes the masked ones back.
 */
#include "Game/Ui/Game/GmChatLogText.h"

#include <cstdarg>

#include "Base/Rtl/Str.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Ui/Game/GmChatMessage.h"

namespace {

constexpr char16_t QUOTE_TAG[] = u"<quote>";
constexpr size_t QUOTE_TAG_CHARS = 7;
constexpr char16_t PARAGRAPH[] = u"<p>";
constexpr uint32_t COMM_TYPE_GUILD = 11;
constexpr uint32_t COMM_TYPE_NO_LINKS_A = 3;
constexpr uint32_t COMM_TYPE_NO_LINKS_B = 12;

// The count is in UTF-16 units and tells the reader how many units to take literally, so a "<" in
// the run opens no tag: "a<b" becomes "<quote=3>a<b".
void AppendQuoted(std::u16string* out, const std::u16string& run) {
    char16_t head[24];
    StrPrintf(head, 24, u"<quote=%d>", (int)run.size());
    *out += head;
    *out += run;
}

void AppendFormat(std::u16string* out, const char16_t* format, ...) {
    char16_t buffer[512];
    va_list args;
    va_start(args, format);
    StrPrintfV(buffer, 512, format, args);
    va_end(args);
    *out += buffer;
}

// Positions of the characters a marked-up text shows: outside tags, inside quoted runs.
std::vector<size_t> ShownPositions(const std::u16string& text) {
    // Holds indices into the marked-up text in ascending order. For "<a=2>x</a><quote=2><b" they
    // are 5, 19 and 20: the x, then the "<" and "b" that the run makes literal.
    std::vector<size_t> shown;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'<') {
            shown.push_back(i++);
            continue;
        }
        const size_t close = text.find(u'>', i);
        if (close == std::u16string::npos) break;  // an unclosed tag shows nothing
        const std::u16string tag = text.substr(i, close + 1 - i);
        i = close + 1;
        // A plain tag has no count, so its run reaches to the end of the text and later tags in it
        // are shown as characters.
        if (tag == QUOTE_TAG) {
            for (; i < text.size(); ++i) shown.push_back(i);
        } else if (tag.compare(0, 7, u"<quote=") == 0) {
            size_t n = 0;
            // Starts behind "<quote=" and stops before the closing ">".
            for (size_t k = 7; k + 1 < tag.size() && tag[k] >= u'0' && tag[k] <= u'9'; ++k)
                n = n * 10 + (tag[k] - u'0');
            // The bound on i keeps a count larger than the remaining text from running past the
            // end.
            for (size_t k = 0; k < n && i < text.size(); ++k) shown.push_back(i++);
        }
    }
    return shown;
}

}  // namespace

void GmChatLogSplitParagraphs(std::u16string* text, uint32_t commType) {
    const size_t at = text->find(QUOTE_TAG);
    if (at == std::u16string::npos) return;
    std::u16string out = text->substr(0, at);
    std::u16string rest = text->substr(at + QUOTE_TAG_CHARS);
    // With type 11, "G: <quote>hi<p>you" becomes "G: <quote=2>hi<quote>you". For other types a
    // "<p>" stays in the text as ordinary characters.
    if (commType == COMM_TYPE_GUILD) {
        size_t cut;
        while ((cut = rest.find(PARAGRAPH)) != std::u16string::npos) {
            AppendQuoted(&out, rest.substr(0, cut));
            rest.erase(0, cut + 3);
        }
    }
    if (!rest.empty()) {
        out += QUOTE_TAG;
        out += rest;
    }
    *text = out;
}

std::vector<GmChatLogLink> GmChatLogMarkLinks(std::u16string* text, uint32_t commType,
                                              const GmChatLogTextHooks& hooks) {
    std::vector<GmChatLogLink> links;
    const size_t at = text->find(QUOTE_TAG);
    if (at == std::u16string::npos) return links;
    std::u16string out = text->substr(0, at);
    const std::u16string player = text->substr(at + QUOTE_TAG_CHARS);
    // start is the first unit of the player's part not yet written to out. It moves only once a
    // link is complete, so leaving the loop early loses nothing: the text from start on is quoted
    // after it.
    size_t start = 0;
    uint32_t linkId = GM_CHAT_LOG_FIRST_TEMPLATE_LINK;
    while (commType != COMM_TYPE_NO_LINKS_A && commType != COMM_TYPE_NO_LINKS_B) {
        const size_t open = player.find(u'[', start);
        if (open == std::u16string::npos) break;
        const size_t semi = player.find(u';', open + 1);
        if (semi == std::u16string::npos) break;
        const size_t close = player.find(u']', semi + 1);
        // An empty name or an empty code makes no link.
        if (close == std::u16string::npos || semi == open + 1 || close == semi + 1) break;
        GmChatLogLink link;
        link.linkId = linkId;
        link.code = player.substr(semi + 1, close - semi - 1);
        // The code is checked before anything is appended to out, so a rejected one leaves no
        // half-written anchor.
        link.templateType = hooks.templateType(link.code.c_str());
        if (link.templateType >= ACCOUNT_TEMPLATE_TYPES) break;
        link.name = player.substr(open + 1, semi - open - 1);
        hooks.filter(link.name.data(), hooks.filterLevel);
        // The filter may have put a terminator at the front to suppress the name. Cutting the
        // string there keeps the count written below equal to the units appended.
        link.name.resize(StrLen(link.name.c_str()));
        const std::u16string disclaimer = hooks.disclaimer(link.templateType, hooks.context);
        AppendQuoted(&out, player.substr(start, open - start));
        AppendFormat(&out, u"<a=%u color=@Quest>[%s</a>", linkId, disclaimer.c_str());
        AppendFormat(&out, u"<a=%u color=%u><quote=%d>", linkId, GmChatTextColor(commType), (int)link.name.size());
        // The name is appended directly, after its count, so it never passes through the fixed
        // buffer of AppendFormat.
        out += link.name;
        out += u"</a>";
        AppendFormat(&out, u"<a=%u color=@Quest>]</a>", linkId);
        links.push_back(std::move(link));
        ++linkId;
        start = close + 1;
    }
    if (start < player.size()) AppendQuoted(&out, player.substr(start));
    *text = out;
    // Runs last, when the codes are already copied into links, so masking cannot damage a code.
    GmChatLogFilterShown(text, hooks);
    return links;
}

void GmChatLogFilterShown(std::u16string* text, const GmChatLogTextHooks& hooks) {
    const std::vector<size_t> shown = ShownPositions(*text);
    if (shown.empty()) return;
    std::u16string plain;
    plain.reserve(shown.size());
    // plain[k] is the character at shown[k]; the write-back below relies on this pairing and on
    // the filter keeping the length.
    for (size_t i : shown) plain += (*text)[i];
    // A filter's words must not match the program's own tags ("color", "quote"), and a match
    // that runs across two runs must still be found: the filter sees the shown characters
    // as one text.
    for (char16_t& c : plain)
        if (c == 0) c = u' ';
    hooks.filter(plain.data(), hooks.filterLevel);
    // Zeros in the text became spaces above, so a zero at the front can only mean that the filter
    // suppressed the line.
    if (plain.empty() || plain[0] == 0) {
        text->clear();
        return;
    }
    for (size_t k = 0; k < shown.size(); ++k)
        if ((*text)[shown[k]] != 0) (*text)[shown[k]] = plain[k];
}
