// The tabard frame: holds a tabard id of the cache and draws its material on an upright quad.
#include <cstring>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/UiTabard.h"

namespace {

// Bit 5 (0x20), to be tested against the layer set of a content build.
constexpr uint32_t TABARD_DRAW_LAYERS = 1u << UI_TABARD_LAYER;
constexpr float TABARD_WIDE = 64.0f;

class CTabard : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        if (FrameTestStyles(m_frameId, UI_TABARD_STYLE_OWN_GUILD)) {
            // Later guild changes arrive through this subscription; without a cape now, the id
            // stays 0 and nothing is drawn until one comes.
            FrameSubscribeMsg(m_frameId, UI_MSG_GUILD_CHANGED);
            if (const uint32_t* own = GuildCliGetGuildCape(0)) SetCape({0, own});
        } else if (const UiTabardCape* param = p1 ? *(const UiTabardCape* const*)p1 : nullptr) {
            SetCape(*param);
        }
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);  // the tabard never takes the mouse
    }

    // Gives back the one reference the frame holds; an id of 0 means it holds none.
    void OnDestroy() override {
        if (m_tabardId) UiTabardRelease(m_tabardId);
        m_tabardId = 0;
    }

    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!m_tabardId || !(m->layers & TABARD_DRAW_LAYERS)) return;
        const MathRect rect = UiTabardRect(m->clientW, m->clientH);
        HGrMaterial material = UiTabardGetMaterial(m_tabardId);
        HGrModel model = nullptr;
        FrameContentAddMaterial(m_frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, UI_TABARD_LAYER, &model);
        // The handle is the caller's to close, and closing it before the model test covers the
        // early return too.
        HandleClose(HandleOf(material));
        if (!model) return;
        // The cape texture lies on its side: a quarter turn of the texture coordinates stands it
        // upright on the quad.
        static const float ROW0[4] = {0, -1, 0, 0}, ROW1[4] = {1, 0, 0, 0}, ROW2[4] = {0, 0, 1, 0};
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformMultiply(GR_TRANSFORM_TEXTURE, ROW0, ROW1, ROW2);
        // No matrix is passed, so this has to run while the quarter turn is still on the stack.
        GrModelSetMatrix(model, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
        HandleClose(HandleOf(model));
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m->result) *m->result = UiTabardMeasure(m->availW, m->availH);
    }

    void SetCape(const UiTabardCape& arg) {
        // Zeroed in full because the cache compares raw bytes: a leftover word would split equal
        // tabards into two records.
        UiTabardKey key = {};
        if (arg.cape) memcpy(key.cape, arg.cape, sizeof(key.cape));
        else key.flags |= UI_TABARD_KEY_NO_CAPE;
        if (FrameTestStyles(m_frameId, UI_TABARD_STYLE_OVERLAY)) key.flags |= UI_TABARD_KEY_OVERLAY;
        if (FrameTestStyles(m_frameId, UI_TABARD_STYLE_FULL_RESOLUTION)) key.flags |= UI_TABARD_KEY_RESOLUTION_0;
        key.teamColor = arg.teamColor;
        // Acquiring first keeps the record (and its material) when the key did not change.
        const uint32_t id = UiTabardAcquire(&key);
        // With an unchanged key, a count of 1 goes to 2 and back to 1 under the same id.
        if (m_tabardId) UiTabardRelease(m_tabardId);
        m_tabardId = id;
        FrameInvalidate(m_frameId);
    }

    uint32_t m_tabardId = 0;
};

}  // namespace

// The tighter side decides; sx and sy are the shares of w and h that are used. For 200 x 100, r is
// 2, sx is 0.25 and the quad spans x 75 to 125. For 100 x 400, r is 0.25, sy is 0.5 and it spans y
// 100 to 300. A height of 0 gives an empty quad.
MathRect UiTabardRect(float w, float h) {
    const float r = h > 0.0f ? w / h : 0.0f;
    float sx = 1.0f, sy = 1.0f;
    if (r <= 0.5f) sy = 2.0f * r;
    else sx = 0.5f / r;
    const float x0 = w * 0.5f * (1.0f - sx), y0 = h * 0.5f * (1.0f - sy);
    return {x0, y0, x0 + w * sx, y0 + h * sy};
}

// At most 64 x 128, shrunk in proportion: a width of 40 gives 40 x 80, and an offer of 100 x 64
// gives 32 x 64.
MathVec2 UiTabardMeasure(float w, float h) {
    const MathVec2 wanted = w < TABARD_WIDE ? MathVec2{w, 2.0f * w} : MathVec2{TABARD_WIDE, 2.0f * TABARD_WIDE};
    if (h < wanted.y) return {h / wanted.y * wanted.x, h};
    return wanted;
}

void UiTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: return;
        case UI_TABARD_MSG_SET_CAPE:
            // Without an instance behind hdr->param the message is dropped, as there is no object
            // to call.
            if (p1 && hdr->param && *hdr->param)
                static_cast<CTabard*>(UiCtlInstanceGet(hdr))->SetCape(*(const UiTabardCape*)p1);
            return;
        case UI_MSG_GUILD_CHANGED:
            if (hdr->param && *hdr->param)
                if (const uint32_t* own = GuildCliGetGuildCape(0))
                    static_cast<CTabard*>(UiCtlInstanceGet(hdr))->SetCape({0, own});
            return;
        case FRAME_MSG_MEASURE:
            if (hdr->param && *hdr->param) static_cast<CTabard*>(UiCtlInstanceGet(hdr))->OnMeasure(p1);
            return;
        default: break;
    }
    UiCtlInstance<CTabard>(hdr, p1, p2);
}
