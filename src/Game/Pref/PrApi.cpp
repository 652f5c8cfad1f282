/*
 * Keeps the current preferences in static arrays and decides when a change is written out. A
 * public setter checks that PrInitialize has run and calls a Store function, which compares,
 * stores, schedules a write and, for most kinds, broadcasts the change. Defaults and loaded data
 * take the same Store path with flush off, so they do not cause writes themselves. Writes are
 * grouped by location: each location has one timer, and PrFlushTimer hands the whole location to
 * the data layer when it fires. The tables that describe each preference come from the PrConst
 * lookups.
 */
#include <cstring>
#include <initializer_list>

#include "Base/Rtl/ArraySorted.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"
#include "Game/Const/Const.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Pref/PrConst.h"
#include "Game/Pref/PrInternal.h"
#include "Game/Pref/Pref.h"
#include "Game/Pref/PrefTestHooks.h"

using namespace IPref;

namespace {

// Write delays after the first unwritten change, by volatility.
constexpr uint32_t s_delay[] = {3000, 30000};
// The largest unsigned value, so the minimum taken in ScheduleFlush lets any real delay replace
// it.
constexpr uint32_t PREF_NO_FLUSH = 0xFFFFFFFF;
// Territories whose law sets the chat filter to its strictest level.
constexpr uint32_t PREF_TERRITORY_FILTERED_A = 5;
constexpr uint32_t PREF_TERRITORY_FILTERED_B = 6;

// Window flags and frame position flags name the same anchors in other bits.
struct PrFrameBit {
    uint32_t frame;
    uint32_t window;
};
constexpr PrFrameBit PREF_FRAME_BITS[] = {
    {0x01, PREF_WINDOW_DEFAULT},  {0x02, PREF_WINDOW_ANCHOR_A}, {0x04, PREF_WINDOW_ANCHOR_D},
    {0x08, PREF_WINDOW_ANCHOR_C}, {0x10, PREF_WINDOW_ANCHOR_B}, {0x20, PREF_WINDOW_PINNED},
};
// The window flags that a frame position can express. PrWindowFromFrame clears just these, so
// other flags, such as the visible one, survive the conversion.
constexpr uint32_t PREF_WINDOW_FRAME_BITS = PREF_WINDOW_DEFAULT | PREF_WINDOW_ANCHOR_A | PREF_WINDOW_ANCHOR_B |
                                            PREF_WINDOW_ANCHOR_C | PREF_WINDOW_ANCHOR_D | PREF_WINDOW_PINNED;

bool s_initialized;
uint32_t s_flags[PREF_FLAGS];
uint32_t s_enums[PREF_ENUMS];
char16_t s_strings[PREF_STRINGS][PREF_STRING_CHARS];
uint32_t s_values[PREF_VALUES];
PrWindow s_windows[PREF_WINDOWS];
uint32_t s_keys[KEYS];
// Kept sorted by key for ArraySortedFind. Only mapped values get an entry, and only while the code
// of their row differs from the value itself.
Array<ArrayKeyValue> s_storedCopies;  // by value key: stored codes that differ from the value

uint32_t s_dirtyFlags;  // bit per location: a write is scheduled
// Set and cleared together with the bit in s_dirtyFlags; it tells ScheduleFlush whether to start a
// new period or count on from the old one.
uint32_t s_dirtySince;  // bit per location: s_dirtyTime holds its first unwritten change
uint32_t s_dirtyTime[PREF_LOCATION_COUNT];
uint32_t s_flushDelay[PREF_LOCATION_COUNT];  // due time after s_dirtyTime, ms
uint32_t (*s_clock)() = TimeGetMs;

void PrBroadcast(uint32_t msgId, uint32_t pref, uintptr_t value) {
    PrNotify notify = {pref, value};
    FrameBroadcastMsg(msgId, &notify, nullptr);
}

// Positions are compared after rounding, so a move from 10.2 to 10.4 counts as no change and
// causes neither a broadcast nor a write.
bool PrWindowEqual(const PrWindow& x, const PrWindow& y) {
    return x.flags == y.flags && MathRoundToInt(x.a) == MathRoundToInt(y.a) &&
           MathRoundToInt(x.b) == MathRoundToInt(y.b) && MathRoundToInt(x.c) == MathRoundToInt(y.c) &&
           MathRoundToInt(x.d) == MathRoundToInt(y.d);
}

PrWindow PrDefaultWindow(uint32_t pref) {
    PrWindow window = {};
    window.flags = PREF_WINDOW_DEFAULT;
    if (PrConstGetWindowInfo(pref).flags & PREF_WINDOW_INFO_VISIBLE) window.flags |= PREF_WINDOW_VISIBLE;
    return window;
}

void PrClearFlushState(uint32_t location) {
    s_dirtyFlags &= ~(1u << location);
    s_dirtySince &= ~(1u << location);
    // Without this reset the short delay of an earlier change would stay the minimum for later,
    // slower ones.
    s_flushDelay[location] = PREF_NO_FLUSH;
    s_dirtyTime[location] = s_clock();
}

void PrFlushTimer(const EventRecord*, const void* payload) {
    uint32_t location = (uint32_t)((const EventTimerPayload*)payload)->param;
    ASSERT(s_dirtyFlags != 0);
    bool sent;
    switch (location) {
        case PREF_LOCATION_ACCT:
        case PREF_LOCATION_CHAR: sent = PrDataWriteBlock(location); break;
        // The local write reports no result, so it always counts as done.
        case PREF_LOCATION_LOCAL:
            PrDataWriteLocal();
            sent = true;
            break;
        default: FATAL_SWITCH(location);
    }
    // A block that could not be sent stays dirty: the next change schedules it again.
    if (sent) PrClearFlushState(location);
}

void PrCheckInitialized() { ASSERT(s_initialized); }

// Fetches the mapping table of a value and insists on at least one row, which lets SetStoredValue
// read row 0 unchecked. Call it only for a value that has a mapping procedure.
const PrMapping* PrMappingRows(const PrValueInfo& info, uint32_t pref, uint32_t* rows) {
    ASSERT(info.getMappingProc);
    const PrMapping* mappingPtr = nullptr;
    uint32_t tableSize = 0;
    info.getMappingProc(pref, &mappingPtr, &tableSize);
    ASSERT(mappingPtr);
    ASSERT(tableSize);
    *rows = tableSize;
    return mappingPtr;
}

}  // namespace

