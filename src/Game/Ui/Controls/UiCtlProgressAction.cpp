// The action bar: skill progress and the loading bar. A 256-pixel fill head in four skins,
// frame art, text and two kinds of flash; it applies the frame's opacity to its own models.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiCtlProgressKit.h"

using namespace IUiCtlProgress;

namespace {

constexpr uint32_t ACTION_FILL_ART[UI_CTL_PROGRESS_ACTION_SKINS] = {205419, 205420, 205421, 205422};
// The head is texels 180 to 186, so d in UiCtlProgressFillSpans is 6 and the head covers 6 pixels
// of the bar.
constexpr UiCtlProgressStrip ACTION_STRIP = {256, 180, 186};
constexpr uint32_t ACTION_FRAME_ART = 205424;                 // 32 x 32, 16 on each side
constexpr uint32_t ACTION_FLASH_ART[2] = {205423, 205425};  // by flash kind
// Kinds 0 and 1 index ACTION_FLASH_ART; 2 lies just past its end, so every use of the art tests
// kind < FLASH_IDLE first.
constexpr uint32_t FLASH_IDLE = 2;

// Layers index the lists of CModels, which has no range check, so each must stay below LAYERS
// (10).
constexpr uint32_t LAYER_FILL = 4, LAYER_OLD = 5, LAYER_TEXT = 6, LAYER_FRAME = 8, LAYER_FLASH = 9;
constexpr float CROSS_FADE = 0.3f;
constexpr float TEXT_MIN_HEIGHT = 0.7f;

// One set for all action bars: loaded and released with the class, not with a frame.
FillSource s_fill[UI_CTL_PROGRESS_ACTION_SKINS];

// One frame's record, made and deleted by BarProc. Skin, flash and opacity outlive a build, and
// Build makes the models from them. Tick then changes only alphas, and asks for a rebuild when a
// fade or flash ends.
struct ActionBar {
    // The bar applies the frame's opacity to its own models.
    explicit ActionBar(uint32_t id) : frameId(id) { FrameSetState400(id, true); }
    // SharedAcquire also makes the white material that AddFill needs for a bar with no skin. The
    // tint ~0u is white, which leaves the art's own colours as they are.
    static void LoadClass() {
        SharedAcquire();
        for (uint32_t i = 0; i < UI_CTL_PROGRESS_ACTION_SKINS; ++i)
            FillSourceLoad(&s_fill[i], ACTION_FILL_ART[i], ACTION_STRIP, ~0u);
    }
    static void UnloadClass() {
        for (FillSource& source : s_fill) FillSourceRelease(&source);
        SharedRelease();
    }
    uint32_t frameId;
    float opacity = 1.0f;
    float crossFadeLeft = 0.0f;
    uint32_t previousSkin = UI_CTL_PROGRESS_ACTION_SKINS;
    // Borrowed from models, as flashModel is: the list holds the reference, so the pointer must be
    // cleared whenever its layer is reset.
    HGrModel crossFadeModel = nullptr;
    uint32_t currentSkin = UI_CTL_PROGRESS_ACTION_SKINS;
    float flashTime = 0.0f;
    HGrModel flashModel = nullptr;
    float flashIntensity = 0.0f;
    uint32_t flashKind = FLASH_IDLE;
    CModels models;

    // Null for the value "none", which AddFill answers with the flat two-colour fill.
    static const FillSource* Source(uint32_t skin) {
        return skin < UI_CTL_PROGRESS_ACTION_SKINS ? &s_fill[skin] : nullptr;
    }

    // SetAlpha reaches every model, the fading ones too, so their own alphas must be set after it.
    // The old fill goes from full to nothing: with 0.15 s of 0.3 s left the ease is 0.5, so at
    // opacity 1 its alpha is 127.
    void ApplyOpacity() {
        const float full = opacity * 255.0f;
        models.SetAlpha((uint32_t)full);
        if (crossFadeModel)
            GrModelSetAlpha(crossFadeModel, (uint32_t)((1.0f - UiCtlProgressEase(crossFadeLeft, CROSS_FADE)) * full));
        if (flashModel) GrModelSetAlpha(flashModel, (uint32_t)(full * flashIntensity));
    }

    void SetSkin(uint32_t skin) {
        ASSERT_TEXT(skin <= UI_CTL_PROGRESS_ACTION_SKINS, "skin <= UI_CTL_PROGRESS_ACTION_SKINS");
        // Setting the same skin again must not restart the fade or make the old skin equal to the
        // new one.
        if (skin == currentSkin) return;
        previousSkin = currentSkin;
        currentSkin = skin;
        // Only a change between two real skins starts a fade; a change from or to "none" starts
        // none.
        if (previousSkin < UI_CTL_PROGRESS_ACTION_SKINS && currentSkin < UI_CTL_PROGRESS_ACTION_SKINS) {
            crossFadeLeft = CROSS_FADE;
            FrameSubscribeMsg(frameId, FRAME_MSG_TICK);
        }
        FrameInvalidateFlags(frameId, Bit(LAYER_FILL) | Bit(LAYER_OLD));
    }

    // Starts the flash from zero even when one is running. FLASH_IDLE is accepted too and ends it:
    // the rebuilt layer then gets no model.
    void Flash(uint32_t kind) {
        ASSERT_TEXT(kind <= FLASH_IDLE, "flashKind <= FLASH_KIND_IDLE");
        flashKind = kind;
        flashTime = 0.0f;
        flashIntensity = 0.0f;
        FrameSubscribeMsg(frameId, FRAME_MSG_TICK);
        FrameInvalidateFlags(frameId, Bit(LAYER_FLASH));
    }

