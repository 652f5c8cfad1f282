// The stat bar: agent health and energy, level progress, attribute panels. Skinned fill with
// team colours, a marker fill, frame art, text, rate arrows and two overlay states.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Const/ConstColor.h"
#include "Game/Ui/Controls/UiCtlProgressKit.h"

using namespace IUiCtlProgress;

namespace {

constexpr uint32_t STAT_FILL_SOURCES = 18;
constexpr uint32_t STAT_FILL_MARKER = 7;
// Team sources fill the half-open range 10..17, one for each of the eight team colours. The end
// value 18 is also the table's size.
constexpr uint32_t STAT_FILL_TEAM_FIRST = 10;
constexpr uint32_t STAT_FILL_TEAM_TERM = 18;
// Art of fill sources 0..9 (16 x 16, head 5..4); 10..17 tint the team health art.
constexpr uint32_t STAT_FILL_ART[STAT_FILL_TEAM_FIRST] = {205426, 205427, 205428, 205429, 205430,
                                                         205431, 205432, 205433, 205434, 205436};
constexpr uint32_t STAT_TEAM_ART = 205435;
constexpr UiCtlProgressStrip STAT_STRIP = {16, 5, 4};

// Content layer numbers. Draw requests and invalidations carry them as Bit(n) in one mask, so a
// change can rebuild its own layer alone.
constexpr uint32_t LAYER_FILL = 4, LAYER_MARKER = 5, LAYER_FRAME = 6, LAYER_TEXT = 8, LAYER_OVERLAY = 9;
constexpr uint32_t DIMMED_ALPHA = 60;
constexpr float CROSS_FADE = 0.2f;
constexpr float TEXT_MIN_HEIGHT = 0.7f;
constexpr float TEXT_OVERFLOW = 5000.0f;

// Shared by all stat bars and indexed by fill source. It is filled when the class loads and
// released when it unloads; bars only borrow pointers into it through Source.
FillSource s_fill[STAT_FILL_SOURCES];

void LoadStatClass() {
    SharedAcquire();
    for (uint32_t i = 0; i < STAT_FILL_TEAM_FIRST; ++i) FillSourceLoad(&s_fill[i], STAT_FILL_ART[i], STAT_STRIP, ~0u);
    for (uint32_t i = STAT_FILL_TEAM_FIRST; i < STAT_FILL_TEAM_TERM; ++i) {
        // Team colour 0 has no colour of its own: it takes the last one's.
        const uint32_t team = i - STAT_FILL_TEAM_FIRST;
        uint32_t tint = 0;
        // Source 10 is team 0 and asks for colour 7, the same one that source 17 gets.
        ConstColorGetTeam(&tint, team ? team : 7);
        // The top byte is forced to 255, so the tint is opaque whatever alpha the colour table
        // gives.
        FillSourceLoad(&s_fill[i], STAT_TEAM_ART, STAT_STRIP, tint | 0xFF000000);
    }
}

void UnloadStatClass() {
    // The reverse of loading: the fill sources go first, then the shared part that was acquired
    // before them.
    for (FillSource& source : s_fill) FillSourceRelease(&source);
    SharedRelease();
}

// An index past the table gives null instead of reading beyond it, and AddFill is handed that
// null.
const FillSource* Source(uint32_t index) { return index < STAT_FILL_SOURCES ? &s_fill[index] : nullptr; }

// The state of one bar. Messages store a value and invalidate the layers that depend on it;
// nothing is drawn until the draw message reaches Build, which reads the stored state.
struct StatBar {
    explicit StatBar(uint32_t id) : frameId(id) {}
    static void LoadClass() { LoadStatClass(); }
    static void UnloadClass() { UnloadStatClass(); }
    uint32_t frameId;
    // Counts down from CROSS_FADE to 0 in the tick's time unit; 0 means no fade is running.
    float crossFadeLeft = 0.0f;
    uint32_t previousFill = UI_CTL_PROGRESS_STAT_FILL_NONE;
    HGrModel crossFadeModel = nullptr;  // no own reference: models holds it
    uint32_t currentFill = UI_CTL_PROGRESS_STAT_FILL_NONE;
    // On the same scale as the bar's maximum. It is drawn only while it is below that maximum.
    uint32_t marker = UI_CTL_PROGRESS_MARKER_NONE;
    int32_t arrows = 0;
    uint32_t skin = UI_CTL_PROGRESS_STAT_SKINS;
    uint32_t teamColor = UI_CTL_PROGRESS_TEAM_NONE;
    // Only ever grows, so the arrows placed beside the text do not jump inwards when the text gets
    // shorter.
    float stickyTextWidth = 0.0f;
    // Bit 1 is set by message 95 and bit 2 by message 98; the two can be on together.
    uint32_t overlay = 0;
    CModels models;

