#include "Base/Rtl/Byte.h"
#include "Game/Composite/Data/CpsData.h"

// The file has no header, version or length: a race count, the id lists of every race,
// profession and type, then records to the end. Every read is checked against the end, so
// that a damaged download fails here instead of reading past it.

bool CpsDataParse(const void* data, uint32_t bytes, CpsDataReadFileIdProc readFileId,
                  CpsDataOnRaceCountProc onRaceCount, CpsDataOnRecordProc onRecord,
                  CpsDataOnRecordFileProc onRecordFile, CpsDataOnIdListProc onIdList, void* user0, void* user1) {
    const uint8_t* cursor = (const uint8_t*)data;
    const uint8_t* const end = cursor + bytes;
    if (end - cursor < 1) return false;
    const uint32_t races = *cursor++;
    onRaceCount(races, user0, user1);

    for (uint32_t race = 0; race < races; ++race) {
        for (uint32_t profession = 0; profession < CPS_DATA_PROFESSIONS; ++profession) {
            for (uint32_t type = 0; type < CPS_DATA_TYPES; ++type) {
                if (end - cursor < 2) return false;
                const uint32_t count = ByteLoadLe16(cursor);
                cursor += 2;
                if ((size_t)(end - cursor) < 2 * (size_t)count) return false;
                onIdList(race, profession, type, count, cursor, user0, user1);
                cursor += 2 * (size_t)count;
            }
        }
    }

    // Fewer than 4 bytes at a record boundary end the file; they are ignored.
    while (end - cursor >= 4) {
        const uint32_t flags = ByteLoadLe32(cursor);
        cursor += 4;
        onRecord(flags, user0, user1);
        for (uint32_t bit = 0; bit < CPS_DATA_FILES; ++bit) {
            if (!(flags & (1u << bit))) continue;
            const uint8_t* fileId = readFileId(cursor, end);
            if (!fileId) return false;
            onRecordFile(fileId, 1u << bit, user0, user1);
            cursor += 4;
        }
    }
    return true;
}