// Null puts the real clock back.
void PrTestSetClock(uint32_t (*clock)()) { s_clock = clock ? clock : TimeGetMs; }

// --- Store paths -----------------------------------------------------------------------

namespace IPref {

// Starts or shortens the wait before a location is written. A change with a 3000 ms delay,
// followed 1000 ms later by one with 30000 ms, keeps 3000 as the due time and sets the timer to
// the remaining 2000 ms. In the other order, with 5000 ms between them, the due time drops to
// 3000, has already passed, and the delay is 0.
void ScheduleFlush(uint32_t location, uint32_t volatility) {
    ASSERT(location < PREF_LOCATION_COUNT);
    ASSERT(volatility < arrsize(s_delay));
    if (EventIsPlayback()) return;
    uint32_t now = s_clock();
    uint32_t bit = 1u << location;
    uint32_t elapsed = 0;
    if (s_dirtySince & bit) {
        // The difference is right across a wrap: from 0xFFFFFFFB to 5 it is 10. A clock that seems
        // to run backwards gives 0 elapsed.
        int32_t since = (int32_t)(now - s_dirtyTime[location]);  // the clock may start near a wrap
        elapsed = since > 0 ? (uint32_t)since : 0;
    } else {
        s_dirtySince |= bit;
        s_dirtyTime[location] = now;
    }
    // Due times count from the first unwritten change, so a window change cannot put off
    // the write that an earlier change of the same location already made due.
    uint32_t due = s_delay[volatility];
    if (s_flushDelay[location] < due) due = s_flushDelay[location];
    s_flushDelay[location] = due;
    uint32_t delay = due > elapsed ? due - elapsed : 0;
    // The old timer has to go first, so that each location has a single one pending.
    EventTimerRemove(PrFlushTimer, location);
    EventTimerAdd((float)delay / 1000.0f, PrFlushTimer, location);
    s_dirtyFlags |= bit;
}

void StoreFlag(uint32_t pref, uint32_t value, bool flush) {
    ASSERT(pref < arrsize(s_flags));
    // Anything but 0 is stored as 1; otherwise 1 and 2 would compare as different and cause a
    // needless write and broadcast.
    uint32_t flag = value ? 1 : 0;
    if (s_flags[pref] == flag) return;
    s_flags[pref] = flag;
    if (flush) ScheduleFlush(PrConstGetFlagInfo(pref).location, PREF_VOLATILITY_NORMAL);
    PrBroadcast(UI_MSG_PREF_FLAG_CHANGED, pref, flag);
}

void StoreEnumIndex(uint32_t pref, uint32_t index, bool flush) {
    const PrEnumInfo& info = PrConstGetEnumInfo(pref);
    ASSERT(info.valueCount);
    // An index past the end becomes the last one, while StoreEnumValue turns an unknown value into
    // the first one.
    if (index >= info.valueCount) index = info.valueCount - 1;
    if (s_enums[pref] == index) return;
    s_enums[pref] = index;
    if (flush) ScheduleFlush(info.location, PREF_VOLATILITY_NORMAL);
    PrBroadcast(UI_MSG_PREF_ENUM_CHANGED, pref, index);
}

// Translates a value into its table index, since s_enums holds indexes. With the values {-1, 0, 1,
// 2, 3, 4}, 0 gives index 1, and 9 is not found and gives index 0, which reads back as -1.
void StoreEnumValue(uint32_t pref, uint32_t value, bool flush) {
    const PrEnumInfo& info = PrConstGetEnumInfo(pref);
    uint32_t tableCount = info.valueCount;
    ASSERT(tableCount);
    uint32_t index = 0;
    for (uint32_t i = 0; i < tableCount; ++i) {
        if ((uint32_t)info.values[i] == value) {
            index = i;
            break;
        }
    }
    StoreEnumIndex(pref, index, flush);
}

uint32_t GetEnumIndex(uint32_t pref) {
    ASSERT(pref < PREF_ENUMS);
    return s_enums[pref];
}

void StoreString(uint32_t pref, const char16_t* text, bool flush) {
    ASSERT(pref < PREF_STRINGS);
    const char16_t* string = text;
    ASSERT(string);
    const PrStringInfo& info = PrConstGetStringInfo(pref);
    char16_t filtered[PREF_STRING_CHARS];
    // The filter runs before the comparison, so that new text is compared in the form in which it
    // would be stored.
    if (info.filter) {
        info.filter(string, filtered, arrsize(filtered));
        string = filtered;
    }
    // Without the case flag, text that differs only in letter case counts as the same and the old
    // spelling stays. Strings have no change broadcast.
    bool same = (info.flags & PREF_STRING_INFO_CASE) ? !StrCmp(s_strings[pref], string, PREF_STRING_CHARS - 1)
                                                     : !StrCmpI(s_strings[pref], string, PREF_STRING_CHARS - 1);
    if (same) return;
    StrCopy(s_strings[pref], string, PREF_STRING_CHARS);
    if (flush) ScheduleFlush(info.location, PREF_VOLATILITY_NORMAL);
}

// Clamps, stores and keeps the stored code in step. It does not broadcast; the return value tells
// PrSetValue whether there is a change to announce.
bool StoreValue(uint32_t pref, uint32_t value, bool flush) {
    const PrValueInfo& info = PrConstGetValueInfo(pref);
    if (info.clampProc) value = info.clampProc(pref, value);
    if (value == s_values[pref]) return false;
    s_values[pref] = value;
    if (info.getMappingProc) {
        uint32_t rows;
        const PrMapping* mappingPtr = PrMappingRows(info, pref, &rows);
        const PrMapping* mappingTerm = mappingPtr + rows;
        while (mappingPtr != mappingTerm && mappingPtr->value != value) ++mappingPtr;
        // A mapped value must be one that its table lists.
        ASSERT(mappingPtr != mappingTerm);
        uint32_t index;
        ArrayKeyValue* copy = ArraySortedFind(&s_storedCopies, info.key, &index);
        // The stored code is remembered only where it differs. A row with value 2 and code 5 puts
        // 5 under the key; a later change to a row whose code equals its value removes that entry.
        if (mappingPtr->code != value) {
            if (!copy) copy = ArraySortedInsert(&s_storedCopies, info.key, index);
            copy->value = mappingPtr->code;
        } else if (copy) {
            // Closes the gap to keep the array sorted: removing index 1 of 4 moves the 2 entries
            // behind it.
            memmove((void*)copy, (const void*)(copy + 1), (s_storedCopies.Count() - index - 1) * sizeof(*copy));
            s_storedCopies.SetCount(s_storedCopies.Count() - 1);
        }
    }
    if (flush) ScheduleFlush(info.location, PREF_VOLATILITY_NORMAL);
    return true;
}

// Gives the code to write out, the reverse of SetStoredValue. Without a remembered code the value
// is its own code.
uint32_t GetStoredValue(uint32_t pref) {
    const PrValueInfo& info = PrConstGetValueInfo(pref);
    uint32_t index;
    if (ArrayKeyValue* copy = ArraySortedFind(&s_storedCopies, info.key, &index)) return copy->value;
    return s_values[pref];
}

void SetStoredValue(uint32_t pref, uint32_t code, bool flush) {
    const PrValueInfo& info = PrConstGetValueInfo(pref);
    uint32_t value = code;
    if (info.getMappingProc) {
        uint32_t rows;
        const PrMapping* table = PrMappingRows(info, pref, &rows);
        // A code that the table does not list falls back to the value of the first row.
        value = table[0].value;
        for (uint32_t i = 0; i < rows; ++i) {
            if (table[i].code == code) {
                value = table[i].value;
                break;
            }
        }
    }
    StoreValue(pref, value, flush);
}

void StoreWindow(uint32_t pref, const PrWindow& window, bool flush) {
    ASSERT(pref < arrsize(s_windows));
    if (PrWindowEqual(s_windows[pref], window)) return;
    s_windows[pref] = window;
    if (flush) ScheduleFlush(PrConstGetWindowInfo(pref).location, PREF_VOLATILITY_WINDOW);
    // Listeners get the address of the live entry, not a copy, so what it points to changes with
    // the next store.
    PrBroadcast(UI_MSG_PREF_WINDOW_CHANGED, pref, (uintptr_t)&s_windows[pref]);
}

void ResetWindow(uint32_t pref, bool flush) { StoreWindow(pref, PrDefaultWindow(pref), flush); }

// Stores the bindings only. The frame layer goes on with its old table until HandKeysToFrame is
// called.
void StoreKeys(const uint32_t* keys, bool flush) {
    if (!MemCmp(s_keys, keys, sizeof(s_keys))) return;
    MemCopy(s_keys, keys, sizeof(s_keys));
    if (flush) ScheduleFlush(PREF_LOCATION_ACCT, PREF_VOLATILITY_NORMAL);
}

void HandKeysToFrame() { FrameKeySetRemapTable(KEYS, s_keys); }

}  // namespace IPref

