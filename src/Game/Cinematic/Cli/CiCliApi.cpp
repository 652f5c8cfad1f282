#include "Game/Cinematic/Cli/CiCli.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Cinematic/Cli/CiCliInt.h"
#include "Game/Cinematic/Cli/CiCliScript.h"
#include "Game/Download/Download.h"

// The cinematic client's entry points: the server's messages build, begin, steer and end a
// script; the game camera drives it once a frame. While a cinematic runs the map and the
// agent views are in their cinematic modes and the download layer holds back its requests.

struct CiCliContext {
    CCineScript* script = nullptr;  // null when no cinematic exists
    Array<uint8_t> data{256};       // script bytes received so far
};

namespace {

CiCliContext* CiCliGet() {
    CiCliContext* context = (CiCliContext*)PropGetSlot(PROP_SLOT_CINEMATIC);
    ASSERT(context);
    return context;
}

// The end of a cinematic. stopCamera and post: the camera is stopped first and the window
// told (not on a reset).
// The modes are left only by a script that entered them: the views' suspension nests and the
// download layer's resume sends every held request again.
void CiCliEnd(CiCliContext* context, bool stopCamera, bool post) {
    CCineScript* script = context->script;
    bool begun = (script->m_flags & CINE_SCRIPT_BEGUN) != 0;
    if (stopCamera) script->StopCamera();
    script->RestoreVolumes();
    if (begun) {
        MapCinematicEnd();
        AvCinematicEnd();
    }
    delete script;
    context->script = nullptr;
    if (post) FrameBroadcastMsg(CI_CLI_MSG_END, nullptr, nullptr);
    if (begun) DownloadSuspend(false);
}

// A new message that starts a script ends the one that runs.
void CiCliEndRunning(CiCliContext* context) {
    if (!context->script) return;
    // Messages may come between maps: the line then names map 0.
    LogMsg(LOG_DEBUG, u"Cinematic already running (map #%d)", MapIsCreated() ? MapGetId() : 0);
    CiCliEnd(context, true, true);
}

// A script begun again (a start after a blank start) enters the modes only once, so that its
// end leaves them.
void CiCliBegin(CCineScript* script, uint32_t fromScript) {
    bool again = (script->m_flags & CINE_SCRIPT_BEGUN) != 0;
    script->Begin();
    if (!again) {
        MapCinematicBegin();
        AvCinematicBegin();
    }
    FrameBroadcastMsg(CI_CLI_MSG_BEGIN, (void*)(uintptr_t)fromScript, nullptr);
    if (!again) DownloadSuspend(true);
}

// The script a message needs; null (logged) when none is loaded.
CCineScript* CiCliNeedScript(const char* operation, uint32_t value) {
    CCineScript* script = CiCliGet()->script;
    if (!script) LogMsg(LOG_ERROR, u"%S: no cinematic script is loaded (value %u)", operation, value);
    return script;
}

}  // namespace

CiCliContext* CiCliContextCreate() {
    CiCliAgentRegister();
    return new CiCliContext;
}

void CiCliContextFree(CiCliContext* context) {
    delete context->script;
    delete context;
}

bool CiCliOnCameraStop() {
    if (CCineScript* script = CiCliGet()->script) script->StopCamera();
    return true;
}

bool CiCliOnSkipCount(uint32_t a, uint32_t b) {
    CCineScript* script = CiCliGet()->script;
    if (script && (script->m_flags & CINE_SCRIPT_BEGUN)) {
        CiCliSkipCountMsg msg = {a, b};
        FrameBroadcastMsg(CI_CLI_MSG_SKIP_COUNT, &msg, nullptr);
    }
    return true;
}

bool CiCliOnPlayTrack(uint32_t track) {
    if (CCineScript* script = CiCliNeedScript("CiCliOnPlayTrack", track)) script->PlayTrack(track);
    return true;
}

bool CiCliOnStartBlank(uint32_t noSkip) {
    CiCliContext* context = CiCliGet();
    CiCliEndRunning(context);
    context->data.Free();
    context->script = new CCineScript(nullptr, 0);
    CiCliBegin(context->script, 0);
    if (noSkip) FrameBroadcastMsg(CI_CLI_MSG_NO_SKIP, nullptr, nullptr);
    return true;
}

bool CiCliOnBindCharacter(uint32_t token, uint32_t agent, const char16_t* name) {
    if (CCineScript* script = CiCliNeedScript("CiCliOnBindCharacter", token)) script->BindCharacter(token, agent, name);
    return true;
}

bool CiCliOnStartScript() {
    if (CCineScript* script = CiCliNeedScript("CiCliOnStartScript", 0)) CiCliBegin(script, 1);
    return true;
}

bool CiCliOnScriptData(uint32_t bytes, const uint8_t* data) {
    CiCliContext* context = CiCliGet();
    // The first piece of a new script ends the cinematic that runs.
    CiCliEndRunning(context);
    if (bytes > CI_CLI_SCRIPT_MAX_BYTES - context->data.Count()) {
        LogMsg(LOG_ERROR, u"CiCliOnScriptData: %u more bytes after %u pass the script bound; dropped", bytes,
               context->data.Count());
        return true;
    }
    if (bytes) {
        // Pieces come by the thousand: the room doubles, so each byte is copied a few times.
        uint32_t start = context->data.Count();
        uint32_t needed = start + bytes;
        uint32_t capacity = context->data.Capacity();
        if (needed > capacity) context->data.SetCapacity(needed > 2 * capacity ? needed : 2 * capacity, start);
        context->data.SetCount(needed);
        MemCopy(context->data.Ptr() + start, data, bytes);
    } else {
        context->script = new CCineScript(context->data.Ptr(), context->data.Count());
        context->data.Free();
    }
    return true;
}

bool CiCliOnEnd() {
    if (CCineScript* script = CiCliNeedScript("CiCliOnEnd", 0)) script->m_flags |= CINE_SCRIPT_END;
    return true;
}

void CiCliGetCamera(float elapsed, float position[3], float lookAt[3], float* fov, uint32_t* flags) {
    CiCliContext* context = CiCliGet();
    ASSERT_TEXT(context->script, "context->script");
    *flags = 0;
    CCineScript* script = context->script;
    script->Update(elapsed);
    script->GetCamera(position, lookAt, fov, flags);
    if ((script->m_flags & CINE_SCRIPT_END) && !script->HasTimedEvents()) {
        *flags |= 1;
        CiCliEnd(context, false, true);
    }
}

void CiCliRequestSkip() {
    if (CiCliGet()->script) CiMsgSend63();
}

uint32_t CiCliIsActive() { return CiCliGet()->script ? 1 : 0; }

void CiCliReset() {
    CiCliContext* context = CiCliGet();
    if (context->script) CiCliEnd(context, false, false);
    context->data.Free();
}
