// A recording fake of the cinematic client's message handlers: each writes its call with its
// arguments to the call log (see FakeCallArgs.h) and answers from the knobs in FakeCiCli.h.
// Link it in place of the cinematic client (MODULE_SOURCES of the module under test).
#include "support/fakes/FakeCiCli.h"

#include "Game/Cinematic/Cli/CiCli.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeCiCliKnobs g_fakeCiCli;

bool CiCliOnCameraStop() {
    Call("CiCliOnCameraStop");
    return g_fakeCiCli.answer;
}
bool CiCliOnSkipCount(uint32_t a, uint32_t b) {
    Call("CiCliOnSkipCount", Arg(a), Arg(b));
    return g_fakeCiCli.answer;
}
bool CiCliOnPlayTrack(uint32_t track) {
    Call("CiCliOnPlayTrack", Arg(track));
    return g_fakeCiCli.answer;
}
bool CiCliOnStartBlank(uint32_t noSkip) {
    Call("CiCliOnStartBlank", Arg(noSkip));
    return g_fakeCiCli.answer;
}
bool CiCliOnBindCharacter(uint32_t token, uint32_t agent, const char16_t* name) {
    Call("CiCliOnBindCharacter", Arg(token), Arg(agent), Arg(name));
    return g_fakeCiCli.answer;
}
bool CiCliOnStartScript() {
    Call("CiCliOnStartScript");
    return g_fakeCiCli.answer;
}
bool CiCliOnScriptData(uint32_t bytes, const uint8_t* data) {
    Call("CiCliOnScriptData", Arg(bytes), Bytes(data, bytes));
    return g_fakeCiCli.answer;
}
bool CiCliOnEnd() {
    Call("CiCliOnEnd");
    return g_fakeCiCli.answer;
}
uint32_t CiCliIsActive() { return g_fakeCiCli.active; }
void CiCliReset() { Call("CiCliReset"); }
void CiCliRequestSkip() { Call("CiCliRequestSkip"); }
