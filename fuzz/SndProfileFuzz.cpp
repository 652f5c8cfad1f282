// The sound settings profiles the archive carries (categories and reverb presets) over
// arbitrary bytes: the first byte picks which one, the rest is the file. Whatever its
// sections and values, the load keeps names within their limit, types within the volume
// slots and every preset whole: never a crash, an assertion or a read past the text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndReverb.h"

namespace {

std::string s_path;
std::u16string s_path16;

void FuzzSetUp() {
    NtRegister();
    const char* folder = getenv("TMPDIR");
    s_path = std::string(folder && *folder ? folder : "/tmp") + "/SndProfileFuzz." + std::to_string(getpid());
    s_path16.assign(s_path.begin(), s_path.end());
    atexit([] { remove(s_path.c_str()); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    if (!size || size > 0x10000) return 0;
    FILE* out = fopen(s_path.c_str(), "wb");
    if (!out) abort();
    fwrite(data + 1, 1, size - 1, out);
    fclose(out);
    if (data[0] & 1) {
        SndLoadReverbPresets(s_path16.c_str());
        for (uint32_t i = 0; i < SndGetReverbPresetCount(); ++i)
            if (!SndGetReverbPreset(i)) abort();
        SndFreeReverbPresets();
    } else {
        SndLoadCategories(s_path16.c_str());
    }
    SndShutdown();  // the categories go, so inputs do not pile them up
    return 0;
}
