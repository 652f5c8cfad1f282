// Skill and equipment templates: named builds and PvP equipment sets kept as code-text files
// under the user data folder ("Templates/Skills", "Templates/Equipment"), one per file,
// listed per type on demand and read lazily. Names may hold '\'-separated subfolders; every
// name is cleaned first (no control characters, periods, * : / < > | " ?, no leading or
// trailing blanks) and compared without case, so one template is one file whatever the
// spelling. Game thread; file access is synchronous.
//
// Error results: ACCT_TEMPLATE_ERR_CODE (the file's text is no code of the type),
// ACCT_TEMPLATE_ERR_NAME (nothing left of the name), ACCT_TEMPLATE_ERR_FILE (a file could not
// be read, written, created or deleted, or the target exists), ACCT_TEMPLATE_ERR_NONE.
#pragma once

#include <cstdint>

#include "Game/Account/AcctTemplate.h"
#include "Game/Account/Cli/AcctCliTemplateStore.h"

constexpr uint32_t ACCT_TEMPLATE_ERR_CODE = 0;
constexpr uint32_t ACCT_TEMPLATE_ERR_NAME = 1;
constexpr uint32_t ACCT_TEMPLATE_ERR_FILE = 2;
constexpr uint32_t ACCT_TEMPLATE_ERR_NONE = 3;
constexpr uint32_t ACCT_TEMPLATE_PATH_CHARS = 260;

// Lists the type's folders and files once (posts 0x10000004 with the type); later calls do
// nothing until the type is unloaded, which forgets its records (each template with
// 0x10000003).
void AccountCliTemplateLoad(uint32_t type);
bool AccountCliTemplateIsReady(uint32_t type);
void AccountCliTemplateUnload(uint32_t type);

// Iteration from *id 0: the next folder or template of the type after *id whose name holds
// `filter` with no '\' after it (an empty filter: the top level; "folder\": inside it).
// False and *id 0 at the end.
bool AccountCliTemplateNextFolder(uint32_t type, const char16_t* filter, uint32_t* id);
bool AccountCliTemplateNext(uint32_t type, const char16_t* filter, uint32_t* id);

// The local template or the folder a typed relative name means, cleaned and compared as
// saving would; 0 when the store has none.
uint32_t AccountCliTemplateFind(uint32_t type, const char16_t* name);
uint32_t AccountCliTemplateFindFolder(uint32_t type, const char16_t* name);

const char16_t* AccountCliTemplateGetFolderName(uint32_t folderId);
const char16_t* AccountCliTemplateGetName(uint32_t id);  // after the last '\'
uint32_t AccountCliTemplateGetStore(uint32_t id);
uint32_t AccountCliTemplateGetType(uint32_t id);
// The type's folder under the user data folder, in ACCT_TEMPLATE_PATH_CHARS units.
void AccountCliTemplateGetFolderPath(uint32_t type, uint32_t unused, char16_t* path);

// The template's data, read from its file on first use.
bool AccountCliTemplateGetSkillData(uint32_t id, AccountTemplateDataSkill* data, uint32_t* error);
bool AccountCliTemplateGetEquipData(uint32_t id, AccountTemplateDataEquip* data, uint32_t* error);
// Writes the file (overwriting; 0x10000005 for a name the store had, else 0x10000002).
bool AccountCliTemplateSaveSkill(uint32_t store, const char16_t* name, const AccountTemplateDataSkill& data,
                                 uint32_t* error);
bool AccountCliTemplateSaveEquip(uint32_t store, const char16_t* name, const AccountTemplateDataEquip& data,
                                 uint32_t* error);
// Saves under the new name (never over an existing file), then deletes the old one. A
// template never read is read first; when that fails nothing changes (error 2).
void AccountCliTemplateRename(uint32_t id, const char16_t* newName, uint32_t* error);
// Deletes the file, then the record (0x10000003); a file that cannot be deleted keeps it.
bool AccountCliTemplateDelete(uint32_t id, uint32_t* error);
// ACCOUNT_TEMPLATE_TYPE_SKILL, ACCOUNT_TEMPLATE_TYPE_EQUIP, or ACCOUNT_TEMPLATE_TYPES for a
// text that is no template code.
uint32_t AccountCliTemplateClassify(const char16_t* code);

// The name as stored: cleaned, empty '\' components dropped; false when nothing is left.
bool AcctCliTemplateCleanName(const char16_t* name, std::u16string* out);
