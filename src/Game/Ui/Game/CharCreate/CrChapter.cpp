/*
 * Runs two pages that each offer their choices as a row of cards and write the picked one to the
 * shared CrContext. A page fills its carousel through MakeCards and AddCard, and its OnNotify
 * turns a card index back into a chapter or profession, so cards must be added in the order of the
 * list they stand for. The pages do not call each other: the profession page reads chapter and
 * profession from the context and refreshes when the context's messages arrive. A pick with its
 * flag set also tells the parent to go on.
 */
#include "Game/Ui/Game/CharCreate/CrChapter.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstCreate.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Pregame/UiCardSelect.h"

namespace {

constexpr uint32_t CHAPTERS = 3;
constexpr uint32_t CHAPTER_PICTURES[CHAPTERS] = {164429, 164431, 205456};
constexpr uint32_t CHAPTER_TEXTURE_FLAGS = 0x40;
constexpr uint32_t CHAPTER_LAYER_WORD = 0x180, CHAPTER_MATERIAL_FLAGS = 0x100;
// Both profession tables are indexed by profession number. Entry 0 only fills the place of "no
// profession", so real ones start at 1.
constexpr uint32_t PROFESSION_PICTURES[CHAR_PROFESSIONS] = {0,      164455, 164451, 164447, 164449, 164445,
                                                            164443, 164441, 164453, 205464, 205462};
constexpr uint32_t PROFESSION_DESCRIPTIONS[CHAR_PROFESSIONS] = {0, 425, 428, 429, 430, 431, 432, 426, 427, 31546, 31547};
constexpr uint32_t PROFESSION_TEXTURE_FLAGS = 32;
constexpr uint32_t PROFESSION_LAYER_WORD = 384, PROFESSION_MATERIAL_FLAGS = 384;
// The picture fills only this part of its texture, measured from 0, 0; AddCard passes the two
// values as the far corner.
constexpr float PROFESSION_U = 0.8984375f, PROFESSION_V = 0.87695313f;
constexpr UiCardParams CHAPTER_PARAMS = {0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 5};
constexpr uint32_t CARDS_STYLE = 0x80, CARDS_TEXT_STYLE = 9;
constexpr uint32_t NAME_TEXT_STYLE = 8;
constexpr float DESCRIPTION_Y = 68.0f;
constexpr uint32_t LANGUAGE_MSG = 76;  // the text language changed, p1 -> {language, ...}

// Makes a one-layer material for a card picture. The caller owns the result; here it goes straight
// to AddCard, which closes it.
HGrMaterial CardMaterial(uint32_t fileId, uint32_t textureFlags, uint32_t layerWord, uint32_t materialFlags) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, textureFlags);
    const uint32_t op = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerWord, nullptr, nullptr, materialFlags, 0);
    HandleClose(HandleOf(texture));
    return material;
}

// Replaces the carousel: an old one under the same child code is destroyed first, so a rebuild
// never leaves two. The params go on as a pointer, and both callers give storage that outlasts
// this call, a constant and a member.
uint32_t MakeCards(uint32_t frame, const UiCardParams* params) {
    if (uint32_t old = FrameGetChild(frame, CR_PAGE_CHILD_CARDS)) FrameDestroy(old);
    uint32_t cards = FrameCreate(frame, CARDS_STYLE, CR_PAGE_CHILD_CARDS, UiCardSelectProc, (void*)params, nullptr);
    FrameSetTextStyle(cards, CARDS_TEXT_STYLE);
    return cards;
}

// Appends one card and then sets its text by index. The add message is not given the index, so
// callers add cards in ascending order from 0. Takes over the material and closes its handle.
void AddCard(uint32_t cards, uint32_t index, HGrMaterial material, float u, float v, uint32_t textFlags, uint32_t text) {
    UiCardAddMsg add = {1, material, 0.0f, 0.0f, u, v};
    FrameSendMsg(cards, CARD_MSG_ADD, &add, nullptr);
    HandleClose(HandleOf(material));
    UiCardTextMsg card = {index, textFlags, cards, TextCode(text)};
    FrameSendMsg(cards, CARD_MSG_SET_TEXT, &card, nullptr);
}

// The creation parameter points to the context pointer, not to the context itself. A null at
// either level ends in the assertion.
CrContext* ContextOf(void* p1) {
    CrContext* context = p1 ? *(CrContext* const*)p1 : nullptr;
    ASSERT_TEXT(context, "msg.createParam");
    return context;
}

// --- The chapter page --------------------------------------------------------------------------

