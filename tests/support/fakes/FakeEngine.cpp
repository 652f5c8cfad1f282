// Fakes of the engine modules the program shell drives: text, graphics and its image
// library, sound, models and the agent engine.
#include "Engine/Agent/AgApi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Img/ImgRegistry.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/fakes/Fakes.h"

static std::string Num(uint32_t v) { return std::to_string(v); }

void TextSetStringCount(uint32_t count, const uint32_t*) { CallLogAdd("TextSetStringCount(" + Num(count) + ")"); }

// The mode comes from the shared g_fake knobs, whichever device is asked about.
uint32_t GrDeviceGetMode(HGrDevice) { return g_fake.deviceMode; }
void ImgStartup() {}

// The setting is logged as unsigned, so -1 appears as 4294967295.
void SndSetDevice(int32_t setting) { CallLogAdd("SndSetDevice(" + Num(uint32_t(setting)) + ")"); }
void SndSetValue(uint32_t key, int32_t value) {
    char text[64];
    // The key is printed in hex and the value as signed decimal: key 0x10 with value -1 gives
    // SndSetValue(0x10,-1). A key of 0 prints as plain 0, since %#x adds no prefix to zero.
    snprintf(text, sizeof(text), "SndSetValue(%#x,%d)", key, value);
    CallLogAdd(text);
}
void SndLoadCategories(const char16_t*) { CallLogAdd("SndLoadCategories"); }
// Reports success without looking at the path, so no preset file is needed.
int SndLoadReverbPresets(const char16_t*) {
    CallLogAdd("SndLoadReverbPresets");
    return 1;
}
void SndInitialize(uint32_t seed) { CallLogAdd("SndInitialize(" + Num(seed) + ")"); }
void SndSetAppActive(int active) { CallLogAdd("SndSetAppActive(" + Num(uint32_t(active)) + ")"); }
void SndShutdown() { CallLogAdd("SndShutdown"); }
const char* SndGetDeviceLabel() { return "null"; }

// Returns the change a push or pop makes, 1 or -1, and not a running depth; nested pushes each
// answer 1.
int32_t ModelForceAnimate(int push) {
    CallLogAdd("ModelForceAnimate(" + Num(push) + ")");
    return push ? 1 : -1;
}
void ModelForceFullDetail(int push) { CallLogAdd("ModelForceFullDetail(" + Num(push) + ")"); }
void ModelSetKeepUnused(uint32_t keep) { CallLogAdd("ModelSetKeepUnused(" + Num(keep) + ")"); }
void ModelReleaseUnused() { CallLogAdd("ModelReleaseUnused"); }

// Answers -1 whatever the argument and leaves no log entry.
int32_t AgentAdvanceTime(uint32_t) { return -1; }
void AgentClearAll(uint32_t flush) { CallLogAdd("AgentClearAll(" + Num(flush) + ")"); }
