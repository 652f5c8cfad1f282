// The card carousel's controller: cards along the path, their fly-in, hot and selected
// states, text, input and the 3-D pass.
#include "Game/Ui/Pregame/UiCardSelect.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Pregame/UiCardArt.h"
#include "Game/Ui/Ui.h"

namespace {

// State bits kept in UiCard::flags. CARD_FADED_IN is set when a card's fade starts, not when it
// ends, so that the arrival sound plays once. CARD_VISIBLE is worked out again on each OnPrepare
// and is what OnRender3d goes by.
enum : uint32_t {
    CARD_FADED_IN = 0x1,
    CARD_ENABLED = 0x2,
    CARD_HOT = 0x4,
    CARD_SELECTED = 0x8,
    CARD_VERTICAL_TEXT = 0x10,
    CARD_VISIBLE = 0x20,
};
// Stands both for no selected card in m_selected and for no resolved text in
// UiCard::resolvedStart.
constexpr uint32_t CARD_NONE = 0xFFFFFFFFu;
constexpr float CARD_PICTURE_SHARE = 0.875f;
// Tied to the two constants below: 1 / (2 * 1.3032253) is 0.38366, the field-of-view factor, and
// the tangent of half the wide angle times this distance is 1. An angle built from them therefore
// spans exactly m_viewWidth at z = 0, so the three must change together.
constexpr float CARD_EYE_DISTANCE = 1.3032253f;
constexpr float CARD_WIDE_FOV = 1.308997f;
constexpr float CARD_FOV_FACTOR = 0.3836635f;
constexpr float CARD_VIEW_DEPTH = 100.0f;
constexpr float CARD_AT_REST = 0.001f;
constexpr float CARD_WHEEL_STEP = 0.013333334f;
// Pointer x, on the -1 to 1 scale of the view, beyond which the row scrolls by itself.
constexpr float CARD_EDGE = 0.75f;
constexpr float CARD_PICK_TOLERANCE = 0.01f;
constexpr float CARD_NODE_INSET = 0.18036f;
constexpr float CARD_TEXT_DROP = 0.46875f;
constexpr uint32_t CARD_TEXT_DRAW = 64;
constexpr uint32_t CARD_TEXT_LANGUAGE_STACKED = 7;  // vertical text as a column of upright characters
constexpr uint32_t CARD_COLOR_ENABLED = 0xFFFFFFFF, CARD_COLOR_DISABLED = 0xFFA0A0A0;
constexpr uint32_t CARD_KEYS[4] = {28, 29, 30, 31};  // Down, Left, Right, Up
constexpr uint32_t CARD_GAMEPAD_FLAGS = 184;
constexpr float CARD_GAMEPAD_MARGIN = -40.0f;

void PlayCardSound(uint32_t fileId) { UiPlaySound(UiArtPath(fileId).path, false); }

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// One card with the models it owns. CCardSelect holds it through a unique_ptr, so growing the list
// moves only pointers and the destructor closes each handle once.
struct UiCard {
    HGrModel frameModel = nullptr;
    uint32_t flags = 0;
    HGrModel pictureModel = nullptr;
    MathRect rect = {};
    // The order is smoothing time, value, target, then the damping's own state.
    MathSmoothState scale = {0.1f, 1.0f, 1.0f, 0.0f};
    // Texture offset of the glow, wrapped by fmod so that it stays below 1.
    float glowScroll = 0.0f;
    HGrModel glowModel = nullptr;
    std::u16string text;  // the coded text with its terminator, then the resolved text
    // Bounds from LayoutText: one per character for stacked text, otherwise a single one for the
    // whole line.
    std::vector<MathRect> glyphRects;
    Array<HGrModel> glyphModels;
    // An offset rather than a pointer, because appending to text may move its buffer. With the
    // coded text "ab" the terminator sits at 2 and the resolved text starts at 3.
    uint32_t resolvedStart = CARD_NONE;
    // In text layout units, not world units: Place applies it after scaling by m_textUnit.
    MathVec3 textPos = {};

    ~UiCard() {
        Close(&pictureModel);
        ReleaseGlyphs();
        Close(&frameModel);
        // Gives back the shared frame art that Add took with UiCardArtAcquireFrame, so the two
        // calls must stay paired per card.
        UiCardArtReleaseFrame();
        Close(&glowModel);
    }
    void ReleaseGlyphs() {
        for (uint32_t i = 0; i < glyphModels.Count(); ++i) Close(&glyphModels[i]);
        glyphModels.SetCount(0);
        glyphRects.clear();
    }
    // The pointer holds only until text is next changed.
    const char16_t* Resolved() const { return resolvedStart == CARD_NONE ? nullptr : text.c_str() + resolvedStart; }
};

// Messages and input change the selection, the scroll target or a card's flags; OnPrepare then
// advances fades, scroll and scales, places the models and settles hot states, and OnRender3d
// draws what OnPrepare marked visible. Text takes a longer way: CARD_MSG_SET_TEXT hands in the
// coded string, OnTextResolved stores the result, and LayoutText builds glyph models that Place
// positions. Arrange must have run before any of this, since it sets the path, the field of view
// and the text box.
class CCardSelect : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnDestroy() override;
    void OnGamepadSnap(void* p1, void* p2) override;
    void OnKeyDown(void* p1) override;
    void OnMouseDown(void* p1) override;
    void OnMouseMove(void* p1) override;
    void OnMouseWheel(void* p1) override;
    void OnRender3d(void* p1) override;
    void OnSized(void* p1) override;
    void OnTextResolved(void* p1) override;
    void OnUiScale(void* p1) override;
    void OnPrepare(void* p1) override;

