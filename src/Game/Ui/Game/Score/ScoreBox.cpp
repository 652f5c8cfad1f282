// One score box: set up from the mission client's record, the title glowing when an update
// changes it, the clock ticking every half second while the record asks for one.
#include "Game/Ui/Game/Score/ScoreBox.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstTime.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/MsnScore.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/Compass/CompassQuestEffect.h"
#include "Game/Ui/Game/Score/ScoreInternal.h"

namespace {

constexpr uint32_t GLOW_STYLE = 0x100, ICON_STYLE = 0x300, CLOCK_STYLE = 0x80300, TITLE_STYLE = 0x20300;
constexpr uint32_t TEXT_STYLE = 0x4300, SMALL_TEXT_STYLE = 8, TITLE_TEXT_STYLE = 10, TEXT_FLAGS = 8;
constexpr int32_t GLOW_DEPTH = 1;
constexpr uint32_t PLACE_ROW = 0x130, PLACE_CENTRED = 0x112, PLACE_LEFT = 0x94;
constexpr float ROW_GAP = 4.0f, ICON_HALF = SCORE_BOX_ICON_SIDE * 0.5f;

constexpr uint32_t CLOCK_TIMER = 0;
constexpr float CLOCK_SECONDS = 0.5f;

// The icon list: 18 cells of 52 x 52 on a 512 x 128 page.
constexpr uint32_t ICON_LIST_FORMAT = 2, ICON_LIST_TEX_OP = 7, ICON_LIST_LAYERS = 0;
// Nine cells of 52 fit across 512 and two rows into 128, which makes the 18 images.
constexpr uint32_t ICON_ART_W = 512, ICON_ART_H = 128, ICON_ART_FILE = 332780, ICON_IMAGES = 18;
constexpr uint32_t ICON_TEX_OP = 7, ICON_LAYER_FLAGS = 18, ICON_MATERIAL_FLAGS = 0x20003E0;

// Shared by all boxes: created when the class loads, closed when it unloads, and null outside that
// time.
HFrameImageList s_iconImageList = nullptr;

// The second test catches a string that has a length but starts with a terminator, which would
// show as nothing.
bool Empty(const std::u16string& text) { return text.empty() || !text[0]; }

// The children themselves are the state: each part is created when the record first needs it and
// destroyed when it no longer does. Layout and measuring therefore ask which children exist
// instead of looking at the record.
class CScoreBox : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // The create parameter arrives one level deeper than in SCORE_BOX_MSG_SET: here p1 points
        // to the pointer to the data.
        const ScoreBoxData* data = p1 ? *(const ScoreBoxData* const*)p1 : nullptr;
        ASSERT_TEXT(data, "create.data");
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        // Has to precede SetUp, because ShowClock reads the timer by this id.
        m_id = data->id;
        SetUp(*data->entry, false);
    }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t || t->timerId != CLOCK_TIMER) return;
        ShowClock(false);
        // Each tick arms the next one. SetUp kills the timer, which ends the chain when a record
        // no longer asks for a clock.
        FrameSetTimer(m_frameId, CLOCK_TIMER, CLOCK_SECONDS);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        // Passed on from child to child, so the text row is dealt with before the title and icon.
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        if (const uint32_t text = Child(SCORE_BOX_CHILD_TEXT)) {
            FrameSetMargins(text, PLACE_ROW, &margins, nullptr);
            FrameInsetMargins(ROW_GAP, FRAME_PLACE_TOP, &margins);
        }
        const uint32_t upper = Upper(), icon = Child(SCORE_BOX_CHILD_ICON);
        const bool tip = m_tipClass != 0;
        // Without a title or clock the icon stands alone, centred.
        if (!upper) {
            if (!icon) return;
            FrameMarginsParams params = {ICON_SIZE_MASK, SCORE_BOX_ICON_SIDE, SCORE_BOX_ICON_SIDE, 0, 0, 0, 0};
            FrameSetMargins(icon, PLACE_CENTRED, &margins, &params);
            return;
        }
        const float width = margins.x1 - margins.x0;
        // A box with a tip keeps the icon's width free beside the title: 200 wide leaves 148. A
        // box narrower than the icon gives 0, not a negative width.
        MathVec2 most = {tip ? std::max(0.0f, width - (icon ? SCORE_BOX_ICON_SIDE : 0.0f)) : width,
                         margins.y1 - margins.y0};
        MathVec2 desired{};
        FrameGetDesiredSize(&desired, upper, &most);
        FrameMarginsParams params = {ICON_SIZE_MASK, desired.x, desired.y, 0, 0, 0, 0};
        if (icon) {
            // With a tip the title and icon are centred as a pair: for a width of 200 and a title
            // of 80 the inset is 60 - 26 = 34, and 34 + 80 + 52 leaves 34 on the other side.
            // Without a tip the title alone is centred and the icon follows it.
            FrameInsetMargins((width - desired.x) * 0.5f - (tip ? ICON_HALF : 0.0f), FRAME_PLACE_LEFT, &margins);
            FrameSetMargins(upper, PLACE_LEFT, &margins, &params);
            FrameMarginsParams iconParams = {ICON_SIZE_MASK, SCORE_BOX_ICON_SIDE, SCORE_BOX_ICON_SIDE, 0, 0, 0, 0};
            FrameSetMargins(icon, PLACE_LEFT, &margins, &iconParams);
        } else {
            FrameSetMargins(upper, PLACE_CENTRED, &margins, &params);
        }
        // Takes the rectangle in params after the title or clock has been placed, so it has to
        // come last.
        if (const uint32_t glow = Child(SCORE_BOX_CHILD_GLOW)) {
            const MathVec2 offset = {params.x, params.y}, size = {params.w, params.h};
            FrameSetRect(glow, &offset, &size);
        }
    }

    // Title and icon share a row below or beside which nothing else is counted; the text adds its
    // own height plus the gap. Text 12 high, a title 20 high and an icon give 12 + 4 + 52 = 68.
    // The width is that of the wider row.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const MathVec2 avail = {m->availW, m->availH};
        float height = 0.0f, width = 0.0f;
        if (const uint32_t text = Child(SCORE_BOX_CHILD_TEXT)) {
            MathVec2 size{};
            FrameGetDesiredSize(&size, text, &avail);
            height += size.y + ROW_GAP;
            width = size.x;
        }
        const uint32_t upper = Upper(), icon = Child(SCORE_BOX_CHILD_ICON);
        if (upper) {
            MathVec2 size{};
            FrameGetDesiredSize(&size, upper, &avail);
            height += icon ? std::max(SCORE_BOX_ICON_SIDE, size.y) : size.y;
            width = std::max(width, size.x + (icon ? SCORE_BOX_ICON_SIDE : 0.0f));
        } else if (icon) {
            height += SCORE_BOX_ICON_SIDE;
            width = std::max(width, SCORE_BOX_ICON_SIDE);
        }
        *m->result = {width, height};
    }

    // An update may carry another id, so it is stored before SetUp reads the clock with it.
    // Passing true lets a changed title glow.
    void Set(const ScoreBoxData& data) {
        m_id = data.id;
        SetUp(*data.entry, true);
    }