// --- Life cycle ----------------------------------------------------------------------------

void PrInitialize() {
    ASSERT(!s_initialized);
    s_initialized = true;
    // This must come before anything can schedule a write: static storage starts the delays at 0,
    // and 0 would win every minimum and make each write immediate.
    for (uint32_t location = 0; location < PREF_LOCATION_COUNT; ++location) PrClearFlushState(location);
    PrConstApplyWindowDefaults();
    PrConstApplyAccountDefaults();
    PrConstApplyCharacterDefaults();
    PrConstApplyLocalDefaults();
    // The local profile is read over the defaults, so what it lacks keeps its default. With the
    // reset parameter it is left unread.
    if (!ParamGetFlag(PARAM_FLAG_PREFRESETLOCAL)) PrDataReadLocal();
    // Comes after the profile to override it, with flush off so that the override itself schedules
    // no write.
    if (ParamGetFlag(PARAM_FLAG_UISIZENORMAL)) {
        StoreEnumValue(PREF_ENUM_UI_SCALE, 0, false);
        StoreValue(PREF_VALUE_MOBILE_UI_SCALE, 2, false);
    }
}

void PrFlushPending() {
    PrCheckInitialized();
    // Writes only the local location, and only if a change is waiting; account and character
    // changes stay with their timers.
    if (!(s_dirtyFlags & (1u << PREF_LOCATION_LOCAL)) || EventIsPlayback()) return;
    // A timer left behind could fire with no dirty bit set and trip the assertion in PrFlushTimer.
    EventTimerRemove(PrFlushTimer, PREF_LOCATION_LOCAL);
    PrDataWriteLocal();
    PrClearFlushState(PREF_LOCATION_LOCAL);
}

