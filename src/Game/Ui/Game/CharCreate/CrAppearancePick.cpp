// One appearance picker and its doll tiles: the grid of up to 16 heads, each wearing the
// current appearance with one value of the picker's property; opening and closing with fades;
// the tiles dressed at once when sex or profession changed, one per 1/32 s when another
// property changed while the picker was closed; the arrow keys moving the choice in the grid.
#include <cmath>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiLabelUnderline.h"
#include "Game/Ui/Game/CharCreate/CrAppearance.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrPickBackground.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Ui.h"

namespace {

// Shows the choices for one appearance property as doll tiles and turns clicks and arrow keys into
// a new choice. Both inputs just write the property to the creation context; the selection follows
// when CR_MSG_APPEARANCE reaches the picker and Reposition runs. OpenOrClose fades the parts and,
// on opening, carries out the dressing left over from changes made while closed. The picker
// commands its tiles through MSG_TILE_SELECTED and MSG_TILE_FADE, and each tile then animates
// itself from its own timer and tick.
constexpr float CELL = 73.0f;
// A raised tile grows by 10.2 and shifts by 5.1 on both axes, half the growth, so it swells around
// its centre. Change the three values together.
constexpr float TILE_SIDE = 68.0f, TILE_RAISED_SIDE = 78.2f, TILE_RAISE = 5.1f;
constexpr float SMOOTH_TIME = 0.075f;
constexpr float FADE_SECONDS = 0.5f, TILE_FADE_STEP = 0.01666f, DRESS_STEP = 0.03125f;
constexpr float BACKGROUND_CLOSED = 0.1f;
// Used on two kinds of frame without a clash: on a tile it steps the fade, on the picker it steps
// the dressing.
constexpr uint32_t TIMER_0 = 0;
// Four cells of 73 plus the 8 units CrPickTilePos leaves before the first column, and the same
// after the last.
constexpr uint32_t PICK_WIDTH = 308;
constexpr uint32_t TILE_STYLE = 0x18200;
constexpr uint32_t TILE_ART = 164435;  // 64 x 64
constexpr uint32_t TILE_SOUND = 175330;
constexpr uint32_t LABEL_COLOR = 0xFFFFEAB8, LABEL_TEXT_FLAGS = 16, LABEL_TEXT_STYLE = 8;
// The context state in which OpenOrClose acts; in other states it returns at once.
constexpr uint32_t STATE_APPEARANCE = 3;
constexpr uint32_t MSG_TILE_SELECTED = 99, MSG_TILE_FADE = 100;
constexpr int32_t DOLL_PART_MASK = -16;

uint32_t TitleOf(uint32_t property) {
    switch (property) {
    case CHAR_APPEARANCE_HAIR_STYLE: return 415;
    case CHAR_APPEARANCE_HAIR_COLOR: return 416;
    case CHAR_APPEARANCE_FACE: return 419;
    default: return 417;
    }
}

// The picker's own height, which its rows hang from (its clip is its parent's, the page's).
float PickHeight(uint32_t picker) {
    MathVec2 size = {};
    FrameGetPlacement(picker, nullptr, &size, nullptr, nullptr);
    return size.y;
}

// --- Tiles -------------------------------------------------------------------------------------

struct TileParams {
    CrContext* context;
    uint32_t property;
    uint32_t index;
};

struct Tile {
    uint32_t property = 0;
    CrContext* context = nullptr;
    // The fade starts out as finished at opacity 1, so a first closing runs its full half second,
    // while a first opening finds its end already reached.
    float fadeSeconds = FADE_SECONDS;
    uint32_t frame = 0;
    bool hovered = false;
    uint32_t index = 0;
    float fadeElapsed = FADE_SECONDS;
    MathSmoothState raise = {SMOOTH_TIME, 0, 0, 0};
    bool selected = false;
    // Value and target start out equal, so a new tile stands still until Raise changes the target.
    MathSmoothState size = {SMOOTH_TIME, TILE_SIDE, TILE_SIDE, 0};
    float fadeFrom = 0, fadeTo = 1;
};

struct TileFadeMsg {
    float from, to, seconds;
};

// The current word with the property's field replaced by choice i, and the height field all
// ones, so every head is drawn at one size.
uint32_t TileWord(const CrContext* context, uint32_t property, uint32_t choice) {
    uint32_t word = CrContextGetCurrentAppearance(context);
    uint32_t race = CharDataAppearanceUnpack(CHAR_APPEARANCE_RACE, word);
    uint32_t value = CrChoiceToValue(property, choice, race, CrContextGetSex(context), CrContextGetProfession(context));
    // Packing all ones yields the mask of the field, which must be cleared before the new value
    // goes in: an old 5 ORed with a new 2 would read as 7. The height field needs no clearing,
    // since it is set to all ones.
    word &= ~CharDataAppearancePack(property, 0xFFFFFFFFu);
    return word | CharDataAppearancePack(CHAR_APPEARANCE_HEIGHT, 0xFFFFFFFFu) | CharDataAppearancePack(property, value);
}

// Sets targets only; the tick handler moves the tile towards them. A raised tile is wider than its
// cell (78.2 against 73), so it goes to layer 2, above its resting neighbours on layer 1.
void Raise(Tile* tile, bool up) {
    tile->raise.target = up ? TILE_RAISE : 0.0f;
    tile->size.target = up ? TILE_RAISED_SIDE : TILE_SIDE;
    FrameSetDepthLayer(tile->frame, up ? 2 : 1);
}

void TileStepFade(Tile* tile, float seconds) {
    // Clamping the elapsed time makes the last step land exactly on fadeTo; the timer is armed
    // again only while time is left.
    tile->fadeElapsed = std::fmin(tile->fadeSeconds, tile->fadeElapsed + seconds);
    float opacity = tile->fadeFrom + (tile->fadeTo - tile->fadeFrom) * tile->fadeElapsed / tile->fadeSeconds;
    FrameSendMsg(tile->frame, DOLL_MSG_SET_OPACITY, &opacity, nullptr);
    FrameSetOpacity(tile->frame, opacity);
    if (tile->fadeElapsed < tile->fadeSeconds) FrameSetTimer(tile->frame, TIMER_0, TILE_FADE_STEP);
}

void TileFade(Tile* tile, const TileFadeMsg& fade) {
    // Continue from the opacity the last fade reached.
    float current = tile->fadeFrom + (tile->fadeTo - tile->fadeFrom) * tile->fadeElapsed / tile->fadeSeconds;
    tile->fadeFrom = fade.from;
    tile->fadeTo = fade.to;
    tile->fadeSeconds = fade.seconds;
    // Solves the new fade for the moment at which it has the current opacity. A closing fade 0.2 s
    // old stands at 0.6; opening then starts at 0.6 * 0.5 / 1 = 0.3 s and needs 0.2 s more, with
    // no jump. Equal ends would divide by zero and start at 0 instead.
    tile->fadeElapsed = fade.to != fade.from ? (current - fade.from) * fade.seconds / (fade.to - fade.from) : 0.0f;
    tile->fadeElapsed = std::fmin(std::fmax(tile->fadeElapsed, 0.0f), fade.seconds);
    // Drops the step still due from the previous fade. The new one is armed even when the fade is
    // already at its end, so that the final opacity is applied once.
    FrameKillTimer(tile->frame, TIMER_0);
    FrameSetTimer(tile->frame, TIMER_0, TILE_FADE_STEP);
}

void TileProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Tile* tile = hdr->param ? (Tile*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    // With the doll as base, messages that have no case here, such as DOLL_MSG_SET_APPEARANCE, go
    // on through FrameDefProc.
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = GmDollProc; return;
    case FRAME_MSG_CREATE: {
        const TileParams* params = *(const TileParams* const*)p1;
        tile = new Tile;
        tile->property = params->property;
        tile->context = params->context;
        tile->frame = hdr->frameId;
        tile->index = params->index;
        *hdr->param = (uintptr_t)tile;
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
        FrameSetGamepadFlags(hdr->frameId, 48, 0);
        FrameSendMsg(hdr->frameId, DOLL_MSG_SET_APPEARANCE,
                     (void*)(uintptr_t)TileWord(tile->context, tile->property, tile->index), nullptr);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete tile;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // Around a resting tile of 68 the margin of 2.5 on each side gives 73, the cell size, so
        // the art of neighbouring tiles meets.
        const MathRect r = {m->client.x0 - 2.5f, m->client.y0 - 2.5f, m->client.x1 + 2.5f, m->client.y1 + 2.5f};
        char16_t path[3];
        MakeArchiveFilePath(TILE_ART, path);
        FrameContentAddArt(hdr->frameId, &r, path, {64, 64}, {0, 0}, {64, 64}, 7, 0, 7, nullptr);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        if (tile) {
            // Passes the tile's index as the choice. The tile does not mark itself as selected;
            // that comes from the picker's Reposition.
            CrContextSetProperty(tile->context, tile->property, tile->index);
            UiPlaySound(UiArtPath(TILE_SOUND).path, false);
        }
        return;
    case FRAME_MSG_MOUSE_FOCUS:
        if (tile) {
            tile->hovered = p1 != nullptr;
            // A selected tile stays raised when the pointer leaves it.
            if (!tile->selected) Raise(tile, tile->hovered);
        }
        break;
    case FRAME_MSG_TIMER:
        if (tile) TileStepFade(tile, p1 ? ((const FrameTimerMsg*)p1)->elapsed : 0.0f);
        return;
    case FRAME_MSG_TICK:
        if (tile) {
            float seconds = p1 ? ((const FrameTickMsg*)p1)->smoothed : 0.0f;
            MathSmoothDamp(&tile->raise, seconds);
            MathSmoothDamp(&tile->size, seconds);
            float x = 0, y = 0;
            // Worked out anew on each tick, so the tile follows a change in the picker's height.
            // In a picker 173 high, tile 0 rests at (8, 77) with side 68; fully raised it sits at
            // (2.9, 71.9) with side 78.2, and its centre stays at (42, 111).
            CrPickTilePos(tile->index, PickHeight(FrameGetParent(hdr->frameId)), &x, &y);
            const MathVec2 at = {x - tile->raise.value, y - tile->raise.value}, size = {tile->size.value, tile->size.value};
            FrameSetRect(hdr->frameId, &at, &size);
        }
        return;
    case MSG_TILE_SELECTED:
        // Reposition sends this to unselected tiles too. Ignoring an unchanged state keeps a tile
        // raised while the pointer is on it.
        if (tile && tile->selected != (p1 != nullptr)) {
            tile->selected = p1 != nullptr;
            Raise(tile, tile->selected);
        }
        return;
    case MSG_TILE_FADE:
        if (tile && p1) TileFade(tile, *(const TileFadeMsg*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- Picker ------------------------------------------------------------------------------------

struct Pick {
    // The first three fields have no defaults and are filled by position in FRAME_MSG_CREATE, so
    // their order matters.
    uint32_t m_property;
    CrContext* m_context;
    uint32_t m_frame;
    uint32_t m_open = 0;
    // Another property changed, so the tiles need the step-by-step dressing; RestartDressing
    // clears it.
    bool m_redressPending = false;
    // Sex or profession changed, so the tiles need dressing in one go; RedressAll clears it.
    bool m_dirty = false;
    // Index of the next tile that DressStep will dress.
    uint32_t m_loaded = 0;
    uint32_t m_state = STATE_APPEARANCE;
    uint32_t m_viewKind = 0;  // the tiles' doll view
};

uint32_t Count(const Pick* pick) {
    const CrContext* c = pick->m_context;
    return CrChoiceCount(CrContextGetRace(c), CrContextGetSex(c), CrContextGetProfession(c), pick->m_property);
}

uint32_t CurrentChoice(const Pick* pick) {
    const CrContext* c = pick->m_context;
    return CrValueToChoice(pick->m_property, CrContextGetProperty(c, pick->m_property), CrContextGetRace(c),
                           CrContextGetSex(c), CrContextGetProfession(c));
}

uint32_t TileOf(const Pick* pick, uint32_t i) { return i < CR_PICK_TILES ? FrameGetChild(pick->m_frame, CR_PICK_CHILD_TILE + i) : 0; }

void HideTilesFrom(const Pick* pick, uint32_t n) {
    // Needed because the number of choices can shrink with sex or profession while the 16 tiles
    // remain; does nothing for n of 16 or more.
    for (uint32_t i = n; i < CR_PICK_TILES; ++i) FrameShow(TileOf(pick, i), false);
}

// The selection frame onto tile c; a choice past the 16 tiles has no tile, and nothing moves.
void PlaceSelection(const Pick* pick, uint32_t c) {
    if (c >= CR_PICK_TILES) return;
    float x = 0, y = 0;
    CrPickTilePos(c, PickHeight(pick->m_frame), &x, &y);
    // At 85.1 a side the frame reaches past a raised tile of 78.2 on all four sides.
    const MathVec2 at = {x - 8.1f, y - 7.1f}, size = {85.1f, 85.1f};
    FrameSetRect(FrameGetChild(pick->m_frame, CR_PICK_CHILD_SELECTION), &at, &size);
}

void Reposition(const Pick* pick) {
    uint32_t n = Count(pick), c = CurrentChoice(pick);
    PlaceSelection(pick, c);
    for (uint32_t i = 0; i < n && i < CR_PICK_TILES; ++i)
        FrameSendMsg(TileOf(pick, i), MSG_TILE_SELECTED, (void*)(uintptr_t)(i == c), nullptr);
    HideTilesFrom(pick, n);
}

void RedressAll(Pick* pick) {
    pick->m_dirty = false;
    uint32_t n = Count(pick);
    for (uint32_t i = 0; i < n && i < CR_PICK_TILES; ++i)
        FrameSendMsg(TileOf(pick, i), DOLL_MSG_SET_APPEARANCE,
                     (void*)(uintptr_t)TileWord(pick->m_context, pick->m_property, i), nullptr);
    Reposition(pick);
}

void DressStep(Pick* pick) {
    uint32_t n = Count(pick);
    // Ends the chain of timers: the timer armed along with the last tile fires once more and stops
    // here. The count is read again at each step, so a change in between is respected.
    if (pick->m_loaded >= n || pick->m_loaded >= CR_PICK_TILES) return;
    FrameSetTimer(pick->m_frame, TIMER_0, DRESS_STEP);
    FrameSendMsg(TileOf(pick, pick->m_loaded), DOLL_MSG_SET_APPEARANCE,
                 (void*)(uintptr_t)TileWord(pick->m_context, pick->m_property, pick->m_loaded), nullptr);
    ++pick->m_loaded;
}

void RestartDressing(Pick* pick) {
    pick->m_redressPending = false;
    // Without this a timer from an earlier run would continue beside the new one and dress tiles
    // faster than planned. Tile 0 is dressed at once, so with 10 choices the last follows after
    // about 9/32 s.
    FrameKillTimer(pick->m_frame, TIMER_0);
    pick->m_loaded = 0;
    DressStep(pick);
}

void OpenOrClose(Pick* pick, uint32_t open) {
    // Returns before m_open is stored, so a request made in another state is dropped and the
    // earlier value stays.
    if (pick->m_state != STATE_APPEARANCE) return;
    pick->m_open = open;
    uint32_t n = Count(pick);
    for (uint32_t i = 0; i < n && i < CR_PICK_TILES; ++i) {
        uint32_t tile = TileOf(pick, i);
        TileFadeMsg fade = {open ? 0.0f : 1.0f, open ? 1.0f : 0.0f, FADE_SECONDS};
        FrameSendMsg(tile, MSG_TILE_FADE, &fade, nullptr);
        if (!open) continue;
        // Closing skips this and leaves the tiles shown, so that their fade-out can be seen.
        FrameShow(tile, true);
        // A random offset per head keeps the animations from running in step.
        float offset = RandRangeFloat(0.0f, 2.0f);
        FrameSendMsg(tile, DOLL_MSG_SET_ANIM_OFFSET, &offset, nullptr);
    }
    HideTilesFrom(pick, n);
    uint32_t background = FrameGetChild(pick->m_frame, CR_PICK_CHILD_BACKGROUND);
    uint32_t selection = FrameGetChild(pick->m_frame, CR_PICK_CHILD_SELECTION);
    if (!open) {
        FrameFadeOpacity(background, 1.0f, BACKGROUND_CLOSED, FADE_SECONDS, 0);
        FrameFadeOpacity(selection, 1.0f, 0.0f, FADE_SECONDS, 0);
        return;
    }
    if (pick->m_dirty) RedressAll(pick);
    if (pick->m_redressPending) RestartDressing(pick);
    FrameFadeOpacity(background, BACKGROUND_CLOSED, 1.0f, FADE_SECONDS, 0);
    FrameFadeOpacity(selection, 0.0f, 1.0f, FADE_SECONDS, 0);
    // Arrow keys go to the picker just opened.
    FrameSetKeyFocus(pick->m_frame);
}

void Build(Pick* pick) {
    const uint32_t frame = pick->m_frame;
    uint32_t label = FrameCreate(frame, 0, CR_PICK_CHILD_LABEL, CtlTextProc, (void*)TextCode(TitleOf(pick->m_property)),
                                 u"Label");
    FrameSetTextStyle(label, LABEL_TEXT_STYLE);
    const uint32_t color = LABEL_COLOR;
    FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    FrameSendMsg(label, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)LABEL_TEXT_FLAGS, nullptr);
    FramePushClass(label, UiLabelUnderlineProc, 0);
    // The 16 tiles are created whatever the current count is; later changes only show, hide and
    // dress them.
    for (uint32_t i = 0; i < CR_PICK_TILES; ++i) {
        char16_t name[8];
        char narrow[8];
        // The longest name, Face16, takes 7 of the 8 bytes with its terminator.
        snprintf(narrow, sizeof(narrow), "Face%u", i + 1);
        for (size_t k = 0; k < sizeof(narrow); ++k) name[k] = (char16_t)(unsigned char)narrow[k];
        TileParams params = {pick->m_context, pick->m_property, i};
        uint32_t tile = FrameCreate(frame, TILE_STYLE, CR_PICK_CHILD_TILE + i, TileProc, &params, name);
        FrameSetDepthLayer(tile, 1);
        GmDollPoseMsg pose = {pick->m_viewKind, 1};
        GmDollCameraMsg camera = {0, 0, pick->m_viewKind};
        FrameSendMsg(tile, DOLL_MSG_POSE, &pose, nullptr);
        FrameSendMsg(tile, DOLL_MSG_SET_PART_MASK, (void*)(intptr_t)DOLL_PART_MASK, nullptr);
        FrameSendMsg(tile, DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
        FrameShow(tile, false);
        FrameInvalidateLayout(tile);
    }
    uint32_t background = FrameCreate(frame, 0, CR_PICK_CHILD_BACKGROUND, CrPickBackgroundProc, nullptr, u"Background");
    FrameSetDepthLayer(background, 0);
    FrameSetOpacity(background, BACKGROUND_CLOSED);
    uint32_t selection = FrameCreate(frame, 0, CR_PICK_CHILD_SELECTION, CrPickBackgroundProc, nullptr, u"Selection");
    FrameSetOpacity(selection, 0.0f);
    // Above the background on 0, resting tiles on 1 and raised ones on 2.
    FrameSetDepthLayer(selection, 4);
    for (uint32_t code : {CR_MSG_SEX, CR_MSG_APPEARANCE, CR_MSG_CHAPTER, CR_MSG_PROFESSION, CR_MSG_STATE})
        FrameSubscribeMsg(frame, code);
    FrameApplyForm(frame, u"CharCreate-AppearancePick");
    // Tile 0 serves as the selected one until Reposition marks the actual choice.
    FrameSendMsg(TileOf(pick, 0), MSG_TILE_SELECTED, (void*)1, nullptr);
    for (uint32_t key : {CR_PICK_KEY_DOWN, CR_PICK_KEY_LEFT, CR_PICK_KEY_RIGHT, CR_PICK_KEY_UP})
        FrameRegisterKey(frame, key, FRAME_KEY_ANY_MODIFIERS);
}

void Key(Pick* pick, uint32_t key) {
    uint32_t n = Count(pick);
    // Also keeps the step below from working on an empty menu.
    if (!pick->m_open || !n) return;
    int32_t next = CrPickKeyStep(key, (int32_t)CurrentChoice(pick), n);
    if (next < 0) return;
    ASSERT_TEXT(next < (int32_t)n, "newValue >= 0 && newValue < (signed)valueCount");
    CrContextSetProperty(pick->m_context, pick->m_property, (uint32_t)next);
}

}  // namespace

// Left and right run through the choices in index order and wrap at the ends; up and down stay in
// the column. With 10 choices, down goes from 5 to 9 and from 9 to 1, right goes from 9 to 0.
int32_t CrPickKeyStep(uint32_t key, int32_t c, uint32_t count) {
    const int32_t n = (int32_t)count;
    if (n <= 0) return -1;
    if (c < 0 || c >= n) c = 0;  // a stored value past the menu counts as the first choice
    switch (key) {
    case CR_PICK_KEY_DOWN: return c + 4 >= n ? c % 4 : c + 4;
    case CR_PICK_KEY_LEFT: return c - 1 < 0 ? n - 1 : c - 1;
    case CR_PICK_KEY_RIGHT: return c + 1 >= n ? 0 : c + 1;
    case CR_PICK_KEY_UP: {
        int32_t next = c - 4;
        if (next < 0) {
            // Wraps to the same column of the last row, or one row earlier if that row is too
            // short. With 10 choices the rows round up to 12: from 1 the result is 9, from 3 it is
            // 11, which does not exist, so 7.
            next += (n + 3) / 4 * 4;
            if (next >= n) next -= 4;
        }
        return next;
    }
    default: return -1;
    }
}

// In a picker 173 high, tile 5 is in column 1 of row 1 and sits at x = 73 + 8 = 81, y = 173 - 146
// - 23 = 4.
void CrPickTilePos(uint32_t index, float height, float* x, float* y) {
    *x = (float)(index % 4) * CELL + 8.0f;
    *y = height - (float)(index / 4 + 1) * CELL - 23.0f;
}

void CrAppearancePickProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pick* pick = hdr->param ? (Pick*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!pick, "!obj");
        const CrPickParams* params = p1 ? *(const CrPickParams* const*)p1 : nullptr;
        ASSERT_TEXT(params, "msg.createParam");
        pick = new Pick{params->property, params->context, hdr->frameId};
        pick->m_viewKind = params->viewKind;
        *hdr->param = (uintptr_t)pick;
        Build(pick);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete pick;
        if (hdr->param) *hdr->param = 0;
        return;
    case FRAME_MSG_KEY_DOWN:
        if (pick && p1) Key(pick, ((const FrameKeyMsg*)p1)->key);
        return;
    case FRAME_MSG_SIZED:
        // The selection is placed from the picker's height and has no tick of its own, unlike the
        // tiles.
        if (pick) PlaceSelection(pick, CurrentChoice(pick));
        break;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!pick || !m || !m->result) break;
        uint32_t n = Count(pick);
        // Rounds up to whole rows: 5 choices take 2 rows, 146 + 27 = 173. The 27 covers the 23
        // that CrPickTilePos takes off and leaves 4 beyond the last row.
        const MathVec2 size = {(float)PICK_WIDTH, (float)((n + 3) / 4) * CELL + 27.0f};
        FrameSetSize(FrameGetChild(hdr->frameId, CR_PICK_CHILD_BACKGROUND), &size);
        *m->result = size;
        return;
    }
    case FRAME_MSG_TIMER:
        if (pick) DressStep(pick);
        return;
    case CR_PICK_MSG_OPEN:
        if (pick) OpenOrClose(pick, p1 ? 1 : 0);
        return;
    case CR_MSG_APPEARANCE: {
        if (!pick) return;
        uint32_t property = (uint32_t)(uintptr_t)p1;
        // The picker's own property is replaced in each tile's word anyway, so the heads still fit
        // and just the selection moves.
        if (property == pick->m_property) {
            Reposition(pick);
        } else if (property != CHAR_APPEARANCE_HEIGHT && property != CHAR_APPEARANCE_PROFESSION) {
            // Height does not get here because TileWord overrides it, and a profession change has
            // its own message below. A closed picker keeps the flag until it opens.
            pick->m_redressPending = true;
            if (pick->m_open) RestartDressing(pick);
        }
        return;
    }
    case CR_MSG_SEX:
    case CR_MSG_PROFESSION:
        if (!pick) return;
        // The number of choices may change as well as the heads, hence the new layout. An open
        // picker redresses now, a closed one when OpenOrClose next opens it.
        pick->m_dirty = true;
        FrameRequestLayout(hdr->frameId);
        if (pick->m_open) RedressAll(pick);
        return;
    case CR_MSG_STATE:
        if (!pick) return;
        // Has to be stored first, since OpenOrClose checks it. On entering the appearance state
        // the remembered m_open is applied again, and Reposition picks up the current choice.
        pick->m_state = CrContextGetState(pick->m_context);
        if (pick->m_state == STATE_APPEARANCE) {
            OpenOrClose(pick, pick->m_open);
            Reposition(pick);
            for (uint32_t i = 0; i < CR_PICK_TILES; ++i) FrameInvalidateLayout(TileOf(pick, i));
        }
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