    bool Dimmed() const { return FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_DIMMED) != 0; }

    // Called after skin or teamColor has been stored, since both go into the choice of source.
    void ChooseFill() {
        if (teamColor < UI_CTL_PROGRESS_TEAM_NONE)
            ASSERT_TEXT(teamColor < STAT_FILL_TEAM_TERM - STAT_FILL_TEAM_FIRST,
                        "m_teamColorId < (FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST)");
        previousFill = currentFill;
        currentFill = UiCtlProgressStatFillSource(skin, teamColor);
        // A fade needs two different real fills, so the first fill a bar gets appears at once. A
        // dimmed bar also switches at once.
        if (previousFill != UI_CTL_PROGRESS_STAT_FILL_NONE && currentFill != UI_CTL_PROGRESS_STAT_FILL_NONE &&
            previousFill != currentFill && !Dimmed()) {
            crossFadeLeft = CROSS_FADE;
            FrameSubscribeMsg(frameId, FRAME_MSG_TICK);
        }
        // The marker layer is included because the outgoing fill is drawn there during a fade.
        FrameInvalidateFlags(frameId, Bit(LAYER_FILL) | Bit(LAYER_MARKER));
    }

    void SetOverlay(uint32_t bit, bool on) {
        // With overlay at 1, turning bit 2 on gives 3, and then turning bit 1 off gives 2. A
        // request that changes nothing causes no rebuild.
        const uint32_t next = on ? overlay | bit : overlay & ~bit;
        if (next == overlay) return;
        overlay = next;
        FrameInvalidateFlags(frameId, Bit(LAYER_OVERLAY));
    }

