// The template operations: listing the type folders, reading, writing, renaming and deleting
// template files. Every file is found by a case-folded match of each part of its path, so
// the store's case-insensitive names meet one file each on a case-sensitive file system.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitStream.h"
#include "Base/Rtl/Base64.h"
#include "Base/Rtl/Err.h"
#include "Game/Account/Cli/AcctCliInt.h"
#include "Game/Account/Cli/AcctCliTemplate.h"
#include "Game/Const/ConstSkill.h"

namespace fs = std::filesystem;

namespace {

// Indexed by template type, so the order must follow the type constants.
const char16_t* const s_directory[ACCOUNT_TEMPLATE_TYPES] = {u"Templates/Skills", u"Templates/Equipment"};

CAcctCliTemplateStore& Store() { return AcctCliGetContext()->templates; }

void CheckType(uint32_t type) { ASSERT_TEXT(type < ACCOUNT_TEMPLATE_TYPES, "type < ACCOUNT_TEMPLATE_TYPES"); }

// The id must be live, or the assertion fires. The store keeps ownership of the record returned.
AcctCliTemplateRecord* GetRecord(uint32_t id) {
    ASSERT_TEXT(Store().m_templateIdManager.Validate(id), "m_templateIdManager.Validate(templateId)");
    return Store().m_templateIdManager.Get(id);
}

// The type is used as an index without a check here, so callers must pass a valid one.
fs::path TypeFolder(uint32_t type) {
    char16_t dir[ACCT_TEMPLATE_PATH_CHARS];
    OsGetUserDataDir(ACCT_TEMPLATE_PATH_CHARS, dir);
    return fs::path(std::u16string(dir)) / fs::path(std::u16string(s_directory[type]));
}

// Folds only A to Z; other letters, accented ones included, must match exactly. The text is taken
// by value, so the caller's string is unchanged.
std::u16string Folded(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return text;
}

// The entry of `dir` named `part` without regard to case: the existing one when there is one.
fs::path Existing(const fs::path& dir, const std::u16string& part) {
    std::error_code error;
    fs::path exact = dir / fs::path(part);
    // The exact name wins before any search, which matters when two entries differ only in case.
    // symlink_status does not follow links, so even a link to nothing counts as existing.
    if (fs::exists(fs::symlink_status(exact, error))) return exact;
    const std::u16string key = Folded(part);
    // The error_code forms do not throw for a missing or unreadable folder: the loop ends and the
    // exact path is returned.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        if (Folded(it->path().filename().u16string()) == key) return it->path();
    // Nothing matched, so the path keeps the caller's spelling. A new file or folder is created
    // under this name.
    return exact;
}

// The file of a clean name: one path part per '\'-separated part, under the type folder.
fs::path TemplateFile(uint32_t type, const std::u16string& name) {
    // Each part is resolved inside the folder found for the part before it. For "PvP\Monk" the
    // walk first finds PvP in any case, then Monk.txt inside it; only the last part gets the
    // extension.
    fs::path path = TypeFolder(type);
    size_t start = 0;
    for (;;) {
        size_t end = name.find(u'\\', start);
        if (end == std::u16string::npos) return Existing(path, name.substr(start) + u".txt");
        path = Existing(path, name.substr(start, end - start));
        start = end + 1;
    }
}

// The relative path of a listed entry in the store's form: '\' between parts.
std::u16string StoreName(const fs::path& relative, bool dropExtension) {
    std::u16string name;
    for (auto it = relative.begin(); it != relative.end(); ++it) {
        // Only the last part loses its extension, and only the final suffix: "PvP/Monk.v2.txt"
        // becomes "PvP\Monk.v2". Folders keep their full name, dots included.
        std::u16string part = std::next(it) == relative.end() && dropExtension ? it->stem().u16string()
                                                                             : it->u16string();
        if (!name.empty()) name += u'\\';
        name += part;
    }
    return name;
}

void List(uint32_t type) {
    CAcctCliTemplateStore& store = Store();
    const fs::path root = TypeFolder(type);
    std::error_code error;
    // A type folder that does not exist yet sets error and gives an ended iterator, so the list
    // stays empty and nothing is thrown. An error on the way ends the listing with what was found
    // so far.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const bool folder = it->is_directory(error);
        std::u16string name;
        // Entries whose name cannot be cleaned are left out, since the store finds records by
        // their clean name.
        if (!AcctCliTemplateCleanName(StoreName(it->path().lexically_relative(root), !folder).c_str(), &name)) {
            continue;
        }
        if (folder) {
            // Looking before adding avoids double entries, for example for a template that was
            // saved before its type was listed.
            if (!store.FindFolder(name, type)) store.AddFolder(name, type);
        } else if (!store.FindTemplate(name, ACCOUNT_TEMPLATE_STORE_LOCAL, type)) {
            store.AddTemplate(name, ACCOUNT_TEMPLATE_STORE_LOCAL, type);
        }
    }
}

