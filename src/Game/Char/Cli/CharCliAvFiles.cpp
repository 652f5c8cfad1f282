// What the creature composites read of a character: its class's model and skin files and
// its tint. The server sends no tint and no skin file yet: every creature shows its model
// file's own skin at scale 100, unshifted.
#include "Game/Char/Cli/CharCli.h"
#include "Game/Composite/CpsNeighbours.h"

namespace {

constexpr uint32_t CHAR_NPC_MODEL_WORD = 2;
constexpr uint32_t CHAR_TINT_NONE = 100u << 24;  // scale 100/100, no hue, saturation or value shift

}  // namespace

uint32_t CharCliCharacterGetTint(uint32_t) { return CHAR_TINT_NONE; }

const uint32_t* CharCliClassGetFiles(uint32_t classId) {
    // Game thread only: the row is rebuilt on every call.
    static uint32_t s_files[2];
    s_files[0] = CharCliClassGetRecord(classId)[CHAR_NPC_MODEL_WORD];
    s_files[1] = 0;
    return s_files;
}