void PrResetServerPrefs() {
    PrCheckInitialized();
    for (uint32_t location : {PREF_LOCATION_ACCT, PREF_LOCATION_CHAR}) {
        // Waiting changes are dropped, not sent. A timer left running would fire after the
        // defaults had replaced the values.
        EventTimerRemove(PrFlushTimer, location);
        PrClearFlushState(location);
    }
    PrConstApplyWindowDefaults();
    PrConstApplyAccountDefaults();
    PrConstApplyCharacterDefaults();
}

void PrLoadAccountData(uint32_t bytes, const void* data) {
    PrCheckInitialized();
    ASSERT(bytes || !data);
    PrDataReadBlock(PREF_LOCATION_ACCT, bytes, (const uint8_t*)data);
    // Reading the block may have replaced the bindings, and StoreKeys does not pass them on by
    // itself.
    HandKeysToFrame();
}

void PrLoadCharacterData(uint32_t bytes, const void* data) {
    PrCheckInitialized();
    ASSERT(bytes || !data);
    // The one character window starts hidden for every character.
    constexpr uint32_t PREF_WINDOW_CHARACTER = 96;
    PrWindow window = s_windows[PREF_WINDOW_CHARACTER];
    window.flags &= ~PREF_WINDOW_VISIBLE;
    // Hidden before the block is read, so that this cannot undo what the block sets.
    StoreWindow(PREF_WINDOW_CHARACTER, window, false);
    PrDataReadBlock(PREF_LOCATION_CHAR, bytes, (const uint8_t*)data);
}