// The filter is a folder path from the top: a name lies in it when it starts with it (a
// folder "xa\\" elsewhere holds no "a\\") and has no further '\\'.
bool Matches(const std::u16string& name, const char16_t* filter) {
    const size_t length = std::char_traits<char16_t>::length(filter);
    // With the filter "PvP\" the name "PvP\Monk" matches, but "PvP\Team\Monk" does not, because of
    // its second separator. An empty filter gives just the names at the top. Letter case counts
    // here.
    return name.compare(0, length, filter) == 0 && name.find(u'\\', length) == std::u16string::npos;
}

bool IsBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Reads the record's file into its data; the error result on failure.
uint32_t Load(AcctCliTemplateRecord* record) {
    // Only records of the local store have a file to read.
    ASSERT_TEXT(record->store == ACCOUNT_TEMPLATE_STORE_LOCAL, "store == ACCOUNT_TEMPLATE_STORE_LOCAL");
    std::ifstream file(TemplateFile(record->type, record->name), std::ios::binary);
    if (!file) return ACCT_TEMPLATE_ERR_FILE;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return ACCT_TEMPLATE_ERR_FILE;
    std::u16string code;
    for (char c : text) {
        // The code ends at the first character outside the Base64 alphabet, so a line end or a
        // note after it does no harm.
        if (!IsBase64(c)) break;
        code += (char16_t)c;
    }
    uint32_t error = ACCT_TEMPLATE_ERR_NONE;
    bool decoded = record->type == ACCOUNT_TEMPLATE_TYPE_SKILL
        ? AcctTemplateDecodeSkills(code.c_str(), &record->skill, &error)
        : AcctTemplateDecodeEquipment(code.c_str(), &record->equip, &error);
    // The decoder may have filled part of the data before it failed. Both structs are reset so
    // that nothing from a rejected code stays in the record.
    if (!decoded) {
        record->skill = {};
        record->equip = {};
        return ACCT_TEMPLATE_ERR_CODE;
    }
    if (record->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        for (uint32_t& skill : record->skill.skill)
            if (skill >= SKILLS || ConstSkillGet(skill)->availability != 1) skill = 0;
    }
    return ACCT_TEMPLATE_ERR_NONE;
}

// Reads the file on first use: listing stores only names, and the data comes when somebody asks
// for it. The type must be the record's own, as it decides which struct is filled.
bool GetData(uint32_t id, uint32_t type, uint32_t* error) {
    ASSERT_TEXT(error, "error");
    *error = ACCT_TEMPLATE_ERR_NONE;
    AcctCliTemplateRecord* record = GetRecord(id);
    ASSERT_TEXT(record->type == type, "record->type == type");
    // For a loaded record the file is not opened again, so later changes to it on disk are not
    // seen.
    if (record->IsLoaded()) return true;
    *error = Load(record);
    return *error == ACCT_TEMPLATE_ERR_NONE;
}

