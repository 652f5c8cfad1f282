#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Game/Composite/Data/CpsDataInt.h"
#include "Game/Const/ConstChar.h"

using namespace ICpsData;

namespace {

// Per file index: 1 for a texture, whose half-resolution sibling is the next file id.
const uint8_t s_fileFlags[CPS_DATA_FILES] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};

constexpr uint32_t FILE_ID_RESERVED_BIT = 0x80000000;
constexpr uint32_t FILE_ID_MAX_PATH = 4;  // two characters, a stream's third and the end

}  // namespace

const uint16_t* CpsDataGetIds(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count) {
    ASSERT_TEXT(type < arrsize(s_type[0].count[0]), "type < arrsize(s_type[0].count[0])");
    ASSERT_TEXT(profession < arrsize(s_type[0].count), "profession < arrsize(s_type[0].count)");
    ASSERT(count);
    *count = 0;
    if (race >= s_type.Count()) return nullptr;
    // A part the race lacks comes from the race of the profession's chapter: race 0 for
    // chapters 0 and 1, race 1 for chapter 2, race 2 for chapter 3.
    if (!s_type[race].count[profession][type]) {
        const uint32_t chapter = ConstCharGetProfessionChapter(profession);
        race = chapter ? chapter - 1 : 0;
        if (race >= s_type.Count()) race = 0;
        if (!s_type[race].count[profession][type]) return nullptr;
    }
    *count = s_type[race].count[profession][type];
    return s_idPool.Ptr() + s_type[race].start[profession][type];
}

const CpsDataRecord* CpsDataGetRecord(uint32_t id) {
    ASSERT_TEXT(id != 0, "id != 0");
    ASSERT_TEXT(id < s_items.Count(), "id < s_items.Count()");
    return &s_items[id];
}

const CpsDataRecord* CpsDataFindRecord(uint32_t id) { return id && id < s_items.Count() ? &s_items[id] : nullptr; }

uint32_t CpsDataGetRecordCount() { return s_items.Count(); }

const CpsDataRecord* CpsDataGetRecords(uint32_t* count) {
    ASSERT(count);
    *count = s_items.Count();
    return s_items.Ptr();
}

void CpsDataFilePath(uint32_t fileId, char16_t* path, uint32_t pathLength) {
    ASSERT(fileId);
    ASSERT_TEXT(!(fileId & FILE_ID_RESERVED_BIT), "!(fileId & FILE_ID_RESERVED_BIT)");
    ASSERT_TEXT(pathLength >= FILE_ID_MAX_PATH, "pathLength >= FILE_ID_MAX_PATH");
    MakeArchiveFilePath(fileId, path);
}

bool CpsDataIsTextureFile(uint32_t file) {
    ASSERT_TEXT(file < arrsize(s_fileFlags), "file < arrsize(s_fileFlags)");
    return s_fileFlags[file];
}

// File ids come from the downloaded file: one with the reserved bit cannot be an archive
// file and is left out (logged) rather than asserted on.
static void AddFileId(uint32_t composite, uint32_t fileId, Array<uint32_t>* files) {
    if (fileId & FILE_ID_RESERVED_BIT) {
        LogMsgA(LOG_ERROR, "Composite %u names file id %#x, which cannot be an archive file", composite, fileId);
        return;
    }
    files->Add(fileId);
}

void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files) {
    ASSERT_TEXT(!count || ids, "!idCount || ids");
    ASSERT(files);
    for (uint32_t i = 0; i < count; ++i) {
        // The ids come from item data the server sends: an unknown one is refused.
        const CpsDataRecord* record = CpsDataFindRecord(ids[i]);
        if (!record) {
            LogMsgA(LOG_ERROR, "Unknown composite %u requested for manifest", ids[i]);
            continue;
        }
        if (CpsDataRecordClass(*record) < CPS_DATA_FIRST_ITEM_CLASS)
            LogMsgA(LOG_PERF, "Non-item composite %u requested for manifest", ids[i]);
        if (record->flags & CPS_RECORD_DEV) continue;
        for (uint32_t file = 0; file < CPS_DATA_FILES; ++file)
            if (record->file[file]) AddFileId(ids[i], record->file[file], files);
    }
}

void CpsAddAllManifestFiles(Array<uint32_t>* files) {
    ASSERT(files);
    for (uint32_t id = 1; id < s_items.Count(); ++id) {
        const CpsDataRecord& record = s_items[id];
        if (record.flags & CPS_RECORD_DEV) continue;
        for (uint32_t file = 0; file < CPS_DATA_FILES; ++file) {
            if (!record.file[file]) continue;
            // The half-resolution texture: enough to show the composite, the full one follows.
            AddFileId(id, s_fileFlags[file] ? record.file[file] + 1 : record.file[file], files);
        }
    }
}