    void Control(uint32_t msg, void* p1, void* p2);
    void GamepadMove(const FrameGamepadFlickMsg* move, uint32_t* handled);

private:
    uint32_t Count() const { return uint32_t(m_cards.size()); }
    // The card's parameter along the path. From 0 to 1 it is in view; outside that range it is off
    // the path's ends.
    float Position(uint32_t i) const { return UiCardPosition(i, Count(), m_params.visibleCards, m_scroll.value); }
    bool ScrollAtRest() const { return std::fabs(m_scroll.value - m_scroll.target) < CARD_AT_REST; }
    // Moves value and target together, which leaves the damping no distance to cover and drops any
    // scroll still under way.
    void SetScroll(float value) { m_scroll.value = m_scroll.target = value; }
    void Arrange(float width, float height);
    void SetCardView() const;
    void Ray(float x, float y, MathVec3* origin, MathVec3* direction) const;
    bool Hits(const UiCard& card, const MathVec3& origin, const MathVec3& direction) const;
    void Place(UiCard& card, float t, float fade);
    void LayoutText(uint32_t index);
    void Pick(uint32_t index, bool activated);
    void ScrollIntoView(uint32_t index);
    void Add(const UiCardAddMsg* add);
    void Clear();
    void Disable(uint32_t index);
    UiCard& At(uint32_t index) {
        ASSERT_TEXT(index < Count(), "index < m_count");
        return *m_cards[index];
    }

    MathRect m_pictureRect = {};
    MathRect m_cardRect = {};
    std::vector<std::unique_ptr<UiCard>> m_cards;
    MathVec2 m_viewSize = {};
    // Runs parallel to m_cards: entry i is the fade of card i, from 0 to 1, so both lists must
    // grow and empty together.
    std::vector<MathSmoothState> m_fadeIn;
    // Horizontal angle in radians; SetCardView derives the height from the aspect ratio.
    float m_fov = 0.0f;
    MathVec2 m_mouse = {};
    // Nonzero while the left button was down at the last mouse move.
    uint32_t m_mouseHeld = 0;
    UiCardParams m_params = {};
    // Borrowed handles, rebuilt on each render. The cards own the models, so emptying this list
    // closes nothing.
    Array<HGrModel> m_drawList;
    uint32_t m_selected = CARD_NONE;
    MathSmoothState m_scroll = {0.5f, 0.0f, 0.0f, 0.0f};
    std::vector<MathVec3> m_path;
    // Counts the first two OnPrepare calls after creation or a fade restart, then stays at 2. The
    // fade clock runs only from the third call, and the value 1 mutes the hot sound.
    uint32_t m_startState = 0;
    // Size of the picture area in text layout units.
    MathVec2 m_textBox = {};
    // World units per text layout unit in x and y; the inverse step to m_textBox.
    MathVec3 m_textUnit = {};
    float m_elapsed = 0.0f;
    float m_viewWidth = 0.0f;
};

void CCardSelect::OnCreate(void* p1, uint32_t) {
    // The create parameter is a pointer to a pointer, so it is followed twice, and the parameters
    // are then copied.
    const UiCardParams* params = p1 ? *(const UiCardParams* const*)p1 : nullptr;
    ASSERT_TEXT(params, "msg.createParam");
    m_params = *params;
    // Two positions would leave the path one control point at the angle 0 / 0: a caller's
    // error, refused here rather than drawn at a position that is no number.
    ASSERT_TEXT(m_params.visibleCards >= 3, "m_params.visibleCards >= 3");
    m_cardRect = {-m_params.cardWidth * 0.5f, -m_params.cardHeight * 0.5f, m_params.cardWidth * 0.5f,
                  m_params.cardHeight * 0.5f};
    m_pictureRect = {m_cardRect.x0 * CARD_PICTURE_SHARE, m_cardRect.y0 * CARD_PICTURE_SHARE,
                     m_cardRect.x1 * CARD_PICTURE_SHARE, m_cardRect.y1 * CARD_PICTURE_SHARE};
    // A square placeholder size gives a usable path and view until OnSized brings the real one. It
    // has to come after the parameters and m_pictureRect are set, as Arrange reads both.
    Arrange(1.0f, 1.0f);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UI_SCALE);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_PREPARE);
    for (uint32_t key : CARD_KEYS) FrameRegisterKey(m_frameId, key, FRAME_KEY_ANY_MODIFIERS);
    FrameSetGamepadFlags(m_frameId, CARD_GAMEPAD_FLAGS, 0);
    FrameSetGamepadMargin(m_frameId, CARD_GAMEPAD_MARGIN);
    FrameSetMouseFlags(m_frameId, FRAME_MOUSE_WHEEL, 0);
}

void CCardSelect::OnDestroy() {
    Clear();
    m_drawList.SetCount(0);
}

void CCardSelect::Clear() {
    m_cards.clear();
    m_fadeIn.clear();
}