bool WriteFile(const fs::path& path, const Array<char16_t>& code, bool overwrite) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // create_directories also returns false when the folder is already there, so the error code is
    // tested instead of the result.
    if (error) return false;
    // Must come before the stream is opened, because opening with trunc would already empty the
    // existing file.
    if (!overwrite && fs::exists(fs::symlink_status(path, error))) return false;
    std::string text;
    // The count of the code includes its terminator, so the loop stops there and the file gets
    // only the characters.
    for (uint32_t i = 0; i < code.Count() && code.Ptr()[i]; ++i) text += (char)code.Ptr()[i];
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Buffered text may reach the disk only on close, so the stream is closed before its state is
    // tested. A full disk would otherwise pass as success.
    file.close();
    return !file.fail();
}

// Exactly one of skill and equip is given, and it selects the encoder. The file is written first
// and the record changed only after that succeeds, so a failed save leaves the store as it was.
bool Save(uint32_t store, uint32_t type, const char16_t* name, const AccountTemplateDataSkill* skill,
          const AccountTemplateDataEquip* equip, bool overwrite, uint32_t* error) {
    ASSERT_TEXT(store < ACCOUNT_TEMPLATE_STORES, "store < ACCOUNT_TEMPLATE_STORES");
    ASSERT_TEXT(name, "name");
    ASSERT_TEXT(error, "error");
    *error = ACCT_TEMPLATE_ERR_NONE;
    std::u16string clean;
    if (!AcctCliTemplateCleanName(name, &clean)) {
        *error = ACCT_TEMPLATE_ERR_NAME;
        return false;
    }
    Array<char16_t> code;
    if (skill) {
        AcctTemplateEncodeSkillsText(*skill, &code);
    } else {
        AcctTemplateEncodeEquipment(*equip, &code);
    }
    if (!WriteFile(TemplateFile(type, clean), code, overwrite)) {
        *error = ACCT_TEMPLATE_ERR_FILE;
        return false;
    }
    CAcctCliTemplateStore& s = Store();
    AcctCliTemplateRecord* record = s.FindTemplate(clean, store, type);
    // Remembered before a record is added, since the notification differs for a replaced and a new
    // template.
    const bool existed = record != nullptr;
    if (!record) record = s.AddTemplate(clean, store, type);
    if (skill) record->skill = *skill;
    if (equip) record->equip = *equip;
    // The id itself travels in the pointer, not its address, so a receiver must convert it back
    // and not dereference it.
    AcctCliPost(existed ? 0x10000005 : 0x10000002, (const void*)(uintptr_t)record->id);
    return true;
}

}  // namespace

void AccountCliTemplateLoad(uint32_t type) {
    CheckType(type);
    CAcctCliTemplateStore& store = Store();
    // Any state but 0 returns at once, so a call made during the listing or after it does not list
    // again.
    if (store.m_state[type]) return;
    store.m_state[type] = 1;
    List(type);
    // Set before the notification, so a receiver that asks AccountCliTemplateIsReady gets true.
    // The type is passed in the pointer value.
    store.m_state[type] = 2;
    AcctCliPost(0x10000004, (const void*)(uintptr_t)type);
}

bool AccountCliTemplateIsReady(uint32_t type) {
    CheckType(type);
    return Store().m_state[type] == 2;
}

void AccountCliTemplateUnload(uint32_t type) { Store().Unload(type); }

