/*
 * Moves one turning sheet at a time across the open book. A turn starts in BkTurnGoTo or in
 * BkTurnPress, which set where the fold starts, where it is heading and which page it uncovers;
 * BkTurnMove and BkTurnRelease then steer a drag. BkTurnUpdate, called per frame, is where an
 * animated turn takes effect: pageFront steps toward pageTarget after the fold has arrived and no
 * drag holds it. BkTurnFold is separate and keeps no state: it turns a fold position into
 * rectangles.
 */
#include "Game/Ui/Game/Book/BkTurn.h"

#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

constexpr float SMOOTH_DRAG = 0.15f;  // seconds: a dragged fold follows the pointer loosely
constexpr float SMOOTH_GO = 0.1f;     // seconds: turns the book makes by itself are brisker
constexpr float CORNER = 64.0f;
// A forward drag released left of this point (a backward one right of 179.2) has carried the
// sheet far enough to finish the turn.
constexpr float RELEASE_FORWARD = 332.8f;
// The two limits mirror each other about the spine: 512 - 332.8 = 179.2, so both directions need
// the same travel.
constexpr float RELEASE_BACKWARD = 179.2f;
constexpr uint32_t QUICK_RELEASE_MS = 1000;
// BkTurnGoTo also uses it as the sound limit: a distance of 1 or 2 sounds each turn, 3 or more
// gets the one fast-turn sound.
constexpr uint32_t JUMP_SHOWN = 3;  // page turns a jump shows
constexpr float SHADOW_WIDTH = 128.0f;
constexpr float SHADOW_FADE = 64.0f;    // the shadows fade over the outer 64 units of the spread
constexpr float SHADOW_INSET = 20.0f;
constexpr float SHOW_LEFT_WIDTH = 8.0f;  // narrower than this, the folded half is not drawn

struct Zone {
    float x0, y0, x1, y1;
};
// Order matters, as BkTurnZone returns the first match: the corners overlap the halves and must
// come before them. The index is the zone number, which ZONE_LEFT, ZONE_RIGHT and ZoneIsForward
// rely on.
constexpr Zone ZONES[] = {
    {0, 0, CORNER, CORNER},
    {BK_BOOK_WIDTH - CORNER, 0, BK_BOOK_WIDTH, CORNER},
    {0, BK_BOOK_HEIGHT - CORNER, CORNER, BK_BOOK_HEIGHT},
    {BK_BOOK_WIDTH - CORNER, BK_BOOK_HEIGHT - CORNER, BK_BOOK_WIDTH, BK_BOOK_HEIGHT},
    {0, 0, BK_PAGE_WIDTH, BK_BOOK_HEIGHT},
    {BK_PAGE_WIDTH, 0, BK_BOOK_WIDTH, BK_BOOK_HEIGHT},
};
constexpr uint32_t ZONE_LEFT = 4, ZONE_RIGHT = 5, ZONE_CORNERS = 4;

bool ZoneIsForward(uint32_t zone) { return zone == 1 || zone == 3 || zone == 5; }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float& Position(BkTurn* t) { return t->spring.value.x; }
float& Target(BkTurn* t) { return t->spring.target.x; }

}  // namespace

// Front and target both start at -1, so BkTurnUpdate sees no turn pending and, with a page count
// of 0, BkTurnPress refuses both directions.
void BkTurnInit(BkTurn* turn) {
    *turn = {};
    turn->spring.smoothTime = SMOOTH_DRAG;
    turn->direction = BK_TURN_NONE;
    turn->dragZone = BK_ZONE_NONE;
    turn->pageRevealed = -1;
    turn->pageFront = -1;
    turn->pageTarget = -1;
}

uint32_t BkTurnZone(float x, float y) {
    for (uint32_t zone = 0; zone < sizeof(ZONES) / sizeof(ZONES[0]); ++zone) {
        const Zone& z = ZONES[zone];
        // Upper edges are exclusive, so x = 256 belongs to the right half alone and x = 512 is
        // outside the book.
        if (x >= z.x0 && x < z.x1 && y >= z.y0 && y < z.y1) return zone;
    }
    return BK_ZONE_NONE;
}

