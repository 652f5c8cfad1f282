// The command-line parameters: everything the command line can say, filled once at start
// from the switch table and read by any module through one id space: flags 0 to 43,
// strings 44 to 56, values 57 to 62. Filled on the first thread before any worker runs
// game code; read and set on the game thread afterwards.
#pragma once

#include <cstdint>

constexpr uint32_t PARAM_FLAG_FIRST = 0;
constexpr uint32_t PARAM_FLAGS = 44;
constexpr uint32_t PARAM_STRING_FIRST = 44;
constexpr uint32_t PARAM_STRINGS = 13;
constexpr uint32_t PARAM_STRING_CHARS = 260;
constexpr uint32_t PARAM_VALUE_FIRST = 57;
constexpr uint32_t PARAM_VALUES = 6;

// Parameter ids by the switch that sets them or by what reads them.
enum ParamId : uint32_t {
    PARAM_FLAG_AUTOLOGIN = 1,
    PARAM_FLAG_BMP = 2,
    PARAM_FLAG_DIAG = 4,
    PARAM_FLAG_DSOUND = 5,
    PARAM_FLAG_IMAGE = 6,
    PARAM_FLAG_NETCANCEL_LAYOUT = 7,
    PARAM_FLAG_NOFQDN = 9,
    PARAM_FLAG_FQDN = 10,
    PARAM_FLAG_GLES = 11,
    PARAM_FLAG_LOCAL_SERVERS = 13,
    PARAM_FLAG_LODFULL = 14,
    PARAM_FLAG_LOG = 15,
    PARAM_FLAG_MULTI_INSTANCE = 17,
    PARAM_FLAG_MUTE = 18,
    PARAM_FLAG_LOGIN_BIT0 = 19,  // no switch: bit 0 of the login parameters' flags
    PARAM_FLAG_NO_DOWNLOAD = 20,
    PARAM_FLAG_NOPATCHUI = 21,
    PARAM_FLAG_NOSHADERS = 22,
    PARAM_FLAG_NOSOUND = 23,
    PARAM_FLAG_NOUI = 24,
    PARAM_FLAG_OLDFOV = 25,
    PARAM_FLAG_QMIX = 26,
    PARAM_FLAG_PERF = 27,
    PARAM_FLAG_LOGIN_BIT1 = 28,  // no switch: bit 1 of the login parameters' flags
    PARAM_FLAG_MCE = 29,
    PARAM_FLAG_REPAIR = 30,
    PARAM_FLAG_RESETMAP = 31,
    PARAM_FLAG_SNDASIO = 32,
    PARAM_FLAG_SNDFASTBUF = 33,
    PARAM_FLAG_SNDWINMM = 34,
    PARAM_FLAG_UNINSTALL = 37,
    PARAM_FLAG_UPDATE = 38,
    PARAM_FLAG_WAIT_DEBUGGER = 39,
    PARAM_FLAG_WINDOWED = 40,
    PARAM_FLAG_PREFRESETLOCAL = 41,
    PARAM_FLAG_EXIT = 42,
    PARAM_FLAG_UISIZENORMAL = 43,

    PARAM_STRING_AUTHSRV = 45,
    PARAM_STRING_CHARACTER = 46,
    PARAM_STRING_EMAIL = 47,
    PARAM_STRING_MAP = 48,
    PARAM_STRING_MOCK = 49,
    PARAM_STRING_PASSWORD = 51,
    PARAM_STRING_PLAYBACK_FILE = 52,
    PARAM_STRING_NO_CONTEXT = 53,
    PARAM_STRING_PORTALDLL = 54,
    PARAM_STRING_PORTAL = 55,
    PARAM_STRING_RECORD_FILE = 56,

    PARAM_VALUE_PORT = 57,
    PARAM_VALUE_PORTAL_PORT = 58,
    PARAM_VALUE_FPS = 59,
    PARAM_VALUE_START_MAP = 60,
    PARAM_VALUE_STRESS = 61,
    PARAM_VALUE_SAI = 62,
};

// Fills the store once from the process command line; later calls return at once. Bad
// switches, values and argument files are ignored without a message.
void ParamParse();

uint32_t ParamGetFlag(uint32_t id);           // id below 44
const char16_t* ParamGetString(uint32_t id);  // 44 to 56; lives as long as the process
uint32_t ParamGetValue(uint32_t id);          // 57 to 62
bool ParamSetFlag(uint32_t id, uint32_t value);
bool ParamSetString(uint32_t id, const char16_t* text);  // copies at most 259 characters
