// The embedded image of a model chunk file as UiTextureLoad reads it: the input's first byte
// picks the file type (2 or 5), the rest is chunk 4003. Whatever the header and image hold,
// the load gives a texture, the placeholder or nothing, never a crash, an assertion or a read
// outside the chunk; the image itself goes through the image reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Riff.h"
#include "Game/Item/UiTexture.h"
#include "support/CallLog.h"

namespace {

std::string s_path;
std::u16string s_path16;

void FuzzSetUp() {
    NtRegister();
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    const char* folder = getenv("TMPDIR");
    s_path = std::string(folder && *folder ? folder : "/tmp") + "/UiTextureChunkFuzz." + std::to_string(getpid());
    s_path16.assign(s_path.begin(), s_path.end());
    atexit([] { remove(s_path.c_str()); });
}

void Put32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back((char)(value >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    if (!size) return 0;
    std::string file = "ffzq";
    file.push_back((data[0] & 1) ? (char)RIFF_TYPE_MODEL_EXTRA : (char)RIFF_TYPE_MODEL);
    Put32(&file, UI_TEXTURE_CHUNK_ID);
    Put32(&file, (uint32_t)(size - 1));
    file.append((const char*)data + 1, size - 1);
    FILE* out = fopen(s_path.c_str(), "wb");
    if (!out) abort();
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);

    HGrTexture texture = nullptr;
    UiTextureLoad(s_path16.c_str(), &texture, 0, nullptr, 0);
    if (texture) HandleClose(HandleOf(texture));
    CallLogTake();
    return 0;
}