private:
    static constexpr uint32_t ICON_SIZE_MASK = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The title is preferred over the clock when both exist.
    uint32_t Upper() const {
        const uint32_t title = Child(SCORE_BOX_CHILD_TITLE);
        return title ? title : Child(SCORE_BOX_CHILD_CLOCK);
    }

    // Returns the child if it is already there; styles and flags are applied at creation only, so
    // a later change of style has to be made by the caller, as SetTitle does.
    uint32_t Text(uint32_t code, uint32_t style, uint32_t textStyle, const char16_t* name) {
        if (const uint32_t frame = Child(code)) return frame;
        const uint32_t frame = FrameCreate(m_frameId, style, code, CtlTextProc, nullptr, name);
        if (textStyle) FrameSetTextStyle(frame, textStyle);
        CtlSendMsg90(frame, TEXT_FLAGS);
        return frame;
    }

    // Brings the children in line with the record and may be run again at each update, so every
    // branch handles both a part that exists and one that doesn't.
    void SetUp(const MsnScoreEntry& entry, bool glow) {
        const uint32_t f = m_frameId;
        if (entry.flags & SCORE_BOX_FLAG_TIP) {
            // m_tipClass guards against pushing the tip class again on each update, and popping
            // needs its value.
            if (!m_tipClass) {
                m_tipClass = FramePushClass(f, UiCtlTipProc, 0);
                FrameInvalidateLayout(f);
            }
        } else if (m_tipClass) {
            FramePopClass(f, m_tipClass);
            m_tipClass = 0;
            FrameInvalidateLayout(f);
        }
        // Stops the previous record's clock first; it is armed again just below if this record
        // wants one.
        FrameKillTimer(f, CLOCK_TIMER);
        if (entry.flags & SCORE_BOX_FLAG_CLOCK) {
            Text(SCORE_BOX_CHILD_CLOCK, CLOCK_STYLE, SMALL_TEXT_STYLE, u"Clock");
            // Forced, because m_shownSeconds may already equal the time: it starts at 0, and a new
            // clock standing at 00:00 would otherwise stay without text.
            ShowClock(true);
            FrameSetTimer(f, CLOCK_TIMER, CLOCK_SECONDS);
        } else if (const uint32_t clock = Child(SCORE_BOX_CHILD_CLOCK)) {
            FrameDestroy(clock);
        }
        SetTitle(entry, glow);
        SetIcon(entry.value3, entry.value4);
        if (!Empty(entry.text1)) {
            const uint32_t text = Text(SCORE_BOX_CHILD_TEXT, TEXT_STYLE, SMALL_TEXT_STYLE, u"Text");
            CtlTextSetCodedText(text, entry.text1.c_str());
            CtlSendMsg89(text, (uintptr_t)&entry.value1);
        } else if (const uint32_t text = Child(SCORE_BOX_CHILD_TEXT)) {
            FrameDestroy(text);
        }
    }

    void SetTitle(const MsnScoreEntry& entry, bool glow) {
        const uint32_t f = m_frameId;
        if (Empty(entry.text2)) {
            if (const uint32_t title = Child(SCORE_BOX_CHILD_TITLE)) FrameDestroy(title);
            return;
        }
        // Must be asked before Text() creates the frame; a title that is new counts as changed.
        bool changed = !Child(SCORE_BOX_CHILD_TITLE);
        const uint32_t title = Text(SCORE_BOX_CHILD_TITLE, TITLE_STYLE, 0, u"Title");
        if (!changed) {
            Array<char16_t> shown(64);
            // Reads the old text before it is overwritten below, since the frame holds the only
            // copy to compare with.
            CtlTextGetCodedText(title, &shown);
            changed = !shown.Count() || StrCmp(shown.Ptr(), entry.text2.c_str()) != 0;
        }
        CtlTextSetCodedText(title, entry.text2.c_str());
        CtlSendMsg89(title, (uintptr_t)&entry.value2);
        // Set on each update, with 0 taking the special style away when the flag is gone.
        FrameSetTextStyle(title, (entry.flags & SCORE_BOX_FLAG_TITLE_STYLE) ? TITLE_TEXT_STYLE : 0);
        // A new box passes glow as false, and an update that leaves the title as it was doesn't
        // glow either.
        if (!glow || !changed) return;
        // The glow's child code is reused, so one still present from an earlier change goes first.
        if (const uint32_t old = Child(SCORE_BOX_CHILD_GLOW)) FrameDestroy(old);
        // Measured after the text style is set, as the style may change the font. A height of 14
        // gives 28, carried to the effect in its parameter pointer with any fraction cut off.
        const uintptr_t size = (uintptr_t)(2.0f * FrameGetFontHeight(title));
        const uint32_t effect = FrameCreate(f, GLOW_STYLE, SCORE_BOX_CHILD_GLOW, CompassQuestEffectProc, (void*)size, u"Glow");
        FrameSetDepthLayer(effect, GLOW_DEPTH);
    }

    // The material stays null if the id has no icon, the list isn't loaded or the texture can't be
    // had. All three lead to the icon frame being destroyed.
    void SetIcon(uint32_t icon, uint32_t teamColor) {
        HGrMaterial material = nullptr;
        MathVec2 scale{}, offset{};
        if (ScoreBoxHasIcon(icon) && s_iconImageList) {
            if (HGrTexture texture = FrameImageListGetImageTexture(s_iconImageList, icon, &scale, &offset)) {
                // Team colour 0 means no tint, so the identity transform is used.
                const ConstColorTransform* tint = teamColor ? ConstColorGetTeamTint(teamColor) : &CONST_COLOR_IDENTITY;
                GrTextureAdjustColor(texture, tint->c[0], tint->c[1], tint->c[2], tint->c[3], tint->c[4]);
                const uint32_t op = ICON_TEX_OP, layer = ICON_LAYER_FLAGS;
                material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, ICON_MATERIAL_FLAGS, 0);
                // The local reference is released once the material has been created from the
                // texture; the material is released likewise after it is given to the image frame.
                HandleClose(HandleOf(texture));
            }
        }
        if (!material) {
            if (const uint32_t old = Child(SCORE_BOX_CHILD_ICON)) FrameDestroy(old);
            return;
        }
        uint32_t frame = Child(SCORE_BOX_CHILD_ICON);
        if (!frame) frame = FrameCreate(m_frameId, ICON_STYLE, SCORE_BOX_CHILD_ICON, CtlImgProc, nullptr, u"Icon");
        const MathVec2 natural = {SCORE_BOX_ICON_SIDE, SCORE_BOX_ICON_SIDE};
        CtlImgSetImage(frame, material, &natural, {scale.x, scale.y}, {offset.x, offset.y});
        HandleClose(HandleOf(material));
    }

    // A clock counting down stops at 00:00: the client's time never goes below 0.
    void ShowClock(bool always) {
        const uint32_t clock = Child(SCORE_BOX_CHILD_CLOCK);
        if (!clock) return;
        // Milliseconds are cut to whole seconds: 59999 shows as 59.
        const uint32_t seconds = IScore::ReadTimer(m_id) / 1000;
        // The clock ticks twice a second, so about every other tick finds the same second and
        // leaves the text alone.
        if (!always && seconds == m_shownSeconds) return;
        m_shownSeconds = seconds;
        CtlTextSetCodedText(clock, ConstTimeFormatHms(seconds));
    }

    // 0 while no tip class is pushed on the frame.
    uint32_t m_tipClass = 0;
    uint32_t m_id = 0;
    uint32_t m_shownSeconds = 0;
};

}  // namespace