// Steps through the folders by id: start with *id at 0 and pass back the id received. At the end
// *id is 0 again, so one more call would start over.
bool AccountCliTemplateNextFolder(uint32_t type, const char16_t* filter, uint32_t* id) {
    CheckType(type);
    ASSERT_TEXT(filter, "filter");
    ASSERT_TEXT(id, "id");
    const CAcctCliIdManager<AcctCliTemplateFolder>& ids = Store().m_templateDirIdManager;
    if (*id) ASSERT_TEXT(ids.Validate(*id) && ids.Get(*id)->type == type, "m_templateDirIdManager.Validate(dirId)");
    for (uint32_t next = *id + 1; next < ids.End(); ++next) {
        const AcctCliTemplateFolder* folder = ids.Get(next);
        // Ids with no live folder give null and are passed over, so gaps left by removed folders
        // do not end the walk.
        if (folder && folder->type == type && Matches(folder->name, filter)) {
            *id = next;
            return true;
        }
    }
    *id = 0;
    return false;
}

bool AccountCliTemplateNext(uint32_t type, const char16_t* filter, uint32_t* id) {
    CheckType(type);
    ASSERT_TEXT(filter, "filter");
    ASSERT_TEXT(id, "id");
    const CAcctCliIdManager<AcctCliTemplateRecord>& ids = Store().m_templateIdManager;
    if (*id) ASSERT_TEXT(ids.Validate(*id) && ids.Get(*id)->type == type, "m_templateIdManager.Validate(templateId)");
    for (uint32_t next = *id + 1; next < ids.End(); ++next) {
        const AcctCliTemplateRecord* record = ids.Get(next);
        // Works as the folder walk does, but shows only templates of the local store.
        if (record && record->type == type && record->store == ACCOUNT_TEMPLATE_STORE_LOCAL &&
            Matches(record->name, filter)) {
            *id = next;
            return true;
        }
    }
    *id = 0;
    return false;
}

const char16_t* AccountCliTemplateGetFolderName(uint32_t folderId) {
    const CAcctCliIdManager<AcctCliTemplateFolder>& ids = Store().m_templateDirIdManager;
    ASSERT_TEXT(ids.Validate(folderId), "m_templateDirIdManager.Validate(dirId)");
    return ids.Get(folderId)->name.c_str();
}

const char16_t* AccountCliTemplateGetName(uint32_t id) {
    const std::u16string& name = GetRecord(id)->name;
    size_t last = name.rfind(u'\\');
    // For "PvP\Monk" the result points at "Monk". It points into the record's own string, so it
    // must not be kept past a change or removal of the record.
    return name.c_str() + (last == std::u16string::npos ? 0 : last + 1);
}

uint32_t AccountCliTemplateFind(uint32_t type, const char16_t* name) {
    CheckType(type);
    ASSERT_TEXT(name, "name");
    std::u16string clean;
    // A name that cannot be cleaned gives 0, the same answer as a template that is not there.
    if (!AcctCliTemplateCleanName(name, &clean)) return 0;
    const AcctCliTemplateRecord* record = Store().FindTemplate(clean, ACCOUNT_TEMPLATE_STORE_LOCAL, type);
    return record ? record->id : 0;
}

uint32_t AccountCliTemplateFindFolder(uint32_t type, const char16_t* name) {
    CheckType(type);
    ASSERT_TEXT(name, "name");
    std::u16string clean;
    if (!AcctCliTemplateCleanName(name, &clean)) return 0;
    const AcctCliTemplateFolder* folder = Store().FindFolder(clean, type);
    return folder ? folder->id : 0;
}

uint32_t AccountCliTemplateGetStore(uint32_t id) { return GetRecord(id)->store; }
uint32_t AccountCliTemplateGetType(uint32_t id) { return GetRecord(id)->type; }

