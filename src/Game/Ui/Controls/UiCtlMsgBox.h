// The game-UI message box: the engine message box with game-UI buttons. Game dialogs use it
// as their base class (the network wait dialog, the root's URL warning, the error boxes).
#pragma once

#include "Engine/Frame/Frame.h"

// Base DlgMsgProc; answers the box's class query (DLG_MSG_QUERY_CLASSES) with the game-UI
// button class; every other message goes to the base.
void UiCtlMsgBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);
