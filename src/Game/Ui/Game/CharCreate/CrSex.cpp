/*
 * Lets the player choose the character's sex from two cards, each showing a live preview of the
 * figure. Every prepare message draws each preview over its background quad into a render target,
 * and the cards show the materials of those targets; without targets they show the plain
 * backgrounds. Picking a card writes the sex to the context, and a change of profession dresses
 * the previews again. The targets are shared state outside the class: they are made on creation,
 * made again after a device reset, and released on destruction.
 */
#include "Game/Ui/Game/CharCreate/CrSex.h"

#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/CharCreate/CrChapter.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiCharModel.h"

namespace {

// The sex is the index into every pair here: backgrounds, texts, previews, targets and cards.
constexpr uint32_t SEXES = 2;
constexpr uint32_t BACKGROUNDS[SEXES] = {164467, 164465};
constexpr uint32_t CARD_TEXTS[SEXES] = {421, 420};
// The second value works out to 0.4 * 512 / 256 = 0.8, twice the first, the same 1:2 shape as the
// box Render projects through.
constexpr UiCardParams SEX_PARAMS = {0.4f, 0.4f * 512.0f / 256.0f, -0.2f, 0.0f, 1.0f, 4};
constexpr uint32_t CAPS_RENDER_TARGETS = 0x100000;  // bit 20 of the capability metric
constexpr uint32_t CARDS_STYLE = 0x80, CARDS_TEXT_STYLE = 9;
constexpr uint32_t LOOK_KEY = 36543;
constexpr MathVec3 EYE_OFFSET = {0.0f, 67.06707f, 1.401402f};
constexpr float LOOK_RISE = 0.700701f;
constexpr float HALF_ANGLE = 0.1563035f;
// The preview's orthographic box: (-t, -2t, t, 2t) scaled up by this, as deep. The eye stands
// 67 units before the figure, so a box of depth 1 would cut the figure away whole.
constexpr float PREVIEW_SCALE = 1000.0f;
// At the back of its box of depth 1, behind every figure the preview draws over it.
constexpr float BACKGROUND_Z = 0.999f;
constexpr uint32_t BACKGROUND_LAYER_WORD = 0x180, BACKGROUND_MATERIAL_FLAGS = 0x1C0, BACKGROUND_SORT = 1;

// The device's reset count seen last: a change means the targets are gone.
uint32_t s_sceneCount;

// Gives up the handle, if there is one, and empties the variable, so a second call does nothing.
template <typename H>
void Release(H* handle) {
    if (*handle) HandleRelease(HandleOf(*handle));
    *handle = nullptr;
}

HGrMaterial OneLayer(HGrTexture texture, uint32_t layerWord, uint32_t flags, uint32_t sort) {
    const uint32_t op = 0;
    return GrMaterialCreate(1, &texture, &op, &layerWord, nullptr, nullptr, flags, sort);
}

// Owns the background models and materials and one reference to each preview; the context is
// borrowed. OnCreate acquires the previews, lights and targets, and OnDestroy gives each back.
class CCrSex : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnDestroy() override;
    void OnPrepare(void* p1) override;
    void OnShow(void* p1) override;
    void OnNotify(void* p1) override;
    void RefreshPreviews();

private:
    uint32_t Cards() const { return FrameGetChild(m_frameId, CR_PAGE_CHILD_CARDS); }
    // The target's material if there is one, otherwise the plain background, so a card has a
    // picture even where nothing can be rendered.
    HGrMaterial CardMaterial(uint32_t i) const { return CrSexGetTargetMaterial(i) ? CrSexGetTargetMaterial(i) : m_backgroundMaterial[i]; }
    void Render(uint32_t i, float seconds);

    HGrModel m_backgroundModel[SEXES] = {};
    HGrMaterial m_backgroundMaterial[SEXES] = {};
    UiChModel* m_preview[SEXES] = {};
    CrContext* m_context = nullptr;
    // Refilled by each Render call and kept as a member so its storage can be used again. It owns
    // none of the models in it.
    Array<HGrModel> m_drawList{64};
    Array<MathVec3> m_points{21};
    bool m_canRender = false;
};

