#include "Base/Services/Cmd.h"

#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

const char16_t WORD_SEPARATORS[] = u" \"\t\r\n\x1A";
const char16_t SWITCH_SEPARATORS[] = u" \"\t\r\n\x1A-/=:+";
const uint32_t NO_ENTRY = 0xFFFFFFFF;
// Argument files may name argument files this deep. A file that names itself, directly or
// through others or through links, would otherwise recurse until the stack runs out.
const uint32_t FILE_DEPTH_MAX = 16;

class CCmdParser : public CRefObj {
public:
    ~CCmdParser() override {
        for (uint32_t i = 0; i < m_args.Count(); ++i) MemFree(m_args[i].owned);
    }
    Array<CmdArg> m_args;
    Array<uint32_t> m_idMap;       // id -> entry index, for the ids below its count
    Array<uint32_t> m_positional;  // required entries first, then optional ones
    uint32_t m_requiredCount = 0;
};

struct ParseState {
    CCmdParser* parser;
    CmdExtraArgProc extraArg;
    CmdErrorProc error;
    void* userParam;
    uint32_t pending;  // entry waiting for its value in the next word, or NO_ENTRY
    uint32_t positionalUsed;
    // The full paths of the argument files being parsed, outermost first.
    const char16_t* openFiles[FILE_DEPTH_MAX];
    uint32_t openFileCount;
};

CCmdParser* CmdFromHandle(HCmdParser parser) {
    CCmdParser* obj = (CCmdParser*)HandleGet(HandleOf(parser), CMD_PARSER_ACCESS_KEY);
    ASSERT_TEXT(obj, "ptr");
    return obj;
}

uint32_t CmdType(const CmdArg& arg) { return arg.flags & CMD_TYPE_MASK; }

bool CmdIsFlagged(const CmdArg& arg) { return (arg.flags & CMD_KIND_MASK) == CMD_KIND_FLAGGED; }

// Reports an error; messages are formatted into (name + value + 256) characters.
void CmdReport(ParseState* st, uint32_t code, const char16_t* format, const char16_t* a, const char16_t* b) {
    if (!st->error) return;
    uint32_t chars = (a ? StrLen(a) : 0) + (b ? StrLen(b) : 0) + 256;
    char16_t* message = (char16_t*)MEM_ALLOC(chars * sizeof(char16_t));
    StrPrintf(message, chars, format, a, b);
    st->error(message, code, a, b, st->userParam);
    MemFree(message);
}

void CmdAssign(ParseState* st, CmdArg* arg, const char16_t* text) {
    arg->given = 1;
    const char16_t* end = text;
    switch (CmdType(*arg)) {
        case CMD_TYPE_FLAG:
            if (!StrCmp(text, u"+")) arg->value.u = 1;
            else if (!StrCmp(text, u"-")) arg->value.u = 0;
            else if (!text[0]) arg->value.u = (arg->flags & CMD_FLAG_DEFAULT_ON) ? 0 : 1;
            else CmdReport(st, CMD_ERROR_BAD_VALUE, u"Argument %s invalid value: %s", arg->name, text);
            return;
        case CMD_TYPE_FLOAT: arg->value.f = StrToFloat(text, &end); break;
        case CMD_TYPE_INT: arg->value.i = StrToInt(text, &end, 0); break;
        case CMD_TYPE_UNSIGNED: arg->value.u = StrToUnsigned(text, &end, 0); break;
        case CMD_TYPE_STRING:
            MemFree(arg->owned);
            arg->owned = StrDup(text);
            arg->value.s = arg->owned;
            return;
        default: FATAL_SWITCH(argType);
    }
    if (*end) CmdReport(st, CMD_ERROR_BAD_VALUE, u"Argument %s invalid value: %s", arg->name ? arg->name : u"", text);
}

bool CmdNameMatches(const CmdArg& arg, const char16_t* namePart, const char16_t* text, uint32_t chars) {
    if (arg.flags & CMD_FLAG_CASE_SENSITIVE) return !StrCmp(namePart, text, chars);
    return !StrCmpI(namePart, text, chars);
}

uint32_t CmdSharedPrefix(const char16_t* a, const char16_t* b) {
    uint32_t n = 0;
    while (a[n] && b[n] && !StrCmpI(a + n, b + n, 1)) ++n;
    return n;
}

// The flagged entry whose name, from character `skip` on, is the longest prefix of text;
// with `prev`, only entries sharing at least `skip` leading characters with it count.
// *matched receives the characters of text that the match covers.
uint32_t CmdMatchFrom(CCmdParser* p, const char16_t* text, const CmdArg* prev, uint32_t skip, uint32_t* matched) {
    uint32_t best = NO_ENTRY, bestChars = 0;
    uint32_t textChars = StrLen(text);
    for (uint32_t i = 0; i < p->m_args.Count(); ++i) {
        const CmdArg& arg = p->m_args[i];
        if (!CmdIsFlagged(arg) || arg.nameChars <= skip) continue;
        if (prev && CmdSharedPrefix(arg.name, prev->name) < skip) continue;
        uint32_t chars = arg.nameChars - skip;
        if (chars > textChars || !CmdNameMatches(arg, arg.name + skip, text, chars)) continue;
        if (chars == textChars) {  // the whole text: no longer match can exist
            *matched = chars;
            return i;
        }
        if (chars > bestChars) {
            best = i;
            bestChars = chars;
        }
    }
    *matched = bestChars;
    return best;
}

