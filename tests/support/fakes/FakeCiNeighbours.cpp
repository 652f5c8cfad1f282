/*
 * Stands in for the cinematic client's neighbours by recording calls as text and answering from
 * g_fakeCi. A test sets the knobs, drives the client, then compares the call log. Queries of
 * agents, altitude and volumes read the knobs, while the matching setters just log, so a value the
 * client sets is not read back. Sound callbacks are the exception: registering stores them in
 * s_callbacks, and FakeCiFireSoundCallback later runs them by key. Played sounds are real handles
 * around FakeSound objects, whose lifetime keeps g_fakeCi.sounds current.
 */
#include "support/fakes/FakeCiNeighbours.h"

#include <cstdarg>
#include <string>

#include "Base/Rtl/Handle.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Cinematic/Cli/CiCliNeighbours.h"
#include "Game/Download/Download.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeCiKnobs g_fakeCi;

namespace {

// Its only job is to be counted: FakeCiSound adds one when it makes the object and the destructor
// takes one off, so a test can check that the client let go of its handles.
struct FakeSound : CRefObj {
    ~FakeSound() override { --g_fakeCi.sounds; }
};

// Callback and argument by key; a key holds one callback at a time.
std::map<uint32_t, std::pair<SndCallback, void*>> s_callbacks;
// Backs the pointer TextCodeFormat returns, so that pointer holds only until the next call.
std::u16string s_text;

HSound FakeCiSound() {
    ++g_fakeCi.sounds;
    return (HSound)(void*)HandleCreate(new FakeSound, "HSound", 0, nullptr, nullptr);
}

std::string Agent(uint32_t agent) { return std::to_string(agent); }

// The file id back from its archive path.
std::string FileOf(const char16_t* path) {
    // The path's first two characters are digits offset by 0x100, the second worth 0xFF00 (65280),
    // and ids start at 1. For example, 0x105 then 0x102 gives 5 + 2 * 65280 + 1 = 130566. Both
    // characters must be present, as neither is checked.
    return std::to_string((uint32_t)(path[0] - 0x100) + (uint32_t)(path[1] - 0x100) * 0xFF00 + 1);
}

}  // namespace

// Puts the knobs back to their defaults and drops the callbacks. Sound handles should be closed
// before this, because a FakeSound destroyed later still takes one off the new count. The call log
// is not touched here.
void FakeCiReset() {
    g_fakeCi = FakeCiKnobs{};
    s_callbacks.clear();
}

void FakeCiFireSoundCallback(uint32_t key) {
    auto it = s_callbacks.find(key);
    // A key that is not registered is ignored, so firing after the client has unregistered shows
    // as nothing happening.
    if (it != s_callbacks.end()) it->second.first(it->second.second);
}

// --- The map
uint32_t MapGetId() { return 77; }
int MapIsCreated() { return 1; }
// Gives the same altitude for every point; the point is logged so a test can check where the
// client asked. The second float is not logged.
float MapGetTerrainAltitude(const MathVec2& point, float) {
    Call("MapGetTerrainAltitude", Arg(point.x), Arg(point.y));
    return g_fakeCi.altitude;
}
void MapCinematicBegin() { Call("MapCinematicBegin"); }
void MapCinematicEnd() { Call("MapCinematicEnd"); }
void MapSetTerrainSwitch(uint32_t on) { Call("MapSetTerrainSwitch", Arg(on)); }
void MapEnvFade(uint32_t a, uint32_t b, float seconds) { Call("MapEnvFade", Arg(a), Arg(b), Arg(seconds)); }