void CCrSex::OnCreate(void* p1, uint32_t) {
    m_context = p1 ? *(CrContext* const*)p1 : nullptr;
    ASSERT_TEXT(m_context, "msg.createParam");
    for (uint32_t i = 0; i < SEXES; ++i) {
        m_preview[i] = UiChModel::Create();
        // This reference is the one OnDestroy gives back with Release.
        m_preview[i]->AddRef();
    }
    UiCharLightsAcquire();
    // The device must exist before its capabilities are asked. Failing either test, or the making
    // of the targets, leaves the page with still cards.
    m_canRender = GrDeviceIsCreated() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TARGETS);
    if (m_canRender) m_canRender = CrSexMakeTargets();
    // Taken as the baseline, so the first OnPrepare does not mistake earlier resets for a new one.
    s_sceneCount = GrDeviceIsCreated() ? GrDeviceGetResetCount(nullptr) : 0;

    const MathRect whole = {-1.0f, -1.0f, 1.0f, 1.0f};
    const uint32_t slots[] = {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION};
    for (uint32_t i = 0; i < SEXES; ++i) {
        HGrTexture texture = GrTextureCreateFromFile(UiArtPath(BACKGROUNDS[i]).path, 0);
        m_backgroundMaterial[i] = OneLayer(texture, BACKGROUND_LAYER_WORD, BACKGROUND_MATERIAL_FLAGS, BACKGROUND_SORT);
        // The material has been built from the texture, so the local handle is closed here and
        // OnDestroy has just the material and the model to release.
        HandleClose(HandleOf(texture));
        m_backgroundModel[i] = GrModelCreateQuad(&whole, BACKGROUND_Z, 1, m_backgroundMaterial[i]);
        // The quad's transform and frustum are set under its own matrices: identity for world and
        // view, a box from -1 to 1 with depth 1 for projection. The pushes and pops leave the
        // device's matrices as they were found.
        for (uint32_t slot : slots) {
            GrTransformPush(slot);
            GrTransformIdentity(slot);
        }
        GrModelSetTransform(m_backgroundModel[i], 0);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &whole, 1.0f);
        GrModelSetFrustum(m_backgroundModel[i]);
        for (uint32_t slot : slots) GrTransformPop(slot, 1);
    }

    uint32_t cards = FrameCreate(m_frameId, CARDS_STYLE, CR_PAGE_CHILD_CARDS, UiCardSelectProc, (void*)&SEX_PARAMS, nullptr);
    FrameSetTextStyle(cards, CARDS_TEXT_STYLE);
    for (uint32_t i = 0; i < SEXES; ++i) {
        // Cards are added in order of sex, so a card's index is the sex; the text, material and
        // enable messages and OnNotify all count on that.
        UiCardAddMsg add = {1, CardMaterial(i), 0.0f, 0.0f, 1.0f, 1.0f};
        FrameSendMsg(cards, CARD_MSG_ADD, &add, nullptr);
        UiCardTextMsg text = {i, 0, cards, TextCode(CARD_TEXTS[i])};
        FrameSendMsg(cards, CARD_MSG_SET_TEXT, &text, nullptr);
    }
    FrameSendMsg(cards, CARD_MSG_SELECT, (void*)(uintptr_t)CrContextGetSex(m_context), nullptr);
    // Needs the cards to exist already, since it also enables them.
    RefreshPreviews();
    FrameSubscribeMsg(m_frameId, FRAME_MSG_PREPARE);
    FrameSubscribeMsg(m_frameId, CR_MSG_PROFESSION);
}

void CCrSex::OnDestroy() {
    for (uint32_t i = 0; i < SEXES; ++i) {
        Release(&m_backgroundModel[i]);
        Release(&m_backgroundMaterial[i]);
        if (m_preview[i]) m_preview[i]->Release();
        m_preview[i] = nullptr;
    }
    CrSexReleaseTargets();
    UiCharLightsRelease();
    // Emptied without releasing: the models belong to the previews and to the handles released
    // above.
    m_drawList.SetCount(0);
}

void CCrSex::RefreshPreviews() {
    // A PvP character has no chapter to go by, so its race plus 1 is used: race 0 dresses as
    // chapter 1. A chapter of 0 is raised to 1 below.
    uint32_t chapter = CrContextIsPvp(m_context) ? CrContextGetRace(m_context) + 1 : CrContextGetChapter(m_context);
    if (!chapter) chapter = 1;
    for (uint32_t i = 0; i < SEXES; ++i) {
        m_preview[i]->SetAppearance(CrContextGetAppearance(m_context, i));
        // Both figures are dressed in the colour of slot 0.
        m_preview[i]->DressStarter(chapter, CrContextGetSlotColour(m_context, 0));
        if (uint32_t cards = Cards()) FrameSendMsg(cards, CARD_MSG_ENABLE, (void*)(uintptr_t)i, nullptr);
    }
}

void CCrSex::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->childCode != CR_PAGE_CHILD_CARDS || m->notifyId != CARD_NOTIFY_PICKED || !m->p1) return;
    const UiCardNotifyMsg* pick = (const UiCardNotifyMsg*)m->p1;
    // The index goes into the context as the sex, so anything past the two cards is refused.
    if (pick->index >= SEXES) return;
    CrContextSetSex(m_context, pick->index);
    // Comes after the sex is stored, so whoever handles the step forward already finds the new
    // choice.
    if (pick->flag) FrameNotifyParent(m_frameId, CR_PAGE_NOTIFY_NEXT, nullptr, nullptr);
}

void CCrSex::OnShow(void* p1) {
    // A non-null p1 means shown; hiding restarts nothing.
    if (p1 && Cards()) FrameSendMsg(Cards(), CARD_MSG_RESTART_FADE, nullptr, nullptr);
}