// The new card's index is the count before the call. Its fade entry is pushed right after it,
// which keeps m_fadeIn in step with m_cards.
void CCardSelect::Add(const UiCardAddMsg* add) {
    ASSERT_TEXT(add, "msg");
    auto card = std::make_unique<UiCard>();
    card->rect = m_pictureRect;
    card->glowModel = UiCardArtCreateGlow(card->rect);
    // The glow takes its matrix from the top of the texture stack, so an identity is pushed for it
    // and the caller's matrix is restored afterwards.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrModelSetMatrix(card->glowModel, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    const float uv[4] = {add->uMin, add->vMin, add->uMax, add->vMax};
    card->pictureModel = UiCardArtCreatePicture(card->rect, uv, add->material);
    card->frameModel = UiCardArtAcquireFrame();
    if (add->enabled) card->flags |= CARD_ENABLED;
    m_cards.push_back(std::move(card));
    m_fadeIn.push_back({0.2f, 0.0f, 1.0f, 0.0f});
}

// The flag is cleared before the text is laid out again, because the glyph models carry the
// colour. If the card was the selected one, the search goes on from its right and wraps: with 4
// cards and index 2 it tries 3, 0 and 1. When no card is enabled the selection stays where it is.
void CCardSelect::Disable(uint32_t index) {
    UiCard& card = At(index);
    card.flags &= ~CARD_ENABLED;
    LayoutText(index);
    if (index != m_selected) return;
    for (uint32_t k = 1; k < Count(); ++k) {
        const uint32_t next = (index + k) % Count();
        if (m_cards[next]->flags & CARD_ENABLED) {
            Pick(next, false);
            return;
        }
    }
}

void CCardSelect::Control(uint32_t msg, void* p1, void* p2) {
    // Meaningful only for the messages that pass a number in p1; the others pass a pointer there
    // and read their own index from it.
    const uint32_t index = uint32_t(uintptr_t(p1));
    switch (msg) {
        case CARD_MSG_ADD: Add((const UiCardAddMsg*)p1); return;
        case CARD_MSG_CLEAR: Clear(); return;
        case CARD_MSG_DISABLE: Disable(index); return;
        case CARD_MSG_ENABLE:
            // Laying the text out again is what changes its colour from the disabled to the
            // enabled one.
            At(index).flags |= CARD_ENABLED;
            LayoutText(index);
            return;
        // Answers CARD_NONE when no card has been selected.
        case CARD_MSG_GET_SELECTED: *(uint32_t*)p2 = m_selected; return;
        case CARD_MSG_IS_IN_VIEW: {
            const float t = Position(index);
            *(uint32_t*)p2 = t >= 0.0f && t <= 1.0f;
            return;
        }
        case CARD_MSG_RESTART_FADE:
            ASSERT_TEXT(m_fadeIn.size() == m_cards.size(), "m_fadeIn.Count() == m_cards.Count()");
            m_elapsed = 0.0f;
            m_startState = 0;
            // Keeps each smoothing time and sends the value back to 0. Clearing CARD_FADED_IN
            // below lets the arrival sounds play again.
            for (MathSmoothState& fade : m_fadeIn) fade = {fade.smoothTime, 0.0f, 1.0f, 0.0f};
            for (auto& card : m_cards) card->flags &= ~CARD_FADED_IN;
            return;
        case CARD_MSG_SELECT:
            // Bypasses Pick, so neither the selection sound nor CARD_NOTIFY_PICKED goes out.
            m_selected = index;
            ScrollIntoView(index);
            return;
        case CARD_MSG_SET_MATERIAL: {
            const UiCardMaterialMsg* m = (const UiCardMaterialMsg*)p1;
            ASSERT_TEXT(m->index < Count(), "msg.index < m_cards.Count()");
            GrModelSetMaterial(m_cards[m->index]->pictureModel, 0, m->material);
            return;
        }
        case CARD_MSG_SET_TEXT: {
            const UiCardTextMsg* m = (const UiCardTextMsg*)p1;
            ASSERT_TEXT(m->index < Count(), "msg.index < m_cards.Count()");
            UiCard& card = *m_cards[m->index];
            // A null text counts as empty. The assignment also drops the resolved part, so
            // resolvedStart has to be reset before the string is handed on.
            card.text.assign(m->text ? m->text : u"");
            card.text.push_back(u'\0');
            card.resolvedStart = CARD_NONE;
            card.flags = (card.flags & ~CARD_VERTICAL_TEXT) | (m->flags & UI_CARD_TEXT_VERTICAL ? uint32_t(CARD_VERTICAL_TEXT) : 0u);
            // The card's index goes along as the tag by which OnTextResolved finds the card again.
            FrameTextSetString(m_frameId, card.text.c_str(), m->index);
            return;
        }
        default: return;
    }
}

