#include "Game/Cinematic/Cli/CiCli.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// The least cinematic client: it keeps the received script data and whether a script exists,
// begun or ended, so the protocol's order is checked as it will be; scripts do not play yet.

namespace {

enum CiCliScriptFlag : uint32_t {
    CI_CLI_SCRIPT_BEGUN = 0x08,
    CI_CLI_SCRIPT_END = 0x10,
};

// A script built from the received data; its statements come with the script player.
struct CiCliScript {
    uint32_t flags = 0;
};

}  // namespace

struct CiCliContext {
    CiCliScript* script = nullptr;  // null when no cinematic exists
    Array<uint8_t> data{256};       // script bytes received so far
};

namespace {

CiCliContext* CiCliGet() {
    CiCliContext* context = (CiCliContext*)PropGetSlot(PROP_SLOT_CINEMATIC);
    ASSERT(context);
    return context;
}

void CiCliEndScript(CiCliContext* context) {
    delete context->script;
    context->script = nullptr;
}

void CiCliNewScript(CiCliContext* context, uint32_t flags) {
    CiCliEndScript(context);
    context->script = new CiCliScript;
    context->script->flags = flags;
    context->data.Free();
}

// The script a message needs; null (logged) when none is loaded.
CiCliScript* CiCliNeedScript(const char* operation, uint32_t value) {
    CiCliScript* script = CiCliGet()->script;
    if (!script) LogMsg(LOG_ERROR, u"%S: no cinematic script is loaded (value %u)", operation, value);
    return script;
}

}  // namespace

CiCliContext* CiCliContextCreate() { return new CiCliContext; }

void CiCliContextFree(CiCliContext* context) {
    CiCliEndScript(context);
    delete context;
}

bool CiCliOnCameraStop() { return true; }

bool CiCliOnSkipCount(uint32_t, uint32_t) { return true; }

bool CiCliOnPlayTrack(uint32_t track) { return CiCliNeedScript("CiCliOnPlayTrack", track) != nullptr; }

bool CiCliOnStartBlank(uint32_t) {
    CiCliNewScript(CiCliGet(), CI_CLI_SCRIPT_BEGUN);
    return true;
}

bool CiCliOnBindCharacter(uint32_t token, uint32_t, const char16_t*) {
    return CiCliNeedScript("CiCliOnBindCharacter", token) != nullptr;
}

bool CiCliOnStartScript() {
    CiCliScript* script = CiCliNeedScript("CiCliOnStartScript", 0);
    if (!script) return false;
    script->flags |= CI_CLI_SCRIPT_BEGUN;
    return true;
}

bool CiCliOnScriptData(uint32_t bytes, const uint8_t* data) {
    CiCliContext* context = CiCliGet();
    if (bytes > CI_CLI_SCRIPT_MAX_BYTES - context->data.Count()) {
        LogMsg(LOG_ERROR, u"CiCliOnScriptData: %u more bytes after %u pass the script bound", bytes,
               context->data.Count());
        return false;
    }
    // The first piece of a new script ends the cinematic that runs.
    CiCliEndScript(context);
    if (bytes) {
        // Pieces come by the thousand: the room doubles, so each byte is copied a few times.
        uint32_t start = context->data.Count();
        uint32_t needed = start + bytes;
        uint32_t capacity = context->data.Capacity();
        if (needed > capacity) context->data.SetCapacity(needed > 2 * capacity ? needed : 2 * capacity, start);
        context->data.SetCount(needed);
        MemCopy(context->data.Ptr() + start, data, bytes);
    } else {
        CiCliNewScript(context, 0);
    }
    return true;
}

bool CiCliOnEnd() {
    CiCliScript* script = CiCliNeedScript("CiCliOnEnd", 0);
    if (!script) return false;
    script->flags |= CI_CLI_SCRIPT_END;
    return true;
}

uint32_t CiCliIsActive() { return CiCliGet()->script ? 1 : 0; }

void CiCliReset() {
    CiCliContext* context = CiCliGet();
    CiCliEndScript(context);
    context->data.Free();
}
