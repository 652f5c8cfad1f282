// The link control: a text button naming one of the game's web pages (the link table's
// rows: a URL id and the text shown); a click opens the page through the interface's
// address rule (UiOpenUrl: http and https only, after the warning while the player keeps
// it on). Windows create it by procedure with the row's index as the create parameter.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Base: the engine text button. The create parameter is the row index itself (cast to a
// pointer); an index past the table is fatal ("url < arrsize(s_urlInfo)").
void UiCtlUrlProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_CTL_URL_ROWS = 26;
constexpr uint32_t UI_CTL_URL_MSG_SET = 96;  // p1 the new row index: the link and its text

// A row's URL id and text id.
uint32_t UiCtlUrlGetUrlId(uint32_t row);
uint32_t UiCtlUrlGetTextId(uint32_t row);