void AccountCliTemplateGetFolderPath(uint32_t type, uint32_t, char16_t* path) {
    CheckType(type);
    ASSERT_TEXT(path, "path");
    // Cut to leave room for the terminator. The caller's buffer must hold ACCT_TEMPLATE_PATH_CHARS
    // units.
    std::u16string text = TypeFolder(type).u16string().substr(0, ACCT_TEMPLATE_PATH_CHARS - 1);
    memcpy(path, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

bool AccountCliTemplateGetSkillData(uint32_t id, AccountTemplateDataSkill* data, uint32_t* error) {
    ASSERT_TEXT(data, "data");
    // On false the caller's data is untouched and *error tells why.
    if (!GetData(id, ACCOUNT_TEMPLATE_TYPE_SKILL, error)) return false;
    *data = GetRecord(id)->skill;
    return true;
}

bool AccountCliTemplateGetEquipData(uint32_t id, AccountTemplateDataEquip* data, uint32_t* error) {
    ASSERT_TEXT(data, "data");
    if (!GetData(id, ACCOUNT_TEMPLATE_TYPE_EQUIP, error)) return false;
    *data = GetRecord(id)->equip;
    return true;
}

bool AccountCliTemplateSaveSkill(uint32_t store, const char16_t* name, const AccountTemplateDataSkill& data,
                                 uint32_t* error) {
    // Saving replaces an existing file of that name; only a rename refuses to.
    return Save(store, ACCOUNT_TEMPLATE_TYPE_SKILL, name, &data, nullptr, true, error);
}

bool AccountCliTemplateSaveEquip(uint32_t store, const char16_t* name, const AccountTemplateDataEquip& data,
                                 uint32_t* error) {
    return Save(store, ACCOUNT_TEMPLATE_TYPE_EQUIP, name, nullptr, &data, true, error);
}

void AccountCliTemplateRename(uint32_t id, const char16_t* newName, uint32_t* error) {
    ASSERT_TEXT(newName, "newName");
    ASSERT_TEXT(id, "templateId");
    AcctCliTemplateRecord* record = GetRecord(id);
    // A template never read would otherwise be saved empty and its file deleted.
    if (!GetData(id, record->type, error)) {
        *error = ACCT_TEMPLATE_ERR_FILE;
        return;
    }
    const bool skill = record->type == ACCOUNT_TEMPLATE_TYPE_SKILL;
    // Overwriting is off, so a new name whose file already exists, in any letter case, is refused
    // with the file error.
    Save(record->store, record->type, newName, skill ? &record->skill : nullptr, skill ? nullptr : &record->equip,
         false, error);
    if (*error != ACCT_TEMPLATE_ERR_NONE) return;
    // The old file goes only after the new one is written, so a failure at any step leaves at
    // least one copy of the build.
    AccountCliTemplateDelete(id, error);
}

bool AccountCliTemplateDelete(uint32_t id, uint32_t* error) {
    ASSERT_TEXT(error, "error");
    *error = ACCT_TEMPLATE_ERR_NONE;
    AcctCliTemplateRecord* record = GetRecord(id);
    if (record->store == ACCOUNT_TEMPLATE_STORE_LOCAL) {
        std::error_code failure;
        // remove returns false without an error when the file is missing, so both are tested. The
        // record then stays in the store.
        if (!fs::remove(TemplateFile(record->type, record->name), failure) || failure) {
            *error = ACCT_TEMPLATE_ERR_FILE;
            return false;
        }
    }
    Store().RemoveTemplate(record);
    return true;
}

uint32_t AccountCliTemplateClassify(const char16_t* code) {
    ASSERT_TEXT(code, "code");
    std::string text;
    // Characters past ASCII become '?', which is not in the Base64 alphabet. Plain narrowing could
    // turn them into valid ones: 0x0141 would become 0x41, the letter A.
    for (const char16_t* c = code; *c; ++c) text += *c < 0x80 ? (char)*c : '?';
    Array<uint8_t> bytes;
    Base64DecodeToBits(&bytes, text.c_str());
    BitReader reader;
    BitReaderInitArray(&reader, bytes);
    AccountTemplateDataSkill skill = {};
    AccountTemplateDataEquip equip = {};
    // The decoded structs are thrown away; only the type matters, with ACCOUNT_TEMPLATE_TYPES for
    // text that is no template.
    return AcctTemplateDecodeAny(&reader, &skill, &equip);
}
