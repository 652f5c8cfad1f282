// The play-style choice, the first step of a new character: two cards in the carousel (one
// for a character who plays against the game world, one for a player-versus-player
// character), a title, Back and Next. The pre-game frame hears which card was chosen.
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiScreens.h"

namespace {

enum : uint32_t { PS_TITLE = 1, PS_CARDS = 2, PS_BACK = 3, PS_NEXT = 4 };
constexpr uint32_t PS_TEXT_TITLE = 379, PS_TEXT_BACK = 27, PS_TEXT_NEXT = 28;
constexpr uint32_t PS_CARD_TEXT_STYLE = 9;
constexpr uint32_t PS_SOUND_CLICK = 175328;
constexpr uint32_t PS_PICTURE_FLAGS = 64, PS_PICTURE_LAYER_WORD = 384, PS_PICTURE_MATERIAL_FLAGS = 256;
constexpr uint32_t PS_PANEL_TEX_OP = 7;

struct PsCard {
    uint32_t picture;  // archive file
    uint32_t text;
};
// A row's position doubles as its card's index: OnCreate adds the cards in this order and
// addresses their texts by the same i. Confirm passes on the carousel's selection, so reordering
// the rows changes what a reported number means to the parent.
constexpr PsCard PS_CARDS_TABLE[UI_PLAY_STYLE_CARDS] = {{164471, 380}, {164473, 382}};
constexpr UiCardParams PS_CARD_PARAMS = {0.6f, 0.6f, -0.2f, 0.0f, 1.0f, 4};

// Builds a one-layer material from an archive picture. The texture handle is closed here once the
// material has been created from it, while the material handle passes to the caller, who has to
// close it as OnCreate does.
HGrMaterial UiPlayStyleCardMaterial(uint32_t fileId) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, PS_PICTURE_FLAGS);
    const uint32_t op = 0, word = PS_PICTURE_LAYER_WORD;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, PS_PICTURE_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(texture));
    return material;
}

class CPlayStyle : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnContentBuild(void* p1) override;
    void OnNotify(void* p1) override;
    void OnShow(void* p1) override;

private:
    // Shared by Next and by a flagged pick on the carousel, so both report the choice the same
    // way.
    void Confirm();
};

void CPlayStyle::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    FrameCreate(frame, 0x42000, PS_BACK, UiCtlBtnProc, (void*)TextCode(PS_TEXT_BACK), u"Back");
    FrameCreate(frame, 0x44000, PS_NEXT, UiCtlBtnProc, (void*)TextCode(PS_TEXT_NEXT), u"Next");
    const uint32_t title = FrameCreate(frame, 0x24000, PS_TITLE, UiCtlTitleTextProc, (void*)TextCode(PS_TEXT_TITLE), u"Title");
    FrameSetDepthLayer(title, 1);
    const UiCardParams* params = &PS_CARD_PARAMS;
    const uint32_t cards = FrameCreate(frame, 0x80, PS_CARDS, UiCardSelectProc, (void*)params, nullptr);
    FrameSetDepthLayer(cards, -1);
    FrameSetTextStyle(cards, PS_CARD_TEXT_STYLE);
    // Card i has to be added before its text is set, because the text message names the card by
    // index. The local material handle is closed once the add message returns, so the carousel
    // must hold its own reference by then.
    for (uint32_t i = 0; i < UI_PLAY_STYLE_CARDS; ++i) {
        UiCardAddMsg add = {1, UiPlayStyleCardMaterial(PS_CARDS_TABLE[i].picture), 0.0f, 0.0f, 1.0f, 1.0f};
        FrameSendMsg(cards, CARD_MSG_ADD, &add, nullptr);
        HandleClose(HandleOf(add.material));
        UiCardTextMsg text = {i, 0, cards, TextCode(PS_CARDS_TABLE[i].text)};
        FrameSendMsg(cards, CARD_MSG_SET_TEXT, &text, nullptr);
    }
    // Index 0 is selected up front, so Confirm has a card to report even when Next is pressed
    // straight away.
    FrameSendMsg(cards, CARD_MSG_SELECT, (void*)uintptr_t(0), nullptr);
    // Applied after the children have been created, so that the form finds them.
    FrameApplyForm(frame, u"CharCreate-PvpPvm");
    FrameGamepadEnable(frame);
}

void CPlayStyle::OnContentBuild(void* p1) {
    const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
    if (!m) return;
    FrameContentAddArtGrid(m_frameId, &m->client, UiArtPath(UiCtlFrameArtGetArt(0)).path, {32, 32}, PS_PANEL_TEX_OP,
                           0, 0, nullptr);
}

void CPlayStyle::OnShow(void* p1) {
    // Just a p1 of exactly 1 restarts the fade; other values leave the carousel alone.
    if (uintptr_t(p1) != 1) return;
    if (uint32_t cards = FrameGetChild(m_frameId, PS_CARDS)) FrameSendMsg(cards, CARD_MSG_RESTART_FADE, nullptr, nullptr);
}

void CPlayStyle::Confirm() {
    // Stays 0xFFFFFFFF when the carousel child is missing, and the parent then receives that value
    // instead of a card index.
    uint32_t selected = 0xFFFFFFFFu;
    if (uint32_t cards = FrameGetChild(m_frameId, PS_CARDS))
        FrameSendMsg(cards, CARD_MSG_GET_SELECTED, nullptr, &selected);
    FrameNotifyParent(m_frameId, UI_PLAY_STYLE_NOTIFY_CHOSEN, (void*)uintptr_t(selected), nullptr);
}

void CPlayStyle::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    if (m->childCode == PS_CARDS && m->notifyId == CARD_NOTIFY_PICKED) {
        const UiCardNotifyMsg* pick = (const UiCardNotifyMsg*)m->p1;
        // A pick whose flag is zero, or one that carries no data, confirms nothing.
        if (pick && pick->flag) Confirm();
    } else if (m->childCode == PS_BACK && m->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // Disabled before the parent hears of it, so the screen takes no second click while the
        // parent switches away. The sound call after the notification uses no member and so does
        // not depend on this object still existing.
        FrameEnable(m_frameId, false);
        FrameNotifyParent(m_frameId, UI_PLAY_STYLE_NOTIFY_BACK, nullptr, nullptr);
        UiPlaySound(UiArtPath(PS_SOUND_CLICK).path, false);
    } else if (m->childCode == PS_NEXT && m->notifyId == CTL_BTN_NOTIFY_CLICK) {
        Confirm();
        UiPlaySound(UiArtPath(PS_SOUND_CLICK).path, false);
    }
}

}  // namespace

void UiPlayStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CPlayStyle>(hdr, p1, p2); }
