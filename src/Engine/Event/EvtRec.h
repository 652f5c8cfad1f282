// Event recording and playback: a context records every event it delivers into its
// recorder and writes the recording to a file when it ends; a playback context is fed by a
// reader of such a file. Recorder and reader run on the context's thread.
// The file (little-endian): u32 magic 'r','t','v','e', u32 build id of the writer, then the
// events in delivery order, each a u8 header (bits 0-6 the id, bit 7 the source flag), a
// u16 payload length for ids of variable size, and the payload.
// Secret-bearing events are never recorded (see EvtRecIsSecret).
#pragma once

#include <cstdint>

struct EventContext;

constexpr uint32_t EVT_REC_NAME_CHARS = 260;
constexpr uint32_t EVT_REC_FILE_LIMIT = 5242880;  // bytes a context's recording may hold
constexpr uint32_t EVT_REC_MAGIC = 0x65767472;    // the bytes 'r', 't', 'v', 'e'
constexpr uint32_t EVT_REC_HEADER_BYTES = 8;
constexpr uint32_t HDR_ID_FLAG_SOURCE = 0x80;  // the event header's source bit; ids lie below it

enum EvtRecState : uint32_t {
    EVT_REC_STATE_EMPTY,      // not recording
    EVT_REC_STATE_RECORDING,  // a file name is set and events are kept
    EVT_REC_STATE_STOPPED,    // the limit was reached: nothing more is kept
    EVT_REC_STATES
};

struct EvtRecChunk;

struct EvtRec {
    uint32_t state;
    uint32_t bytesUsed;
    uint32_t limit;
    EvtRecChunk* head;  // chunks in recording order
    EvtRecChunk* tail;
    char16_t fileName[EVT_REC_NAME_CHARS];  // empty: not recording
};

// --- Recording (the context's thread) --------------------------------------------------

// Starts recording for the file, keeping at most `limit` bytes.
void EvtRecStart(EvtRec* recorder, const char16_t* fileName, uint32_t limit);
// Appends one delivered event; a secret-bearing one is skipped and counts as taken. False
// when the event would pass the limit; the context then stops recording for good.
// Fatal: an id of 48 or more ("id < arrsize(s_sizeof)"), a fixed-size id with another
// size, an id that does not fit the header's seven bits.
bool EvtRecAppend(EvtRec* recorder, uint32_t id, uint32_t bytes, const void* payload, bool source);
// Frees what was recorded and clears the file name.
void EvtRecStop(EvtRec* recorder);
// Writes the header and the recording to fileName (replacing the file). True only when
// every write succeeded and the file closed without error; false for a file that cannot
// be opened. Fatal: a null name ("filename").
bool EvtRecWriteFile(EvtRec* recorder, const char16_t* fileName);

// --- Secret-bearing events ---------------------------------------------------------------
// An event is secret-bearing, and never reaches a recording, when
//   - it is an application event (EVENT_APP) whose code was marked with EvtRecMarkSecretApp
//     (the code is the payload's first u32), or
//   - it is typed input (EVENT_CHAR, EVENT_KEY_DOWN, EVENT_KEY_UP and the input-method
//     events 16 to 24) while a secret entry is open: between EvtRecSecretEntryBegin and
//     its EvtRecSecretEntryEnd (they nest), for example while a password box has the focus.
// Any thread; marks last for the process. A replay lacks these events, by design.
void EvtRecMarkSecretApp(uint32_t code);
void EvtRecSecretEntryBegin();
void EvtRecSecretEntryEnd();
bool EvtRecIsSecret(uint32_t id, uint32_t bytes, const void* payload);

// --- Reading a recording (any thread; the bytes are outside input) ------------------------

// The next recorded event between *cursor and end: its payload, with *cursor moved past
// it; null when no whole event is left, and also (logging "Event log file invalid") at an
// id of 48 or more. Fatal: null arguments ("ptr", "term", "id", "bytes").
const void* EvtRecNext(const uint8_t** cursor, const uint8_t* end, uint32_t* id, uint32_t* bytes, bool* source);
// Reads the 8-byte header at *cursor: false, with the cursor left, for fewer than 8 bytes
// or another magic; else the cursor moves past it, *buildId is the writer's build id and
// the result says whether that is this program's. Fatal: a null buildId ("buildId").
bool EvtRecReadHeader(const uint8_t** cursor, const uint8_t* end, uint32_t* buildId);

// A source of recorded events for a playback context. attach opens it for the context;
// read hands the context what is left (it is told how many unread bytes the context still
// queues) and returns whether it took anything; destroy closes it.
struct EvtPlaybackReader {
    void (*destroy)(EvtPlaybackReader* reader);
    void (*attach)(EvtPlaybackReader* reader, EventContext* context);
    bool (*read)(EvtPlaybackReader* reader, uint32_t queuedBytes);
};
// A reader of the recording in fileName; the caller's context destroys it. Attaching it
// opens the file: a file that cannot be opened is fatal ("Failed to open playback file
// '%S'"); a file without a valid header, or written by another build, is refused with the
// error logged ("Invalid playback file '%S'", "Incorrect build id for playback file '%S':
// found %u, expected %u") and plays back nothing.
EvtPlaybackReader* EvtFileCreateReader(const char16_t* fileName);
