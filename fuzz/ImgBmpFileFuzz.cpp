// BMP files from outside: probe, reader, and the writer over what was read.
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzFile(data, size, ImgBmpProbe, ImgBmpRead, ImgBmpWriteRle);
    return 0;
}