// --- Getters -------------------------------------------------------------------------------

uint32_t PrGetFlag(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_FLAGS);
    return s_flags[pref];
}

uint32_t PrGetEnum(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_ENUMS);
    // The array holds an index; callers get the value at that index.
    return (uint32_t)PrConstGetEnumInfo(pref).values[s_enums[pref]];
}

const char16_t* PrGetString(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_STRINGS);
    return s_strings[pref];
}

uint32_t PrGetValue(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_VALUES);
    return s_values[pref];
}

void PrGetWindow(uint32_t pref, PrWindow* window) {
    PrCheckInitialized();
    ASSERT(pref < PREF_WINDOWS);
    *window = s_windows[pref];
}

const uint32_t* PrGetKeys() {
    PrCheckInitialized();
    // This is the live table, so its contents change with the next PrSetKeys or reset.
    return s_keys;
}

bool PrIsWindowDefault(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_WINDOWS);
    return s_windows[pref].flags & PREF_WINDOW_DEFAULT;
}

bool PrIsWindowVisible(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_WINDOWS);
    return s_windows[pref].flags & PREF_WINDOW_VISIBLE;
}

bool PrGetWindowFlag6(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < PREF_WINDOWS);
    return s_windows[pref].flags & PREF_WINDOW_PINNED;
}

