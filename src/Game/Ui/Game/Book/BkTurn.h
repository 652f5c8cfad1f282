// The page-turning book's motion without its frames: the click zones of the open book, the
// spring that carries the turning sheet's fold across the 512 units of the spread, the page
// stepping that chains turns toward a target page, and the fold geometry each sheet draws.
// The body (BkBook.cpp) owns one BkTurn and feeds it the mouse and the frame time; every call
// that may start a sound returns that sound's archive file id (0: none) for the body to play.
// Game thread only; no frame or sound is touched here, so a test drives it with plain values.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

constexpr float BK_BOOK_WIDTH = 512.0f;
constexpr float BK_BOOK_HEIGHT = 450.0f;
constexpr float BK_PAGE_WIDTH = 256.0f;

enum BkTurnDirection : uint32_t { BK_TURN_BACKWARD = 0, BK_TURN_FORWARD = 1, BK_TURN_NONE = 2 };
constexpr uint32_t BK_ZONE_NONE = 6;  // also "no drag"

// Sounds, by archive file id.
constexpr uint32_t BK_SOUND_PAGE_TURN = 332789;
constexpr uint32_t BK_SOUND_FAST_TURN = 332791;
constexpr uint32_t BK_SOUND_RELEASE = 332785;

struct BkTurn {
    MathSmoothState2d spring;  // x: the fold's position, 0 (left edge) to 512; y unused
    bool stepSound;            // chained turns play the page-turn sound
    uint32_t direction;        // BkTurnDirection
    uint32_t dragZone;         // BK_ZONE_NONE: no drag
    MathVec2 pressPoint;
    uint32_t pressTimeMs;
    int32_t pageRevealed;  // the page the turning sheet uncovers; -1 none
    uint32_t pageCount;    // with the contents page
    int32_t pageFront;
    int32_t pageTarget;
};

// --- Motion ------------------------------------------------------------------------------

// The state at the body's create: no pages, nothing turning.
void BkTurnInit(BkTurn* turn);
// The zone of a point in the book's space (x from the left, y from the top): the four corners
// 0 to 3, then the left and right halves 4 and 5; BK_ZONE_NONE outside the book.
uint32_t BkTurnZone(float x, float y);
// Goes to page `page` at once (nothing plays) or animated (the sound to play). Fatal: a page
// from the page count on ("pageIndex < m_pageCount").
uint32_t BkTurnGoTo(BkTurn* turn, uint32_t page, bool animate);
// The contents button and rows: at most three turns are shown, the rest happen at once.
uint32_t BkTurnJump(BkTurn* turn, uint32_t page);
// A left-button press in the book's space; ignored while pages still turn, outside the zones,
// forward on the last page and backward on the contents. True when a drag started.
bool BkTurnPress(BkTurn* turn, float x, float y, uint32_t nowMs);
// The pointer moved with the left button held: the fold follows it during a drag.
void BkTurnMove(BkTurn* turn, float x);
// The left button was released: the turn completes or springs back. The sound to play (0
// without a drag).
uint32_t BkTurnRelease(BkTurn* turn, float x, float y, uint32_t nowMs);
// One frame of `seconds`: the spring, then the next chained turn once the fold arrived. The
// sound to play.
uint32_t BkTurnUpdate(BkTurn* turn, float seconds);

// --- Fold geometry -----------------------------------------------------------------------

// What one sheet shows at fold position x: its two half pages (a width of 0: hidden), and its
// two shadow strips along the fold when it is the turning sheet.
struct BkFold {
    bool leftShown;
    float leftX, leftWidth;
    bool rightShown;
    float rightX, rightWidth;
    float rightScroll;  // the right half's content moved left by this much
    bool shadowShown[2];
    MathRect shadow[2];
    uint32_t shadowMirror;  // 1 for a forward turn
    float shadowOpacity;
};
void BkTurnFold(BkFold* out, float x, bool onTop, uint32_t direction);
