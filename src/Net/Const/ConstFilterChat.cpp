// The chat filter's matcher, its table files and the builder that writes them.
#include "Base/Rtl/Byte.h"
#include "Net/Const/ConstFilterChat.h"

#include <mutex>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

namespace {

constexpr uint32_t CHAT_FILTER_SLOTS = CHAT_FILTER_MAX_WORD + 1;
constexpr uint32_t CHAT_FILTER_HEADER_BYTES = 4;
constexpr uint32_t CHAT_FILTER_NODE_BYTES = 10;
constexpr uint32_t CHAT_FILTER_NO_END = 0xFFFFFFFF;

struct FilterRec {
    char16_t ch;
    uint16_t firstChild;
    uint16_t childCount;
    uint8_t level[CHAT_FILTER_LEVELS];
};

struct Range {
    uint32_t first;
    uint32_t count;
};

std::mutex s_lock;
Array<FilterRec> s_nodes;  // under s_lock
uint32_t s_rootCount;
bool s_loaded;

// Half-width katakana U+FF66 to U+FF9F as hiragana; the sound marks stay marks (U+FF70, the
// long-vowel bar, is read as the semi-voiced mark, and U+FF82 as the small tsu).
constexpr char16_t HALF_WIDTH_KANA[] = {
    u'を', u'ぁ', u'ぃ', u'ぅ', u'ぇ', u'ぉ', u'ゃ', u'ゅ', u'ょ', u'っ', u'゜', u'あ', u'い', u'う', u'え',
    u'お', u'か', u'き', u'く', u'け', u'こ', u'さ', u'し', u'す', u'せ', u'そ', u'た', u'ち', u'っ', u'て',
    u'と', u'な', u'に', u'ぬ', u'ね', u'の', u'は', u'ひ', u'ふ', u'へ', u'ほ', u'ま', u'み', u'む', u'め',
    u'も', u'や', u'ゆ', u'よ', u'ら', u'り', u'る', u'れ', u'ろ', u'わ', u'ん', u'゛', u'゜',
};
static_assert(arrsize(HALF_WIDTH_KANA) == 0xFF9F - 0xFF66 + 1, "one entry per half-width katakana");

char16_t ChatFilterNormalize(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = (char16_t)(c - 0xFEE0);
    if (c <= 0xFF) {
        if (c >= 'A' && c <= 'Z') return (char16_t)(c + ('a' - 'A'));
        if ((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
            (c >= 0x7B && c <= 0xBF))
            return u' ';
        return c;
    }
    if ((c >= 0x3000 && c <= 0x301F) || (c >= 0x2010 && c <= 0x2670) || (c >= 0xFF61 && c <= 0xFF65)) return u' ';
    if (c >= 0x30A1 && c <= 0x30F6) return (char16_t)(c - 0x60);
    if (c >= 0xFF66 && c <= 0xFF9F) return HALF_WIDTH_KANA[c - 0xFF66];
    return c;
}

// The child of `range` holding ch, or null.
const FilterRec* ChatFilterFind(Range range, char16_t ch) {
    uint32_t lo = range.first, hi = range.first + range.count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        const FilterRec& node = s_nodes[mid];
        if (node.ch == ch) return &node;
        if (node.ch < ch) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

// Checks every rule of a table file and decodes it into *nodes; the text names the broken
// rule, or is null.
const char16_t* ChatFilterParse(const uint8_t* data, uint32_t bytes, Array<FilterRec>* nodes, uint32_t* rootCount) {
    if (!data || bytes < CHAT_FILTER_HEADER_BYTES) return u"no header";
    uint32_t count = ByteLoadLe16(data);
    uint32_t roots = ByteLoadLe16(data + 2);
    if (bytes != CHAT_FILTER_HEADER_BYTES + count * CHAT_FILTER_NODE_BYTES) return u"size does not match the nodes";
    if (roots > count) return u"more roots than nodes";
    nodes->SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + CHAT_FILTER_HEADER_BYTES + i * CHAT_FILTER_NODE_BYTES;
        FilterRec& node = (*nodes)[i];
        node.ch = ByteLoadLe16(p);
        node.firstChild = ByteLoadLe16(p + 2);
        node.childCount = ByteLoadLe16(p + 4);
        for (uint32_t level = 0; level < CHAT_FILTER_LEVELS; ++level) {
            node.level[level] = p[6 + level];
            if (node.level[level] >= CHAT_FILTER_ACTIONS) return u"unknown action";
        }
        if (p[9]) return u"reserved byte set";
        // The matcher looks up the terminator and never a space: such a node could not
        // close its match.
        if (!node.ch || node.ch == u' ') return u"unmatchable character";
        if ((uint32_t)node.firstChild + node.childCount > count) return u"children out of range";
    }
    // Walk the tree level by level from the root's children: each node is reached once,
    // no deeper than the longest word, and each range is sorted.
    Array<uint8_t> seen;
    seen.SetCount(count);
    if (count) MemZero(seen.Ptr(), count);
    Array<Range> level, next;
    level.Add(Range{0, roots});
    uint32_t reached = 0;
    for (uint32_t depth = 1; level.Count(); ++depth) {
        next.SetCount(0);
        for (uint32_t r = 0; r < level.Count(); ++r) {
            Range range = level[r];
            for (uint32_t i = range.first; i < range.first + range.count; ++i) {
                if (seen[i]) return u"a node under two parents";
                seen[i] = 1;
                ++reached;
                if (i > range.first && (*nodes)[i - 1].ch >= (*nodes)[i].ch) return u"children not sorted";
                if ((*nodes)[i].childCount) {
                    if (depth == CHAT_FILTER_MAX_WORD) return u"word too long";
                    next.Add(Range{(*nodes)[i].firstChild, (*nodes)[i].childCount});
                }
            }
        }
        level.SetCount(next.Count());
        for (uint32_t r = 0; r < next.Count(); ++r) level[r] = next[r];
    }
    if (reached != count) return u"unreachable nodes";
    *rootCount = roots;
    return nullptr;
}

void ChatFilterLoadBuiltIn() {
    Array<uint8_t> file;
    ChatFilterBuild(CHAT_FILTER_WORDS, CHAT_FILTER_WORD_COUNT, &file);
    const char16_t* broken = ChatFilterParse(file.Ptr(), file.Count(), &s_nodes, &s_rootCount);
    ASSERT_TEXT(!broken, "the built-in chat filter list is a valid table");
    s_loaded = true;
}

// One match in progress: where it started and how far the tree has followed it.
struct Slot {
    uint32_t start;
    uint32_t matchEnd;  // one past the last masked character, or CHAT_FILTER_NO_END
    Range range;
    bool wordStart;     // the match began at the start of a word
    bool crossedSpace;  // a space lies between its start and here
};

// Ends a match: its characters are masked, the spaces it crossed stay.
void ChatFilterClose(const Slot& slot, char16_t* text, const char16_t* normal) {
    if (slot.matchEnd == CHAT_FILTER_NO_END) return;
    for (uint32_t i = slot.start; i < slot.matchEnd; ++i)
        if (normal[i] != u' ') text[i] = u'-';
}

bool ChatFilterMatches(uint32_t action, const Slot& slot, char16_t next) {
    switch (action) {
        case CHAT_FILTER_NONE: return false;
        case CHAT_FILTER_WHOLE_WORD: return (!next || next == u' ') && slot.wordStart && !slot.crossedSpace;
        case CHAT_FILTER_WORD_START: return slot.wordStart && !slot.crossedSpace;
        case CHAT_FILTER_IN_WORD: return !slot.crossedSpace;
        case CHAT_FILTER_ANYWHERE: return true;
        default: FATAL_SWITCH(action);
    }
}

}  // namespace

void ChatFilterCheck(char16_t* text, uint32_t level) {
    if (!level || level > CHAT_FILTER_LEVELS) return;
    uint32_t filterLevelIndex = level - 1;
    ASSERT_TEXT(filterLevelIndex < CHAT_FILTER_LEVELS, "filterLevelIndex < marrsize(FilterRec, level)");
    std::lock_guard<std::mutex> hold(s_lock);
    if (!s_loaded) ChatFilterLoadBuiltIn();
    uint32_t length = StrLen(text);
    Array<char16_t> normal;
    normal.SetCount(length + 1);
    for (uint32_t i = 0; i <= length; ++i) normal[i] = ChatFilterNormalize(text[i]);

    Slot slots[CHAT_FILTER_SLOTS];
    uint32_t oldest = 0, open = 0;  // the open slots are a ring from `oldest`
    bool wordStart = true;
    for (uint32_t p = 0; p <= length; ++p) {
        char16_t ch = normal[p];
        if (ch == u' ') {
            wordStart = true;
            for (uint32_t k = 0; k < open; ++k) slots[(oldest + k) % CHAT_FILTER_SLOTS].crossedSpace = true;
            continue;
        }
        if (open == CHAT_FILTER_SLOTS) {
            ChatFilterClose(slots[oldest], text, normal.Ptr());
            oldest = (oldest + 1) % CHAT_FILTER_SLOTS;
            --open;
        }
        slots[(oldest + open++) % CHAT_FILTER_SLOTS] =
            Slot{p, CHAT_FILTER_NO_END, Range{0, s_rootCount}, wordStart, false};
        wordStart = false;
        // Slots close in any order; the survivors are packed back into the ring in order.
        uint32_t kept = 0;
        for (uint32_t k = 0; k < open; ++k) {
            Slot slot = slots[(oldest + k) % CHAT_FILTER_SLOTS];
            const FilterRec* node = ChatFilterFind(slot.range, ch);
            if (!node) {
                ChatFilterClose(slot, text, normal.Ptr());
                continue;
            }
            slot.range = Range{node->firstChild, node->childCount};
            // The terminator is never a node, so a found node is not at the end.
            if (ChatFilterMatches(node->level[filterLevelIndex], slot, normal[p + 1])) slot.matchEnd = p + 1;
            slots[(oldest + kept++) % CHAT_FILTER_SLOTS] = slot;
        }
        open = kept;
    }
}

bool ChatFilterLoad(const uint8_t* data, uint32_t bytes) {
    Array<FilterRec> nodes;
    uint32_t roots = 0;
    const char16_t* broken = ChatFilterParse(data, bytes, &nodes, &roots);
    if (broken) {
        LogMsg(LOG_ERROR, u"Chat filter table refused: %s", broken);
        return false;
    }
    std::lock_guard<std::mutex> hold(s_lock);
    s_nodes.SetCount(nodes.Count());
    for (uint32_t i = 0; i < nodes.Count(); ++i) s_nodes[i] = nodes[i];
    s_rootCount = roots;
    s_loaded = true;
    return true;
}

namespace {

// A node of the table being built, and the words below it (sorted, all sharing its prefix).
struct BuildGroup {
    uint32_t parent;  // node index, or CHAT_FILTER_NO_END for the root
    uint32_t first;   // sorted word positions [first, last)
    uint32_t last;
    uint32_t depth;  // characters of the shared prefix
};

void ChatFilterPut16(Array<uint8_t>* out, uint32_t value) { ByteStoreLe16(out->AddRaw(2), (uint16_t)value); }

}  // namespace

void ChatFilterBuild(const ChatFilterWord* words, uint32_t count, Array<uint8_t>* out) {
    Array<const ChatFilterWord*> sorted;
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t* text = words[i].text;
        uint32_t length = StrLen(text);
        ASSERT_TEXT(length && length <= CHAT_FILTER_MAX_WORD, "a filter word has 1 to 16 characters");
        for (uint32_t c = 0; c < length; ++c)
            ASSERT_TEXT(ChatFilterNormalize(text[c]) == text[c] && text[c] != u' ', "a filter word is normalised");
        for (uint32_t level = 0; level < CHAT_FILTER_LEVELS; ++level)
            ASSERT_TEXT(words[i].action[level] < CHAT_FILTER_ACTIONS, "a filter action is known");
        // Kept in order by insertion: the lists are short and built once.
        uint32_t at = sorted.Count();
        sorted.Add(&words[i]);
        while (at && StrCmp(sorted[at - 1]->text, text) > 0) {
            sorted[at] = sorted[at - 1];
            --at;
        }
        sorted[at] = &words[i];
        ASSERT_TEXT(!at || StrCmp(sorted[at - 1]->text, text), "a filter word is listed once");
    }

