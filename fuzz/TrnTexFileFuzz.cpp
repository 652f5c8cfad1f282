// A terrain texture file from outside: the bloated form's footer, chunk file and tiles, or
// a plain image that is bloated and then read back.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Terrain/TrnTexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    TrnTexFile* tf = TrnTexFileCreateSolid();
    if (TrnTexFileIsBloated((uint32_t)size, data)) {
        TrnTexFileLoadBloated(tf, (uint32_t)size, data);
    } else {
        Array<uint8_t> out;
        if (TrnTexFileBloat((uint32_t)size, data, &out)) TrnTexFileLoadBloated(tf, out.Count(), out.Ptr());
        out.Free();
    }
    TrnTexFileDestroy(tf);
    return 0;
}
