// Fakes of what the root frame tells below the frame system and beside it: the chat's start
// and clear, its log's reset and delivery (logged as "ChatStart", "ChatClear", "ChatReset", "ChatOpen",
// "ChatClose"), the communication client's kept texts and chat lines ("CommFreeTexts",
// "CommShow <type> <text>"), the per-frame duties (sound and network flush, silent; the
// interface's 2-D sounds are FakeUiNeighbours' "Sound(file id,flags)"), the message layer's
// byte rates (0), and the UI start's window part (logged as "Minimize"; the window move and
// the interface size do nothing). Character creation (the game root's child 3) is a plain
// frame here: its own tests run the real one against the fake game server.
#include <cstdint>
#include <string>

#include "Engine/Sound/Snd.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/UiRootInternal.h"
#include "Game/Ui/UiScreens.h"
#include "Net/Msg/MsgPerf.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"

void CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void ChatStart() { CallLogAdd("ChatStart"); }
void ChatClear() { CallLogAdd("ChatClear"); }
void ChatLogReset() { CallLogAdd("ChatReset"); }
void ChatLogOpenDelivery() { CallLogAdd("ChatOpen"); }
void ChatLogCloseDelivery() { CallLogAdd("ChatClose"); }
void CommCliFreeTexts() { CallLogAdd("CommFreeTexts"); }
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
