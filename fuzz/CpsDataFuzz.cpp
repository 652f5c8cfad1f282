// The composite data file from outside: parsed into the index, then every id list of every
// race (and one past the last) read, the ids they name looked up, and both manifests built.
#include <cstddef>
#include <cstdint>

#include "Game/Composite/Composite.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"

static volatile uint32_t s_sink;  // keeps the lookups

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    if (!CpsDataTestParseIndex(data, (uint32_t)size)) return 0;
    const uint32_t races = size ? data[0] : 0;
    uint32_t sum = 0;
    for (uint32_t race = 0; race <= races; ++race) {
        for (uint32_t profession = 0; profession < CPS_DATA_PROFESSIONS; ++profession) {
            for (uint32_t type = 0; type < CPS_DATA_TYPES; ++type) {
                uint32_t count = 0;
                const uint16_t* ids = CpsGetIds(type, race, profession, &count);
                for (uint32_t i = 0; i < count; ++i) {
                    sum += CpsGetClass(ids[i]) + CpsIsItem(ids[i]) + CpsMatchesClass(ids[i], profession, type);
                    if (const CpsDataRecord* record = CpsDataFindRecord(ids[i])) sum += record->file[0];
                }
            }
        }
    }
    Array<uint32_t> files;
    CpsAddAllManifestFiles(&files);
    uint32_t records = 0;
    CpsDataGetRecords(&records);
    const uint32_t ids[] = {0, 1, 2, records - 1, records, 2801, 0xFFFFFFFF};
    CpsAddManifestFiles(arrsize(ids), ids, &files);
    CpsDataTestFree();
    s_sink = sum;
    return 0;
}