// Ids 11, 12, 13, 15 and anything from 18 up have no icon. The highest accepted, 17, is the last
// of the 18 cells counted from 0.
bool ScoreBoxHasIcon(uint32_t icon) { return icon <= 10 || icon == 14 || icon == 16 || icon == 17; }

void ScoreBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Loading and unloading concern the class and not a box, so both return before UiCtlInstance.
    if (hdr->msgId == FRAME_MSG_CLASS_LOAD) {
        ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
        s_iconImageList = FrameImageListCreate(ICON_LIST_FORMAT, ICON_LIST_TEX_OP, ICON_LIST_LAYERS,
                                               {(uint32_t)SCORE_BOX_ICON_SIDE, (uint32_t)SCORE_BOX_ICON_SIDE},
                                               {ICON_ART_W, ICON_ART_H}, UiArtPath(ICON_ART_FILE).path, ICON_IMAGES);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_UNLOAD) {
        if (s_iconImageList) HandleClose(HandleOf(s_iconImageList));
        // Cleared so that a later load passes the assertion above and SetIcon sees that there is
        // no list.
        s_iconImageList = nullptr;
        return;
    }
    UiCtlInstance<CScoreBox>(hdr, p1, p2);
    // Here p1 is the data itself, and it is used only if the frame has an instance.
    if (hdr->msgId == SCORE_BOX_MSG_SET && p1 && hdr->param && *hdr->param)
        static_cast<CScoreBox*>((UiCtl*)*hdr->param)->Set(*(const ScoreBoxData*)p1);
}