// Recomputes everything that depends on the client size: field of view, path, text box and,
// through LayoutText, every card's glyphs.
void CCardSelect::Arrange(float width, float height) {
    m_viewSize = {width, height};
    const float a = height != 0.0f ? width / height : 1.0f;
    const float b = m_params.cardHeight * 1.2f;
    // At a view width of 2 the visible height at z = 0 is 2 / a. If that exceeds the card height
    // plus a fifth, the width stays 2; otherwise it widens until the height is exactly b. With
    // cardHeight 1, a square view has 2 > 1.2 and keeps 2, while a = 2 gives 1, so the width
    // becomes 2.4 and the angle about 1.49 radians.
    if (2.0f / a > b) {
        m_viewWidth = 2.0f;
        m_fov = CARD_WIDE_FOV;
    } else {
        m_viewWidth = a * b;
        m_fov = 2.0f * std::atan(a * b * CARD_FOV_FACTOR);
    }
    // The path has one control point fewer than there are visible cards.
    m_path.resize(m_params.visibleCards - 1);
    UiCardPathPoints(m_params, m_viewWidth, m_path.data());

    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetCardView();
    const MathRect& r = m_pictureRect;
    // Three corners are enough to measure the picture's width and height on screen. They are taken
    // at the path's middle depth, so all cards share one text size wherever they stand.
    MathVec3 p[3] = {{r.x0, r.y0, m_params.pathMidDepth}, {r.x1, r.y0, m_params.pathMidDepth},
                     {r.x0, r.y1, m_params.pathMidDepth}};
    MathVec2 s[3];
    for (uint32_t i = 0; i < 3; ++i) GrTransformProjectPoint(&s[i], &p[i]);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    // Projected coordinates span 2 across the view, hence the half. A difference of 0.4 in a view
    // 1000 wide is 200, and a textScale of 2 makes the box 100 wide.
    m_textBox = {(s[1].x - s[0].x) * 0.5f * width / m_params.textScale,
                 (s[2].y - s[0].y) * 0.5f * height / m_params.textScale};
    // Guards the division for a view without width or height, where the box is 0.
    m_textUnit = {m_textBox.x != 0.0f ? (r.x1 - r.x0) / m_textBox.x : 0.0f,
                  m_textBox.y != 0.0f ? (r.y1 - r.y0) / m_textBox.y : 0.0f, 1.0f};
    for (uint32_t i = 0; i < Count(); ++i) LayoutText(i);
}

void CCardSelect::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    if (sized) Arrange(sized->clientW, sized->clientH);
}

// The caller pushes and pops the projection and the view around it.
void CCardSelect::SetCardView() const {
    const MathVec3 eye = {0.0f, 0.0f, -CARD_EYE_DISTANCE}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    const float aspect = m_viewSize.x != 0.0f && m_viewSize.y != 0.0f ? m_viewSize.x / m_viewSize.y : 1.0f;
    // The projection window is given at CARD_VIEW_DEPTH: half its width is that depth times the
    // tangent of half the angle, and its height follows from the aspect ratio.
    const float d = CARD_VIEW_DEPTH * std::tan(m_fov * 0.5f);
    const MathRect rect = {-d, -d / aspect, d, d / aspect};
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveRect(GR_TRANSFORM_PROJECTION, &rect, CARD_VIEW_DEPTH);
}

