// The composite data file: for every race, profession and part type the composite ids to
// choose from, and for every composite id its class, profession, flags and up to eleven
// archive files (geometries and textures). Loaded whole at game start and kept, read-only,
// for the life of the program; it also lists the archive files composites need (download
// manifests). Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t CPS_DATA_FILE_ID = 13290;
constexpr uint32_t CPS_DATA_PROFESSIONS = 11;
constexpr uint32_t CPS_DATA_TYPES = 20;
constexpr uint32_t CPS_DATA_FILES = 11;
constexpr uint32_t CPS_DATA_CLASSES = 20;
constexpr uint32_t CPS_DATA_FIRST_ITEM_CLASS = 14;  // classes below it are base parts

// Part types of the id lists that the program asks for.
enum CpsDataType : uint32_t {
    CPS_TYPE_SKELETON = 1,
    CPS_TYPE_SKELETON_ALT = 2,
    CPS_TYPE_BODY_FIRST = 3,  // 3 to 6: base body parts
    CPS_TYPE_BODY_LAST = 6,
    CPS_TYPE_EMBLEM = 9,
    CPS_TYPE_FACE_SEX1 = 10,
    CPS_TYPE_FACE_SEX0 = 11,
    CPS_TYPE_HAIR_SEX1 = 12,
    CPS_TYPE_HAIR_SEX0 = 13,
};

// Record flags.
constexpr uint32_t CPS_RECORD_FILE_MASK = 0x7FF;        // which of files 0..10 follow
constexpr uint32_t CPS_RECORD_SECONDARY_ALL = 0x800;    // secondary colour on all of texture 2
constexpr uint32_t CPS_RECORD_OVERLAY = 0x4000;         // an item geometry added over the base part
constexpr uint32_t CPS_RECORD_DEV = 0x20000;            // not for the live game
constexpr uint32_t CPS_RECORD_PROFESSION_SHIFT = 18;    // 4 bits
constexpr uint32_t CPS_RECORD_CLASS_SHIFT = 22;         // 10 bits

// Files of a record: 0 geometry and 1..4 textures 0..3 of sex 0, 5 and 6..9 the same of
// sex 1, 10 one geometry for both sexes (item models and UI icons).
enum CpsDataFile : uint32_t {
    CPS_FILE_GEOMETRY_SEX0 = 0,
    CPS_FILE_TEXTURE_SEX0 = 1,
    CPS_FILE_GEOMETRY_SEX1 = 5,
    CPS_FILE_TEXTURE_SEX1 = 6,
    CPS_FILE_GEOMETRY_BOTH = 10,
};

struct CpsDataRecord {
    uint32_t flags;
    uint32_t file[CPS_DATA_FILES];  // 0: absent from the file
};

inline uint32_t CpsDataRecordClass(const CpsDataRecord& record) { return record.flags >> CPS_RECORD_CLASS_SHIFT; }
inline uint32_t CpsDataRecordProfession(const CpsDataRecord& record) {
    return (record.flags >> CPS_RECORD_PROFESSION_SHIFT) & 0xF;
}

// The parser, driven by callbacks. Every read checks the remaining length; false when the
// file is cut short. `readFileId` returns the next 4 bytes at `cursor`, or null when fewer
// remain before `end`; `onRecordFile` receives them with the file's bit (1 << b).
typedef const uint8_t* (*CpsDataReadFileIdProc)(const uint8_t* cursor, const uint8_t* end);
typedef void (*CpsDataOnRaceCountProc)(uint32_t races, void* user0, void* user1);
typedef void (*CpsDataOnRecordProc)(uint32_t flags, void* user0, void* user1);
typedef void (*CpsDataOnRecordFileProc)(const uint8_t* fileId, uint32_t fileFlag, void* user0, void* user1);
typedef void (*CpsDataOnIdListProc)(uint32_t race, uint32_t profession, uint32_t type, uint32_t count,
                                    const uint8_t* ids, void* user0, void* user1);
bool CpsDataParse(const void* data, uint32_t bytes, CpsDataReadFileIdProc readFileId,
                  CpsDataOnRaceCountProc onRaceCount, CpsDataOnRecordProc onRecord,
                  CpsDataOnRecordFileProc onRecordFile, CpsDataOnIdListProc onIdList, void* user0, void* user1);

// Loads the file from the archives, replacing the index. A file that cannot be opened or
// read, or does not parse, ends the program with a message to the player; a damaged one is
// deleted from the archive first so that the next start fetches it again.
void CpsDataLoad(uint32_t fileId);

// The ids of a part type for a race and profession, or null with *count 0. A race beyond the
// file's is empty; a list the race lacks is taken from the race of the profession's chapter.
// REQUIRES: type < 20, profession < 11, count.
const uint16_t* CpsDataGetIds(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count);
// REQUIRES: 0 < id < CpsDataGetRecordCount().
const CpsDataRecord* CpsDataGetRecord(uint32_t id);
// The record of an id that may come from outside, or null (id 0 or past the last).
const CpsDataRecord* CpsDataFindRecord(uint32_t id);
uint32_t CpsDataGetRecordCount();
const CpsDataRecord* CpsDataGetRecords(uint32_t* count);
// The archive id path of a file id. REQUIRES: fileId non-zero without bit 31, pathLength >= 3.
void CpsDataFilePath(uint32_t fileId, char16_t* path, uint32_t pathLength);
// Whether file index `file` (0..10) is a texture, whose half-resolution sibling is id + 1.
bool CpsDataIsTextureFile(uint32_t file);

// Appends the archive files of the given composite ids (all their files), or of every live
// composite (geometries and half-resolution textures). DEV records are left out.
void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files);
void CpsAddAllManifestFiles(Array<uint32_t>* files);
