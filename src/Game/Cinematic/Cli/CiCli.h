// The cinematic client: the scripted cut-scenes the game server sends in pieces and then
// starts, steers and ends. Its context lives in slot 12 of the game's event context; the
// cinematic protocol's stubs call its message handlers (CiMsgCli.h) with the decoded fields. Game
// thread only.
//
// A message that cannot apply (it needs a script and none is loaded, or the script data
// outgrows its bound) is logged with the operation and values at severity Error and dropped;
// the connection stays. The handlers return true for the protocol's stubs.
#pragma once

#include <cstdint>

#include "Game/Cinematic/CiMsgCli.h"

// The context of slot 12 (also called CiCliCreate and CiCliDestroy): created when the game's
// event context is created (with it current) and freed when it is destroyed. Never null.
CiCliContext* CiCliContextCreate();
void CiCliContextFree(CiCliContext* context);

// The message handlers are declared with the protocol (CiMsgCli.h).

// 1 while a script exists in the current context.
uint32_t CiCliIsActive();
// The game camera, once a frame while a cinematic runs: advances the script by elapsed
// seconds, runs what is due and writes the camera. flags bit 0: the cinematic ended this
// frame (the game camera takes over); bit 1: the look-at is moving towards its next key.
void CiCliGetCamera(float elapsed, float position[3], float lookAt[3], float* fov, uint32_t* flags);
// The cinematic window's skip button: asks the server to skip (nothing without a script).
void CiCliRequestSkip();
// Ends a cinematic and drops the received script data (a new instance).
void CiCliReset();

// Script data received in pieces is kept up to this many bytes: a thousand pieces of the
// largest size, far past any cut-scene, so a server cannot grow it without end.
constexpr uint32_t CI_CLI_SCRIPT_MAX_BYTES = 1024 * 1024;

// --- UI notifications (FrameBroadcastMsg; p1 is the record, or the value where said) --------

enum CiCliMsg : uint32_t {
    CI_CLI_MSG_CAMERA_QUERY = 0x1000006f,      // CiCliCameraQueryMsg: the game view fills it in
    CI_CLI_MSG_CAMERA_EFFECT = 0x10000071,     // CiCliCameraEffectMsg
    CI_CLI_MSG_CAMERA_EFFECT_EX = 0x10000072,  // CiCliCameraEffectExMsg
    CI_CLI_MSG_SKIP_COUNT = 0x10000075,        // CiCliSkipCountMsg
    CI_CLI_MSG_BEGIN = 0x10000076,             // p1: 1 for a script, 0 for a blank start
    CI_CLI_MSG_CAPTION = 0x10000077,           // CiCliCaptionMsg
    CI_CLI_MSG_TITLE_CARD = 0x10000078,        // CiCliTitleCardMsg
    CI_CLI_MSG_END = 0x1000007a,
    CI_CLI_MSG_NO_SKIP = 0x1000007b,
    CI_CLI_MSG_FADE_IN = 0x1000007c,   // CiCliFadeInMsg
    CI_CLI_MSG_FADE_OUT = 0x1000007d,  // CiCliFadeOutMsg
};

struct CiCliCameraQueryMsg {
    float* position;  // {x, y, z}
    float* lookAt;    // {x, y, z}
    float* fov;       // radians
};
struct CiCliCameraEffectMsg {
    float amount, seconds;
};
struct CiCliCameraEffectExMsg {
    float a, b, seconds;
};
struct CiCliSkipCountMsg {
    uint32_t a, b;
};
struct CiCliCaptionMsg {
    const char16_t* text;  // coded
    uint32_t ms;
};
struct CiCliTitleCardMsg {
    const char16_t* title;
    const char16_t* subtitle;
    uint32_t ms;
};
struct CiCliFadeInMsg {
    float seconds;
};
struct CiCliFadeOutMsg {
    float seconds;
    uint32_t colour;  // ARGB
    uint32_t mode;
};
