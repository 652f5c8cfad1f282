// The mission clock, texts the server sends in pieces, and the messages that only hand a value
// on to the interface, the map's environment or the music.
#include <algorithm>
#include <initializer_list>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Time.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

using namespace IMissionCli;

namespace {

// Matches the STR(122) of 0x180 and 0x182; OnNote19C uses it too, for a field of the same size. It
// must change together with the layouts.
constexpr uint32_t MS_CLOCK_TEXT_UNITS = 122;
constexpr uint32_t MS_TEXT_PIECE_UNITS = 122;
constexpr uint32_t MS_NOTE_TEXT_UNITS = 20;
// The created character's summary: its message format holds no more than the character
// record does.
constexpr uint32_t MS_NOTE_BLOB_BYTES = NET_CHARACTER_SUMMARY_MAX;
// The collected text holds a message box's worth; a server that keeps appending past this
// without showing it is refused.
constexpr uint32_t MS_COLLECTED_TEXT_MAX_UNITS = 16384;


// The fireworks show's files: four textures, the sky texture and the sound.
constexpr uint32_t MS_FIREWORKS_FILES[6] = {158346, 277110, 33265, 277110, 277110, 158358};

// The base means two things. While the clock runs it is the local time at which the elapsed time
// was zero; once stopped it is the elapsed time itself. With base 95000 a running clock shows 8000
// at time 103000. The subtraction is unsigned, so it stays right when the millisecond counter
// wraps.
uint32_t MsClockElapsed(const MsClock& clock, uint32_t now) {
    return (clock.flags & MS_CLOCK_FLAG_RUNNING) ? now - clock.base : clock.base;
}

// Splits the two lowest flag bits into separate 0 or 1 values, so flags 3 gives 1 and 1. The text
// pointer belongs to the clock and goes stale when the text is replaced.
void MsClockNotify(const MsClock& clock) {
    MissionCliClockNote note = {clock.flags & 1, (clock.flags >> 1) & 1, clock.text.c_str()};
    FrameBroadcastMsg(MISSION_NOTIFY_CLOCK, &note, nullptr);
}

// The clock goes before the broadcast, so a listener that asks for the remaining time is already
// told there is none. Without a clock nothing is broadcast.
void MsClockRemove(MissionCliContext* context) {
    if (!context->clock) return;
    context->clock.reset();
    FrameBroadcastMsg(MISSION_NOTIFY_CLOCK_REMOVED, nullptr, nullptr);
}

// Sends up to three words, and fills the missing ones with zero so that listeners can read a
// payload of fixed size. The list must not be longer than three, since it is copied into the array
// unchecked.
void MsBroadcastWords(uint32_t msgId, std::initializer_list<uint32_t> words) {
    uint32_t payload[3] = {};
    std::copy(words.begin(), words.end(), payload);
    FrameBroadcastMsg(msgId, payload, nullptr);
}

}  // namespace

// Clears without a broadcast, unlike MsClockRemove. Clearing a string keeps its memory, so
// shrink_to_fit asks for that to be given back.
void IMissionCli::ClockReset(MissionCliContext* context) {
    context->clock.reset();
    context->collectedText.clear();
    context->collectedText.shrink_to_fit();
}

// A duration of 0 makes the clock count up, and the elapsed time is returned. Otherwise it counts
// down and stops at 0: with duration 60000, elapsed 45000 gives 15000 and elapsed 70000 gives 0.
bool MissionCliGetClockRemaining(uint32_t* remaining) {
    const MsClock* clock = Get()->clock.get();
    *remaining = 0;
    // False means there is no clock; a countdown that has run out returns true with 0.
    if (!clock) return false;
    uint32_t elapsed = MsClockElapsed(*clock, TimeGetMs());
    if (!clock->duration)
        *remaining = elapsed;
    else if (elapsed < clock->duration)
        *remaining = clock->duration - elapsed;
    return true;
}

void MissionCliGetInstanceTimeMs(uint32_t* out) { *out = AgentGetTime(); }

// --- Clock -----------------------------------------------------------------------------------

