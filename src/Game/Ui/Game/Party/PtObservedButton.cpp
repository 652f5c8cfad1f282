// The party switch's buttons: one per team, drawn in the team's colour with its guild's
// emblem, and the tear-off button that asks for a further party window. Checked and pushed
// are the engine button's states.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstGuild.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Party/PtObserved.h"

namespace {

constexpr uint32_t PT_OBSERVE_BUTTON_ART = 158269, PT_OBSERVE_BUTTON_IMAGES = 6;  // 32 x 32 on 128 x 64
constexpr uint32_t PT_OBSERVE_HIGHLIGHT_ART = 152636;                            // one 32 x 32 image
constexpr float PT_OBSERVE_BUTTON_SIDE = 32.0f;
constexpr float PT_OBSERVE_CHECKED_GROWTH = 4.0f;
constexpr uint32_t PT_OBSERVE_STYLE_SWITCH_LOOK = 0x20000;
// The frame images: plain, checked, pushed, hovered; the tear-off button's plain and pushed.
constexpr uint32_t IMAGE_PLAIN = 0, IMAGE_CHECKED = 1, IMAGE_PUSHED = 2, IMAGE_HOVER = 3;
constexpr uint32_t IMAGE_TEAR_OFF = 4, IMAGE_TEAR_OFF_PUSHED = 5;
// The team's face lies under its frame image, the highlight over everything else the
// button shows.
constexpr uint32_t PT_LAYER_FRAME = 1, PT_LAYER_HIGHLIGHT = 8;
// A team without a colour shows colour 7.
constexpr uint32_t PT_TEAM_COLOR_NONE = 7;
constexpr uint32_t PT_CAPE_WORD_EMBLEM = 5;
// The team colour: a 4 x 4 red texture tinted; the emblem: the guild's emblem file, tinted
// brighter, two levels smaller.
constexpr uint32_t PT_COLOR_TEXTURE_ARGB = 0xFFFF0000;
constexpr uint32_t PT_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_DETAIL_REDUCTION;
constexpr float PT_COLOR_BRIGHTNESS = -0.3f, PT_EMBLEM_BRIGHTNESS = 0.6f;
constexpr uint32_t PT_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t PT_EMBLEM_LAYER_FLAGS = 0x812;
constexpr uint32_t PT_TEX_OP_LOAD = 0, PT_TEX_OP_BLEND = 7;

HFrameImageList s_btnImageList = nullptr, s_highlightImageList = nullptr;

// {left, bottom, right, top}: a team button's face sinks while pushed or checked; the
// tear-off button has none.
void Insets(bool tearOff, bool down, float insets[4]) {
    static constexpr float PLAIN[4] = {2.0f, 2.0f, 2.0f, 2.0f}, DOWN[4] = {2.0f, 1.0f, 2.0f, 3.0f};
    for (uint32_t i = 0; i < 4; ++i) insets[i] = tearOff ? 0.0f : down ? DOWN[i] : PLAIN[i];
}

bool Ask(uint32_t frame, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMsg(frame, msgId, nullptr, &value);
    return value != 0;
}

HGrTexture TintedTexture(HGrTexture texture, uint32_t colorId, float brightness) {
    const ConstColorTransform* tint = ConstColorGetTeamTint(colorId);
    const ConstColorTransform& t = tint ? *tint : CONST_COLOR_IDENTITY;
    GrTextureAdjustColor(texture, t.c[0] + brightness, t.c[1], t.c[2], t.c[3], t.c[4]);
    return texture;
}

// The guild's emblem texture, or null for a party without a guild or with an emblem index
// past the table (the server's word).
HGrTexture EmblemTexture(uint32_t partyId, uint32_t colorId) {
    const uint32_t* cape = MissionCliGetPartyGuildCape(partyId);
    if (!cape) return nullptr;
    const uint32_t emblem = cape[PT_CAPE_WORD_EMBLEM];
    if (emblem >= ConstGuildGetEmblemCount()) {
        LogMsgA(LOG_ERROR, "PtObserveButton: party %u has emblem %u, past the table; shown without", partyId, emblem);
        return nullptr;
    }
    const uint32_t* file = ConstGuildGetEmblemFileId(emblem);
    if (!file || !*file) return nullptr;
    char16_t path[3];
    MakeArchiveFilePath(*file, path);
    HGrTexture texture = GrTextureCreateFromFile(path, PT_TEXTURE_FLAGS);
    GrTextureRemoveLevel(texture, false);
    GrTextureRemoveLevel(texture, false);
    GrTextureUnpack(texture, 1);
    return TintedTexture(texture, colorId, PT_EMBLEM_BRIGHTNESS);
}

HGrMaterial TeamMaterial(uint32_t partyId) {
    uint32_t colorId = MissionCliGetPartyTeamColor(partyId);
    if (!colorId) colorId = PT_TEAM_COLOR_NONE;
    HGrTexture textures[2] = {GrTextureCreateColorEx(&PT_COLOR_TEXTURE_ARGB, PT_TEXTURE_FLAGS), nullptr};
    TintedTexture(textures[0], colorId, PT_COLOR_BRIGHTNESS);
    textures[1] = EmblemTexture(partyId, colorId);
    const uint32_t layers = textures[1] ? 2 : 1;
    const uint32_t ops[2] = {PT_TEX_OP_LOAD, PT_TEX_OP_BLEND};
    const uint32_t layerFlags[2] = {0, PT_EMBLEM_LAYER_FLAGS};
    const int32_t transforms[2] = {0, 0};
    HGrMaterial material =
        GrMaterialCreate(layers, textures, ops, layerFlags, nullptr, transforms, PT_MATERIAL_FLAGS, 0);
    for (uint32_t i = 0; i < layers; ++i) HandleClose(HandleOf(textures[i]));
    return material;
}

class CPtObserveButton {
public:
    CPtObserveButton(uint32_t frame, void*) : m_frame(frame) {}
    ~CPtObserveButton() { Release(); }