    void AddFrameArt(const MathRect* bar, uint32_t layers) {
        if (!(layers & Bit(LAYER_FRAME))) return;
        // The first matching style wins, so the one-sided variants must be tested before LARGE in
        // case a frame has both. Large art reaches 7 past each closed end and stops flush with the
        // bar at the open one.
        if (FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_LARGE_NO_RIGHT)) {
            const MathRect r = {bar->x0 - 7, bar->y0 - 2, bar->x1, bar->y1 + 2};
            AddGrid(frameId, &r, 382133, {32, 32}, LAYER_FRAME, &models);
        } else if (FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_LARGE_NO_LEFT)) {
            const MathRect r = {bar->x0, bar->y0 - 2, bar->x1 + 7, bar->y1 + 2};
            AddGrid(frameId, &r, 382134, {32, 32}, LAYER_FRAME, &models);
        } else if (FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_LARGE)) {
            const MathRect r = {bar->x0 - 7, bar->y0 - 2, bar->x1 + 7, bar->y1 + 2};
            AddGrid(frameId, &r, 205437, {32, 32}, LAYER_FRAME, &models);
        } else {
            const MathRect r = {bar->x0 - 2, bar->y0 - 2, bar->x1 + 2, bar->y1 + 2};
            AddGrid(frameId, &r, 205438, {16, 16}, LAYER_FRAME, &models);
        }
    }

    // Rebuilds just the layers named in the message. BeginBuild supplies the bar's rectangle and
    // direction that the steps below use, and EndBuild must follow once the models are added.
    void Build(const CtlProgressDrawMsg* m) {
        MathRect bar;
        const bool vertical = models.BeginBuild(m->layers, &m->client, &bar);
        // The pointer holds no reference, so it must not outlive the layer's old model. It is set
        // again below only if a fade is still drawn; otherwise ApplyCrossFade finds null and does
        // nothing.
        if (m->layers & Bit(LAYER_MARKER)) crossFadeModel = nullptr;
        if (m->layers & Bit(LAYER_FILL)) AddFill(frameId, &bar, m->current, m->max, Source(currentFill), LAYER_FILL, &models);
        if (m->layers & Bit(LAYER_MARKER)) {
            // The marker and the outgoing fill share this layer, and a marker below the maximum
            // takes precedence over the fade.
            if (marker < m->max) {
                AddFill(frameId, &bar, marker, m->max, Source(STAT_FILL_MARKER), LAYER_MARKER, &models);
            } else if (crossFadeLeft > 0.0f) {
                crossFadeModel = AddFill(frameId, &bar, m->current, m->max, Source(previousFill), LAYER_MARKER, &models);
                // Gives the new model its faded alpha now, rather than leaving it as created until
                // the next tick.
                ApplyCrossFade();
            }
        }
        AddFrameArt(&bar, m->layers);
        if (m->layers & Bit(LAYER_TEXT)) {
            const bool overflow = FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_TEXT_OVERFLOW) != 0;
            const float fontH = FrameGetFontHeight(frameId);
            // Without the overflow style, text needs a horizontal bar at least 0.7 of the font
            // height: a font 20 high needs a bar of 14. The overflow style lifts both conditions.
            const bool drawText = m->text && (overflow || (!vertical && bar.y1 - bar.y0 >= TEXT_MIN_HEIGHT * fontH));
            if (drawText) {
                // Both sides are widened equally, so the text rectangle keeps the bar's centre.
                const float wide = overflow ? TEXT_OVERFLOW : 0.0f;
                const MathRect r = {bar.x0 - wide, bar.y0 + 1, bar.x1 + wide, bar.y1 + 1};
                stickyTextWidth = std::max(stickyTextWidth, AddText(frameId, m->text, &r, 16, LAYER_TEXT, &models));
            }
            // Arrows are sized from the font, hence the height test. When no text is drawn they
            // are given a text width of 0.
            if (arrows && fontH > 0.0f)
                AddArrows(frameId, &bar, arrows, fontH, drawText ? stickyTextWidth : 0.0f, LAYER_TEXT, &models);
        }
        if (m->layers & Bit(LAYER_OVERLAY)) {
            // Indexed by the overlay bits: 1 and 2 have art of their own and 3 has the art for
            // both. Entry 0 is only a placeholder, as an empty overlay draws nothing.
            static const uint32_t OVERLAY_ART[4] = {0, 205439, 205440, 205441};
            if (overlay) {
                const MathRect r = {bar.x0 - 2, bar.y0 - 2, bar.x1 + 2, bar.y1 + 2};
                AddGrid(frameId, &r, OVERLAY_ART[overlay & 3], {16, 16}, LAYER_OVERLAY, &models);
            }
        }
        models.EndBuild(m->layers, vertical);
        // Comes last, once this build's models are in place. ChooseFill starts no fade on a dimmed
        // bar, so the two alphas do not normally compete.
        if (Dimmed()) models.SetAlpha(DIMMED_ALPHA);
    }

    void ApplyCrossFade() {
        // An ease result of 0 gives alpha 255, 0.25 gives 191 and 1 gives 0. Only the model's
        // alpha changes, so a fade step needs no rebuild.
        if (crossFadeModel)
            GrModelSetAlpha(crossFadeModel, (uint32_t)((1.0f - UiCtlProgressEase(crossFadeLeft, CROSS_FADE)) * 255.0f));
    }

    void Tick(float dt) {
        if (crossFadeLeft <= 0.0f) return;
        // Clamped at 0: with 0.05 left, a step of 0.08 ends the fade. That last step invalidates
        // both layers, and the rebuild then leaves out the old fill.
        crossFadeLeft = std::max(crossFadeLeft - dt, 0.0f);
        if (crossFadeLeft > 0.0f) ApplyCrossFade();
        else FrameInvalidateFlags(frameId, Bit(LAYER_FILL) | Bit(LAYER_MARKER));
    }

    // True when answered here.
    bool OnMsg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            // Returns false so that the tick still counts as unanswered here.
            case FRAME_MSG_TICK: Tick(((const FrameTickMsg*)p1)->smoothed); return false;
            case FRAME_MSG_GET_INSETS: {
                ASSERT_TEXT(p2, "clientBorder");
                float* insets = (float*)p2;
                // Only LARGE removes the inset; a one-sided frame keeps 2 unless LARGE is set as
                // well.
                const float inset = FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_LARGE) ? 0.0f : 2.0f;
                std::fill(insets, insets + 4, inset);
                return true;
            }
            case FRAME_MSG_MEASURE: MeasureTextRow(frameId, p1); return true;
            case CTL_PROGRESS_MSG_DRAW: Build((const CtlProgressDrawMsg*)p1); return true;
            case CTL_PROGRESS_MSG_INVALIDATE: {
                const uintptr_t bits = (uintptr_t)p1;
                // Bit 2 covers the fill and the marker, bit 1 the fill alone, and bit 4 adds the
                // text. So 5 rebuilds fill and text, 6 rebuilds all three, and 0 nothing.
                uint32_t flags = (bits & 2) ? Bit(LAYER_FILL) | Bit(LAYER_MARKER) : (bits & 1) ? Bit(LAYER_FILL) : 0;
                if (bits & 4) flags |= Bit(LAYER_TEXT);
                if (flags) FrameInvalidateFlags(frameId, flags);
                return true;
            }
            case UI_CTL_PROGRESS_MSG_95: SetOverlay(1, p1 != nullptr); return true;
            case UI_CTL_PROGRESS_MSG_98: SetOverlay(2, p1 != nullptr); return true;
            case UI_CTL_PROGRESS_MSG_96: {
                // The number travels in the pointer itself, so p1 must not be dereferenced.
                const uint32_t value = (uint32_t)(uintptr_t)p1;
                if (value == marker) return true;
                marker = value;
                FrameInvalidateFlags(frameId, Bit(LAYER_MARKER));
                return true;
            }
            case UI_CTL_PROGRESS_MSG_97: {
                // Goes through the signed pointer type so that a negative arrow count keeps its
                // sign.
                const int32_t value = (int32_t)(intptr_t)p1;
                if (value == arrows) return true;
                arrows = value;
                FrameInvalidateFlags(frameId, Bit(LAYER_TEXT));
                return true;
            }
            case UI_CTL_PROGRESS_MSG_99: {
                const uint32_t value = (uint32_t)(uintptr_t)p1;
                // The count itself is accepted too: it is the value a new bar starts with.
                ASSERT_TEXT(value <= UI_CTL_PROGRESS_STAT_SKINS, "skin <= UI_CTL_PROGRESS_STAT_SKINS");
                if (value == skin) return true;
                skin = value;
                ChooseFill();
                return true;
            }
            case UI_CTL_PROGRESS_MSG_100: {
                const uint32_t value = (uint32_t)(uintptr_t)p1;
                // TEAM_NONE passes here as "no team"; ChooseFill checks smaller values against the
                // team fills that exist.
                ASSERT_TEXT(value <= UI_CTL_PROGRESS_TEAM_NONE, "teamColorId <= COLOR_IDS");
                if (value == teamColor) return true;
                teamColor = value;
                ChooseFill();
                return true;
            }
            default: return false;
        }
    }
};

}  // namespace

void UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) { BarProc<StatBar>(hdr, p1, p2); }
