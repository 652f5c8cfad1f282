// The player's settings: 108 flags, 8 enumerations, 3 strings, 44 values, 105 window
// records and one table of 117 key bindings, addressed by kind and index. Each lives in the
// account (sent to the authentication server), the character (sent through the character
// protocol) or the local profile in the data archive. A change is broadcast to the user
// interface at once and written back to its location after a delay. Game thread only;
// every getter and setter needs PrInitialize first ("s_initialized").
#pragma once

#include <cstdint>

constexpr uint32_t PREF_FLAGS = 108;
constexpr uint32_t PREF_ENUMS = 8;
constexpr uint32_t PREF_STRINGS = 3;
constexpr uint32_t PREF_VALUES = 44;
constexpr uint32_t PREF_WINDOWS = 105;
constexpr uint32_t PREF_STRING_CHARS = 256;  // a string's storage, terminator included

enum PrLocation : uint32_t {
    PREF_LOCATION_ACCT = 0,
    PREF_LOCATION_CHAR = 1,
    PREF_LOCATION_LOCAL = 2,
    PREF_LOCATION_COUNT
};

// UI notifications posted on every change (FrameBroadcastMsg, p1 a PrNotify valid during
// the broadcast). String changes are not posted; key tables go to the frame system's
// remap table instead.
constexpr uint32_t UI_MSG_PREF_ENUM_CHANGED = 0x10000140;    // value: the new index
constexpr uint32_t UI_MSG_PREF_FLAG_CHANGED = 0x10000141;    // value: the new flag
constexpr uint32_t UI_MSG_PREF_VALUE_CHANGED = 0x10000142;   // value: the new value
constexpr uint32_t UI_MSG_PREF_WINDOW_CHANGED = 0x10000143;  // value: address of the stored PrWindow

struct PrNotify {
    uint32_t pref;
    uintptr_t value;  // wide enough for the window record's address
};

// A window record: flags and the four numbers of its position. Two records are equal when
// their flags are and each number is after rounding to the nearest integer.
struct PrWindow {
    uint32_t flags;
    float a;
    float b;
    float c;
    float d;
};
constexpr uint32_t PREF_WINDOW_VISIBLE = 0x01;
constexpr uint32_t PREF_WINDOW_DEFAULT = 0x02;   // the record is the default one
constexpr uint32_t PREF_WINDOW_ANCHOR_A = 0x04;  // bits 2 to 5: anchors of (a, c) and (b, d)
constexpr uint32_t PREF_WINDOW_ANCHOR_B = 0x08;
constexpr uint32_t PREF_WINDOW_ANCHOR_C = 0x10;
constexpr uint32_t PREF_WINDOW_ANCHOR_D = 0x20;
// The pin a dialog's title bar toggles (the frame position's anchor bit 0x20); a pinned game
// dialog does not take the close keys.
constexpr uint32_t PREF_WINDOW_PINNED = 0x40;

// Graphics defaults from the device's capabilities (PrGetGraphicsDefaults).
struct PrGraphicsDefaults {
    uint32_t extra;
    uint32_t postProcess;
    uint32_t postProcessHigh;
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
};

// Indexes of the settings other modules read by name.
enum PrFlag : uint32_t {
    PREF_FLAG_CHAT_FILTER_HIGH = 2,
    PREF_FLAG_CHAT_FILTER_OFF = 3,
    PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT = 19,
    PREF_FLAG_POST_PROCESS = 44,
    PREF_FLAG_WINDOWED = 46,
    PREF_FLAG_SOUND_EAX = 54,
    PREF_FLAG_SOUND_GLOBAL_FOCUS = 55,
    PREF_FLAG_SOUND_HARDWARE_3D = 56,
    PREF_FLAG_VERTICAL_SYNC = 65,
    PREF_FLAG_SOUND_OPTIMIZE_STEREO = 78,
    PREF_FLAG_NO_LOD = 84,
    PREF_FLAG_HD_UI = 97,
    PREF_FLAG_POST_PROC_BLOOM_HD = 98,
    PREF_FLAG_POST_PROC_FXAA = 99,
    PREF_FLAG_POST_PROC_SSAO = 100,
    PREF_FLAG_SOUND_SOFTWARE_3D = 106,
};
enum PrEnum : uint32_t {
    PREF_ENUM_CHAR_SORT_ORDER = 0,
    PREF_ENUM_MULTI_SAMPLE = 1,
    PREF_ENUM_REFLECTIONS = 2,
    PREF_ENUM_SHADER_QUALITY = 3,
    PREF_ENUM_SHADOW_QUALITY = 4,
    PREF_ENUM_TERRAIN_QUALITY = 5,
    PREF_ENUM_UI_SCALE = 6,
    PREF_ENUM_FPS_LIMIT = 7,
};
enum PrString : uint32_t {
    PREF_STRING_EMAIL = 0,
    PREF_STRING_SLOT_ORDER = 1,
    PREF_STRING_SECURITY_CHARACTER_NAME = 2,
};
enum PrValue : uint32_t {
    PREF_VALUE_LANGUAGE = 10,
    PREF_VALUE_LANGUAGE_AUDIO = 11,
    PREF_VALUE_SCREEN_SIZE_X = 14,
    PREF_VALUE_SOUND_QUALITY = 19,
    PREF_VALUE_TEXTURE_LOD = 21,
    PREF_VALUE_VOL_BACKGROUND = 23,
    PREF_VALUE_VOL_DIALOG = 24,
    PREF_VALUE_VOL_EFFECT = 25,
    PREF_VALUE_VOL_MUSIC = 26,
    PREF_VALUE_VOL_UI = 27,
    PREF_VALUE_CAMERA_FOV = 35,
    PREF_VALUE_VOL_MASTER = 38,
    PREF_VALUE_CLOCK_MODE = 39,
    PREF_VALUE_MOBILE_UI_SCALE = 40,
};