uint32_t PrGetChatFilterLevel() {
    PrCheckInitialized();
    uint32_t territory = NetGameClientGetAccountTerritory();
    // The territory outranks both flags. Below it, the high flag wins if both are set, and neither
    // set means level 1.
    if (territory == PREF_TERRITORY_FILTERED_A || territory == PREF_TERRITORY_FILTERED_B) return 3;
    if (s_flags[PREF_FLAG_CHAT_FILTER_HIGH]) return 2;
    if (s_flags[PREF_FLAG_CHAT_FILTER_OFF]) return 0;
    return 1;
}

uint32_t PrGetPostProcessMask() {
    PrCheckInitialized();
    // These bits are always on; with all three flags set the mask becomes 0x7F.
    uint32_t mask = 0x1D;
    if (s_flags[PREF_FLAG_POST_PROC_BLOOM_HD]) mask |= 0x02;
    if (s_flags[PREF_FLAG_POST_PROC_FXAA]) mask |= 0x20;
    if (s_flags[PREF_FLAG_POST_PROC_SSAO]) mask |= 0x40;
    return mask;
}

// Picks graphics settings from the capabilities and the video memory, either of the device or of
// the first adapter. If the adapter cannot be read, both stay 0 and the result is the low end: no
// reflections, terrain 1, shadows 1, no post-processing and texture LOD 2.
void PrGetGraphicsDefaults(bool useDevice, PrGraphicsDefaults* out) {
    uint32_t caps = 0, mem = 0, q20 = 1, q21 = 1;
    if (useDevice) {
        caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
        mem = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
        q20 = GrDeviceGetMetric(nullptr, GR_METRIC_QUALITY_LEVEL);
        q21 = GrDeviceGetMetric(nullptr, GR_METRIC_QUALITY_LEVEL2);
    } else {
        const GrAdapterData* data = nullptr;
        if (GrEnumAdapter(0, 0, 0, nullptr, nullptr, &data) && data) {
            caps = data->capabilities;
            mem = data->videoMemory;
        }
    }
    // Bytes to whole megabytes, rounded down: 33000000 gives 31 and so misses the 32 limit.
    uint32_t mb = mem / 1048576;
    bool rich = (caps & 0x100) != 0;
    bool shaders = (caps & 0x8000) != 0;
    // With 64 MB, both capability bits and both quality levels at 1, this gives reflections 2,
    // terrain 3, shadows 2 and texture LOD 0.
    out->reflections = !(rich && mb >= 32) ? 0 : q21 < 1 ? 1 : q21 == 1 ? 2 : 3;
    if (!(rich && mb >= 16)) out->terrainQuality = 1;
    else if (q20 == 0 && q21 == 0) out->terrainQuality = 1;
    else out->terrainQuality = mb > 32 && shaders ? 3 : 2;
    out->shadowQuality = mb > 32 && q21 >= 1 ? 2 : 1;
    out->postProcess = shaders && mb >= 64 && (caps & 0x2000000) && q20 >= 1 ? 1 : 0;
    // Comparing with the full mask demands both bits; a plain test for nonzero would accept one of
    // them.
    out->postProcessHigh = out->postProcess && mb >= 128 && (caps & 0x440000) == 0x440000 && q20 >= 2 ? 1 : 0;
    out->extra = (caps & 0x2008000) == 0x2008000 && q20 >= 2 ? 1 : 0;
    out->textureLod = mb <= 8 ? 2 : mb <= 16 ? 1 : 0;
}

// --- Setters -------------------------------------------------------------------------------

void PrSetFlag(uint32_t pref, uint32_t value) {
    PrCheckInitialized();
    StoreFlag(pref, value, true);
}

void PrSetEnum(uint32_t pref, uint32_t value) {
    PrCheckInitialized();
    ASSERT(pref < PREF_ENUMS);
    StoreEnumValue(pref, value, true);
}

