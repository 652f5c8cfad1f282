/*
 * Reads, changes and writes profiles: UTF-16 text of sections, keys and comma-separated values,
 * found by name through hash tables. ProfileAddFile only opens and queues a file; the reading,
 * changing, writing and walking calls first run ParsePending, which parses the queue in the order
 * added. Parsing and setting both end in SetKeyValue, which replaces the value at an index, so the
 * later source wins. Sections and keys are freed only with the whole profile, and enumerators hold
 * a reference to it for that reason.
 */
#include "Base/Services/Profile.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

// Each formatted piece of a written profile fits a buffer of this many code units, so a
// longer name or value is cut to 4095 units.
constexpr uint32_t PROFILE_PIECE_CHARS = 4096;
// Room the writer reserves up front; most profiles fit without growing.
constexpr uint32_t PROFILE_WRITE_RESERVE = 65536;

// One key with its values by position. The name is copied because the parser clears and refills
// its name buffer for the next key, and m_str is set to that copy so that lookups compare text
// that lives as long as the key.
class CProfKey : public CHashKeyStrI {
public:
    explicit CProfKey(const char16_t* name) : m_name(StrDup(name)) { m_str = m_name; }
    ~CProfKey() {
        for (uint32_t i = 0; i < m_values.Count(); ++i) MemFree(m_values[i]);
        MemFree(m_name);
    }
    CProfKey(const CProfKey&) = delete;
    CProfKey& operator=(const CProfKey&) = delete;

    char16_t* m_name;
    Array<char16_t*> m_values{64};  // a null entry was never set
    CHashLink m_link;
};

class CProfSection : public CHashKeyStrI {
public:
    explicit CProfSection(const char16_t* name) : m_name(StrDup(name)) { m_str = m_name; }
    // Deletes the head until none is left, which relies on a deleted key leaving the table through
    // its link. The loop runs before the members are destroyed, so the table still exists.
    ~CProfSection() {
        while (CProfKey* key = m_keys.Head()) delete key;
        MemFree(m_name);
    }
    CProfSection(const CProfSection&) = delete;
    CProfSection& operator=(const CProfSection&) = delete;

    char16_t* m_name;
    Hash<CProfKey, CHashKeyStrI> m_keys{LINK_OFFSET(CProfKey, m_link)};
    CHashLink m_link;
};

// Holds the parsed sections and the files opened but not yet parsed. FindSection and FindValue see
// only what is parsed, so callers run ParsePending before them.
class CProfile : public CRefObj {
public:
    ~CProfile() override {
        while (CProfSection* section = m_sections.Head()) delete section;
        // Files that no call ever needed are still open here; ParsePending closes the ones it
        // reads.
        for (uint32_t i = 0; i < m_pending.Count(); ++i) HandleClose(HandleOf(m_pending[i]));
    }

    CProfSection* FindSection(const char16_t* name) const { return m_sections.Find(CHashKeyStrI(name)); }
    CProfSection* FindOrCreateSection(const char16_t* name) {
        CProfSection* section = FindSection(name);
        if (!section) {
            section = new CProfSection(name);
            m_sections.Add(section);
        }
        return section;
    }
    static CProfKey* FindOrCreateKey(CProfSection* section, const char16_t* name) {
        CProfKey* key = section->m_keys.Find(CHashKeyStrI(name));
        if (!key) {
            key = new CProfKey(name);
            section->m_keys.Add(key);
        }
        return key;
    }
    // Stores a copy of value. The old text at the index is freed, so a pointer handed out earlier
    // for it ends here.
    static void SetKeyValue(CProfKey* key, const char16_t* value, uint32_t index) {
        // Makes the index valid. Setting index 2 of a new key leaves 0 and 1 null, and
        // ProfileWrite then writes the line as "key=,,x".
        key->m_values.GrowCount(index, true);
        MemFree(key->m_values[index]);
        key->m_values[index] = StrDup(value);
    }
    // The stored text at the index, or null.
    const char16_t* FindValue(const char16_t* sectionName, const char16_t* keyName, uint32_t index) const {
        CProfSection* section = FindSection(sectionName);
        if (!section) return nullptr;
        CProfKey* key = section->m_keys.Find(CHashKeyStrI(keyName));
        // A key can exist with fewer values than asked for, or with none, as after a line "key=".
        if (!key || index >= key->m_values.Count()) return nullptr;
        return key->m_values[index];
    }
    void ParsePending();