// Matches text against the switch names. After a flag, entries sharing the longest
// leading part with its name are tried first, so a following switch may leave out the
// prefix the two share; shorter shared parts follow and last a fresh match.
uint32_t CmdMatch(CCmdParser* p, const char16_t* text, const CmdArg* prev, uint32_t* matched) {
    if (prev) {
        for (uint32_t skip = prev->nameChars; skip > 0; --skip) {
            uint32_t found = CmdMatchFrom(p, text, prev, skip, matched);
            if (found != NO_ENTRY) return found;
        }
    }
    return CmdMatchFrom(p, text, nullptr, 0, matched);
}

int CmdParseText(ParseState* st, const char16_t* text);

// A word that is not a switch: an argument file, a positional argument or an extra word.
// Returns 0 when the parse must end.
int CmdPlainWord(ParseState* st, const char16_t* word) {
    CCmdParser* p = st->parser;
    if (word[0] == u'@') {
        // A file already being parsed, or one too deep, is refused as one that cannot be
        // opened: the parse ends either way.
        char16_t full[PATH_MAX_CHARS];
        if (!PathFromString(full, word + 1, arrsize(full))) StrCopy(full, word + 1, arrsize(full));
        bool refused = st->openFileCount == FILE_DEPTH_MAX;
        for (uint32_t i = 0; i < st->openFileCount && !refused; ++i) refused = !StrCmp(st->openFiles[i], full);
        if (refused) {
            CmdReport(st, CMD_ERROR_BAD_FILE, u"Invalid file: %s", word + 1, nullptr);
            return 0;
        }
        uint32_t error = 0;
        HFile file = FileOpen(word + 1, FILE_OPEN_READ, &error);
        uint32_t bytes = 0;
        const uint8_t* data = file ? (const uint8_t*)FileLockData(file, &bytes) : nullptr;
        // The file is outside input: one without its byte-order mark is as bad as a
        // missing one, not a broken invariant.
        if (!file || bytes < 2 || data[0] != 0xFF || data[1] != 0xFE) {
            if (file) {
                FileUnlockData(file, data);
                HandleClose(HandleOf(file));
            }
            CmdReport(st, CMD_ERROR_BAD_FILE, u"Invalid file: %s", word + 1, nullptr);
            return 0;
        }
        uint32_t chars = bytes / 2 - 1;
        Array<char16_t> text;
        text.SetCount(chars + 1);
        for (uint32_t i = 0; i < chars; ++i) text[i] = ByteLoadLe16(data + 2 + 2 * i);
        text[chars] = 0;
        FileUnlockData(file, data);
        HandleClose(HandleOf(file));
        st->openFiles[st->openFileCount++] = full;
        int go = CmdParseText(st, text.Ptr());
        --st->openFileCount;
        return go;
    }
    if (st->positionalUsed < p->m_positional.Count()) {
        CmdAssign(st, &p->m_args[p->m_positional[st->positionalUsed++]], word);
        return 1;
    }
    if (st->extraArg && st->extraArg(word, st->userParam)) return 1;
    CmdReport(st, CMD_ERROR_TOO_MANY, u"Too many arguments: %s", word, nullptr);
    return 0;
}

int CmdSwitchWord(ParseState* st, const char16_t* word) {
    CCmdParser* p = st->parser;
    const char16_t* cursor = word;
    Array<char16_t> part;
    for (;;) {
        part.Free();
        if (!StrTokenizeToArray(&cursor, &part, SWITCH_SEPARATORS)) return 1;
        const char16_t* text = part.Ptr();
        const CmdArg* prev = nullptr;
        CmdArg* arg = nullptr;
        for (;;) {
            uint32_t matched = 0;
            uint32_t index = CmdMatch(p, text, prev, &matched);
            if (index == NO_ENTRY) {
                // The unknown part is named in the report; the whole word then goes on as
                // a plain one (a positional argument, an argument file, an extra word).
                CmdReport(st, CMD_ERROR_UNKNOWN_SWITCH, u"Invalid argument: %s", part.Ptr(), nullptr);
                return CmdPlainWord(st, word);
            }
            arg = &p->m_args[index];
            text += matched;
            if (CmdType(*arg) != CMD_TYPE_FLAG || !*text) break;
            CmdAssign(st, arg, u"");  // a flag run together with what follows
            prev = arg;
        }
        if (*cursor == u'=' || *cursor == u':') {
            // A value after '=' or ':' may also be the next word, as in -name= "two words".
            // Never a flag's: "-perf: -log" gives perf the empty value, and -log is a
            // switch of its own.
            if (!cursor[1] && CmdType(*arg) != CMD_TYPE_FLAG) st->pending = (uint32_t)(arg - p->m_args.Ptr());
            else CmdAssign(st, arg, cursor + 1);
            return 1;
        }
        if (CmdType(*arg) != CMD_TYPE_FLAG) {
            if (*text) CmdAssign(st, arg, text);
            else st->pending = (uint32_t)(arg - p->m_args.Ptr());
        } else if (*cursor == u'+' || *cursor == u'-') {
            CmdAssign(st, arg, *cursor == u'+' ? u"+" : u"-");
            ++cursor;
        } else {
            CmdAssign(st, arg, u"");
        }
    }
}