void PrSetString(uint32_t pref, const char16_t* text) {
    PrCheckInitialized();
    StoreString(pref, text, true);
}

void PrSetValue(uint32_t pref, uint32_t value) {
    PrCheckInitialized();
    ASSERT(pref < PREF_VALUES);
    const PrValueInfo& info = PrConstGetValueInfo(pref);
    // Only values with this flag treat an out-of-range argument as a caller's error; the others
    // are clamped silently in StoreValue.
    if (info.flags & PREF_VALUE_INFO_RANGE_CHECK) {
        ASSERT(info.clampProc);
        uint32_t clientValue = value;
        uint32_t clampedValue = info.clampProc(pref, value);
        if (clampedValue != clientValue) {
            LogMsg(LOG_ERROR, u"Pref: Client value out of range (pref: %u, value: %u, clamped: %u)", pref, clientValue,
                   clampedValue);
            ASSERT(clampedValue == clientValue);
        }
    }
    // Sends the stored value, which clamping may have made different from the argument.
    if (StoreValue(pref, value, true)) PrBroadcast(UI_MSG_PREF_VALUE_CHANGED, pref, s_values[pref]);
}

void PrSetWindow(uint32_t pref, const PrWindow* window) {
    PrCheckInitialized();
    ASSERT(window);
    StoreWindow(pref, *window, true);
}

void PrSetWindowVisible(uint32_t pref, bool visible) {
    PrCheckInitialized();
    ASSERT(pref < arrsize(s_windows));
    PrWindow window = s_windows[pref];
    window.flags = visible ? window.flags | PREF_WINDOW_VISIBLE : window.flags & ~PREF_WINDOW_VISIBLE;
    StoreWindow(pref, window, true);
}

void PrResetWindow(uint32_t pref) {
    PrCheckInitialized();
    ASSERT(pref < arrsize(s_windows));
    ResetWindow(pref, true);
}

void PrSetKeys(const uint32_t* keys, uint32_t count) {
    PrCheckInitialized();
    ASSERT(count == KEYS);
    // StoreKeys makes the same test, but here it also saves handing an unchanged table to the
    // frame layer.
    if (!MemCmp(s_keys, keys, sizeof(s_keys))) return;
    StoreKeys(keys, true);
    HandKeysToFrame();
}

void PrSetChatFilterLevel(uint32_t level) {
    PrCheckInitialized();
    // Level 2 sets the first flag, level 0 the second, and any other level clears both, which
    // reads back as 1 outside the filtered territories.
    StoreFlag(PREF_FLAG_CHAT_FILTER_HIGH, level == 2, true);
    StoreFlag(PREF_FLAG_CHAT_FILTER_OFF, level == 0, true);
}

void PrWindowFromFrame(uint32_t pref, const FramePosition* position, PrWindow* window) {
    PrCheckInitialized();
    ASSERT(pref < PREF_WINDOWS);
    ASSERT(window);
    ASSERT(position);
    // Starts from the stored window to keep the flags a frame position does not have. The result
    // goes to the caller only; storing it takes a call of PrSetWindow.
    PrWindow out = s_windows[pref];
    out.flags &= ~PREF_WINDOW_FRAME_BITS;
    for (const PrFrameBit& bit : PREF_FRAME_BITS)
        if (position->flags & bit.frame) out.flags |= bit.window;
    out.a = position->left;
    out.b = position->top;
    out.c = position->right;
    out.d = position->bottom;
    *window = out;
}

void PrWindowToFrame(const PrWindow* window, FramePosition* position) {
    ASSERT(window);
    ASSERT(position);
    // Flags without a frame bit, such as the visible one, are dropped here.
    position->flags = 0;
    for (const PrFrameBit& bit : PREF_FRAME_BITS)
        if (window->flags & bit.window) position->flags |= bit.frame;
    position->left = window->a;
    position->bottom = window->d;
    position->right = window->c;
    position->top = window->b;
}
