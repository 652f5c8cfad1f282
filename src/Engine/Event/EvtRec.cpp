// The recorder in its least form until recording comes: it keeps the file name, records
// nothing, writes no file and recognises no recorded event.
#include "Engine/Event/EvtRec.h"

#include <atomic>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"

namespace {

constexpr uint32_t EVT_REC_SECRET_CODES = 8;
constexpr uint32_t EVT_REC_APP_HEADER_BYTES = 12;  // {code, target, bytes}

std::atomic<uint32_t> s_secretCount;
std::atomic<uint32_t> s_secretCodes[EVT_REC_SECRET_CODES];

}  // namespace

void EvtRecAddSecretApp(uint32_t code) {
    uint32_t count = s_secretCount.load();
    for (uint32_t i = 0; i < count; ++i)
        if (s_secretCodes[i].load() == code) return;
    uint32_t slot = s_secretCount.fetch_add(1);
    ASSERT(slot < EVT_REC_SECRET_CODES);
    s_secretCodes[slot].store(code);
}

bool EvtRecIsSecret(uint32_t id, uint32_t bytes, const void* payload) {
    if (id != EVENT_APP || bytes < EVT_REC_APP_HEADER_BYTES) return false;
    uint32_t code;
    memcpy(&code, payload, sizeof(code));
    uint32_t count = s_secretCount.load();
    for (uint32_t i = 0; i < count && i < EVT_REC_SECRET_CODES; ++i)
        if (s_secretCodes[i].load() == code) return true;
    return false;
}

void EvtRecStart(EvtRec* recorder, const char16_t* fileName, uint32_t limit) {
    StrCopy(recorder->fileName, fileName, EVT_REC_NAME_CHARS);
    recorder->limit = limit;
}

bool EvtRecAppend(EvtRec*, uint32_t id, uint32_t bytes, const void* payload, bool) {
    if (EvtRecIsSecret(id, bytes, payload)) return true;  // never in a recording
    return true;
}

void EvtRecStop(EvtRec* recorder) {
    recorder->fileName[0] = 0;
    recorder->bytesUsed = 0;
}

bool EvtRecWriteFile(EvtRec*, const char16_t*) { return false; }

const void* EvtRecNext(const uint8_t**, const uint8_t*, uint32_t*, uint32_t*, bool*) { return nullptr; }