    // Rebuilds only the layers named in the message; the models of the others stay in their lists.
    void Build(const CtlProgressDrawMsg* m) {
        MathRect bar;
        const bool vertical = models.BeginBuild(m->layers, &m->client, &bar);
        // BeginBuild has just closed the models of these layers, so the borrowed pointers go
        // before ApplyOpacity can use them.
        if (m->layers & Bit(LAYER_OLD)) crossFadeModel = nullptr;
        if (m->layers & Bit(LAYER_FLASH)) flashModel = nullptr;
        if (m->layers & Bit(LAYER_FILL)) AddFill(frameId, &bar, m->current, m->max, Source(currentSkin), LAYER_FILL, &models);
        if ((m->layers & Bit(LAYER_OLD)) && crossFadeLeft > 0.0f)
            crossFadeModel = AddFill(frameId, &bar, m->current, m->max, Source(previousSkin), LAYER_OLD, &models);
        // No text on a vertical bar or one too low for it: with a font height of 20 the bar must
        // be at least 14 high.
        if ((m->layers & Bit(LAYER_TEXT)) && m->text && !vertical &&
            bar.y1 - bar.y0 >= TEXT_MIN_HEIGHT * FrameGetFontHeight(frameId)) {
            const MathRect r = {bar.x0, bar.y0 + 1, bar.x1, bar.y1 + 1};
            AddText(frameId, m->text, &r, 64, LAYER_TEXT, &models);
        }
        // Reaches outside the client rect, into the room that the insets ask for. It is taken from
        // the turned rect, so EndBuild turns the frame art along with the fill.
        const MathRect outer = {bar.x0 - 3, bar.y0 - 2, bar.x1 + 4, bar.y1 + 3};
        if (m->layers & Bit(LAYER_FRAME)) AddGrid(frameId, &outer, ACTION_FRAME_ART, {32, 32}, LAYER_FRAME, &models);
        if ((m->layers & Bit(LAYER_FLASH)) && flashKind < FLASH_IDLE)
            flashModel = AddGrid(frameId, &outer, ACTION_FLASH_ART[flashKind], {32, 32}, LAYER_FLASH, &models);
        models.EndBuild(m->layers, vertical);
        // New models know nothing of the frame's opacity or of a fade in progress, so the alphas
        // are set again after every build.
        ApplyOpacity();
    }

    void Tick(float dt) {
        if (crossFadeLeft > 0.0f) {
            crossFadeLeft = std::max(crossFadeLeft - dt, 0.0f);
            // The clamp above makes the end exactly 0. The rebuild then finds no time left and
            // drops the old skin's model.
            if (!crossFadeLeft) FrameInvalidateFlags(frameId, Bit(LAYER_OLD));
        }
        if (flashKind < FLASH_IDLE) {
            flashTime += dt;
            const float intensity = UiCtlProgressFlashIntensity(flashTime);
            // A negative intensity marks the end, 1.2 s after the start; 0 is still a valid step
            // of the flash.
            if (intensity < 0.0f) {
                flashKind = FLASH_IDLE;
                flashIntensity = 0.0f;
                FrameInvalidateFlags(frameId, Bit(LAYER_FLASH));
            } else {
                flashIntensity = intensity;
            }
        }
        ApplyOpacity();
    }

    bool OnMsg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            // Returns false so that the tick also goes on to FrameDefProc.
            case FRAME_MSG_TICK: Tick(((const FrameTickMsg*)p1)->smoothed); return false;
            case FRAME_MSG_OPACITY:
                opacity = *(const float*)p1;
                ApplyOpacity();
                return true;
            case FRAME_MSG_GET_INSETS: {
                ASSERT_TEXT(p2, "clientBorder");
                float* insets = (float*)p2;  // {left, bottom, right, top}
                insets[0] = 4;
                insets[1] = 2;
                insets[2] = 4;
                insets[3] = 2;
                return true;
            }
            case FRAME_MSG_MEASURE: MeasureTextRow(frameId, p1); return true;
            case CTL_PROGRESS_MSG_DRAW: Build((const CtlProgressDrawMsg*)p1); return true;
            case CTL_PROGRESS_MSG_INVALIDATE: {
                const uintptr_t bits = (uintptr_t)p1;
                // Bits 0 and 1 rebuild both fills, as each is drawn from the value, and bit 2 the
                // text: p1 = 5 gives layers 4, 5 and 6. The frame art and the flash do not depend
                // on them.
                const uint32_t flags =
                    ((bits & 3) ? Bit(LAYER_FILL) | Bit(LAYER_OLD) : 0) | ((bits & 4) ? Bit(LAYER_TEXT) : 0);
                if (flags) FrameInvalidateFlags(frameId, flags);
                return true;
            }
            case UI_CTL_PROGRESS_MSG_95: Flash(0); return true;
            case UI_CTL_PROGRESS_MSG_96: Flash(1); return true;
            case UI_CTL_PROGRESS_MSG_97: SetSkin((uint32_t)(uintptr_t)p1); return true;
            default: (void)p2; return false;
        }
    }
};

}  // namespace

void UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) { BarProc<ActionBar>(hdr, p1, p2); }
