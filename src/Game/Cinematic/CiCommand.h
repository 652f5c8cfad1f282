// The statement table of compiled cinematic scripts: for each statement code, the fields that
// follow it in the script's byte stream and where the script reader puts each. Constant data;
// any thread.
#pragma once

#include <cstdint>

// One field of a statement: its number in the script's written form (not used when reading),
// where the reader stores it (CI_COMMAND_TARGET_*) and its encoding (CI_COMMAND_KIND_*).
struct CiCommandField {
    uint32_t source;
    uint32_t target;
    uint32_t kind;
};

// The descriptor of a statement code: its fields in stream order, ended by the field whose
// target is CI_COMMAND_TARGET_END. Null for a code without one. A code of CINE_STATEMENTS or
// more is fatal: codes come from script data, so the script reader checks them against
// CINE_STATEMENTS and fails the script before it asks.
const CiCommandField* CiCommandGetStatement(uint32_t statement);

constexpr uint32_t CINE_STATEMENTS = 95;

// Targets with a meaning of their own; the others name the event's parameter slots.
constexpr uint32_t CI_COMMAND_TARGET_CODE = 0;  // the statement code, always the first field
constexpr uint32_t CI_COMMAND_TARGET_KEY = 23;  // in the stream only when the script carries keys
constexpr uint32_t CI_COMMAND_TARGET_END = 24;

enum CiCommandKind : uint32_t {
    CI_COMMAND_KIND_U8 = 0,
    CI_COMMAND_KIND_U16 = 1,
    CI_COMMAND_KIND_U32 = 2,
    CI_COMMAND_KIND_TEXT = 3,  // UTF-16, ended by a 0 unit
    CI_COMMAND_KIND_FILE = 4,  // four bytes: a sound's file id
    CI_COMMAND_KIND_END = 5,
    CI_COMMAND_KINDS
};
