// The store frame's procedure: its life, its subscriptions and the store bus.
#include "Game/Ui/Store/Store.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Lang/Lang.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreFrame.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreSound.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiScreens.h"

using IUi::Store::CStore;

namespace {

constexpr uint32_t STORE_CLASS_STYLE = 0x80, STORE_TEXT_LANGUAGE = 40930;

// Create subscribes the frame to each of these, and StoreFrameProc or OnStoreMsg has a case for
// each. A new entry needs such a case too, or it falls through to FrameDefProc.
constexpr uint32_t SUBSCRIPTIONS[] = {
    FRAME_MSG_TICK,           FRAME_MSG_UI_SCALE,       FRAME_MSG_APP_EVENT,    FRAME_MSG_PREPARE,
    UI_MSG_GAME_LEAVE,        STORE_MSG_ADD_TO_CART,    STORE_MSG_GET_CART,     STORE_MSG_ITEM_SHOW_DETAILS,
    STORE_MSG_REMOVE_TO_CART, STORE_MSG_UPDATE_TO_CART, STORE_MSG_SET_CATEGORY, STORE_MSG_SHOW_PROMOTION,
};

// hdr->param is the frame's slot and the slot holds the CStore. The result is null without a slot,
// before Create fills it and after Destroy clears it.
CStore* Get(const FrameMsgHdr* hdr) { return hdr->param ? (CStore*)*hdr->param : nullptr; }

// The store's texts exist in fewer languages than the game's: a text language it may not
// show gives way to the alternate one for the store's life, with a word why when the store
// itself is the reason.
void CheckLanguage(CStore& store) {
    uint32_t reason = UI_LANGUAGE_REASON_NONE;
    const uint32_t language = UiLanguageGetCurrent(LANGUAGE_USE_TEXT);
    if (UiLanguageIsAllowed(language, LANGUAGE_USE_TEXT, &reason)) return;
    UiLanguageUseAlternate();
    // Destroy reads this flag to release the override; without it the alternate language would
    // outlast the store.
    store.m_alternateLanguage = true;
    if (reason != UI_LANGUAGE_REASON_STORE) return;
    // language was read before the switch, so the box names the refused language and not the
    // alternate. An index outside the table gives a null name instead of a lookup.
    const char16_t* name = language < UI_LANGUAGES ? TextCode(LangGetNameTextId(language)) : nullptr;
    UiErrorBoxCreate(0, 0, TextCodeFormat(STORE_TEXT_LANGUAGE, TEXT_PARAM_CODED1, name, TEXT_PARAM_END), false, false);
}

void Create(const FrameMsgHdr* hdr, const StoreOpenRecord* open) {
    ASSERT_TEXT(!Get(hdr), "!*hdr.param");
    // The store goes into the slot before the subscriptions and RetryInit, so a message that
    // arrives during them already finds it through Get.
    CStore* store = new CStore(hdr->frameId, open);
    *hdr->param = (uintptr_t)store;
    store->m_backdrop.LoadModels();
    for (uint32_t msg : SUBSCRIPTIONS) FrameSubscribeMsg(hdr->frameId, msg);
    store->RetryInit();
    CheckLanguage(*store);
}

void Destroy(const FrameMsgHdr* hdr) {
    // The flag lives in the store, so it has to be read before the delete.
    if (Get(hdr)->m_alternateLanguage) UiLanguageReleaseOverrides();
    delete Get(hdr);
    *hdr->param = 0;
    StoreFileReleaseAll();
    NetGameClientShopEnd();
    StorePlayMusic(STORE_MUSIC_MODE, STORE_MUSIC_TRACK_DEFAULT);
}

// The store bus; true when the message was the store's.
bool OnStoreMsg(CStore& s, uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
        case STORE_MSG_ADD_TO_CART:
        case STORE_MSG_UPDATE_TO_CART:
        case STORE_MSG_REMOVE_TO_CART: s.OnCartChanged(); return true;
        // This hands out the store's own cart, not a copy, so the pointer is good only until
        // Destroy deletes the store.
        case STORE_MSG_GET_CART: *(CShopCart**)p2 = &s.m_cart; return true;
        case STORE_MSG_GET_CATEGORY: {
            // Only the two category states may be current here: STORE_STATE_STORE_UPGRADE, 10,
            // gives category 10 - 9 = 1.
            const uint32_t state = s.m_state.GetState();
            ASSERT_TEXT(state >= STORE_STATE_STORE_START, "currentState >= STORE_STATE_STORE_START");
            ASSERT_TEXT(state <= STORE_STATE_STORE_LAST, "currentState <= STORE_STATE_STORE_LAST");
            *(uint32_t*)p2 = state - STORE_STATE_STORE_START;
            return true;
        }
        case STORE_MSG_ITEM_SHOW_DETAILS:
            // ApplyBackdrop takes no argument, so the product has to be recorded first.
            s.m_shownProduct = StoreMsgValue(p1);
            s.ApplyBackdrop();
            return true;
        case STORE_MSG_SET_CATEGORY: {
            const uint32_t category = StoreMsgValue(p1);
            // The pages only offer the two categories; anything else is not a page of ours.
            if (category > STORE_STATE_STORE_LAST - STORE_STATE_STORE_START) {
                LogMsg(LOG_ERROR, u"CStore: category %u asked for; ignored", category);
                return true;
            }
            // STORE_MSG_SHOW_PROMOTION made the display state the promotion's parent; going back
            // there first keeps ReplaceState from starting at the promotion.
            if (s.m_state.GetState() == STORE_STATE_PROMO) s.m_state.GoToParent();
            s.ReplaceState(category + STORE_STATE_STORE_START);
            s.OnCartChanged();
            // The broadcast comes last, after the state has been replaced and the cart change
            // handled.
            FrameBroadcastMsg(STORE_MSG_CATEGORY_CHANGED, StoreMsgParam(category), nullptr);
            return true;
        }
        case STORE_MSG_SHOW_PROMOTION:
            s.m_state.SetCurrent(STORE_STATE_PROMO);
            // This parent is where GoToParent leads when a category is chosen from the promotion.
            s.m_state.SetParentStateOf(STORE_STATE_PROMO, STORE_STATE_DISPLAY);
            s.UpdateState();
            return true;
        default: return false;
    }
}

}  // namespace

