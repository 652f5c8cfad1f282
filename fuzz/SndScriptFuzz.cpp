// Compiled sound scripts over arbitrary bytes: a chunk file of type 8 compiles, and its
// script runs (a few runs, each at most 499 instructions) on the sound system as it is
// before start, where every sound and track it asks for gets a handle without one. A bad
// script ends itself; nothing it pops, jumps to or names reaches an assertion, a read
// outside its code or a file outside its folder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Sound/SndScript.h"
#include "Engine/Sound/Snd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    std::vector<uint8_t> image(data, data + size);  // exact size: reads past it are caught
    if (RiffGetType((uint32_t)image.size(), image.data()) != RIFF_TYPE_SOUND) return 0;
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)image.size(), image.data());
    HSndScriptCode code = SndScriptCompile(u"fuzz/scripts/s.snd", riff);
    HandleClose(HandleOf(riff));
    const float position[3] = {1.0f, 2.0f, 3.0f};
    HSndScriptContext context = SndScriptCreateContext(code, position, 10.0f, 0x8001a000);
    for (int run = 0; run < 8 && SndScriptRun(context); ++run) {
    }
    SndScriptStop(context, 100);
    HandleClose(HandleOf(context));
    HandleClose(HandleOf(code));
    SndShutdown();  // the settings the script wrote go, so inputs do not pile them up
    return 0;
}