    Array<FilterRec> nodes;
    Array<BuildGroup> groups;
    groups.Add(BuildGroup{CHAT_FILTER_NO_END, 0, sorted.Count(), 0});
    uint32_t roots = 0;
    for (uint32_t g = 0; g < groups.Count(); ++g) {
        BuildGroup group = groups[g];
        uint32_t firstChild = nodes.Count();
        uint32_t w = group.first;
        if (w < group.last && StrLen(sorted[w]->text) == group.depth) ++w;  // the parent's own word
        while (w < group.last) {
            char16_t ch = sorted[w]->text[group.depth];
            uint32_t end = w;
            while (end < group.last && sorted[end]->text[group.depth] == ch) ++end;
            FilterRec node = {ch, 0, 0, {0, 0, 0}};
            if (StrLen(sorted[w]->text) == group.depth + 1) MemCopy(node.level, sorted[w]->action, sizeof(node.level));
            uint32_t index = nodes.Add(node);
            if (end - w > 1 || StrLen(sorted[w]->text) > group.depth + 1)
                groups.Add(BuildGroup{index, w, end, group.depth + 1});
            w = end;
        }
        uint32_t children = nodes.Count() - firstChild;
        if (group.parent == CHAT_FILTER_NO_END) {
            roots = children;
        } else {
            nodes[group.parent].firstChild = (uint16_t)firstChild;
            nodes[group.parent].childCount = (uint16_t)children;
        }
    }
    ASSERT_TEXT(nodes.Count() <= 0xFFFF, "the chat filter table has at most 65535 nodes");
    out->SetCount(0);
    ChatFilterPut16(out, nodes.Count());
    ChatFilterPut16(out, roots);
    for (uint32_t i = 0; i < nodes.Count(); ++i) {
        ChatFilterPut16(out, nodes[i].ch);
        ChatFilterPut16(out, nodes[i].firstChild);
        ChatFilterPut16(out, nodes[i].childCount);
        for (uint8_t action : nodes[i].level) out->Add(action);
        out->Add(0);
    }
}
