// Sound scripts: a sound file may be a compiled script (a chunk file of type 8: chunk 1 the
// file names it plays, UTF-16 separated by zero characters; chunk 2 the byte code). Playing
// it makes a script host, a sound without a voice whose script runs on a small stack
// machine from the script timer queue: it plays child sounds and music, shapes them, waits,
// draws random numbers, reads and writes the settings store, fades volumes and chooses
// reverb presets. Game thread only.
//
// Byte code: an opcode byte, then its operand (PUSHVAR and STOREVAR a u8 variable index,
// PUSH a little-endian i32, the jumps a little-endian u16 absolute offset). Every script
// ends with END. The script ends at END, at an error (a pop from an empty stack, a ranged
// value out of range, a bad file index), at an opcode of 48 or more, at an instruction
// that would run past the code, or after 499 instructions in one run.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Base/Services/Riff.h"

HANDLE_TYPE(HSndScriptCode);
HANDLE_TYPE(HSndScriptContext);

enum SndScriptOp : uint8_t {
    SND_OP_PUSHVAR, SND_OP_STOREVAR, SND_OP_PUSH, SND_OP_DROP, SND_OP_ADD, SND_OP_SUB, SND_OP_LESS, SND_OP_JZ,
    SND_OP_JNZ, SND_OP_JMP, SND_OP_END, SND_OP_WAIT, SND_OP_RANDOM, SND_OP_PLAY, SND_OP_PAN, SND_OP_VOLUME,
    SND_OP_FREQUENCY, SND_OP_MODE3D, SND_OP_POP, SND_OP_TIMEOUT, SND_OP_VOLUMEKEY, SND_OP_PANKEY,
    SND_OP_FREQUENCYKEY, SND_OP_VOLUMEUNITS, SND_OP_CATEGORY, SND_OP_PUSHMUSICMODE, SND_OP_PLAYMUSIC,
    SND_OP_WAITCHILDREN, SND_OP_EQUAL, SND_OP_REVERB, SND_OP_PUSHMUSICPLAYING, SND_OP_STOPMUSIC, SND_OP_MUSICMODE,
    SND_OP_PUSHPRIORITY, SND_OP_PUSHMUSICTRACK, SND_OP_TESTMUSICTRACK, SND_OP_FILTER, SND_OP_CALLBACK,
    SND_OP_STOPALLMUSIC, SND_OP_RANDOMOTHER, SND_OP_NOTEQUAL, SND_OP_FADETYPE, SND_OP_FADEENVIRONMENT,
    SND_OP_DISTANCE, SND_OP_SETPARAM, SND_OP_GETPARAM, SND_OP_SETVALUE, SND_OP_GETVALUE,
    SND_NUM_SCRIPT_OPS
};

constexpr uint32_t SND_SCRIPT_CHUNK_NAMES = 1;
constexpr uint32_t SND_SCRIPT_CHUNK_CODE = 2;
constexpr uint32_t SND_SCRIPT_STACK = 32;
constexpr uint32_t SND_SCRIPT_VARS = 32;
constexpr uint32_t SND_SCRIPT_MAX_STEPS = 499;       // instructions per run
constexpr uint32_t SND_SCRIPT_MAX_WAIT_MS = 300000;
constexpr uint32_t SND_SCRIPT_POLL_MS = 100;         // an ended script waits for its children
constexpr uint32_t SND_SCRIPT_WAIT_CHILDREN_MS = 500;
constexpr uint32_t SND_SCRIPT_ENDED = 0xFFFFFFFF;    // the program counter of an ended script

// The code object of a chunk file (REQUIRES: RiffGetType gave RIFF_TYPE_SOUND). File index
// i plays the i-th name inside the script's folder, or the name alone when the script was
// named by an archive file id. Names that would leave that folder are refused.
HSndScriptCode SndScriptCompile(const char16_t* fileName, HRiff riff);
uint32_t SndScriptCodeBytes(HSndScriptCode code);  // the byte code with its closing END

// A context for one host sound: its child sounds take the host's position, distance and
// some of its flags (handleless, filter, no-interrupt, high priority) and type 1.
HSndScriptContext SndScriptCreateContext(HSndScriptCode code, const float position[3], float distance,
                                         uint32_t hostFlags);
// Runs the script; the delay until the next run (ms), or 0 when the host is finished.
// Asserts "context".
uint32_t SndScriptRun(HSndScriptContext context);
// Ends the script; stops every child with the fade and releases the music (which fades).
void SndScriptStop(HSndScriptContext context, uint32_t fadeMs);
// Back to the first instruction with no children, music, stack or variables (restart).
void SndScriptReset(HSndScriptContext context);
void SndScriptSetPosition(HSndScriptContext context, const float position[3]);
void SndScriptSetVolume(HSndScriptContext context, float volume);
float SndScriptGetLevel(HSndScriptContext context);  // the first child level that is not 0
int SndScriptTakeReverbChosen(HSndScriptContext context);
int32_t SndScriptGetReverbPreset(HSndScriptContext context);
void SndScriptSetContextParam(HSndScriptContext context, uint32_t key, int32_t value);
int32_t SndScriptGetContextParam(HSndScriptContext context, uint32_t key);
bool SndScriptHasEnded(HSndScriptContext context);

// The random generator scripts draw from: seeded with 1 at process start and with the
// seed of SndInitialize.
void SndScriptSeedRandom(uint32_t seed);