// --- The agent views
uint32_t AvValidate(uint32_t agent) { return g_fakeCi.agents.count(agent) ? 1 : 0; }
void AvGetPosition(uint32_t agent, float* out) {
    auto it = g_fakeCi.agents.find(agent);
    // An agent without a view reads as the origin, so out is filled in both cases.
    for (int i = 0; i < 3; ++i) out[i] = it == g_fakeCi.agents.end() ? 0 : it->second.position[i];
}
float AvGetHeight(uint32_t agent) {
    auto it = g_fakeCi.agents.find(agent);
    return it == g_fakeCi.agents.end() ? 0 : it->second.height;
}
void AvCinematicBegin() { Call("AvCinematicBegin"); }
void AvCinematicEnd() { Call("AvCinematicEnd"); }
void AvCharFade(uint32_t agent, float alpha, uint32_t ms) { Call("AvCharFade", Agent(agent), Arg(alpha), Arg(ms)); }
void AvCharResetWeapons(uint32_t agent, uint32_t sheathe) { Call("AvCharResetWeapons", Agent(agent), Arg(sheathe)); }
void AvCharPlayAnimation(uint32_t agent, uint32_t group, uint32_t loop, uint32_t variant) {
    Call("AvCharPlayAnimation", Agent(agent), Arg(group), Arg(loop), Arg(variant));
}
void AvCharStopAnimation(uint32_t agent) { Call("AvCharStopAnimation", Agent(agent)); }
void AvCharPlaySequence(uint32_t agent, uint32_t sequence, uint32_t flag) {
    Call("AvCharPlaySequence", Agent(agent), Arg(sequence), Arg(flag));
}
void AvCharStopSequence(uint32_t agent, uint32_t sequence) { Call("AvCharStopSequence", Agent(agent), Arg(sequence)); }
void AvCharSetSequenceWeight(uint32_t agent, uint32_t sequence, float weight) {
    Call("AvCharSetSequenceWeight", Agent(agent), Arg(sequence), Arg(weight));
}
// The handle is passed as a plain pointer, which the log writes as ptr or null, keeping expected
// logs free of addresses.
void AvCharSetLipSync(uint32_t agent, HSound sound) { Call("AvCharSetLipSync", Agent(agent), Arg((const void*)sound)); }
void AvCharClearLipSync(uint32_t agent) { Call("AvCharClearLipSync", Agent(agent)); }

// --- The sound system
void SndRegisterCallback(SndCallback fn, uint32_t key, void* argument) {
    Call("SndRegisterCallback", Arg(key));
    // Registering a key again replaces its earlier callback and argument.
    s_callbacks[key] = {fn, argument};
}
void SndUnregisterCallback(uint32_t key) {
    Call("SndUnregisterCallback", Arg(key));
    s_callbacks.erase(key);
}
void SndSetValue(uint32_t key, int32_t value) { Call("SndSetValue", Arg(key), Arg(value)); }
// Reads the knob, which SndSetTypeVolume and SndFadeTypeVolume leave alone: type 0 stays at 0.5 by
// default even after a set. Types from 5 up answer 0, which keeps the index inside the array.
float SndGetTypeVolume(uint32_t type) { return type < 5 ? g_fakeCi.typeVolumes[type] : 0; }
void SndSetTypeVolume(uint32_t type, float volume) { Call("SndSetTypeVolume", Arg(type), Arg(volume)); }
void SndFadeTypeVolume(uint32_t type, float scale, uint32_t ms) { Call("SndFadeTypeVolume", Arg(type), Arg(scale), Arg(ms)); }
HSound SndPlay(const char16_t* name, uint32_t flags) {
    // The archive path is logged as its file id, so tests can name sounds by number.
    Call("SndPlay", FileOf(name), Arg(flags));
    return FakeCiSound();
}
HSound SndPlay3d(const char16_t* name, uint32_t flags, const float position[3], float distance) {
    Call("SndPlay3d", FileOf(name), Arg(flags), Floats(position, 3), Arg(distance));
    return FakeCiSound();
}
void SndSetVolume(HSound, float volume) { Call("SndSetVolume", Arg(volume)); }
// Stopping does not close the handle, so g_fakeCi.sounds stays as it was until the handle itself
// is released.
void SndStop(HSound, uint32_t fadeMs) { Call("SndStop", Arg(fadeMs)); }

// --- Post-processing
void PostProcFadeIn(float seconds) { Call("PostProcFadeIn", Arg(seconds)); }
void PostProcFadeOut(float seconds) { Call("PostProcFadeOut", Arg(seconds)); }
void PostProcSetBloomAmount(float amount) { Call("PostProcSetBloomAmount", Arg(amount)); }
void PostProcSetAmounts(float amount, float zoom) { Call("PostProcSetAmounts", Arg(amount), Arg(zoom)); }
void PostProcSetTint(float amount, const uint8_t* colour, float saturation) {
    // Three colour bytes are read, so the caller must pass at least that many.
    Call("PostProcSetTint", Arg(amount), Bytes(colour, 3), Arg(saturation));
}