    Hash<CProfSection, CHashKeyStrI> m_sections{LINK_OFFSET(CProfSection, m_link)};
    Array<HFile> m_pending{64};
};

// Serves both kinds of enumerator: a section walk uses m_nextSection, a key walk m_section and
// m_nextKey. The reference keeps the profile's names valid even after the caller closes the
// profile handle.
class CProfEnum : public CRefObj {
public:
    explicit CProfEnum(CProfile* profile) : m_profile(profile) { m_profile->AddRef(); }
    ~CProfEnum() override { m_profile->Release(); }

    CProfile* m_profile;
    CProfSection* m_section = nullptr;  // the key enumerator's section
    CProfSection* m_nextSection = nullptr;
    CProfKey* m_nextKey = nullptr;
};

// The text in what is the assertion's message, which differs between callers ("profile" or
// "prof").
CProfile* ProfileOf(HProfile profile, const char* what) {
    CProfile* obj = (CProfile*)HandleGet(HandleOf(profile), 0);
    ASSERT_TEXT(obj, what);
    return obj;
}

CProfEnum* EnumOf(HHandle handle) {
    CProfEnum* obj = (CProfEnum*)HandleGet(handle, 0);
    ASSERT_TEXT(obj, "enumerator");
    return obj;
}

// --- Parsing -------------------------------------------------------------------------------

enum ProfParseState : uint32_t {
    PROF_STATE_BETWEEN,
    PROF_STATE_COMMENT,
    PROF_STATE_SECTION,
    PROF_STATE_KEY,
    PROF_STATE_VALUE,
    PROF_STATES
};

bool ProfileIsWhite(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; }
bool ProfileIsBlank(char16_t ch) { return ch == u' ' || ch == u'\t'; }

// The growing text of a name or value, with how much of its end is protected from trimming
// because it came from inside quotes.
struct ProfToken {
    Array<char16_t> text;
    // Characters before this position survive trimming.
    uint32_t keep = 0;

    void Clear() {
        text.SetCount(0);
        keep = 0;
    }
    bool IsEmpty() const { return text.Count() == 0; }
    void Append(char16_t ch) { text.Add(ch); }
    // Protects everything up to this character, including unquoted blanks before it. The input a
    // "b " followed by two blanks keeps four characters, "a b ", and Finish drops the last two.
    void AppendKept(char16_t ch) {
        text.Add(ch);
        keep = text.Count();
    }
    // Drops trailing blanks and tabs that are not protected, then terminates.
    const char16_t* Finish() {
        // The terminator added below becomes part of the text, so Clear must run before the token
        // takes another character.
        uint32_t n = text.Count();
        while (n > keep && ProfileIsBlank(text[n - 1])) --n;
        text.SetCount(n);
        text.Add(0);
        return text.Ptr();
    }
};

// The state of one parse. Each file or text starts with a new one, so keys ahead of its first
// section line go to the empty-named section, not to the last section of the file before.
struct ProfParser {
    explicit ProfParser(CProfile* p) : profile(p) {}

    CProfile* profile;
    // Null while the current section is the empty-named one of the lines before the first
    // section line: it is made only when a key is there, so a file with none writes back
    // without a "[]" section.
    CProfSection* section = nullptr;
    CProfKey* key = nullptr;
    ProfToken name;
    ProfToken value;
    uint32_t valueIndex = 0;
    bool quoted = false;

    // Creates the key even when no value follows, so a bare name or "key=" is kept with a value
    // count of 0.
    void EndKey() {
        if (!section) section = profile->FindOrCreateSection(u"");
        key = CProfile::FindOrCreateKey(section, name.Finish());
        // Cleared only after the lookup, which reads the token's own buffer. Section names and key
        // names share this token.
        name.Clear();
    }
    void EndValue() {
        // A key met again starts at index 0 and overwrites only as many values as its new line
        // has: "k=1,2,3" followed by "k=9" leaves 9,2,3.
        CProfile::SetKeyValue(key, value.Finish(), valueIndex++);
        value.Clear();
    }
    void EndSection() {
        name.text.Add(0);  // section names are never trimmed
        section = profile->FindOrCreateSection(name.text.Ptr());
        name.Clear();
    }
};

