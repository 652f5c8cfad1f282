// The start page: a heading, a note, the banner the promotion flags choose and the strip of
// featured products. A click on the banner opens the product it advertises.
#include <algorithm>
#include <iterator>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Store/StoreBrowse.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Builds the start page and keeps its children stacked from the top down. Creation makes them all
// and picks the banner from the cart's promotion flags, which are fetched by broadcast; a banner
// click reads the flags again to find the product to open. Measuring and placing share one walk,
// Stack, so the height asked for and the layout agree. The page's state hangs on the frame's
// parameter slot from create to destroy, and ticks move an optional extra child sideways.
constexpr uint32_t TEXT_FLAGS = 64, TEXT_STYLE = 9, WHITE = 0xFFFFFFFF, VIEW_STYLE = 0x20300, CHILD_STYLE = 0x300;
constexpr uint32_t NOTE_ART = 296979, ART_TEX_OP = 7;
constexpr float SLIDE_SECONDS = 1.0f;

struct FlagTo {
    uint32_t flag, value;
};
// The first flag set wins; the two orders differ on purpose.
constexpr FlagTo BANNER_BY_FLAG[] = {
    {0x4, 1},      {0x8, 4},     {0x20, 7},    {0x40, 8},     {0x40000, 20},  {0x80, 9},      {0x80000, 21},
    {0x100, 10},   {0x200, 11},  {0x400, 12},  {0x4000, 16},  {0x8000, 17},   {0x10000, 18},  {0x20000, 19},
};
constexpr uint32_t BANNER_DEFAULT = 12;
// Searched apart from the banner table, so one flag need not decide both: flags 0x28 give banner 4
// through 0x8, but product 73 through 0x20.
constexpr FlagTo ENTRY_BY_FLAG[] = {
    {0x20, 73}, {0x8, 61}, {0x40, 76}, {0x40000, 95}, {0x80, 79}, {0x80000, 98}, {0x200, 83}, {0x400, 87}, {0x20000, 92},
};

// Table order is the priority, not the size of the flag. When no row matches, the caller's
// fallback comes back.
uint32_t FirstOf(const FlagTo* table, size_t count, uint32_t flags, uint32_t none) {
    for (size_t i = 0; i < count; ++i)
        if (flags & table[i].flag) return table[i].value;
    return none;
}

// If nobody answers the broadcast, cart stays null and the flags count as 0, which leads to the
// default banner and no product.
uint32_t PromotionFlags() {
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    return cart ? cart->m_promotionFlags : 0;
}

uint32_t MakeText(uint32_t parent, uint32_t code, uint32_t textId) {
    const uint32_t text = FrameCreate(parent, CHILD_STYLE, code, CtlTextMlProc, nullptr, nullptr);
    CtlTextMlSetCodedText(text, TextCode(textId));
    CtlTextMlSetFlags(text, TEXT_FLAGS);
    FrameSetTextStyle(text, TEXT_STYLE);
    CtlTextMlSetColor(text, &WHITE);
    return text;
}

