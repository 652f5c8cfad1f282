// Texture files from outside: probe, reader, and the writer over what was read (its file
// must read back), then the mip completion over the same bytes.
#include "Engine/Gr/Img/ImgFileTex.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzFile(data, size, ImgAtexProbe, ImgAtexRead, ImgAtexWriteAtex);
    return 0;
}