// --- The frame bus: the cinematic window's notifications, and the game view's camera answer
void FrameBroadcastMsg(uint32_t id, void* p1, void*) {
    char hex[16];
    snprintf(hex, sizeof(hex), "%x", id);
    switch (id) {
    case CI_CLI_MSG_CAMERA_QUERY: {
        auto* q = (CiCliCameraQueryMsg*)p1;
        // With cameraAnswers off the query is left as the sender filled it, as if no game view had
        // replied. It is logged either way.
        if (g_fakeCi.cameraAnswers)
            for (int i = 0; i < 3; ++i) {
                q->position[i] = g_fakeCi.cameraPosition[i];
                q->lookAt[i] = g_fakeCi.cameraLookAt[i];
            }
        // The field of view is written through a pointer held in the message, so the sender must
        // have set it.
        if (g_fakeCi.cameraAnswers) *q->fov = 1.0f;
        Call("Frame", std::string(hex));
        break;
    }
    case CI_CLI_MSG_CAMERA_EFFECT: {
        auto* m = (CiCliCameraEffectMsg*)p1;
        Call("Frame", std::string(hex), Arg(m->amount), Arg(m->seconds));
        break;
    }
    case CI_CLI_MSG_CAMERA_EFFECT_EX: {
        auto* m = (CiCliCameraEffectExMsg*)p1;
        Call("Frame", std::string(hex), Arg(m->a), Arg(m->b), Arg(m->seconds));
        break;
    }
    case CI_CLI_MSG_SKIP_COUNT: {
        auto* m = (CiCliSkipCountMsg*)p1;
        Call("Frame", std::string(hex), Arg(m->a), Arg(m->b));
        break;
    }
    // Here p1 carries the value itself rather than the address of a struct, so it is cast to an
    // integer and not followed.
    case CI_CLI_MSG_BEGIN: Call("Frame", std::string(hex), Arg((uint32_t)(uintptr_t)p1)); break;
    case CI_CLI_MSG_CAPTION: {
        auto* m = (CiCliCaptionMsg*)p1;
        Call("Frame", std::string(hex), Arg(m->text), Arg(m->ms));
        break;
    }
    case CI_CLI_MSG_TITLE_CARD: {
        auto* m = (CiCliTitleCardMsg*)p1;
        Call("Frame", std::string(hex), Arg(m->title), Arg(m->subtitle), Arg(m->ms));
        break;
    }
    case CI_CLI_MSG_FADE_IN: Call("Frame", std::string(hex), Arg(((CiCliFadeInMsg*)p1)->seconds)); break;
    case CI_CLI_MSG_FADE_OUT: {
        auto* m = (CiCliFadeOutMsg*)p1;
        char colour[16];
        // Padded to eight digits so that leading zero bytes stay visible: 0xff is logged as
        // 000000ff.
        snprintf(colour, sizeof(colour), "%08x", m->colour);
        Call("Frame", std::string(hex), Arg(m->seconds), std::string(colour), Arg(m->mode));
        break;
    }
    default: Call("Frame", std::string(hex)); break;
    }
}

// --- The rest
void DownloadSuspend(bool suspend) { Call("DownloadSuspend", Arg((uint32_t)suspend)); }
// The say line as "<id>:<name>:<line>", so tests can read it.
const char16_t* TextCodeFormat(uint32_t textId, ...) {
    va_list args;
    va_start(args, textId);
    // The id is written as three digits, so 42 becomes "042"; this works for ids below 1000.
    s_text = std::u16string(u"") + (char16_t)(u'0' + textId / 100) + (char16_t)(u'0' + textId / 10 % 10) +
             (char16_t)(u'0' + textId % 10);
    // Arguments come in pairs, a type and then a string, until TEXT_PARAM_END. The type is only
    // tested for the end mark and then dropped, so each parameter must be a UTF-16 string and the
    // list must be terminated.
    for (uint32_t type; (type = va_arg(args, uint32_t)) != TEXT_PARAM_END;) {
        s_text += u':';
        s_text += va_arg(args, const char16_t*);
    }
    va_end(args);
    return s_text.c_str();
}
void AgentRegisterDef(uint32_t agentDef, AgentFactoryFunc) { Call("AgentRegisterDef", Arg(agentDef)); }
uint32_t MissionCliGetMissionId() { return 880; }
void CiMsgSend63() { Call("CiMsgSend63"); }