bool IMissionCli::OnClockStart(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    auto clock = std::make_unique<MsClock>();
    clock->text = in.Str(MS_CLOCK_TEXT_UNITS);
    // The running bit is forced on, whatever the server's flags say.
    clock->flags = in.U32() | MS_CLOCK_FLAG_RUNNING;
    uint32_t elapsed = in.U32();
    clock->duration = in.U32();
    // Moves the start back by the time already elapsed: 5000 elapsed at time 100000 gives base
    // 95000. If this wraps below zero, the later subtraction undoes it.
    clock->base = TimeGetMs() - elapsed;
    // The old clock is still there while its windows hear that it goes.
    if (context->clock) FrameBroadcastMsg(MISSION_NOTIFY_CLOCK_REMOVED, nullptr, nullptr);
    context->clock = std::move(clock);
    MsClockNotify(*context->clock);
    return true;
}

// An update without a clock is ignored, while OnClockStop and OnClockText refuse the message in
// that case.
bool IMissionCli::OnClockElapsed(const void* record) {
    MsClock* clock = Get()->clock.get();
    if (!clock) return true;
    uint32_t elapsed = CMsCliIn(record).U32();
    uint32_t now = TimeGetMs();
    bool changed = false;
    if (clock->flags & MS_CLOCK_FLAG_RUNNING) {
        // A running clock only goes back: the server's time never overtakes what is shown.
        if (elapsed < MsClockElapsed(*clock, now)) {
            // With 8000 shown at time 103000 and 7500 from the server, the base moves from 95000
            // to 95500.
            clock->base = now - elapsed;
            changed = true;
        }
    } else if (elapsed != clock->base) {
        // For a stopped clock the base is the elapsed time, so it may change in either direction.
        clock->base = elapsed;
        changed = true;
    }
    if (changed) MsClockNotify(*clock);
    return true;
}

bool IMissionCli::OnClockStop(const void* record) {
    MsClock* clock = Get()->clock.get();
    if (!clock) return Refuse("MissionCliRecv181", "no clock");
    // Once the bit is cleared the base is read as elapsed time, so it has to be replaced in the
    // same step; the old start time would show as a huge value.
    clock->flags &= ~MS_CLOCK_FLAG_RUNNING;
    clock->base = CMsCliIn(record).U32();
    return true;
}

bool IMissionCli::OnClockText(const void* record) {
    MsClock* clock = Get()->clock.get();
    if (!clock) return Refuse("MissionCliRecv182", "no clock");
    CMsCliIn in(record);
    std::u16string text = in.Str(MS_CLOCK_TEXT_UNITS);
    // Touches bit 0 alone, which MsClockNotify reports as the note's first value; the other flags
    // keep their state.
    if (in.U32())
        clock->flags |= 1;
    else
        clock->flags &= ~1u;
    clock->text = std::move(text);
    MsClockNotify(*clock);
    return true;
}

bool IMissionCli::OnClockRemove(const void*) {
    MsClockRemove(Get());
    return true;
}

// --- Collected text ----------------------------------------------------------------------------

bool IMissionCli::OnTextAppend(const void* record) {
    MissionCliContext* context = Get();
    std::u16string piece = CMsCliIn(record).Str(MS_TEXT_PIECE_UNITS);
    // Checked before appending, so a refused piece leaves the collected text as it was. With 16300
    // units held, a piece of 84 still fits and one of 85 does not.
    if (context->collectedText.size() + piece.size() > MS_COLLECTED_TEXT_MAX_UNITS)
        return Refuse("MissionCliRecv1AF", "text of %zu units and %zu more", context->collectedText.size(),
                      piece.size());
    context->collectedText += piece;
    return true;
}

bool IMissionCli::OnTextShowChat(const void* record) {
    MissionCliContext* context = Get();
    bool good = CMsCliIn(record).U32() != 0;
    // Moved to a local so that the pointer in the note holds through the broadcast, while the
    // collection is already free for the next text.
    std::u16string text = std::move(context->collectedText);
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    context->collectedText = std::u16string();
    MissionCliChatLine line = {text.c_str(), nullptr, 0, -1.0f, good ? MS_COLOR_GREEN : MS_COLOR_RED};
    FrameBroadcastMsg(MISSION_NOTIFY_CHAT_LINE, &line, nullptr);
    return true;
}