namespace IUi::Store {

CStore::CStore(uint32_t frameId, const StoreOpenRecord* open) : m_frameId(frameId) {
    // The cart is initialised before the promotion flags are put into it. Without an open record,
    // the flags and m_showPromotion keep their initial values.
    CartInit(&m_cart);
    if (open) {
        CartSetPromotionFlags(&m_cart, open->promotionFlags);
        m_showPromotion = open->showPromotion;
    }
}

}  // namespace IUi::Store

void StoreFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // s can be null, so each case that uses it checks first. After Destroy it dangles, and that
    // case goes straight to FrameDefProc without touching it again. Cases that return keep their
    // message from the default procedure; those that break pass it on.
    CStore* s = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((const FrameClassCreateMsg*)p1)->style |= STORE_CLASS_STYLE; break;
        case FRAME_MSG_CREATE: Create(hdr, p1 ? *(const StoreOpenRecord* const*)p1 : nullptr); break;
        case FRAME_MSG_DESTROY:
            if (s) Destroy(hdr);
            break;
        case FRAME_MSG_NOTIFY:
            if (s && p1) {
                s->OnFrameNotify(*(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Only a build that includes layer bit 0 gets the backdrop's quad, which depends on
            // the current page state.
            if (s && m && (m->layers & 1)) s->m_backdrop.BuildQuad(s->m_state.GetState(), m->client);
            break;
        }
        case FRAME_MSG_RENDER_3D:
            if (s && p1) s->m_backdrop.Render(hdr->frameId, ((const FrameRender3dMsg*)p1)->elapsed);
            return;
        case FRAME_MSG_TICK:
            if (s && p1) s->m_backdrop.Step(((const FrameTickMsg*)p1)->smoothed);
            return;
        case FRAME_MSG_UI_SCALE:
            if (s) CartRemapVariants(&s->m_cart);
            return;
        case FRAME_MSG_APP_EVENT:
            if (s && p1) s->OnFrameNet(*(const FrameAppEventMsg*)p1);
            return;
        case FRAME_MSG_PREPARE:
            if (s) s->OnFramePrepare();
            return;
        case UI_MSG_GAME_LEAVE:
            if (s) s->Close();
            return;
        default:
            if (s && OnStoreMsg(*s, hdr->msgId, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