    static void ClassMsg(const FrameMsgHdr* hdr, void* p1, void*) {
        switch (hdr->msgId) {
            case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
            case FRAME_MSG_CLASS_LOAD:
                ASSERT_TEXT(!s_btnImageList, "!s_btnImageList");
                ASSERT_TEXT(!s_highlightImageList, "!s_highlightImageList");
                s_btnImageList =
                    UiArtCreateImageList(0, 0, PT_OBSERVE_BUTTON_ART, {32, 32}, {128, 64}, PT_OBSERVE_BUTTON_IMAGES);
                s_highlightImageList = UiArtCreateImageList(0, 0, PT_OBSERVE_HIGHLIGHT_ART, {32, 32}, {32, 32}, 1);
                return;
            case FRAME_MSG_CLASS_UNLOAD:
                UiArtReleaseImageList(&s_btnImageList);
                UiArtReleaseImageList(&s_highlightImageList);
                return;
            default: return;
        }
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case PT_OBSERVE_BUTTON_MSG_SET_PARTY:
                Release();
                m_material = TeamMaterial((uint32_t)(uintptr_t)p1);
                FrameInvalidate(m_frame);
                return;
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
                if (measure && measure->result) *measure->result = {PT_OBSERVE_BUTTON_SIDE, PT_OBSERVE_BUTTON_SIDE};
                return;
            }
            case FRAME_MSG_GET_INSETS:
                if (p2) Insets(TearOff(), Down(), (float*)p2);
                return;
            case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(m_frame); break;
            case FRAME_MSG_MOUSE_DOWN:
            case FRAME_MSG_MOUSE_MOVE:
            case FRAME_MSG_MOUSE_UP:
            case CTL_BTN_MSG_SET_CHECKED: {
                // The engine button keeps both states; a change moves the face.
                const bool before = Down();
                FrameDefProc(hdr, p1, p2);
                if (FrameIsValid(m_frame) && Down() != before) {
                    FrameRequestLayout(m_frame);
                    FrameInvalidate(m_frame);
                }
                return;
            }
            case FRAME_MSG_CONTENT_REQUEST: {
                const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
                if (request->kind != 0) return;
                DrawFace(*request);
                return;
            }
            case FRAME_MSG_CONTENT_BUILD:
                FrameDefProc(hdr, p1, p2);
                if (FrameIsValid(m_frame)) DrawFrame(*(const FrameContentBuildMsg*)p1);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    bool TearOff() const { return FrameTestStyles(m_frame, PT_OBSERVE_STYLE_TEAR_OFF) != 0; }
    bool Down() const { return Ask(m_frame, CTL_BTN_MSG_GET_PUSHED) || Ask(m_frame, CTL_BTN_MSG_GET_CHECKED); }
    void Release() {
        if (m_material) HandleClose(HandleOf(m_material));
        m_material = nullptr;
    }