void ProfileParse(CProfile* profile, const char16_t* text, uint32_t chars) {
    // The count is tested first so that an empty text is never indexed. A text without the mark
    // changes nothing in the profile.
    if (!chars || text[0] != UNICODE_BOM) {
        LogMsg(LOG_ERROR, u"Profile: Invalid unicode file");
        return;
    }
    ProfParser p(profile);
    uint32_t state = PROF_STATE_BETWEEN;
    // Starts after the byte-order mark and stops at a null unit, even when chars reaches further.
    for (uint32_t i = 1; i < chars && text[i]; ++i) {
        char16_t ch = text[i];
        bool eol = ch == u'\r' || ch == u'\n';
        // The unit before is at least the byte-order mark.
        bool opensComment = ch == u';' && (ProfileIsWhite(text[i - 1]) || text[i - 1] == UNICODE_BOM);
        switch (state) {
            case PROF_STATE_BETWEEN:
                // A semicolon opens a comment only after white space or at the very start. In
                // "[a];x" it follows the bracket, so ";x" begins a key name.
                if (opensComment) state = PROF_STATE_COMMENT;
                else if (ch == u'[') state = PROF_STATE_SECTION;
                else if (!ProfileIsWhite(ch)) {
                    p.name.Append(ch);
                    state = PROF_STATE_KEY;
                }
                break;
            case PROF_STATE_COMMENT:
                if (eol) state = PROF_STATE_BETWEEN;
                break;
            case PROF_STATE_SECTION:
                // A line end closes the name as well as a bracket does. What follows the bracket
                // on the same line is parsed normally, so "[a] k=1" puts k into section a.
                if (ch == u']' || eol) {
                    p.EndSection();
                    state = PROF_STATE_BETWEEN;
                } else p.name.Append(ch);
                break;
            case PROF_STATE_KEY:
                // A comment or a line end before any '=' leaves the key without values. Blanks
                // ahead of the comment are trimmed by Finish.
                if (opensComment || eol || ch == u'=') {
                    p.EndKey();
                    state = opensComment ? PROF_STATE_COMMENT : eol ? PROF_STATE_BETWEEN : PROF_STATE_VALUE;
                    p.valueIndex = 0;
                    p.quoted = false;
                } else p.name.Append(ch);
                break;
            case PROF_STATE_VALUE:
                // The quotes themselves are not stored, and they may open and close in the middle
                // of a value.
                if (ch == u'"') p.quoted = !p.quoted;
                else if (p.quoted) {
                    // Inside quotes commas, semicolons and line feeds are plain text, so a value
                    // may span lines; carriage returns are dropped, which leaves a bare line feed
                    // for each CR LF.
                    if (ch != u'\r') p.value.AppendKept(ch);
                } else if (opensComment || eol) {
                    // Only a comma stores an empty value: "k=a,,b" gives three values, the middle
                    // one empty, but "k=a," gives just one.
                    if (!p.value.IsEmpty()) p.EndValue();
                    state = opensComment ? PROF_STATE_COMMENT : PROF_STATE_BETWEEN;
                } else if (ch == u',') p.EndValue();
                else if (!ProfileIsBlank(ch) || !p.value.IsEmpty()) p.value.Append(ch);
                break;
            default: FATAL_SWITCH(state);
        }
    }
    // The end of the text closes a key or value as a line end would. A section name still open is
    // dropped.
    if (state == PROF_STATE_KEY) p.EndKey();
    else if (state == PROF_STATE_VALUE && !p.value.IsEmpty()) p.EndValue();
}

void CProfile::ParsePending() {
    for (uint32_t i = 0; i < m_pending.Count(); ++i) {
        HFile file = m_pending[i];
        uint32_t chars = 0;
        const char16_t* text = FileLockText(file, &chars);
        // Names and values are copied while parsing, so the text can be unlocked and the file
        // closed straight after.
        ProfileParse(this, text, chars);
        FileUnlockData(file, text);
        HandleClose(HandleOf(file));
    }
    // Empties the queue so that the next call does nothing and the destructor does not close these
    // handles again.
    m_pending.SetCount(0);
}

// --- Reading -------------------------------------------------------------------------------

const char16_t* ProfileFindText(HProfile profile, const char16_t* section, const char16_t* key, uint32_t valueIndex) {
    CProfile* obj = ProfileOf(profile, "profile");
    ASSERT_TEXT(section, "sectionStr");
    ASSERT_TEXT(key, "keyStr");
    // Parsing is put off until here, so the first read after ProfileAddFile bears its cost.
    obj->ParsePending();
    // The text belongs to the profile and lasts until that value is replaced or the profile is
    // freed.
    return obj->FindValue(section, key, valueIndex);
}

bool ProfileIsNumberSpace(char16_t ch) { return (ch >= 9 && ch <= 13) || ch == 32; }

