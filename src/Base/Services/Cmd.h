// The command-line parser: turns a 16-bit command line into typed values for a table of
// switches and positional arguments declared by the caller. Switches begin with '-' or
// '/', take values after '=' or ':' or as the next word, flags turn on and off with '+'
// and '-', several switches may run together in one word, and a word beginning with '@'
// names a UTF-16 argument file parsed in place. Problems go to the caller's error
// callback; the parser itself never logs. A parser belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HCmdParser);

constexpr uint32_t CMD_PARSER_ACCESS_KEY = 0x00636D64;  // "cmd" in three characters

// Flags of a table entry. Bits 0-7, the kind: 0 a named switch, 2 a required positional
// argument, any other value an optional one.
constexpr uint32_t CMD_KIND_MASK = 0x000000FF;
constexpr uint32_t CMD_KIND_FLAGGED = 0;
constexpr uint32_t CMD_KIND_OPTIONAL = 1;
constexpr uint32_t CMD_KIND_REQUIRED = 2;
// Bits 8-15, the argument type.
constexpr uint32_t CMD_TYPE_MASK = 0x0000FF00;
constexpr uint32_t CMD_TYPE_FLAG = 0x000;
constexpr uint32_t CMD_TYPE_FLOAT = 0x100;
constexpr uint32_t CMD_TYPE_INT = 0x200;
constexpr uint32_t CMD_TYPE_STRING = 0x300;
constexpr uint32_t CMD_TYPE_UNSIGNED = 0x400;
constexpr uint32_t CMD_FLAG_DEFAULT_ON = 1u << 17;      // giving the flag turns it off
constexpr uint32_t CMD_FLAG_CASE_SENSITIVE = 1u << 24;  // otherwise only ASCII letters fold

struct CmdDef {
    uint32_t flags;
    const char16_t* name;  // null for positional entries
    uint32_t id;
};

// Error codes of the error callback. Codes 0 and 2 do not stop the parse; 1 and 4 do.
enum CmdError : uint32_t {
    CMD_ERROR_UNKNOWN_SWITCH = 0,
    CMD_ERROR_BAD_FILE = 1,
    CMD_ERROR_BAD_VALUE = 2,
    CMD_ERROR_TOO_FEW = 3,
    CMD_ERROR_TOO_MANY = 4,
};

typedef void (*CmdErrorProc)(const char16_t* message, uint32_t code, const char16_t* arg, const char16_t* value,
                             void* userParam);
// Receives the words beyond the positional entries; non-zero to go on.
typedef int (*CmdExtraArgProc)(const char16_t* word, void* userParam);

// A value as its entry's type reads it. A string stays owned by the parser.
union CmdValue {
    uint32_t u;
    int32_t i;
    float f;
    const char16_t* s;
};

// Builds a parser over the caller's table, which must outlive it. Closed with HandleClose.
HCmdParser CmdParserCreate(const CmdDef* table, uint32_t count);
// Parses text; null text is the process command line without the program's name.
// Returns 1, or 0 when an error stopped the parse or required arguments are missing.
int CmdParse(HCmdParser parser, CmdExtraArgProc extraArg, CmdErrorProc error, const char16_t* text, void* userParam);
// The value of the entry with this id; an unknown id is fatal.
CmdValue CmdGetValue(HCmdParser parser, uint32_t id);
// The entry with this id; a bad handle fails "ptr", an unknown id "arg".
const struct CmdArg* CmdFindEntry(HCmdParser parser, uint32_t id);

// One argument record of a parser.
struct CmdArg {
    uint32_t flags;
    const char16_t* name;
    uint32_t id;
    CmdValue value;   // 0 or 1 for flags; a string points at `owned` or at an empty string
    char16_t* owned;  // the parser's own copy of a string value, or null
    uint32_t nameChars;
    uint32_t given;  // 1 once a value was assigned
};