void CCrSex::OnPrepare(void* p1) {
    // A hidden page spends no time on rendering, and one without targets keeps the backgrounds on
    // its cards.
    if (!FrameIsVisible(m_frameId) || !m_canRender) return;
    float seconds = p1 ? *(const float*)p1 : 0.0f;
    uint32_t scenes = GrDeviceGetResetCount(nullptr);
    if (scenes != s_sceneCount) {
        // The device was reset: its targets are gone; make them anew and rebind the cards.
        s_sceneCount = scenes;
        CrSexReleaseTargets();
        m_canRender = CrSexMakeTargets();
        for (uint32_t i = 0; i < SEXES; ++i) {
            // CardMaterial is asked again because the old target's material went with it. If the
            // targets could not be remade, it hands the card its plain background.
            UiCardMaterialMsg material = {i, CardMaterial(i)};
            FrameSendMsg(Cards(), CARD_MSG_SET_MATERIAL, &material, nullptr);
        }
    }
    if (!CrSexGetTarget(0)) return;
    for (uint32_t i = 0; i < SEXES; ++i) Render(i, seconds);
}

// Draws one figure with its background into its target: aim the camera, update the preview,
// collect its models, then draw them in a sub-frame of their own.
void CCrSex::Render(uint32_t i, float seconds) {
    m_points.SetCount(0);
    // The first action point under this key is what the camera aims at. With no point, or one at
    // exactly 0, 0, 0, the figure is left out of this frame.
    m_preview[i]->GetActionPoints(LOOK_KEY, &m_points, nullptr);
    MathVec3 p = m_points.Count() ? m_points[0] : MathVec3{0.0f, 0.0f, 0.0f};
    bool drawn = p.x != 0.0f || p.y != 0.0f || p.z != 0.0f;  // not loaded yet: the background alone
    const MathVec3 eye = {p.x + EYE_OFFSET.x, p.y + EYE_OFFSET.y, p.z + EYE_OFFSET.z};
    const MathVec3 look = {p.x, p.y, p.z + LOOK_RISE};
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &look, &up);
    const float t = std::tan(HALF_ANGLE);
    // tan(0.1563035) is about 0.1576, so w is about 157.6 and the box measures roughly 315 by 630,
    // the 1:2 shape of the cards.
    const float w = t * PREVIEW_SCALE;
    const MathRect extents = {-w, -2.0f * w, w, 2.0f * w};
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &extents, PREVIEW_SCALE);
    MathVec3 from, direction;
    // Both matrices must be set by now: the ray through the middle of the screen is worked out
    // from them and given to the model code as its view.
    GrTransformUnproject(&from, 0.0f, 0.0f, false);
    GrTransformScreenRay(&direction, 0.0f, 0.0f);
    ModelViewSet(from.x, from.y, from.z, direction.x, direction.y, direction.z);

    // The list only lends the preview's part models: the preview holds their handles and
    // closes them on its next update, so the page never releases them itself.
    m_drawList.SetCount(0);
    // Updated even when the figure will not be drawn, so the preview goes on advancing; its models
    // are dropped from the list just below.
    m_preview[i]->Update(seconds, &m_drawList);
    if (!drawn) {
        m_drawList.SetCount(0);
    } else if (m_drawList.Count()) {
        // The frustum is taken while the preview's projection is current, and before the quad
        // joins the list, since the quad was given its own in OnCreate.
        GrModelsSetFrustum(m_drawList.Count(), m_drawList.Ptr());
        UiCharLightsAttach(m_drawList.Count(), m_drawList.Ptr());
    }
    // Remembers how many models are the preview's, so the quad added next can be cut off again at
    // the end.
    uint32_t own = m_drawList.Count();
    m_drawList.Add(m_backgroundModel[i]);

    // The sub-frame open on entry is closed so that one on the target can begin; the last call
    // opens one without a target again, leaving the caller with an open sub-frame as before.
    GrDeviceEndSubFrame(nullptr);
    GrDeviceBeginSubFrame(nullptr, CrSexGetTarget(i), true, nullptr);
    const uint32_t black = 0;
    // Depth alone is cleared here: the quad spans the whole box and supplies the colour behind the
    // figure.
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrDeviceDrawModels(nullptr, m_drawList.Count(), m_drawList.Ptr(), 0);
    GrDeviceEndSubFrame(nullptr);
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    m_drawList.SetCount(own);  // the background quad stays the page's
}

}  // namespace


void CrSexProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == CR_MSG_PROFESSION) {
        // Before creation or after destruction there is no instance, and the message is dropped.
        if (hdr->param && *hdr->param) static_cast<CCrSex*>(UiCtlInstanceGet(hdr))->RefreshPreviews();
        return;
    }
    UiCtlInstance<CCrSex>(hdr, p1, p2);
}