// Checks what a number conversion left over; false when nothing was converted.
bool ProfileCheckNumber(const char16_t* section, const char16_t* key, const char16_t* text, const char16_t* end,
                        const char16_t* typeWord) {
    // An empty value lands here too, so a number getter logs it and returns its default.
    if (end == text) {
        LogMsg(LOG_ERROR, u"The profile string [%s]:%s:'%s' is not a valid %s.", section, key, text, typeWord);
        return false;
    }
    for (const char16_t* p = end; *p; ++p) {
        // Trailing characters are only logged, once per call, and the number stands: "12px" still
        // reads as 12.
        if (!ProfileIsNumberSpace(*p)) {
            LogMsg(LOG_PERF, u"The profile string [%s]:%s:'%s' contains trailing non-whitespace characters.", section,
                   key, text);
            break;
        }
    }
    return true;
}

}  // namespace

// --- Building ------------------------------------------------------------------------------

HProfile ProfileCreate() { return (HProfile)HandleCreate(new CProfile, "HProfile", 0, nullptr, nullptr); }

// Opens the file now, so a missing one is reported by the return value; its contents are checked
// only when it is parsed.
bool ProfileAddFile(HProfile profile, const char16_t* path) {
    CProfile* obj = ProfileOf(profile, "profile");
    uint32_t error;
    HFile file = FileOpen(path, FILE_OPEN_READ, &error);
    if (!file) return false;
    obj->m_pending.Add(file);
    return true;
}

// Parsed at once, ahead of any files still queued. Those are applied at the next call that runs
// ParsePending and then replace values at the same positions.
void ProfileParseText(HProfile profile, const char16_t* text, uint32_t chars) {
    ProfileParse(ProfileOf(profile, "profile"), text, chars);
}

// --- Reading -------------------------------------------------------------------------------

const char16_t* ProfileGetString(HProfile profile, const char16_t* section, const char16_t* key, const char16_t* def,
                                 uint32_t valueIndex) {
    const char16_t* text = ProfileFindText(profile, section, key, valueIndex);
    // An empty value counts as missing and gives the default.
    return text && text[0] ? text : def;
}

int32_t ProfileGetInt(HProfile profile, const char16_t* section, const char16_t* key, int32_t def,
                      uint32_t valueIndex) {
    const char16_t* text = ProfileFindText(profile, section, key, valueIndex);
    if (!text) return def;
    const char16_t* end;
    int32_t value = StrToInt(text, &end, 0);
    return ProfileCheckNumber(section, key, text, end, u"integer") ? value : def;
}

uint32_t ProfileGetUnsigned(HProfile profile, const char16_t* section, const char16_t* key, uint32_t def,
                            uint32_t valueIndex) {
    const char16_t* text = ProfileFindText(profile, section, key, valueIndex);
    if (!text) return def;
    const char16_t* end;
    uint32_t value = StrToUnsigned(text, &end, 0);
    return ProfileCheckNumber(section, key, text, end, u"unsigned integer") ? value : def;
}

float ProfileGetFloat(HProfile profile, const char16_t* section, const char16_t* key, float def, uint32_t valueIndex) {
    const char16_t* text = ProfileFindText(profile, section, key, valueIndex);
    if (!text) return def;
    const char16_t* end;
    float value = StrToFloat(text, &end);
    return ProfileCheckNumber(section, key, text, end, u"float") ? value : def;
}

// Counts positions, not values set: entries skipped below a higher index are included. An unknown
// section or key gives 0.
uint32_t ProfileGetValueCount(HProfile profile, const char16_t* section, const char16_t* key) {
    CProfile* obj = ProfileOf(profile, "profile");
    ASSERT_TEXT(section, "sectionStr");
    ASSERT_TEXT(key, "keyStr");
    obj->ParsePending();
    CProfSection* sec = obj->FindSection(section);
    if (!sec) return 0;
    CProfKey* k = sec->m_keys.Find(CHashKeyStrI(key));
    return k ? k->m_values.Count() : 0;
}

// --- Changing and writing ------------------------------------------------------------------

void ProfileSetString(HProfile profile, const char16_t* section, const char16_t* key, const char16_t* value,
                      uint32_t valueIndex) {
    CProfile* obj = ProfileOf(profile, "profile");
    ASSERT_TEXT(section, "sectionStr");
    ASSERT_TEXT(key, "keyStr");
    ASSERT_TEXT(value, "valuestr");
    // Queued files go first; parsed later, they would overwrite the value set here.
    obj->ParsePending();
    CProfile::SetKeyValue(CProfile::FindOrCreateKey(obj->FindOrCreateSection(section), key), value, valueIndex);
}