// Turns a point of the view into a ray through the card scene. It saves and restores both matrices
// itself, so it can be called with any view in place.
void CCardSelect::Ray(float x, float y, MathVec3* origin, MathVec3* direction) const {
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetCardView();
    GrTransformUnproject(origin, x, y, false);
    GrTransformScreenRay(direction, x, y);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// Tests the picture only, not the frame or the glow. No transform is passed in, so the answer
// rests on the one Place last gave the model.
bool CCardSelect::Hits(const UiCard& card, const MathVec3& origin, const MathVec3& direction) const {
    float distance = 1e30f;
    return GrModelIntersectRay(card.pictureModel, &origin, &direction, CARD_PICK_TOLERANCE, &distance, 0) != 0;
}

// Advances the whole row by one step. The order matters: fades and scroll settle first, each card
// is placed from them, and only then is it tested against the pointer's ray.
void CCardSelect::OnPrepare(void* p1) {
    const float seconds = p1 ? *(const float*)p1 : 0.0f;
    if (m_startState < 2) ++m_startState;
    else m_elapsed += seconds;
    const uint32_t n = Count();
    for (uint32_t i = 0; i < n; ++i) {
        // Spreads the starts over half a second: five cards begin at 0, 0.125, 0.25, 0.375 and
        // 0.5. A single card takes 0, which avoids dividing by n - 1 = 0.
        const float delay = n > 1 ? 0.5f * float(i) / float(n - 1) : 0.0f;
        if (m_elapsed - delay <= 0.0f) continue;
        MathSmoothDamp(&m_fadeIn[i], seconds);
        if (!(m_cards[i]->flags & CARD_FADED_IN)) {
            m_cards[i]->flags |= CARD_FADED_IN;
            PlayCardSound(UI_CARD_SOUND_ARRIVE);
        }
    }
    MathVec3 origin, direction;
    Ray(m_mouse.x, m_mouse.y, &origin, &direction);
    MathSmoothDamp(&m_scroll, seconds);
    const bool hasMouse = FrameHasMouseFocus(m_frameId);
    const float V = float(m_params.visibleCards);
    // Waits for the row to rest, because SetScroll would otherwise cancel a scroll towards a
    // picked card.
    if (hasMouse && ScrollAtRest()) {
        if (m_mouse.x < -CARD_EDGE) {
            // Grows from 0 at the edge zone's start to 1 at the view's border, and is squared for
            // a gentle start. With five visible cards the border gives 1.6 per second, and x =
            // -0.875 gives a quarter of that, 0.4.
            const float s = (-CARD_EDGE - m_mouse.x) * 4.0f;
            SetScroll(m_scroll.value + (8.0f / V) * seconds * s * s);
        } else if (m_mouse.x > CARD_EDGE) {
            const float s = (m_mouse.x - CARD_EDGE) * 4.0f;
            SetScroll(m_scroll.value - (8.0f / V) * seconds * s * s);
        }
    }
    // Past the limit both the value and the target stop there; a row that never scrolls
    // drops a pending scroll too.
    const float clamped = UiCardClampScroll(m_scroll.value, n, m_params.visibleCards);
    if (!UiCardRowScrolls(n, m_params.visibleCards) || clamped != m_scroll.value) SetScroll(clamped);

    for (uint32_t i = 0; i < Count(); ++i) {
        UiCard& card = *m_cards[i];
        const float t = Position(i);
        // A card off the path is skipped altogether: its scale, glow and hot state stay as they
        // are until it comes back.
        if (t < 0.0f || t > 1.0f) {
            card.flags &= ~CARD_VISIBLE;
            continue;
        }
        const float fade = m_fadeIn[i].value;
        card.flags = fade > 0.0f ? card.flags | CARD_VISIBLE : card.flags & ~CARD_VISIBLE;
        // Selected wins over hot when both flags are set.
        card.scale.target = card.flags & CARD_SELECTED ? 1.2f : card.flags & CARD_HOT ? 1.1f : 1.0f;
        MathSmoothDamp(&card.scale, seconds);
        card.glowScroll = std::fmod(card.glowScroll + seconds * 0.5f, 1.0f);
        // Must come before Hits, which would otherwise test the card where it stood on the
        // previous step.
        Place(card, t, fade);
        const bool over = Hits(card, origin, direction) && hasMouse;
        const bool hot = over || i == m_selected;
        // From here on the hot state is known to have changed, so the flag can simply be flipped,
        // and the parent is told once per change rather than on each step.
        if (hot == bool(card.flags & CARD_HOT)) continue;
        card.flags ^= CARD_HOT;
        UiCardNotifyMsg note = {over ? 1u : 0u, i};
        FrameNotifyParent(m_frameId, CARD_NOTIFY_HOT, &note, nullptr);
        // Silent during the first step after creation or a fade restart, when a card may already
        // lie under the pointer or be selected.
        if (m_startState != 1) PlayCardSound(UI_CARD_SOUND_HOT);
        // Sweeping over the cards with the button held picks each card the pointer enters.
        if (m_mouseHeld && over && i != m_selected && (card.flags & CARD_ENABLED)) Pick(i, false);
    }
}

// The card's world transform from the path, turned edge-on while it fades in, and its
// models placed through it.
void CCardSelect::Place(UiCard& card, float t, float fade) {
    MathVec3 position, tangent;
    UiCardPathEval(uint32_t(m_path.size()), m_path.data(), t, &position, &tangent);
    const float len2 = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
    MathVec3 T = {1.0f, 0.0f, 0.0f};
    // A tangent too short to normalise is replaced by the x axis.
    if (len2 >= 1e-8f) {
        const float inv = 1.0f / std::sqrt(len2);
        T = {tangent.x * inv, tangent.y * inv, tangent.z * inv};
    }
    const MathVec3 up = {0.0f, 1.0f, 0.0f};
    MathVec3 Z, Y;
    // Builds the card's axes from the path: T along it, Z square to T and the up vector, Y square
    // to both. For a path running along x this gives Z = (0, 0, 1) and Y = (0, 1, 0), so the card
    // is not turned at all.
    Vec3Cross(&Z, &T, &up);
    const float zl = std::sqrt(Z.x * Z.x + Z.y * Z.y + Z.z * Z.z);
    if (zl > 0.0f) Z = {Z.x / zl, Z.y / zl, Z.z / zl};
    Vec3Cross(&Y, &Z, &T);

    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // Maps -1 to 1 onto 0 to 1 with y turned over: x = -1 becomes 0, and y = 1 becomes 0.5 - 0.5 =
    // 0.
    const MathVec3 half = {0.5f, 0.5f, 0.0f}, flip = {0.5f, -0.5f, 1.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &half);
    GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &flip);
    GrModelSetMatrix(card.frameModel, 0);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    const MathVec3 scroll = {-card.glowScroll, 0.0f, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &scroll);
    GrModelSetMatrix(card.glowModel, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);

    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const float row0[4] = {T.x, Y.x, Z.x, position.x}, row1[4] = {T.y, Y.y, Z.y, position.y},
                row2[4] = {T.z, Y.z, Z.z, position.z};
    GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
    const MathVec3 xAxis = {1.0f, 0.0f, 0.0f};
    // A fade of 0 turns the card by -90 degrees, 0.5 by -45 and 1 by none.
    GrTransformRotate(GR_TRANSFORM_WORLD, fade * float(M_PI) * 0.5f - float(M_PI) * 0.5f, &xAxis);
    GrTransformPush(GR_TRANSFORM_WORLD);
    // The floor keeps the matrix from collapsing to zero size.
    const float scale = std::max(card.scale.value, 0.001f);
    GrTransformScale(GR_TRANSFORM_WORLD, scale);
    const MathRect& r = card.rect;
    const MathVec3 corners[4] = {{r.x0 + CARD_NODE_INSET, r.y1 - CARD_NODE_INSET, 0.0f},
                                 {r.x1 - CARD_NODE_INSET, r.y1 - CARD_NODE_INSET, 0.0f},
                                 {r.x0 + CARD_NODE_INSET, r.y0 + CARD_NODE_INSET, 0.0f},
                                 {r.x1 - CARD_NODE_INSET, r.y0 + CARD_NODE_INSET, 0.0f}};
    for (uint32_t k = 0; k < 4; ++k) {
        // Each corner gets its own push, so its offset starts from the card's centre instead of
        // adding to the previous corner's.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &corners[k]);
        GrModelSetTransform(card.frameModel, k);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    GrModelSetTransform(card.pictureModel, 0);
    GrModelSetTransform(card.glowModel, 0);
    if (card.glyphModels.Count()) {
        // Applied after the card's matrix is set on the picture and glow, so it affects the text
        // alone.
        GrTransformScaleVector(GR_TRANSFORM_WORLD, &m_textUnit);
        const bool vertical = card.flags & CARD_VERTICAL_TEXT;
        if (vertical && TextGetLanguage() == CARD_TEXT_LANGUAGE_STACKED && !card.glyphRects.empty()) {
            GrTransformTranslate(GR_TRANSFORM_WORLD, &card.textPos);
            const MathVec3 across = {(card.glyphRects[0].x1 - card.glyphRects[0].x0) * 0.5f, 0.0f, 0.0f};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &across);
            // The shifts are meant to add up, so there is no push here: heights of 10 and 12 put
            // the glyphs at -10 and -22. Rectangles are per character and models per draw result,
            // so the smaller count ends the loop.
            for (uint32_t g = 0; g < card.glyphModels.Count() && g < card.glyphRects.size(); ++g) {
                const MathVec3 down = {0.0f, -std::fabs(card.glyphRects[g].y1 - card.glyphRects[g].y0), 0.0f};
                GrTransformTranslate(GR_TRANSFORM_WORLD, &down);
                GrModelSetTransform(card.glyphModels[g], 0);
            }
        } else {
            if (vertical) {
                // The quarter turn makes textPos.x run along the card's height, which is why
                // LayoutText measures it with m_textBox.y.
                const MathVec3 zAxis = {0.0f, 0.0f, 1.0f};
                GrTransformRotate(GR_TRANSFORM_WORLD, -float(M_PI) * 0.5f, &zAxis);
            }
            GrTransformTranslate(GR_TRANSFORM_WORLD, &card.textPos);
            for (uint32_t g = 0; g < card.glyphModels.Count(); ++g) GrModelSetTransform(card.glyphModels[g], 0);
        }
    }
    // Drops both levels: the unscaled card matrix and the scaled one that the text has altered.
    GrTransformPop(GR_TRANSFORM_WORLD, 2);
}

