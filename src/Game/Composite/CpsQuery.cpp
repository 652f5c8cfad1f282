#include "Game/Composite/Composite.h"

// Composite ids here come from item data and appearances the server sends: an unknown one
// answers "no class" instead of failing.

const uint16_t* CpsGetIds(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count) {
    return CpsDataGetIds(type, race, profession, count);
}

uint32_t CpsGetClass(uint32_t id) {
    const CpsDataRecord* record = CpsDataFindRecord(id);
    return record ? CpsDataRecordClass(*record) : CPS_DATA_CLASSES;
}

bool CpsIsItem(uint32_t id) {
    const CpsDataRecord* record = CpsDataFindRecord(id);
    return record && CpsDataRecordClass(*record) >= CPS_DATA_FIRST_ITEM_CLASS;
}

bool CpsMatchesClass(uint32_t id, uint32_t profession, uint32_t classId) {
    const CpsDataRecord* record = CpsDataFindRecord(id);
    return record && CpsDataRecordClass(*record) == classId && CpsDataRecordProfession(*record) == profession;
}
