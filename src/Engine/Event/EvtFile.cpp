// The playback file reader: the whole recording is read into memory when the playback
// context attaches it, then handed to the context piece by piece as its queue empties.
#include <new>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtRec.h"

constexpr uint32_t EVT_FILE_ERROR_CHARS = 256;

namespace {

struct EvtFileReader {
    EvtPlaybackReader ops;  // first, so the context's pointer is the reader's
    EventContext* m_context = nullptr;
    const uint8_t* m_curr = nullptr;
    const uint8_t* m_data = nullptr;  // the locked contents, or null
    HFile m_file = nullptr;
    char16_t m_fileName[EVT_REC_NAME_CHARS] = {};
    const uint8_t* m_term = nullptr;
};

void EvtFileDestroy(EvtPlaybackReader* ops) {
    EvtFileReader* reader = (EvtFileReader*)ops;
    if (reader->m_data) FileUnlockData(reader->m_file, reader->m_data);
    if (reader->m_file) HandleClose(HandleOf(reader->m_file));
    reader->~EvtFileReader();
    MemFree(reader);
}

// The recording is refused: the reader keeps its file, but has nothing left to hand over.
void EvtFileRefuse(EvtFileReader* reader, const char16_t* text) {
    LogMsg(LOG_ERROR, u"%s", text);
    reader->m_curr = reader->m_term;
}

void EvtFileAttach(EvtPlaybackReader* ops, EventContext* context) {
    EvtFileReader* reader = (EvtFileReader*)ops;
    ASSERT_TEXT(!reader->m_context, "!m_context");
    ASSERT_TEXT(!reader->m_file, "!m_file");
    reader->m_context = context;
    char16_t text[EVT_FILE_ERROR_CHARS];
    uint32_t error = 0;
    reader->m_file = FileOpen(reader->m_fileName, FILE_OPEN_READ, &error);
    if (!reader->m_file) {
        char message[EVT_FILE_ERROR_CHARS];
        StrPrintfA(message, arrsize(message), "Failed to open playback file '%S'", reader->m_fileName);
        ErrAssertFailed(message, __FILE__, __LINE__);
    }
    uint32_t bytes = 0;
    reader->m_data = (const uint8_t*)FileLockData(reader->m_file, &bytes);
    // An empty or unreadable file has no header: it is refused like any other bad file.
    if (!reader->m_data) bytes = 0;
    reader->m_curr = reader->m_data;
    reader->m_term = reader->m_data + bytes;
    // The header is outside input: a bad one is refused and logged, never fatal.
    uint32_t buildId = 0;
    if (!reader->m_data || !EvtRecReadHeader(&reader->m_curr, reader->m_term, &buildId)) {
        if (!reader->m_data || reader->m_curr == reader->m_data) {
            StrPrintf(text, arrsize(text), u"Invalid playback file '%s'", reader->m_fileName);
            EvtFileRefuse(reader, text);
            return;
        }
        StrPrintf(text, arrsize(text), u"Incorrect build id for playback file '%s': found %u, expected %u",
                  reader->m_fileName, buildId, BuildGetId());
        EvtFileRefuse(reader, text);
        return;
    }
    EventSetPlaybackUnpaced();
}

bool EvtFileRead(EvtPlaybackReader* ops, uint32_t) {
    EvtFileReader* reader = (EvtFileReader*)ops;
    ASSERT_TEXT(reader->m_context, "m_context");
    ASSERT_TEXT(reader->m_file, "m_file");
    if (reader->m_curr >= reader->m_term) return false;
    uint32_t bytes = (uint32_t)(reader->m_term - reader->m_curr);
    bool taken = EventPlaybackFeed(reader->m_context, reader->m_curr, &bytes);
    reader->m_curr += bytes;
    ASSERT_TEXT(reader->m_curr <= reader->m_term, "m_curr <= m_term");
    return taken;
}

}  // namespace

EvtPlaybackReader* EvtFileCreateReader(const char16_t* fileName) {
    EvtFileReader* reader = new (MEM_ALLOC(sizeof(EvtFileReader))) EvtFileReader;
    reader->ops = EvtPlaybackReader{EvtFileDestroy, EvtFileAttach, EvtFileRead};
    StrCopy(reader->m_fileName, fileName, arrsize(reader->m_fileName));
    return &reader->ops;
}