// Rebuilds a card's glyph models from its resolved text. It needs a real view size and a non-empty
// text, and returns without touching the card otherwise. It has to run again whenever the box, the
// text or the enabled state changes.
void CCardSelect::LayoutText(uint32_t index) {
    ASSERT_TEXT(index < Count(), "cardIndex < m_cards.Count()");
    if (m_viewSize.x == 0.0f || m_viewSize.y == 0.0f) return;
    UiCard& card = *m_cards[index];
    const char16_t* text = card.Resolved();
    if (!text || !*text) return;
    const uint32_t color = card.flags & CARD_ENABLED ? CARD_COLOR_ENABLED : CARD_COLOR_DISABLED;
    Array<HGrModel> models;
    std::vector<MathRect> rects;
    MathRect bounds = {};
    FrameTextLayoutParams params = {FRAME_TEXT_PARAM_BOUNDS, &bounds, nullptr, nullptr, nullptr};
    const bool vertical = card.flags & CARD_VERTICAL_TEXT;
    // Vertical text runs along the card's height, so the box's sides change places.
    const MathRect box = vertical ? MathRect{0.0f, 0.0f, m_textBox.y, m_textBox.x}
                                  : MathRect{0.0f, 0.0f, m_textBox.x, m_textBox.y};
    const uint32_t layout = FRAME_TEXT_SINGLE_LINE;
    if (vertical && TextGetLanguage() == CARD_TEXT_LANGUAGE_STACKED) {
        float sum = 0.0f;
        for (const char16_t* c = text; *c; ++c) {
            // One character per call gives each its own bounds; params points at bounds, so every
            // draw overwrites it.
            FrameDrawText(m_frameId, c, 1, &box, layout, FRAME_TEXT_STYLE_DEFAULT, CARD_TEXT_DRAW, color, &params,
                          &models);
            rects.push_back(bounds);
            sum += std::fabs(bounds.y1 - bounds.y0);
        }
        const MathRect& last = rects.empty() ? bounds : rects.back();
        // Place moves down by every glyph's height, the first included, so the start is raised by
        // their sum. With heights 10 and 12, last.y1 = 12 and a box 100 high, this is 22 - 12 -
        // 46.875 = -36.875; after both steps the last glyph is at -58.875 and its y1 at -46.875,
        // just inside the box's lower half of 50.
        card.textPos = {-(last.x1 + last.x0) * 0.5f, sum - last.y1 - m_textBox.y * CARD_TEXT_DROP, 0.0f};
    } else {
        FrameDrawText(m_frameId, text, -1, &box, layout, FRAME_TEXT_STYLE_DEFAULT, CARD_TEXT_DRAW, color, &params,
                      &models);
        rects.push_back(bounds);
        if (vertical) card.textPos = {-bounds.x0 - m_textBox.y * CARD_TEXT_DROP, -bounds.y1 - m_textBox.x * CARD_TEXT_DROP, 0.0f};
        else card.textPos = {-(bounds.x1 + bounds.x0) * 0.5f, -bounds.y1 - m_textBox.y * CARD_TEXT_DROP, 0.0f};
    }
    // The old models are closed only once the new ones exist. The new handles then belong to the
    // card.
    card.ReleaseGlyphs();
    for (uint32_t i = 0; i < models.Count(); ++i) card.glyphModels.Add(models[i]);
    card.glyphRects = std::move(rects);
}

