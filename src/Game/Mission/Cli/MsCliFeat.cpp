// Feat boards: lists of entries (a value, a text and up to eight names) per feat and board
// kind, fetched on request and served from memory for a minute after they came complete.
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Game/Mission/Cli/MissionCliInt.h"

using namespace IMissionCli;

namespace {

constexpr uint32_t MS_FEAT_FRESH_MS = 60000;
constexpr uint32_t MS_FEAT_TEXT_UNITS = 64;
constexpr uint32_t MS_FEAT_NAME_UNITS = 20;

// Joins both numbers into one map key: feat 5 and kind 2 give 0x50002. The kind must stay below
// 65536, or it would run into the feat's bits.
uint32_t MsFeatKey(uint32_t feat, uint32_t kind) { return feat << 16 | kind; }

// Null means no entry for this feat and kind has arrived since the last reset.
MsFeatBoard* MsFeatFind(MissionCliContext* context, uint32_t feat, uint32_t kind) {
    auto found = context->featBoards.find(MsFeatKey(feat, kind));
    return found != context->featBoards.end() ? found->second.get() : nullptr;
}

void MsFeatNotify(uint32_t feat, uint32_t kind) {
    MissionCliFeatBoard board = {feat, kind};
    FrameBroadcastMsg(MISSION_NOTIFY_FEAT_BOARD, &board, nullptr);
}

}  // namespace

// Frees the entries as well, so pointers handed out by MissionCliFeatGetEntry end here.
void IMissionCli::FeatReset(MissionCliContext* context) { context->featBoards.clear(); }

bool IMissionCli::OnFeatEntry(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    auto entry = std::make_unique<MsFeatEntry>();
    MissionCliFeatEntry& info = entry->info;
    info = {};
    info.feat = in.U32();
    info.extra = in.U32();
    info.kind = in.U32();
    info.position = in.U32();
    info.value = in.U32();
    std::u16string text = in.Str(MS_FEAT_TEXT_UNITS);
    info.nameCount = in.U32();  // the message layer holds it to the array's 8

    // The text and every name, each terminated, in one buffer.
    std::u16string& buffer = entry->buffer;
    // Only a size estimate to save reallocations; the buffer still grows if the texts need more.
    buffer.reserve(32 + MS_FEAT_NAME_UNITS * info.nameCount);
    buffer = text;
    buffer.push_back(0);
    // Offsets are kept instead of pointers because the buffer may move while names are added.
    size_t offsets[MISSION_FEAT_NAMES] = {};
    for (uint32_t n = 0; n < info.nameCount; ++n) {
        offsets[n] = buffer.size();
        buffer += in.Str(MS_FEAT_NAME_UNITS);
        buffer.push_back(0);
    }
    // Taken once the buffer is final. The entry lives on the heap, so moving its unique_ptr into
    // the board later does not move the characters.
    info.text = buffer.c_str();
    for (uint32_t n = 0; n < info.nameCount; ++n) info.names[n] = buffer.c_str() + offsets[n];

    uint32_t key = MsFeatKey(info.feat, info.kind);
    std::unique_ptr<MsFeatBoard>& slot = context->featBoards[key];
    if (!slot) {
        slot = std::make_unique<MsFeatBoard>();
        *slot = {key, info.feat, info.kind, {}, 0, false, false};
    } else if (slot->complete) {
        // A new list begins.
        slot->entries.clear();
        slot->complete = false;
    }
    // Entries may arrive in any order: position 4 in an empty list makes five places, and the
    // others stay null until filled.
    if (info.position >= slot->entries.size()) slot->entries.resize(info.position + 1);
    slot->entries[info.position] = std::move(entry);
    return true;
}

bool IMissionCli::OnFeatComplete(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t feat = in.U32();
    uint32_t kind = in.U32();
    MsFeatBoard* board = MsFeatFind(context, feat, kind);
    // Without a single entry there is no board to complete, and no notice goes out.
    if (!board) return true;
    // A board still marked complete received no entry since the last completion, so the new list
    // is empty and the old one goes.
    if (board->complete) board->entries.clear();
    board->complete = true;
    board->completed = true;
    board->completionTime = TimeGetMs();
    MsFeatNotify(feat, kind);
    return true;
}

void MissionCliFeatRequest(uint32_t feat, uint32_t kind) {
    const MsFeatBoard* board = MsFeatFind(Get(), feat, kind);
    // The unsigned difference survives a wrap of the timer. An age of 59999 ms is still served
    // from memory, and 60000 asks the server again.
    if (board && board->completed && TimeGetMs() - board->completionTime < MS_FEAT_FRESH_MS) {
        MsFeatNotify(feat, kind);
        return;
    }
    MissionCliSendFeatRequest(feat, kind);
}

// Returns null for an unknown board, a position past the end or a gap. The pointer holds until the
// list is cleared or that entry is replaced.
const MissionCliFeatEntry* MissionCliFeatGetEntry(uint32_t feat, uint32_t kind, uint32_t position) {
    const MsFeatBoard* board = MsFeatFind(Get(), feat, kind);
    if (!board || position >= board->entries.size() || !board->entries[position]) return nullptr;
    return &board->entries[position]->info;
}