uint32_t BkTurnGoTo(BkTurn* turn, uint32_t page, bool animate) {
    ASSERT_TEXT(page < turn->pageCount, "pageIndex < m_pageCount");
    const int32_t to = (int32_t)page;
    turn->pageTarget = to;
    turn->dragZone = BK_ZONE_NONE;
    if (!animate) {
        Position(turn) = 0;
        Target(turn) = 0;
        turn->stepSound = false;
        turn->pageFront = to;
        turn->pageRevealed = -1;
        turn->direction = BK_TURN_NONE;
        turn->spring.smoothTime = SMOOTH_GO;
        return 0;
    }
    // A fold still on its way keeps its position and is just given a new target, so a redirected
    // turn does not jump; a resting one starts from the edge its direction requires.
    const bool moving = Position(turn) != Target(turn);
    if (turn->pageFront < to) {
        Target(turn) = 0;
        if (!moving) Position(turn) = BK_BOOK_WIDTH;
        turn->direction = BK_TURN_FORWARD;
        turn->pageRevealed = turn->pageFront + 1;
    } else if (to < turn->pageFront) {
        Target(turn) = BK_BOOK_WIDTH;
        if (!moving) Position(turn) = 0;
        turn->direction = BK_TURN_BACKWARD;
        turn->pageRevealed = turn->pageFront - 1;
    }
    const int32_t distance = to > turn->pageFront ? to - turn->pageFront : turn->pageFront - to;
    turn->stepSound = distance < (int32_t)JUMP_SHOWN;
    turn->spring.smoothTime = SMOOTH_GO;
    return turn->stepSound ? BK_SOUND_PAGE_TURN : BK_SOUND_FAST_TURN;
}

uint32_t BkTurnJump(BkTurn* turn, uint32_t page) {
    const int32_t to = (int32_t)page;
    // From page 2 to page 10, the book snaps to 7 and then animates 8, 9 and 10. The subtraction
    // cannot wrap, because this branch needs a page of at least 3.
    if (to > turn->pageFront + (int32_t)JUMP_SHOWN) BkTurnGoTo(turn, page - JUMP_SHOWN, false);
    else if (to + (int32_t)JUMP_SHOWN < turn->pageFront) BkTurnGoTo(turn, page + JUMP_SHOWN, false);
    return BkTurnGoTo(turn, page, true);
}

bool BkTurnPress(BkTurn* turn, float x, float y, uint32_t nowMs) {
    // Target and front are equal during a spring-back too, so a new press may interrupt that, but
    // not a turn that is completing.
    if (turn->pageTarget != turn->pageFront) return false;
    const uint32_t zone = BkTurnZone(x, y);
    if (zone == BK_ZONE_NONE) return false;
    const bool forward = ZoneIsForward(zone);
    if (forward) {
        if (turn->pageFront + 1 >= (int32_t)turn->pageCount) return false;
        turn->pageRevealed = turn->pageFront + 1;
        Position(turn) = BK_BOOK_WIDTH;
    } else {
        if (turn->pageFront <= 0) return false;
        turn->pageRevealed = turn->pageFront - 1;
        Position(turn) = 0;
    }
    turn->spring.smoothTime = SMOOTH_DRAG;
    Target(turn) = Clamp(x, 0, BK_BOOK_WIDTH);
    turn->direction = forward ? BK_TURN_FORWARD : BK_TURN_BACKWARD;
    turn->dragZone = zone;
    turn->pressPoint = {x, y};
    turn->pressTimeMs = nowMs;
    return true;
}

void BkTurnMove(BkTurn* turn, float x) {
    if (turn->dragZone != BK_ZONE_NONE) Target(turn) = Clamp(x, 0, BK_BOOK_WIDTH);
}

uint32_t BkTurnRelease(BkTurn* turn, float x, float y, uint32_t nowMs) {
    if (turn->dragZone == BK_ZONE_NONE) return 0;
    uint32_t zone = BkTurnZone(x, y);
    // Outside the book the nearer half stands in. It is numbered 4 or 5, so such a release cannot
    // count as a corner click.
    if (zone == BK_ZONE_NONE) zone = x < BK_PAGE_WIDTH ? ZONE_LEFT : ZONE_RIGHT;
    const bool forward = turn->direction == BK_TURN_FORWARD;
    const bool farEnough = forward ? x < RELEASE_FORWARD : x > RELEASE_BACKWARD;
    // A click on a corner turns the page without any drag: pressed and released at x = 480, y =
    // 20, a forward turn completes although 480 is not below 332.8.
    const bool corner = turn->dragZone < ZONE_CORNERS && zone == turn->dragZone;
    const bool complete = farEnough || corner;
    if (complete) {
        turn->pageTarget = forward ? turn->pageFront + 1 : turn->pageFront - 1;
        ASSERT_TEXT(turn->pageTarget >= 0 && turn->pageTarget < (int32_t)turn->pageCount, "m_pageTarget < m_pageCount");
        Target(turn) = forward ? 0 : BK_BOOK_WIDTH;
    } else {
        turn->pageTarget = turn->pageFront;
        Target(turn) = forward ? BK_BOOK_WIDTH : 0;
    }
    turn->dragZone = BK_ZONE_NONE;
    // The unsigned difference stays right when the millisecond clock wraps between press and
    // release.
    return complete && nowMs - turn->pressTimeMs < QUICK_RELEASE_MS ? BK_SOUND_PAGE_TURN : BK_SOUND_RELEASE;
}