void CCardSelect::OnTextResolved(void* p1) {
    const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
    // The tag may name a card that has since been cleared.
    if (!m || m->tag >= Count()) return;
    UiCard& card = *m_cards[m->tag];
    if (m->text) {
        // Cuts off an earlier result first, so the new one always starts right behind the coded
        // text's terminator.
        if (card.resolvedStart != CARD_NONE) card.text.resize(card.resolvedStart);
        card.resolvedStart = uint32_t(card.text.size());
        card.text.append(m->text);
        card.text.push_back(u'\0');
    } else if (card.resolvedStart != CARD_NONE) {
        card.text.resize(card.resolvedStart);
        card.resolvedStart = CARD_NONE;
    }
    LayoutText(m->tag);
}

// Has each coded text resolved afresh for the new scale; the earlier result is cut off first. An
// empty string means no text was ever set, since a set one holds at least its terminator.
void CCardSelect::OnUiScale(void*) {
    for (uint32_t i = 0; i < Count(); ++i) {
        UiCard& card = *m_cards[i];
        if (card.text.empty()) continue;
        if (card.resolvedStart != CARD_NONE) card.text.resize(card.resolvedStart);
        card.resolvedStart = CARD_NONE;
        FrameTextSetString(m_frameId, card.text.c_str(), i);
    }
}

// The common path for mouse, keys and a disabled selection. m_selected is set before the parent is
// told, so a CARD_MSG_GET_SELECTED sent from its handler sees the new card. An activated pick ends
// with that notice; a plain one also moves the selected flag and scrolls.
void CCardSelect::Pick(uint32_t index, bool activated) {
    PlayCardSound(UI_CARD_SOUND_SELECT);
    m_selected = index;
    UiCardNotifyMsg note = {activated ? 1u : 0u, index};
    FrameNotifyParent(m_frameId, CARD_NOTIFY_PICKED, &note, nullptr);
    if (activated) return;
    for (auto& card : m_cards) card->flags &= ~CARD_SELECTED;
    // Checked after the notice, since the parent's handler can send messages that empty the row.
    if (index < Count()) m_cards[index]->flags |= CARD_SELECTED;
    ScrollIntoView(index);
}

// Sets only the scroll target, leaving OnPrepare to move the row there. Nothing changes when the
// card already lies between 0.1 and 0.9, or when no card is in view to measure from.
void CCardSelect::ScrollIntoView(uint32_t index) {
    if (!Count() || index >= Count()) return;
    uint32_t first = CARD_NONE;
    for (uint32_t i = 0; i < Count() && first == CARD_NONE; ++i) {
        const float t = Position(i);
        if (t >= 0.0f && t <= 1.0f) first = i;
    }
    if (first == CARD_NONE) return;
    const uint32_t V = m_params.visibleCards, n = Count();
    const float ts = Position(index);
    // The reference positions may lie past the cards: the formula holds for any index.
    auto tAt = [&](int64_t i) {
        return 0.5f - float(n - 1) * 0.5f / float(V - 1) + float(i) / float(V - 1) + m_scroll.value;
    };
    // Moves the card to the place a card nearer the middle holds now. With 8 cards, 5 visible and
    // a scroll of 0.5, card 0 stands at 0.125 and card 4 at 1.125; the reference is card 2 at
    // 0.625, so the target becomes 0.5 - 0.5 = 0.
    if (ts > 0.9f) m_scroll.target = m_scroll.value - (ts - tAt(int64_t(V) + first - 3));
    else if (ts < 0.1f) m_scroll.target = m_scroll.value - (ts - tAt(int64_t(first) + 1));
}

void CCardSelect::OnKeyDown(void* p1) {
    const FrameKeyMsg* key = (const FrameKeyMsg*)p1;
    if (!key || !Count()) return;
    int32_t step;
    if (key->key == 28 || key->key == 29) step = -1;
    else if (key->key == 30 || key->key == 31) step = 1;
    else return;
    // A plain bool array, because UiCardStep takes a pointer to bools and std::vector<bool> cannot
    // supply one.
    std::unique_ptr<bool[]> enabled(new bool[Count()]);
    for (uint32_t i = 0; i < Count(); ++i) enabled[i] = (m_cards[i]->flags & CARD_ENABLED) != 0;
    const int32_t picked =
        UiCardStep(enabled.get(), Count(), m_selected == CARD_NONE ? -1 : int32_t(m_selected), step);
    if (picked >= 0) Pick(uint32_t(picked), false);
}

void CCardSelect::OnMouseDown(void* p1) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    if (!m) return;
    MathVec3 origin, direction;
    Ray(m->x, m->y, &origin, &direction);
    // The first card hit in index order takes the click. A disabled one takes it too, with its own
    // notice, so nothing behind it is picked.
    for (uint32_t i = 0; i < Count(); ++i) {
        const float t = Position(i);
        if (t < 0.0f || t > 1.0f || !Hits(*m_cards[i], origin, direction)) continue;
        if (m_cards[i]->flags & CARD_ENABLED) Pick(i, (m->source & 3) != 0);
        else FrameNotifyParent(m_frameId, CARD_NOTIFY_DISABLED_CLICK, (void*)uintptr_t(i), nullptr);
        return;
    }
}

// Only records the pointer. OnPrepare does the hit tests, because the cards can move under a
// pointer that stands still.
void CCardSelect::OnMouseMove(void* p1) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    if (!m) return;
    m_mouse = {m->x, m->y};
    m_mouseHeld = m->buttonState & (1u << FRAME_BUTTON_LEFT);
}