// The note panel: its text over a small art quad, inset by half a line.
void NoteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // The text starts hidden, so until it is shown the panel measures as bare padding.
        case FRAME_MSG_CREATE: FrameShow(MakeText(hdr->frameId, 0, STORE_START_TEXT_NOTE), false); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(NOTE_ART, path);
            FrameContentAddArt(hdr->frameId, &m->outer, path, {32, 32}, {0, 0}, {32, 24}, ART_TEX_OP, 0, 0, nullptr);
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            const float h = FrameGetFontHeight(hdr->frameId) * 0.5f;
            // The far edges are held at h or more, so a tiny panel cannot turn the rectangle
            // inside out: with h 8 and a client width of 10, x runs from 8 to 8.
            MathRect rect = {h, h, std::max(m->clientW - h, h), std::max(m->clientH - h, h)};
            FrameSetMargins(FrameGetChild(hdr->frameId, 0), FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &rect, nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            const float h = FrameGetFontHeight(hdr->frameId) * 0.5f;
            const uint32_t text = FrameGetChild(hdr->frameId, 0);
            MathVec2 size = {}, offered = {std::max(m->availW - 2.0f * h, 0.0f), m->availH};
            // A hidden text leaves size at zero, and the panel then asks for 2h, one font height.
            if (FrameIsShown(text)) FrameGetDesiredSize(&size, text, &offered);
            *m->result = {m->availW, size.y + 2.0f * h};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// One per page frame: Create allocates it, the destroy message frees it.
struct StartPage {
    uint32_t frameId;
    MathSmoothState slide = {SLIDE_SECONDS, 0.0f, 0.0f, 0.0f};
};

// Null when the frame has no parameter slot, and also while the slot is empty, before creation or
// after destruction. Callers must check.
StartPage* Get(const FrameMsgHdr* hdr) { return hdr->param ? (StartPage*)*hdr->param : nullptr; }

void Create(const FrameMsgHdr* hdr) {
    *hdr->param = (uintptr_t) new StartPage{hdr->frameId};
    const uint32_t f = hdr->frameId;
    MakeText(f, STORE_START_CHILD_HEADING, STORE_START_TEXT_HEADING);
    FrameCreate(f, CHILD_STYLE, STORE_START_CHILD_NOTE, NoteProc, nullptr, nullptr);
    // The page hands over the banner's index once, here, while ShowBanner looks at the flags anew
    // on each click.
    FrameCreate(f, CHILD_STYLE, STORE_START_CHILD_BANNER, StorePromoBannerProc,
                StoreMsgParam(StoreStartBannerIndex(PromotionFlags())), nullptr);
    const uint32_t view = FrameCreate(f, VIEW_STYLE, STORE_START_CHILD_STRIP, UiCtlViewProc, nullptr, nullptr);
    // The view needs its page before CtlViewGetPage can return the list that the strip is added
    // to.
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    CtlFrameListAddItem(CtlViewGetPage(view), 0, 1, StoreStripProc, StoreMsgParam(STORE_STRIP_TYPE_FEATURED));
    FrameSubscribeMsg(f, FRAME_MSG_TICK);
}

void ShowBanner() {
    const uint32_t entry = StoreStartBannerEntry(PromotionFlags());
    // A banner can have no product behind it: flag 0x4 alone chooses banner 1 but has no row in
    // ENTRY_BY_FLAG, so the click does nothing more.
    if (entry == STORE_ENTRY_NONE) return;
    FrameBroadcastMsg(STORE_MSG_SET_CATEGORY, StoreMsgParam(StoreEntryGetCategory(ConstStoreGet(entry))), nullptr);
    FrameBroadcastMsg(STORE_MSG_ITEM_SHOW_DETAILS, StoreMsgParam(entry), nullptr);
}

MathVec2 Measure(uint32_t child, float w, float h) {
    MathVec2 size = {}, offered = {w, h};
    FrameGetDesiredSize(&size, child, &offered);
    return size;
}

// Heading, note, banner and strip from the top down; a child 3 follows the spring.
float Stack(const StartPage& s, float w, float h, bool place) {
    // Half the font height is the padding on all four sides. With place false nothing moves and
    // only the heights are added up.
    const float unit = FrameGetFontHeight(s.frameId) * 0.5f;
    float top = unit;
    for (uint32_t code : {STORE_START_CHILD_HEADING, STORE_START_CHILD_NOTE, STORE_START_CHILD_BANNER, STORE_START_CHILD_STRIP}) {
        if (code == STORE_START_CHILD_STRIP) top += 3.0f * unit;
        const uint32_t child = FrameGetChild(s.frameId, code);
        const MathVec2 size = Measure(child, std::max(w - 2.0f * unit, 0.0f), 0.0f);
        if (place) {
            // Positions count from the bottom edge, hence the subtraction: in a page 400 high, a
            // child 20 high with top at 8 goes to y 372.
            const MathVec2 pos = {unit, h - top - size.y}, sized = {std::max(w - 2.0f * unit, 0.0f), size.y};
            FrameSetRect(child, &pos, &sized);
        }
        top += size.y;
    }
    // The extra child is optional and laid out below the strip, but its height is not part of the
    // result.
    if (const uint32_t extra = FrameGetChild(s.frameId, STORE_START_CHILD_EXTRA); extra && place) {
        const MathVec2 size = Measure(extra, w, h);
        // A slide value of 0 puts the child just past the right edge at x = w, and 1 brings it to
        // x = 0.
        const MathVec2 pos = {(1.0f - s.slide.value) * w, h - top - size.y};
        FrameSetRect(extra, &pos, &size);
    }
    // With unit 8 and heights 20, 16, 100 and 200 this is 8 + 336 + 24 + 8 = 376, the 24 being the
    // wider gap above the strip.
    return top + unit;
}

}  // namespace

uint32_t StoreStartBannerIndex(uint32_t promotionFlags) {
    return FirstOf(BANNER_BY_FLAG, std::size(BANNER_BY_FLAG), promotionFlags, BANNER_DEFAULT);
}

uint32_t StoreStartBannerEntry(uint32_t promotionFlags) {
    return FirstOf(ENTRY_BY_FLAG, std::size(ENTRY_BY_FLAG), promotionFlags, STORE_ENTRY_NONE);
}

void StoreStartPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    StartPage* s = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // Needs an empty slot, so a repeated create message cannot leak the first state.
            if (hdr->param && !s) Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete s;
            // Clearing the slot makes Get return null for any message after this one, instead of a
            // freed pointer.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_TICK:
            // Without the extra child there is nothing to move, so the page is spared a new layout
            // on every tick.
            if (s && p1 && FrameGetChild(hdr->frameId, STORE_START_CHILD_EXTRA)) {
                MathSmoothDamp(&s->slide, ((const FrameTickMsg*)p1)->smoothed);
                // The new slide value takes effect only when Stack places the child, so each step
                // asks for a layout.
                FrameRequestLayout(hdr->frameId);
            }
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n && n->childCode == STORE_START_CHILD_BANNER && n->notifyId == STORE_BANNER_NOTIFY_CLICK) {
                ShowBanner();
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (s && m) Stack(*s, m->clientW, m->clientH, true);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The height of 0 does no harm here, since Stack uses h only when it places children.
            if (!s || !m || !m->result) break;
            *m->result = {m->availW, Stack(*s, m->availW, 0.0f, false)};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
