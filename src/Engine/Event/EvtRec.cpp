// The recorder in its least form until recording comes: it keeps the file name, records
// nothing, writes no file and recognises no recorded event.
#include "Engine/Event/EvtRec.h"

#include "Base/Rtl/Str.h"

void EvtRecStart(EvtRec* recorder, const char16_t* fileName, uint32_t limit) {
    StrCopy(recorder->fileName, fileName, EVT_REC_NAME_CHARS);
    recorder->limit = limit;
}

bool EvtRecAppend(EvtRec*, uint32_t, uint32_t, const void*, bool) { return true; }

void EvtRecStop(EvtRec* recorder) {
    recorder->fileName[0] = 0;
    recorder->bytesUsed = 0;
}

bool EvtRecWriteFile(EvtRec*, const char16_t*) { return false; }

const void* EvtRecNext(const uint8_t**, const uint8_t*, uint32_t*, uint32_t*, bool*) { return nullptr; }