    bool Checked() const { return Ask(m_frame, CTL_BTN_MSG_GET_CHECKED); }

    // A checked button stands out: it draws 4 units past its rect on every side.
    MathRect DrawRect(MathRect rect) const {
        if (Checked()) {
            rect.x0 -= PT_OBSERVE_CHECKED_GROWTH, rect.y0 -= PT_OBSERVE_CHECKED_GROWTH;
            rect.x1 += PT_OBSERVE_CHECKED_GROWTH, rect.y1 += PT_OBSERVE_CHECKED_GROWTH;
        }
        return rect;
    }

    // Layer 0: the tear-off button's art, or the team's colour and emblem.
    void DrawFace(const FrameContentRequestMsg& request) {
        const MathRect rect = DrawRect(request.rect);
        if (TearOff()) {
            if (s_btnImageList)
                FrameContentAddImage(m_frame, &rect, s_btnImageList,
                                     Ask(m_frame, CTL_BTN_MSG_GET_PUSHED) ? IMAGE_TEAR_OFF_PUSHED : IMAGE_TEAR_OFF,
                                     request.layer, request.outModel);
            return;
        }
        if (!m_material) return;
        HGrModel model = nullptr;
        FrameContentAddMaterial(m_frame, &rect, m_material, {1.0f, 1.0f}, {0.0f, 0.0f}, request.layer, &model);
        if (!model) return;
        // The emblem stands upright on the button: its texture turned a quarter.
        static constexpr float ROWS[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformMultiply(GR_TRANSFORM_TEXTURE, ROWS[0], ROWS[1], ROWS[2]);
        GrModelSetMatrix(model, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
        HandleClose(HandleOf(model));
    }

    // A team button's frame image by state on layer 1, and under the mouse its highlight on
    // layer 8; each only when the rebuild covers that layer.
    void DrawFrame(const FrameContentBuildMsg& build) {
        if (TearOff() || !s_btnImageList) return;
        const bool hover = FrameHasMouseFocus(m_frame);
        const MathRect rect = DrawRect(build.outer);  // over the face, as the request draws it
        if (build.layers & (1u << PT_LAYER_FRAME)) {
            const bool pushed = Ask(m_frame, CTL_BTN_MSG_GET_PUSHED);
            uint32_t image = IMAGE_PLAIN;
            if (Checked()) image = IMAGE_CHECKED;
            else if (FrameTestStyles(m_frame, PT_OBSERVE_STYLE_SWITCH_LOOK)) image = hover ? IMAGE_HOVER : IMAGE_PLAIN;
            else image = pushed ? IMAGE_PUSHED : hover ? IMAGE_HOVER : IMAGE_PLAIN;
            FrameContentAddImage(m_frame, &rect, s_btnImageList, image, PT_LAYER_FRAME, nullptr);
        }
        if (hover && s_highlightImageList && (build.layers & (1u << PT_LAYER_HIGHLIGHT)))
            FrameContentAddImage(m_frame, &rect, s_highlightImageList, 0, PT_LAYER_HIGHLIGHT, nullptr);
    }

    uint32_t m_frame;
    HGrMaterial m_material = nullptr;
};

}  // namespace

void PtObserveButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CPtObserveButton>::Proc(hdr, p1, p2);
}
