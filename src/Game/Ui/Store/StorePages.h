// The store frame's page children, by the procedures its page table names. The frame's own
// small children (logo, top bar, warning) live here; the pages of
// the catalogue, the cart and the checkout are plain frames until their own files land. The
// panel decoration the pages get is StorePanelClassProc (StoreStart.h).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The logo: a static text over the logo art; a plain click (no button flags) notifies the
// parent 7 and plays the store click.
void StoreLogoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreTopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreWarningProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // static text 40542
constexpr uint32_t STORE_TEXT_LOGO = 33141, STORE_TEXT_WARNING = 40542;
constexpr uint32_t STORE_LOGO_NOTIFY_CLICK = 7;

void StoreCategoryTabsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreCheckoutProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreLoginFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreSignUpFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StorePromoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreNavBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreStartPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreProductPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A product tile: the create parameter is its entry.
void StoreProductTileProc(const FrameMsgHdr* hdr, void* p1, void* p2);
