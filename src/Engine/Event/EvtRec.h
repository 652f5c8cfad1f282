// Event recording and playback: a context records every event it delivers into its
// recorder and writes the recording to a file when it ends; a playback context is fed by a
// reader of such a file. Both run on the context's thread.
#pragma once

#include <cstdint>

struct EventContext;

constexpr uint32_t EVT_REC_NAME_CHARS = 260;
constexpr uint32_t EVT_REC_FILE_LIMIT = 5242880;  // bytes a context's recording may hold

struct EvtRec {
    uint32_t state;
    uint32_t bytesUsed;
    uint32_t limit;
    char16_t fileName[EVT_REC_NAME_CHARS];  // empty: not recording
};

// Application events whose payload carries a secret (a saved password, a token): the
// recorder never takes them and the context wipes their payload once its handlers ran.
// The owner of the code names it once, before it posts any. Any thread.
void EvtRecAddSecretApp(uint32_t code);
// Whether an event as delivered (id, payload bytes, payload) is one of those.
bool EvtRecIsSecret(uint32_t id, uint32_t bytes, const void* payload);

// Starts recording for the file, keeping at most `limit` bytes.
void EvtRecStart(EvtRec* recorder, const char16_t* fileName, uint32_t limit);
// False when the event would pass the limit; the context then stops recording for good.
// A secret event is left out (true).
bool EvtRecAppend(EvtRec* recorder, uint32_t id, uint32_t bytes, const void* payload, bool source);
// Frees what was recorded and clears the file name.
void EvtRecStop(EvtRec* recorder);
// True only when the whole recording was written and the file closed without error.
bool EvtRecWriteFile(EvtRec* recorder, const char16_t* fileName);
// The next recorded event between *cursor and end: its payload, with *cursor moved past
// it; null when no whole event is left or the data is not a recording.
const void* EvtRecNext(const uint8_t** cursor, const uint8_t* end, uint32_t* id, uint32_t* bytes, bool* source);

// A source of recorded events for a playback context. attach opens it for the context;
// read hands the context what is left (it is told how many unread bytes the context still
// queues) and returns whether it took anything; destroy closes it.
struct EvtPlaybackReader {
    void (*destroy)(EvtPlaybackReader* reader);
    void (*attach)(EvtPlaybackReader* reader, EventContext* context);
    bool (*read)(EvtPlaybackReader* reader, uint32_t queuedBytes);
};
// A reader of the recording in fileName; null when there is none to read.
EvtPlaybackReader* EvtFileCreateReader(const char16_t* fileName);
