// Fakes of what the root frame tells below the frame system and beside it: the chat's start
// and clear, its log's reset and delivery (logged as "ChatStart", "ChatClear", "ChatReset", "ChatOpen",
// "ChatClose"), the communication client's kept texts and chat lines ("CommFreeTexts",
// "CommShow <type> <text>"), the per-frame duties (sound and network flush, silent; the
// interface's 2-D sounds are FakeUiNeighbours' "Sound(file id,flags)"), the message layer's
// byte rates (0), the chat window's reads of the chat clients (no saved texts, history or
// partners, no filtered channel, an empty log ring; a dump logged as "ChatDump"), and the UI start's window part (logged as "Minimize"; the window move and
// the interface size do nothing). The store (the game root's child 4) is a plain frame here:
// its own tests run the real one. Character creation (child 3) stands in the same way in
// FakeCharCreateRoot.cpp, which binaries running the real creation root leave out.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Sound/Snd.h"
#include "Base/Rtl/Array.h"
#include "Game/Chat/Chat.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatFilter.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/UiRootInternal.h"
#include "Game/Ui/UiScreens.h"
#include "Net/Msg/MsgPerf.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeChatRing.h"

void StoreFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void ChatStart() { CallLogAdd("ChatStart"); }
void ChatClear() { CallLogAdd("ChatClear"); }
void ChatLogReset() { CallLogAdd("ChatReset"); }
void ChatLogOpenDelivery() { CallLogAdd("ChatOpen"); }
void ChatLogCloseDelivery() { CallLogAdd("ChatClose"); }
void CommCliFreeTexts() { CallLogAdd("CommFreeTexts"); }

namespace {
void FakeEmptyText(Array<char16_t>* text, uint32_t* hadFocus) {
    text->SetCount(0);
    text->Add(0);
    if (hadFocus) *hadFocus = 0;
}
}  // namespace
void ChatEditGetMessageFragment(Array<char16_t>* text, uint32_t* hadFocus) { FakeEmptyText(text, hadFocus); }
void ChatEditGetWhisperNameFragment(Array<char16_t>* text, uint32_t* hadFocus) { FakeEmptyText(text, hadFocus); }
bool ChatEditHasFragments() { return true; }
void ChatEditSetMessageFragment(const char16_t*, uint32_t) {}
void ChatEditSetWhisperNameFragment(const char16_t*, uint32_t) {}
void ChatEditCopyCompletionSet(Array<char16_t>* out) { out->SetCount(0); }
void ChatEditAddSentLine(const char16_t*) {}
const char16_t* ChatEditOlderLine() { return nullptr; }
const char16_t* ChatEditNewerLine() { return nullptr; }
void ChatEditStopBrowsing() {}
void ChatCopyName(char16_t* dest, const char16_t* source, uint32_t destCharCount) {
    uint32_t n = 0;
    while (source[n] && n + 1 < destCharCount) dest[n] = source[n], ++n;
    dest[n] = 0;
}
bool ChatLogIsHidden(uint32_t) { return false; }
std::vector<FakeUiChatLine> g_fakeChatRing;
const char16_t* ChatLogNextLine(uint32_t* position, uint32_t* commType, uint64_t* time) {
    if (*position >= g_fakeChatRing.size()) {
        if (commType) *commType = COMM_TYPES;
        if (time) *time = 0;
        return nullptr;
    }
    const FakeUiChatLine& line = g_fakeChatRing[(*position)++];
    if (commType) *commType = line.commType;
    if (time) *time = line.time;
    return line.codedText.c_str();
}
void ChatLogDump() { CallLogAdd("ChatDump"); }
void ChatFilterApply(char16_t*, uint32_t) {}
void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    CallLogAdd("CommShow " + std::to_string(commType) + " " + FrameTestReadableText(codedText));
}

void SndUpdate() {}
void NetGameClientSetMsgFlushMs(uint32_t) {}
uint32_t MissionCliGetFeatureValue(const char*, uint32_t defaultValue) { return defaultValue; }
uint32_t MsgPerfGetRate(uint32_t) { return 0; }

void UiRootRegisterWindowMove() {}
void UiRootUnregisterWindowMove() {}
void UiRootMinimize() { CallLogAdd("Minimize"); }
void UiRootApplyUiSize() {}