int CmdParseText(ParseState* st, const char16_t* text) {
    const char16_t* cursor = text;
    for (;;) {
        Array<char16_t> word;
        if (!StrTokenizeToArray(&cursor, &word, WORD_SEPARATORS)) return 1;
        if (st->pending != NO_ENTRY) {
            CmdAssign(st, &st->parser->m_args[st->pending], word.Ptr());
            st->pending = NO_ENTRY;
            continue;
        }
        int go = (word[0] == u'-' || word[0] == u'/') ? CmdSwitchWord(st, word.Ptr()) : CmdPlainWord(st, word.Ptr());
        if (!go) return 0;
    }
}

// The process command line after the program's own name and the blanks after it.
const char16_t* CmdSkipProgramName(const char16_t* line) {
    const char16_t* p = line;
    if (*p == u'"') {
        ++p;
        while (*p && *p != u'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != u' ' && *p != u'\t') ++p;
    }
    while (*p == u' ' || *p == u'\t') ++p;
    return p;
}

}  // namespace

HCmdParser CmdParserCreate(const CmdDef* table, uint32_t count) {
    CCmdParser* p = new CCmdParser;
    uint32_t maxId = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const CmdDef& def = table[i];
        bool flagged = (def.flags & CMD_KIND_MASK) == CMD_KIND_FLAGGED;
        ASSERT_TEXT(flagged || !def.name, "flagged || !def[loop].name");
        CmdArg arg{def.flags, def.name, def.id, {}, nullptr, def.name ? StrLen(def.name) : 0, 0};
        switch (def.flags & CMD_TYPE_MASK) {
            case CMD_TYPE_FLAG: arg.value.u = (def.flags & CMD_FLAG_DEFAULT_ON) ? 1 : 0; break;
            case CMD_TYPE_FLOAT: arg.value.f = 0.0f; break;
            case CMD_TYPE_INT:
            case CMD_TYPE_UNSIGNED: arg.value.u = 0; break;
            case CMD_TYPE_STRING: arg.value.s = u""; break;
            default: FATAL_SWITCH(argType);
        }
        p->m_args.Add(arg);
        if (def.id > maxId) maxId = def.id;
    }
    uint32_t mapCount = maxId + 1 < 2 * count ? maxId + 1 : 2 * count;
    p->m_idMap.SetCount(mapCount);
    for (uint32_t i = 0; i < mapCount; ++i) p->m_idMap[i] = NO_ENTRY;
    for (uint32_t i = 0; i < count; ++i)
        if (table[i].id < mapCount && p->m_idMap[table[i].id] == NO_ENTRY) p->m_idMap[table[i].id] = i;
    for (uint32_t pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t kind = table[i].flags & CMD_KIND_MASK;
            if (kind == CMD_KIND_FLAGGED || (kind == CMD_KIND_REQUIRED) != (pass == 0)) continue;
            p->m_positional.Add(i);
            if (pass == 0) ++p->m_requiredCount;
        }
    }
    return (HCmdParser)HandleCreate(p, "HCmdParser", CMD_PARSER_ACCESS_KEY, nullptr, nullptr);
}

int CmdParse(HCmdParser parser, CmdExtraArgProc extraArg, CmdErrorProc error, const char16_t* text, void* userParam) {
    ParseState st{CmdFromHandle(parser), extraArg, error, userParam, NO_ENTRY, 0, {}, 0};
    if (!text) text = CmdSkipProgramName(OsGetCommandLine());
    if (!CmdParseText(&st, text)) return 0;
    if (st.positionalUsed < st.parser->m_requiredCount) {
        CmdReport(&st, CMD_ERROR_TOO_FEW, u"Too few arguments", nullptr, nullptr);
        return 0;
    }
    return 1;
}

const CmdArg* CmdFindEntry(HCmdParser parser, uint32_t id) {
    CCmdParser* p = CmdFromHandle(parser);
    if (id < p->m_idMap.Count() && p->m_idMap[id] != NO_ENTRY) return &p->m_args[p->m_idMap[id]];
    for (uint32_t i = 0; i < p->m_args.Count(); ++i)
        if (p->m_args[i].id == id) return &p->m_args[i];
    ErrAssertFailed("arg", __FILE__, __LINE__);
}

CmdValue CmdGetValue(HCmdParser parser, uint32_t id) { return CmdFindEntry(parser, id)->value; }