void ProfileSetUnsigned(HProfile profile, const char16_t* section, const char16_t* key, uint32_t value,
                        uint32_t valueIndex) {
    // The largest value, 4294967295, needs 10 digits and the terminator.
    char16_t text[16];
    StrPrintf(text, arrsize(text), u"%u", value);
    ProfileSetString(profile, section, key, text, valueIndex);
}

bool ProfileWrite(HProfile profile, const char16_t* path) {
    CProfile* obj = ProfileOf(profile, "prof");
    ASSERT_TEXT(path, "path");
    uint32_t error;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) return false;
    obj->ParsePending();

    Array<char16_t> text;
    text.Reserve(PROFILE_WRITE_RESERVE);
    text.Add(UNICODE_BOM);
    char16_t piece[PROFILE_PIECE_CHARS];
    // Formats into the shared piece buffer and adds the result to text, so a piece is used up
    // before the next one is made. Formats without a placeholder get an empty argument.
    auto append = [&](const char16_t* format, const char16_t* arg) {
        uint32_t n = StrPrintf(piece, arrsize(piece), format, arg);
        text.AddN(piece, n);
    };
    for (CProfSection* section = obj->m_sections.Head(); section; section = obj->m_sections.Next(section)) {
        // The empty-named section comes out as "[]", which the parser reads back as the same empty
        // name.
        append(u"[%s]\r\n", section->m_name);
        for (CProfKey* key = section->m_keys.Head(); key; key = section->m_keys.Next(key)) {
            append(u"%s=", key->m_name);
            for (uint32_t i = 0; i < key->m_values.Count(); ++i) {
                // An entry never set is written as empty text to keep the later values at their
                // positions.
                const char16_t* value = key->m_values[i] ? key->m_values[i] : u"";
                append(i ? u",%s" : u"%s", value);
            }
            append(u"\r\n", u"");
        }
        append(u"\r\n", u"");
    }

    Array<uint8_t> bytes;
    uint8_t* out = bytes.AddRaw(text.Count() * 2);
    // Stored byte by byte so that the file is little-endian on any host and its mark comes out as
    // FF FE.
    for (uint32_t i = 0; i < text.Count(); ++i) ByteStoreLe16(out + 2 * i, text[i]);
    FileWrite(file, bytes.Ptr(), bytes.Count());
    HandleClose(HandleOf(file));
    return true;
}

// --- Walking -------------------------------------------------------------------------------

HProfSectionEnum ProfileSectionEnumCreate(HProfile profile) {
    CProfile* obj = ProfileOf(profile, "prof");
    // Done before taking the head, so that sections from queued files are part of the walk.
    obj->ParsePending();
    CProfEnum* e = new CProfEnum(obj);
    e->m_nextSection = obj->m_sections.Head();
    return (HProfSectionEnum)HandleCreate(e, "HProfSectionEnum", 0, nullptr, nullptr);
}

const char16_t* ProfileSectionEnumNext(HProfSectionEnum enumerator) {
    CProfEnum* e = EnumOf(HandleOf(enumerator));
    CProfSection* section = e->m_nextSection;
    if (!section) return nullptr;
    // Steps ahead before returning, so null marks the end and further calls keep returning null.
    e->m_nextSection = e->m_profile->m_sections.Next(section);
    return section->m_name;
}

HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const char16_t* section) {
    CProfile* obj = ProfileOf(profile, "prof");
    ASSERT_TEXT(section, "sectionStr");
    obj->ParsePending();
    CProfEnum* e = new CProfEnum(obj);
    e->m_section = obj->FindSection(section);
    // An unknown section gives an enumerator that ends at once, not an error.
    e->m_nextKey = e->m_section ? e->m_section->m_keys.Head() : nullptr;
    return (HProfKeyEnum)HandleCreate(e, "HProfKeyEnum", 0, nullptr, nullptr);
}

const char16_t* ProfileKeyEnumNext(HProfKeyEnum enumerator) {
    CProfEnum* e = EnumOf(HandleOf(enumerator));
    CProfKey* key = e->m_nextKey;
    if (!key) return nullptr;
    // m_section is set whenever a next key exists, so it needs no test here.
    e->m_nextKey = e->m_section->m_keys.Next(key);
    return key->m_name;
}
