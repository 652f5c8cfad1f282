// Map chunk files from outside: the bytes are read as a Bloated client map, then bloated as
// a Stripped one and the result read back, so every kind built so far meets them in both
// forms. The map's lights are graphics lights: the interactive context is enough for them,
// no device.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Riff.h"
#include "Engine/Map/MapData.h"

namespace {

const uint8_t* s_input;
size_t s_inputSize;

// A failed assertion is a finding: the input is kept beside the run (the assertion path
// ends the process before libFuzzer could keep it).
void KeepInput(const char*, const char*, int, const ErrDumpContext*) {
    if (!s_input) return;
    if (FILE* f = fopen("map-assertion-input", "wb")) {
        fwrite(s_input, 1, s_inputSize, f);
        fclose(f);
    }
}

PropContext* s_context;

void EndContext() {
    PropContextSet(nullptr);
    PropContextDestroy(s_context);
}

void ReadAndDestroy(uint32_t bytes, const void* data) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    if (MapData* map = MapFileRead(MAP_TYPE_CLIENT, u"\x0101\x0114", bytes, data, &progress)) MapDestroy(map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_input = data;
    s_inputSize = size;
    static const bool s_interactive = [] {
        NtRegister();  // the event loop's slot of the interactive context starts the executive
        s_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(s_context);
        // Before the executive's own shutdown, which checks that the context gave back what
        // it took.
        atexit(EndContext);
        ErrSetAssertReport(KeepInput);
        return true;
    }();
    (void)s_interactive;
    if (size > (1u << 22) || RiffGetType((uint32_t)size, data) == RIFF_TYPE_INVALID) return 0;
    ReadAndDestroy((uint32_t)size, data);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Array<uint8_t> out;
    if (MapFileBloat(u"FUZZ", (uint32_t)size, data, MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &progress, &out))
        ReadAndDestroy(out.Count(), out.Ptr());
    s_input = nullptr;
    return 0;
}
