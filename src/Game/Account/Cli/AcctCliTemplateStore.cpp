// The template store's records and lookup tables, and the cleaning every name passes.
#include "Base/Rtl/Err.h"
#include "Game/Account/Cli/AcctCliInt.h"
#include "Game/Account/Cli/AcctCliTemplate.h"

namespace {

// Only the letters A to Z change; any other character enters the key as it is.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c - u'A' + u'a') : c; }

bool Dropped(char16_t c) {
    return c < 0x20 || c == u'.' || c == u'*' || c == u':' || c == u'/' || c == u'<' || c == u'>' || c == u'|' ||
        c == u'"' || c == u'?';
}

}  // namespace

// The length cap counts kept characters only: copying stops at 259, and dropped ones take no room.
bool AcctCliTemplateCleanName(const char16_t* name, std::u16string* out) {
    ASSERT_TEXT(name, "name");
    while (*name && *name <= 0x20) ++name;
    while (*name == u'.') ++name;
    // Built apart from *out, which is cleared only after the last read of name, so name may point
    // into the string being replaced.
    std::u16string clean;
    for (; *name && clean.size() < ACCT_TEMPLATE_PATH_CHARS - 1; ++name)
        if (!Dropped(*name)) clean += *name;
    while (!clean.empty() && clean.back() <= 0x20) clean.pop_back();
    // Each '\' separates one folder: empty parts would make a second spelling of one file
    // (and a leading one a path from the root).
    out->clear();
    size_t start = 0;
    // With "\a\\b\" the empty parts before, between and after are skipped and "a\b" results. A
    // trailing '\' gives one last pass with start equal to the size, which find accepts.
    while (start <= clean.size()) {
        size_t end = clean.find(u'\\', start);
        if (end == std::u16string::npos) end = clean.size();
        if (end > start) {
            if (!out->empty()) *out += u'\\';
            out->append(clean, start, end - start);
        }
        start = end + 1;
    }
    return !out->empty();
}

// Freed slots read as null, which delete ignores. Unlike Clear, this posts nothing.
CAcctCliTemplateStore::~CAcctCliTemplateStore() {
    for (uint32_t id = 1; id < m_templateIdManager.End(); ++id) delete m_templateIdManager.Get(id);
    for (uint32_t id = 1; id < m_templateDirIdManager.End(); ++id) delete m_templateDirIdManager.Get(id);
}

// The last three units are a zero, the store and the type, so equal keys mean the same folded
// name, store and type: "Foo\Bar", store 0, type 1 gives "foo\bar" followed by 0, 0, 1.
std::u16string CAcctCliTemplateStore::Key(const std::u16string& name, uint32_t store, uint32_t type) {
    std::u16string key;
    for (char16_t c : name) key += Fold(c);
    key += u'\0';
    key += (char16_t)store;
    key += (char16_t)type;
    return key;
}

AcctCliTemplateFolder* CAcctCliTemplateStore::FindFolder(const std::u16string& name, uint32_t type) {
    // Folders belong to no store; adding, finding and erasing must all use 0 here.
    auto it = m_folderHash.find(Key(name, 0, type));
    return it == m_folderHash.end() ? nullptr : m_templateDirIdManager.Get(it->second);
}

AcctCliTemplateRecord* CAcctCliTemplateStore::FindTemplate(const std::u16string& name, uint32_t store, uint32_t type) {
    auto it = m_templateHash.find(Key(name, store, type));
    return it == m_templateHash.end() ? nullptr : m_templateIdManager.Get(it->second);
}

AcctCliTemplateFolder* CAcctCliTemplateStore::AddFolder(const std::u16string& name, uint32_t type) {
    AcctCliTemplateFolder* folder = new AcctCliTemplateFolder;
    folder->name = name;
    folder->type = type;
    folder->id = m_templateDirIdManager.Add(folder);
    m_folderHash[Key(name, 0, type)] = folder->id;
    return folder;
}

// Does not look for an existing record: a second one under the same key would take over the hash
// entry and leave the first reachable by id only. Call FindTemplate first.
AcctCliTemplateRecord* CAcctCliTemplateStore::AddTemplate(const std::u16string& name, uint32_t store, uint32_t type) {
    AcctCliTemplateRecord* record = new AcctCliTemplateRecord;
    record->name = name;
    record->store = store;
    record->type = type;
    record->id = m_templateIdManager.Add(record);
    m_templateHash[Key(name, store, type)] = record->id;
    return record;
}

void CAcctCliTemplateStore::RemoveTemplate(AcctCliTemplateRecord* record) {
    // Kept because the record is gone by the time of the post, whose payload is the id itself, not
    // a pointer to it.
    const uint32_t id = record->id;
    m_templateHash.erase(Key(record->name, record->store, record->type));
    delete m_templateIdManager.Release(id);
    AcctCliPost(0x10000003, (const void*)(uintptr_t)id);
}

void CAcctCliTemplateStore::Unload(uint32_t type) {
    ASSERT_TEXT(type < ACCOUNT_TEMPLATE_TYPES, "type < arrsize(m_state)");
    // Release empties a slot without shrinking the table, so removing during the walk skips no id.
    for (uint32_t id = 1; id < m_templateDirIdManager.End(); ++id) {
        AcctCliTemplateFolder* folder = m_templateDirIdManager.Get(id);
        if (!folder || folder->type != type) continue;
        m_folderHash.erase(Key(folder->name, 0, type));
        delete m_templateDirIdManager.Release(id);
    }
    for (uint32_t id = 1; id < m_templateIdManager.End(); ++id) {
        AcctCliTemplateRecord* record = m_templateIdManager.Get(id);
        if (record && record->type == type && record->store == ACCOUNT_TEMPLATE_STORE_LOCAL) RemoveTemplate(record);
    }
    m_state[type] = 0;
}

void CAcctCliTemplateStore::Clear() {
    for (uint32_t type = 0; type < ACCOUNT_TEMPLATE_TYPES; ++type) Unload(type);
}
