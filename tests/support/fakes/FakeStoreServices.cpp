/*
 * Records the store's outgoing requests as text lines in the call log and does nothing else with
 * them. Shop calls return 0 and deliver no result themselves, so a test must send the matching
 * event to move the store on.
 */
#include "support/fakes/FakeStoreServices.h"

#include <cstdio>
#include <string>

#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Store/StoreSound.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"
#include "support/CallLog.h"

uint32_t NetGameClientShopInit() {
    CallLogAdd("ShopInit");
    return 0;
}

uint32_t NetGameClientShopGetCatalog() {
    CallLogAdd("ShopCatalog");
    return 0;
}

uint32_t NetGameClientShopCheckout(uint32_t count, const uint32_t* itemIds, const uint32_t* quantities, uint32_t) {
    std::string line = "ShopCheckout " + std::to_string(count);
    // Both arrays must hold count entries: items 10 and 11 with quantities 1 and 3 give
    // "ShopCheckout 2 10x1 11x3".
    for (uint32_t i = 0; i < count; ++i) line += " " + std::to_string(itemIds[i]) + "x" + std::to_string(quantities[i]);
    CallLogAdd(line);
    return 0;
}

uint32_t NetGameClientShopEnd() {
    CallLogAdd("ShopEnd");
    return 0;
}

void StorePlayClick() { CallLogAdd("Click"); }

void StorePlayMusic(uint32_t mode, uint32_t track) {
    char line[40];
    // The # flag puts 0x before a nonzero track, so 31 prints as 0x1f but 0 prints as plain 0.
    snprintf(line, sizeof(line), "Music %u %#x", mode, track);
    CallLogAdd(line);
}

void DlgNetCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void UiOpenUrl(uint32_t urlId) { CallLogAdd("Url " + std::to_string(urlId)); }