class CCrChapter : public UiCtl {
public:
    // Card i stands for chapter i + 1, a rule OnNotify relies on when it turns the pick back.
    void OnCreate(void* p1, uint32_t) override {
        m_context = ContextOf(p1);
        uint32_t cards = MakeCards(m_frameId, &CHAPTER_PARAMS);
        for (uint32_t i = 0; i < CHAPTERS; ++i) {
            AddCard(cards, i, CardMaterial(CHAPTER_PICTURES[i], CHAPTER_TEXTURE_FLAGS, CHAPTER_LAYER_WORD, CHAPTER_MATERIAL_FLAGS),
                    1.0f, 1.0f, 0, ConstChapterGetCardText(i + 1));
        }
        // Selects the last card, index 2, and the next line sets chapter 3, so card row and
        // context agree from the start.
        FrameSendMsg(cards, CARD_MSG_SELECT, (void*)(uintptr_t)(CHAPTERS - 1), nullptr);
        CrContextSetChapter(m_context, CHAPTERS);
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->childCode != CR_PAGE_CHILD_CARDS || m->notifyId != CARD_NOTIFY_PICKED || !m->p1) return;
        const UiCardNotifyMsg* pick = (const UiCardNotifyMsg*)m->p1;
        if (pick->index >= CHAPTERS) return;  // no card (-1) picks no chapter
        CrContextSetChapter(m_context, pick->index + 1);
        // The chapter is already stored at this point, so the parent finds the new choice when it
        // moves on.
        if (pick->flag) FrameNotifyParent(m_frameId, CR_PAGE_NOTIFY_NEXT, nullptr, nullptr);
    }
    void OnShow(void* p1) override {
        if (!p1) return;
        if (uint32_t cards = FrameGetChild(m_frameId, CR_PAGE_CHILD_CARDS)) FrameSendMsg(cards, CARD_MSG_RESTART_FADE, nullptr, nullptr);
    }

private:
    CrContext* m_context = nullptr;
};

// --- The profession page -----------------------------------------------------------------------

class CCrProfession : public UiCtl {
public:
    // The description and name labels are created first because RefreshTexts and ShowName look
    // them up by child code. Build then fills the list that OnNotify needs to understand a pick.
    void OnCreate(void* p1, uint32_t) override {
        m_context = ContextOf(p1);
        uint32_t description = FrameCreate(m_frameId, 0x24100, CR_PROFESSION_CHILD_DESCRIPTION, CtlTextProc, nullptr, nullptr);
        FramePushClass(description, UiCtlTipProc, 0);
        uint32_t name = FrameCreate(m_frameId, 0x24000, CR_PROFESSION_CHILD_NAME, CtlTextProc, nullptr, u"Name");
        FramePushClass(name, UiCtlTipProc, 0);
        FrameSetTextStyle(name, NAME_TEXT_STYLE);
        FrameApplyForm(m_frameId, u"CharCreate-Profession");
        Build();
        RefreshTexts();
        for (uint32_t code : {(uint32_t)CR_MSG_CHAPTER, (uint32_t)CR_MSG_PROFESSION, (uint32_t)CR_MSG_SEX, LANGUAGE_MSG}) FrameSubscribeMsg(m_frameId, code);
        ShowName(TextGetLanguage());
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->childCode != CR_PAGE_CHILD_CARDS || m->notifyId != CARD_NOTIFY_PICKED || !m->p1) return;
        const UiCardNotifyMsg* pick = (const UiCardNotifyMsg*)m->p1;
        // The bound is the number of cards last built, so an index of -1, read as unsigned, or any
        // pick from an empty list is dropped.
        if (pick->index >= m_professions.size()) return;
        // This is a request, and the texts are not touched here; they follow when
        // CR_MSG_PROFESSION arrives.
        CrContextRequestProfession(m_context, m_professions[pick->index]);
        if (pick->flag) FrameNotifyParent(m_frameId, CR_PAGE_NOTIFY_NEXT, nullptr, nullptr);
    }
    void OnShow(void* p1) override {
        if (!p1) return;
        if (uint32_t cards = FrameGetChild(m_frameId, CR_PAGE_CHILD_CARDS)) FrameSendMsg(cards, CARD_MSG_RESTART_FADE, nullptr, nullptr);
    }
    // Centres the description below the top at a fixed y, measured with at most half the page's
    // width. For a client width of 1000 the limit is 500, and a text 400 wide is placed at x 300.
    void OnSized(void* p1) override {
        const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
        uint32_t description = FrameGetChild(m_frameId, CR_PROFESSION_CHILD_DESCRIPTION);
        const MathVec2 limit = {sized->clientW / 2, sized->clientH};
        MathVec2 size = {};
        FrameGetDesiredSize(&size, description, &limit);
        const MathVec2 at = {(sized->clientW - size.x) / 2, DESCRIPTION_Y};
        FrameSetRect(description, &at, &size);
    }
    // Called by CrProfessionProc and not through UiCtl. A change of sex rebuilds cards and texts,
    // a new chapter only the cards; the texts then wait for CR_MSG_PROFESSION.
    void OnBus(uint32_t msgId, void* p1) {
        switch (msgId) {
        case CR_MSG_SEX: Build(); RefreshTexts(); return;
        case CR_MSG_CHAPTER: Build(); return;
        case CR_MSG_PROFESSION: RefreshTexts(); return;
        case LANGUAGE_MSG: ShowName(p1 ? *(const uint32_t*)p1 : TextGetLanguage()); return;
        default: return;
        }
    }