bool IMissionCli::OnTextShowBox(const void*) {
    MissionCliContext* context = Get();
    std::u16string text = std::move(context->collectedText);
    context->collectedText = std::u16string();
    // Listeners receive the address of this pointer, not the text itself, and both end with this
    // call.
    const char16_t* pointer = text.c_str();
    FrameBroadcastMsg(MISSION_NOTIFY_MESSAGE_BOX, &pointer, nullptr);
    return true;
}

// --- Forwarding ------------------------------------------------------------------------------

bool IMissionCli::OnNote188(const void* record) {
    CMsCliIn in(record);
    MissionCliNote188 note = {};
    const uint8_t* bytes = in.Bytes(16);
    // Builds four numbers from the 16 bytes, lowest byte first, independent of the machine's own
    // byte order.
    for (uint32_t i = 0; i < 4; ++i) note.words[i] = ByteLoadLe32(bytes + 4 * i);
    std::u16string text = in.Str(MS_NOTE_TEXT_UNITS);
    note.text = text.c_str();
    note.value = in.U32();
    // Returns where the bytes lie and writes their count into the note; the limit is the same
    // constant the message layout uses.
    note.blob = in.Counted(MS_NOTE_BLOB_BYTES, &note.bytes);
    FrameBroadcastMsg(MISSION_NOTIFY_188, &note, nullptr);
    return true;
}

bool IMissionCli::OnAck8a(const void*) {
    // The server gets its answer before the interface hears of the message.
    MissionCliSendAck8a();
    FrameBroadcastMsg(MISSION_NOTIFY_ACK_8A, nullptr, nullptr);
    return true;
}

bool IMissionCli::OnNote18B(const void* record) {
    MsBroadcastWords(MISSION_NOTIFY_18B, {CMsCliIn(record).U32()});
    return true;
}

bool IMissionCli::OnNote18C(const void* record) {
    MsBroadcastWords(MISSION_NOTIFY_18C, {CMsCliIn(record).U32()});
    return true;
}

bool IMissionCli::OnEnvFade(const void* record) {
    CMsCliIn in(record);
    // Read into locals first, because C++ does not fix the order in which function arguments are
    // evaluated and the fields must be taken in sequence.
    uint32_t a = in.U32();
    uint32_t b = in.U32();
    MapEnvFade(a, b, (float)in.U32() / 1000.0f);
    return true;
}

bool IMissionCli::OnNote194(const void* record) {
    // Reduces the value to a yes or no in the second word: 2 gives 0, 1, 0, and 3 gives 0, 0, 0.
    MsBroadcastWords(MISSION_NOTIFY_194, {0, CMsCliIn(record).U32() == 2 ? 1u : 0u});
    return true;
}

bool IMissionCli::OnMusic(const void* record) {
    AvMusicSet(CMsCliIn(record).U32());
    return true;
}

bool IMissionCli::OnNote19C(const void* record) {
    std::u16string text = CMsCliIn(record).Str(MS_CLOCK_TEXT_UNITS);
    const char16_t* pointer = text.c_str();
    FrameBroadcastMsg(MISSION_NOTIFY_19C, &pointer, nullptr);
    return true;
}

// Mode 0 or 1 starts the show and is handed on, 2 stops it, and a higher value is accepted without
// effect.
bool IMissionCli::OnFireworks(const void* record) {
    uint32_t mode = CMsCliIn(record).U32();
    if (mode == 2) {
        MapEnvFireworksStop();
    } else if (mode < 2) {
        // The paths live on the stack, so the pointers to them hold only during the start call.
        // Their order follows MS_FIREWORKS_FILES.
        char16_t paths[6][3];
        const char16_t* pointers[6];
        for (uint32_t i = 0; i < 6; ++i) {
            MakeArchiveFilePath(MS_FIREWORKS_FILES[i], paths[i]);
            pointers[i] = paths[i];
        }
        MapEnvFireworksStart(pointers, mode);
    }
    return true;
}

bool IMissionCli::OnNote1B1(const void* record) {
    CMsCliIn in(record);
    uint32_t a = in.U32();
    uint32_t b = in.U32();
    // A braced list is evaluated from left to right, so the third field is read in its proper
    // turn.
    MsBroadcastWords(MISSION_NOTIFY_1B1, {a, b, in.U32()});
    return true;
}
