/*
 * Turns source text into a tree of nodes and reads typed values back out of it. The parser splits
 * each line into words and hangs the resulting node under the innermost open block, tracked by a
 * stack of node pointers. Values stay strings until an accessor converts them, so a bad number
 * surfaces when it is read, not when the text is parsed. Each node carries its place, which
 * accessor errors put before their message.
 */
#include "CntSource.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

const CntNode* CntNode::Find(const std::string& child) const {
    for (const CntNode& c : children)
        if (c.key == child) return &c;
    return nullptr;
}

const CntNode& CntNode::Need(const std::string& child) const {
    const CntNode* c = Find(child);
    if (!c) Fail("needs a '" + child + "' line");
    return *c;
}

// The pointers lead into this node's own children, in source order, and hold only while the node
// lives and its child list is unchanged.
std::vector<const CntNode*> CntNode::All(const std::string& child) const {
    std::vector<const CntNode*> out;
    for (const CntNode& c : children)
        if (c.key == child) out.push_back(&c);
    return out;
}

double CntNode::Num(size_t i) const {
    const std::string& s = Str(i);
    char* end = nullptr;
    double v;
    // The prefix is skipped by hand and the minus applied afterwards, so -0x10 reads 10 as
    // hexadecimal and gives -16.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        v = (double)strtoull(s.c_str() + 2, &end, 16);
    else if (s.size() > 3 && s[0] == '-' && s[1] == '0' && (s[2] == 'x' || s[2] == 'X'))
        v = -(double)strtoull(s.c_str() + 3, &end, 16);
    else
        v = strtod(s.c_str(), &end);
    if (!end || *end) Fail("value " + std::to_string(i + 1) + " ('" + s + "') is not a number");
    return v;
}

uint32_t CntNode::U32(size_t i) const {
    double v = Num(i);
    // The range tests come first because casting an out-of-range double to an integer is
    // undefined. The round trip then rejects fractions: 1.5 becomes 1 and no longer matches.
    if (v < 0 || v > 4294967295.0 || v != (double)(uint64_t)v) Fail("value " + std::to_string(i + 1) + " is not a u32");
    return (uint32_t)v;
}

int32_t CntNode::I32(size_t i) const {
    double v = Num(i);
    // 0xFFFFFFFF is refused here, as Num gives 4294967295 for it and not -1.
    if (v < -2147483648.0 || v > 2147483647.0 || v != (double)(int64_t)v)
        Fail("value " + std::to_string(i + 1) + " is not an i32");
    return (int32_t)v;
}

const std::string& CntNode::Str(size_t i) const {
    if (i >= values.size()) Fail("needs at least " + std::to_string(i + 1) + " values");
    return values[i];
}

double CntNode::NumOr(const std::string& child, double fallback) const {
    const CntNode* c = Find(child);
    // The fallback covers only an absent child; one present without a value still throws through
    // Str.
    return c ? c->Num(0) : fallback;
}

uint32_t CntNode::U32Or(const std::string& child, uint32_t fallback) const {
    const CntNode* c = Find(child);
    return c ? c->U32(0) : fallback;
}

double CntNode::Pair(const std::string& name, double fallback) const {
    // Names are matched at even positions only: in "a 1 b 2", b is found at index 2 and its value
    // read at 3.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        if (values[i] == name) return Num(i + 1);
    if (values.size() % 2) Fail("needs name and value pairs");
    return fallback;
}

void CntNode::Fail(const std::string& message) const { throw CntSourceError(where + ": '" + key + "' " + message); }

CntNode CntSourceParse(const std::string& text, const std::string& name) {
    CntNode root;
    root.where = name;
    std::vector<CntNode*> open = {&root};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = name + ":" + std::to_string(number);
        std::vector<std::string> words;
        for (size_t i = 0; i < line.size();) {
            const char c = line[i];
            if (c == '#') break;
            // CntReadFile reads in binary, so the carriage return of a CRLF line end can arrive
            // here and counts as blank.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            if (c == '"') {
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos) throw CntSourceError(where + ": unterminated string");
                words.push_back(line.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            // A quote is not among the stops, so one inside a word stays as text, while "#" ends
            // the word even without a space before it.
            size_t end = line.find_first_of(" \t\r#", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
        if (words.empty()) continue;
        if (words.size() == 1 && words[0] == "}") {
            if (open.size() == 1) throw CntSourceError(where + ": '}' closes no block");
            open.pop_back();
            continue;
        }
        // "key values { child line }" on one line: a block of that one child line.
        std::vector<std::string> inner;
        const auto brace = std::find(words.begin(), words.end(), "{");
        // For "a 1 { b 2 }" inner becomes "b 2" and words shrinks to "a 1 {", so the checks below
        // treat both block styles alike.
        if (brace != words.end() && brace + 1 != words.end()) {
            if (words.back() != "}" || brace + 2 == words.end()) throw CntSourceError(where + ": a one-line block needs a child line and '}'");
            inner.assign(brace + 1, words.end() - 1);
            words.erase(brace + 1, words.end());
        }
        for (const std::string& w : inner)
            if (w == "{" || w == "}") throw CntSourceError(where + ": a one-line block holds one child line");
        const bool opens = words.back() == "{";
        if (opens) words.pop_back();
        if (words.empty()) throw CntSourceError(where + ": a block needs a key");
        for (const std::string& w : words)
            if (w == "{" || w == "}") throw CntSourceError(where + ": '" + w + "' stands only at a line's end");
        CntNode node;
        node.key = words[0];
        node.values.assign(words.begin() + 1, words.end());
        node.where = where;
        if (!inner.empty()) {
            CntNode child;
            child.key = inner[0];
            child.values.assign(inner.begin() + 1, inner.end());
            child.where = where;
            node.children.push_back(std::move(child));
        }
        open.back()->children.push_back(std::move(node));
        // This pointer into a vector stays valid because the open node remains its parent's last
        // child: the parent's list grows again only after a "}" has popped it.
        if (opens && inner.empty()) open.push_back(&open.back()->children.back());
    }
    if (open.size() != 1) throw CntSourceError(name + ": a block is not closed");
    return root;
}

std::vector<uint8_t> CntReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CntSourceError(path + ": cannot be read");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CntNode CntSourceLoad(const std::string& path) {
    std::vector<uint8_t> bytes = CntReadFile(path);
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return CntSourceParse(std::string(bytes.begin(), bytes.end()), name);
}