void CCardSelect::OnMouseWheel(void* p1) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    if (!m || !FrameHasMouseFocus(m_frameId)) return;
    // A notch while the row still moves is dropped, so notches never pile up past a card.
    if (!ScrollAtRest()) return;
    // A positive delta lowers the scroll: 120 with five visible cards moves it by 120 * 0.0133333
    // / 5 = 0.32. The next OnPrepare applies the limits.
    SetScroll(m_scroll.value - m->delta * CARD_WHEEL_STEP / float(m_params.visibleCards));
}

// Answers with the centre of the card nearest to the point, measured in x alone. Cards close to
// the path's ends are left out, and the answer stays untouched when none qualifies.
void CCardSelect::OnGamepadSnap(void* p1, void* p2) {
    const MathVec2* point = (const MathVec2*)p1;
    FrameGamepadSnapMsg* answer = (FrameGamepadSnapMsg*)p2;
    if (!point || !answer) return;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetCardView();
    float best = 1e30f;
    for (uint32_t i = 0; i < Count(); ++i) {
        const float t = Position(i);
        if (t < 0.1f || t > 0.9f) continue;
        MathVec3 position, tangent;
        UiCardPathEval(uint32_t(m_path.size()), m_path.data(), t, &position, &tangent);
        MathVec2 screen;
        GrTransformProjectPoint(&screen, &position);
        if (std::fabs(screen.x - point->x) < best) {
            best = std::fabs(screen.x - point->x);
            answer->x = screen.x;
            answer->y = screen.y;
        }
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void CCardSelect::GamepadMove(const FrameGamepadFlickMsg* move, uint32_t* handled) {
    if (!move) return;
    const float direction = move->dx > 0.0f ? 1.0f : move->dx < 0.0f ? -1.0f : 0.0f;
    if (direction == 0.0f) return;
    // The flick counts as handled from here on, even if no card lies that way.
    if (handled) *handled = 1;
    MathVec3 origin, ray;
    Ray(move->x, move->y, &origin, &ray);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetCardView();
    float best = 1e30f;
    MathVec2 target = {};
    bool found = false;
    for (uint32_t i = 0; i < Count(); ++i) {
        const float t = Position(i);
        // Leaves out the card under the cursor, so a flick always leads to another one.
        if (t < 0.1f || t > 0.9f || Hits(*m_cards[i], origin, ray)) continue;
        MathVec3 position, tangent;
        UiCardPathEval(uint32_t(m_path.size()), m_path.data(), t, &position, &tangent);
        MathVec2 screen;
        GrTransformProjectPoint(&screen, &position);
        // Distance in the flick's direction, negative for cards behind it. From x = 0.1 with a
        // flick to the left, cards at -0.3 and 0.4 give 0.4 and -0.3, and only the first can win.
        const float d = (screen.x - move->x) * direction;
        if (d > 0.0f && d < best) {
            best = d;
            target = screen;
            found = true;
        }
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    if (!found) return;
    MathVec2 client, screen;
    // The cursor is set in screen coordinates, so the projected point goes through the frame's
    // client space first.
    FrameNdcToClient(&client, m_frameId, &target);
    FrameMapPoint(&screen, m_frameId, &client, 0);
    FrameGamepadSetCursorPos(&screen);
}

// Draws from the state OnPrepare left behind. Each visible card adds its picture, text, glow if
// selected, and frame, in that order.
void CCardSelect::OnRender3d(void*) {
    m_drawList.SetCount(0);
    for (uint32_t i = 0; i < Count(); ++i) {
        UiCard& card = *m_cards[i];
        if (!(card.flags & CARD_VISIBLE)) continue;
        m_drawList.Add(card.pictureModel);
        for (uint32_t g = 0; g < card.glyphModels.Count(); ++g) m_drawList.Add(card.glyphModels[g]);
        if (i == m_selected) m_drawList.Add(card.glowModel);
        m_drawList.Add(card.frameModel);
    }
    // With nothing to draw the depth buffer is left alone.
    if (!m_drawList.Count()) return;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetCardView();
    // Needs the card view in place, so it follows SetCardView.
    GrModelsSetFrustum(m_drawList.Count(), m_drawList.Ptr());
    const uint32_t noColor = 0;  // only the depth is cleared: the cards sit over the page
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &noColor);
    GrDeviceDrawModels(nullptr, m_drawList.Count(), m_drawList.Ptr(), 0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

}  // namespace

// Entry point for the frame's messages. The card messages go to Control and the flick to
// GamepadMove; the rest reach the class's On... handlers through UiCtlInstance.
void UiCardSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D; return;
        case CARD_MSG_ADD:
        case CARD_MSG_CLEAR:
        case CARD_MSG_DISABLE:
        case CARD_MSG_ENABLE:
        case CARD_MSG_GET_SELECTED:
        case CARD_MSG_IS_IN_VIEW:
        case CARD_MSG_RESTART_FADE:
        case CARD_MSG_SELECT:
        case CARD_MSG_SET_MATERIAL:
        case CARD_MSG_SET_TEXT:
            static_cast<CCardSelect*>(UiCtlInstanceGet(hdr))->Control(hdr->msgId, p1, p2);
            return;
        case FRAME_MSG_GAMEPAD_FLICK:
            // A flick is dropped unless hdr->param leads to a non-null value, and is then left
            // unhandled.
            if (hdr->param && *hdr->param)
                static_cast<CCardSelect*>(UiCtlInstanceGet(hdr))
                    ->GamepadMove((const FrameGamepadFlickMsg*)p1, (uint32_t*)p2);
            return;
        default: UiCtlInstance<CCardSelect>(hdr, p1, p2); return;
    }
}