// --- Life cycle ----------------------------------------------------------------------------

// A row of a mapped value preference's table: the value the game uses and the code under
// which it is stored.
struct PrMapping {
    uint32_t value;
    uint32_t code;
};
// The mapping tables of the mapped value preferences belong to the user interface, which
// sits above the preferences: the start-up gives its procedure here before PrInitialize,
// whose defaults read the tables. Storing a mapped value without one is fatal
// ("s_mappingProc").
typedef void (*PrMappingProc)(uint32_t pref, const PrMapping** table, uint32_t* rows);
void PrSetMappingProc(PrMappingProc proc);

// Once, at game start: window, account, character and local defaults, then the local
// profile (unless the switch "prefresetlocal" is set).
void PrInitialize();
// At quit: writes the local settings that wait for their delay (nothing in a playback).
void PrFlushPending();
// Before an account's settings arrive: forgets pending account and character writes and
// applies the window, account and character defaults.
void PrResetServerPrefs();
// Applies a record block from the servers. Blocks of an unknown (newer) version, too short
// or failing conversion are ignored; a block cut short keeps what was read before the cut.
void PrLoadAccountData(uint32_t bytes, const void* data);
void PrLoadCharacterData(uint32_t bytes, const void* data);

// --- Getters -------------------------------------------------------------------------------
// An index out of range is fatal.

uint32_t PrGetFlag(uint32_t pref);
uint32_t PrGetEnum(uint32_t pref);  // the value at the stored index of the enumeration's table
const char16_t* PrGetString(uint32_t pref);
uint32_t PrGetValue(uint32_t pref);
void PrGetWindow(uint32_t pref, PrWindow* window);
const uint32_t* PrGetKeys();  // KEYS bindings
bool PrIsWindowDefault(uint32_t pref);
bool PrIsWindowVisible(uint32_t pref);
bool PrGetWindowFlag6(uint32_t pref);  // PREF_WINDOW_PINNED
// 0 to 3: 3 for the territories that enforce it, else from flags 2 and 3.
uint32_t PrGetChatFilterLevel();
uint32_t PrGetPostProcessMask();
// From the device when useDevice, else from the adapter the graphics layer detects.
void PrGetGraphicsDefaults(bool useDevice, PrGraphicsDefaults* out);

// --- Setters -------------------------------------------------------------------------------
// Each stores only what differs, schedules the write of the preference's location (3 s
// after its first unwritten change, 30 s when only windows changed) and posts its UI
// notification.

void PrSetFlag(uint32_t pref, uint32_t value);  // compares as a truth value
// A value not in the enumeration's table stores index 0.
void PrSetEnum(uint32_t pref, uint32_t value);
// Copies at most PREF_STRING_CHARS - 1 characters; not posted.
void PrSetString(uint32_t pref, const char16_t* text);
// A value outside the range of a range-checked preference is a programming error: logged,
// then fatal ("clampedValue == clientValue").
void PrSetValue(uint32_t pref, uint32_t value);
void PrSetWindow(uint32_t pref, const PrWindow* window);
void PrSetWindowVisible(uint32_t pref, bool visible);
void PrResetWindow(uint32_t pref);
void PrSetKeys(const uint32_t* keys, uint32_t count);  // count must be KEYS
void PrSetChatFilterLevel(uint32_t level);             // 0 off, 1 normal, 2 high

// Window records and the frame system's position records (FramePosition) convert into
// each other; FromFrame keeps the other bits of pref's stored record.
struct FramePosition;
void PrWindowFromFrame(uint32_t pref, const FramePosition* position, PrWindow* window);
void PrWindowToFrame(const PrWindow* window, FramePosition* position);
