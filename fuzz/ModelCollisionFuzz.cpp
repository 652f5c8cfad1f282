// Collision data files of model files (archive stream 11) from outside, through both
// readers.
#include <cstddef>
#include <cstdint>

#include "Engine/Model/Intern/MdlLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    uint32_t skelFlags = 0, geomFlags = 0;
    Array<uint8_t> records, cylinders;
    Array<uint32_t> flags, counts;
    Array<float> planes;
    IMdlReadCollisionData((uint32_t)size, data, &skelFlags, &geomFlags, &records, &cylinders);
    IMdlReadCollisionPlaneData((uint32_t)size, data, &flags, &counts, &planes);
    return 0;
}