private:
    // Makes the carousel anew from the professions the context lists and remembers their order.
    // Each listed number must be below CHAR_PROFESSIONS, since it indexes the picture table.
    void Build() {
        uint32_t professions[CHAR_PROFESSIONS];
        uint32_t count = CrContextListProfessions(m_context, professions);
        // The last parameter is 8 in chapter 1 and 10 in the others. The values sit in a member
        // because MakeCards hands on their address.
        m_params = {0.33296216f, 1.3f, 0.0f, 0.988989f, 1.0f, CrContextGetChapter(m_context) == 1 ? 8u : 10u};
        uint32_t cards = MakeCards(m_frameId, &m_params);
        // Keeps the list in card order. With professions 2, 1 and 7 listed, card 2 means
        // profession 7.
        m_professions.assign(professions, professions + count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t p = professions[i];
            AddCard(cards, i, CardMaterial(PROFESSION_PICTURES[p], PROFESSION_TEXTURE_FLAGS, PROFESSION_LAYER_WORD, PROFESSION_MATERIAL_FLAGS),
                    PROFESSION_U, PROFESSION_V, UI_CARD_TEXT_VERTICAL, ConstCharGetProfessionCardText(p));
            // Selects profession 1 wherever it stands in the list; when it is not listed, no
            // selection is sent.
            if (p == 1) FrameSendMsg(cards, CARD_MSG_SELECT, (void*)(uintptr_t)i, nullptr);
        }
    }
    void RefreshTexts() {
        uint32_t profession = CrContextGetProfession(m_context);
        // With no profession chosen, or a number beyond the tables, the labels keep their present
        // text.
        if (!profession || profession >= CHAR_PROFESSIONS) return;
        uint32_t nameText = ConstCharGetProfessionName(profession);
        CtlTextSetCodedText(FrameGetChild(m_frameId, CR_PROFESSION_CHILD_NAME), TextCode(nameText));
        // The description text takes the profession's name as its first coded parameter;
        // TEXT_PARAM_END must close the list.
        const char16_t* description = TextCodeFormat(PROFESSION_DESCRIPTIONS[profession], TEXT_PARAM_CODED1,
                                                     TextCode(nameText), TEXT_PARAM_END);
        CtlTextSetCodedText(FrameGetChild(m_frameId, CR_PROFESSION_CHILD_DESCRIPTION), description);
    }
    // The name has a label of its own only in the languages that set it apart.
    void ShowName(uint32_t language) {
        bool own = language == 1 || language == 6 || language == 7 || language == 8;
        FrameShow(FrameGetChild(m_frameId, CR_PROFESSION_CHILD_NAME), own);
    }

    CrContext* m_context = nullptr;
    UiCardParams m_params = {};
    // Professions in the order of the cards, replaced as a whole by each Build.
    std::vector<uint32_t> m_professions;
};

}  // namespace

void CrChapterProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CCrChapter>(hdr, p1, p2); }

void CrProfessionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The context's codes reach the page before its controller base.
    bool bus = hdr->msgId >= CR_MSG_APPEARANCE && hdr->msgId <= CR_MSG_STATE;
    // The slot check keeps these messages from a controller that does not exist yet or is already
    // gone; they then take the ordinary path below.
    if ((bus || hdr->msgId == LANGUAGE_MSG) && hdr->param && *hdr->param) {
        static_cast<CCrProfession*>(UiCtlInstanceGet(hdr))->OnBus(hdr->msgId, p1);
        // Context messages end here, while the language message goes on to the controller base as
        // well.
        if (bus) return;
    }
    UiCtlInstance<CCrProfession>(hdr, p1, p2);
}
