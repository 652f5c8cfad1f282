// What every user of the stand-in shares: result names, ids and their comparison.
#include "Platform/DSound/DSound.h"

#include <cstring>

// Defines the interface ids once for the whole program and turns result codes and ids into
// something that can be printed or compared. The equality test and the null test both come down to
// one comparison of the 16 bytes.
const DsGuid DS_IID_3D_LISTENER =
    DsGuidMake(0x279AFA84, 0x4981, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60);
const DsGuid DS_IID_3D_BUFFER = DsGuidMake(0x279AFA86, 0x4981, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60);
const DsGuid DS_IID_PROPERTY_SET =
    DsGuidMake(0x31EFAC30, 0x515C, 0x11D0, 0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93);
const DsGuid DS_IID_BUFFER8 = DsGuidMake(0x6825A449, 0x7524, 0x4D82, 0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E);

const char* DsResultName(DS_RESULT result) {
    static const char* const s_names[DS_RESULT_COUNT] = {"DS_OK",           "DS_ERR_INVALID_PARAM", "DS_ERR_OUT_OF_MEMORY",
                                                         "DS_ERR_GENERIC",  "DS_ERR_UNSUPPORTED",   "DS_ERR_BUFFER_LOST",
                                                         "DS_ERR_NO_DRIVER"};
    // Both ends are checked because a DS_RESULT is a plain int32_t: -1 and 7 give "?", while 6
    // gives "DS_ERR_NO_DRIVER".
    return result >= 0 && result < DS_RESULT_COUNT ? s_names[result] : "?";
}

bool DsGuidEqual(const DsGuid& a, const DsGuid& b) { return memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }

bool DsGuidIsNull(const DsGuid& id) { return DsGuidEqual(id, DsGuid{}); }
