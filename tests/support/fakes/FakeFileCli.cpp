/*
 * Hands out sequence numbers for requests and answers state queries from g_fileCli, without moving
 * any task forward itself. A test reads the sequence, sets that task's state and then lets the
 * download layer ask again.
 */
#include "support/fakes/FakeFileCli.h"

#include <string>

#include "support/CallLog.h"

FakeFileCliKnobs g_fileCli;

static std::string Num(uint32_t v) { return std::to_string(v); }

void FileCliCreate(ExeFileArchive*, ExeFileArchive*, uint32_t fqdn) { CallLogAdd("FileCliCreate(" + Num(fqdn) + ")"); }
void FileCliDestroy() { CallLogAdd("FileCliDestroy"); }

uint32_t FileCliRequestFiles(const uint32_t* baseIds, uint32_t count, uint32_t flags) {
    std::string ids;
    // Only the first four ids are spelled out; ids 1 to 6 log as 1,2,3,4,... with n=6.
    for (uint32_t i = 0; i < count && i < 4; ++i) ids += (i ? "," : "") + Num(baseIds[i]);
    if (count > 4) ids += ",...";
    uint32_t sequence = g_fileCli.nextSequence++;
    CallLogAdd("FileCliRequestFiles(" + ids + " n=" + Num(count) + " f=" + Num(flags) + ")=" + Num(sequence));
    return sequence;
}

uint32_t FileCliRequestProgram() {
    uint32_t sequence = g_fileCli.nextSequence++;
    CallLogAdd("FileCliRequestProgram=" + Num(sequence));
    return sequence;
}

// Draws from the same sequence as the other requests but leaves no log entry.
uint32_t FileCliRequestPair(uint32_t, uint32_t) { return g_fileCli.nextSequence++; }

// Only notes the cancellation; the task's state stays what the test set.
void FileCliCancel(uint32_t sequence) {
    CallLogAdd("FileCliCancel(" + Num(sequence) + ")");
    g_fileCli.cancelled.push_back(sequence);
}

uint32_t FileCliGetTaskState(uint32_t sequence) {
    auto it = g_fileCli.taskState.find(sequence);
    // A task without a scripted state counts as connected, even if its sequence was never handed
    // out.
    return it == g_fileCli.taskState.end() ? (uint32_t)FILECLI_STATE_CONNECTED : it->second;
}

uint32_t FileCliGetProgress(FileCliProgress* progress) {
    *progress = g_fileCli.progress;
    return g_fileCli.progressState;
}

uint32_t FileCliGetProgramFileId(uint32_t* fileId) {
    *fileId = g_fileCli.programFileId;
    // The file id is written whatever the state, so callers must judge it by the returned state.
    return g_fileCli.programState;
}

uint32_t FileCliGetClientPort() { return 6112; }

void FileCliSetMode(uint32_t flags) {
    g_fileCli.mode = flags;
    CallLogAdd("FileCliSetMode(" + Num(flags) + ")");
}

// Counted but not logged, so polling does not fill the call log.
bool FileCliUpdate() {
    ++g_fileCli.updates;
    return false;
}

uint32_t FileCliGetFailure() { return g_fileCli.failure; }

void FileCliSetBloat(const FileCliBloat*) {}