uint32_t BkTurnUpdate(BkTurn* turn, float seconds) {
    if (Position(turn) != Target(turn)) {
        MathSmoothDamp2d(&turn->spring, seconds);
        // The spring closes in ever more slowly, so the last unit is snapped; the exact comparison
        // below depends on it.
        if (std::fabs(Position(turn) - Target(turn)) < 1.0f) Position(turn) = Target(turn);
    }
    if (Position(turn) != Target(turn) || turn->dragZone != BK_ZONE_NONE || turn->pageFront == turn->pageTarget) return 0;
    uint32_t sound = 0;
    const bool forward = turn->pageFront < turn->pageTarget;
    turn->pageFront += forward ? 1 : -1;
    if (turn->pageFront == turn->pageTarget) {
        turn->pageRevealed = -1;
    } else {
        // With front 2 and target 4, the first arrival makes 3 the front, uncovers 4 and sends the
        // fold off again from the opposite edge.
        turn->pageRevealed = turn->pageFront + (forward ? 1 : -1);
        Position(turn) = forward ? BK_BOOK_WIDTH : 0;
        Target(turn) = forward ? 0 : BK_BOOK_WIDTH;
        if (turn->stepSound) sound = BK_SOUND_PAGE_TURN;
    }
    ASSERT_TEXT(turn->pageFront >= 0 && turn->pageFront < (int32_t)turn->pageCount, "m_pageFront < m_pageCount");
    return sound;
}

void BkTurnFold(BkFold* out, float x, bool onTop, uint32_t direction) {
    *out = {};
    if (onTop) {
        out->leftShown = out->rightShown = true;
        out->leftWidth = out->rightWidth = BK_PAGE_WIDTH;
        out->rightX = BK_PAGE_WIDTH;
        return;
    }
    if (direction == BK_TURN_NONE) return;
    const bool forward = direction == BK_TURN_FORWARD;
    // The sheet is folded midway between x and the edge it came from. Forward at x = 256: w = 128,
    // the folded half covers 256 to 384, and the right half starts at 384 scrolled by 128.
    // Backward at 256, the fold lies at 128.
    const float w = forward ? (BK_BOOK_WIDTH - x) / 2 : x / 2;
    const float left = forward ? x : 0;
    const float fold = left + w;
    out->leftShown = w > SHOW_LEFT_WIDTH;
    out->leftX = std::floor(left + 0.5f);
    out->leftWidth = out->rightWidth = std::floor(w);
    out->rightShown = true;
    out->rightX = std::floor(fold);
    out->rightScroll = BK_PAGE_WIDTH - out->rightWidth;
    // The strip before the fold falls on the folded half; a backward turn folds the other way,
    // so the two arts trade places.
    const float s = w < SHADOW_WIDTH ? w : SHADOW_WIDTH;
    const MathRect before = {std::floor(fold - s + 0.5f), 0, std::floor(fold + 0.5f), BK_BOOK_HEIGHT};
    const MathRect after = {std::floor(fold - 0.5f), 0, std::floor(fold + s - 0.5f), BK_BOOK_HEIGHT};
    const uint32_t first = forward ? 0 : 1;
    out->shadow[first] = before;
    out->shadowShown[first] = out->leftShown;
    out->shadow[1 - first] = after;
    out->shadowShown[1 - first] = true;
    out->shadowMirror = forward ? 1 : 0;
    // Fades to nothing near either edge: x = 460 gives (512 - 480) / 64 = 0.5, and x = 52 gives 32
    // / 64 = 0.5. Closer than 20 units the quotient turns negative, hence the clamp.
    float opacity = 1.0f;
    if (x + SHADOW_INSET > BK_BOOK_WIDTH - SHADOW_FADE) opacity = (BK_BOOK_WIDTH - (x + SHADOW_INSET)) / SHADOW_FADE;
    else if (x - SHADOW_INSET < SHADOW_FADE) opacity = (x - SHADOW_INSET) / SHADOW_FADE;
    out->shadowOpacity = Clamp(opacity, 0, 1);
}
