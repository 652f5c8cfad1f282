// The trade window's layout: its children in one column inside a margin, with gaps of half the
// font height. The prompt: its text over Decline and View. The trade: the partner's offer text
// and gold on one row, the partner's status, the partner's cart (its warning laid over it), the
// player's offer text and gold edit on one row, the player's cart, then Cancel, Modify and
// Accept along the bottom; the carts share the height the rows leave. Measuring adds up the
// same pieces.
#include <algorithm>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmTrade.h"

namespace {

constexpr float BUTTON_WIDTH = 100.0f;
constexpr float ROW_MIN_HEIGHT = 14.0f;
constexpr float CONTROL_MIN_WIDTH = 100.0f;  // the gold beside an offer's text

struct Placer {
    uint32_t frame;
    float width;
    float height;  // the client area's: placement offsets count from its bottom
    bool measure;
    float gap;

    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    MathVec2 Desired(uint32_t child, float limit) const {
        MathVec2 size{};
        const MathVec2 max = {limit, 0.0f};
        if (child && FrameIsShown(child)) FrameGetDesiredSize(&size, child, &max);
        return size;
    }
    // Places a child `y` below the top of the client area.
    void Put(uint32_t child, float x, float y, float w, float h) const {
        if (measure || !child) return;
        const MathVec2 at = {x, height - y - std::max(h, 0.0f)}, size = {std::max(w, 0.0f), std::max(h, 0.0f)};
        FrameSetRect(child, &at, &size);
    }
    // A text and a control right of it on one row, at least `minHeight` high; the row's height.
    float Row(uint32_t text, uint32_t control, float y, float minHeight) const {
        MathVec2 c = Desired(Child(control), width / 2.0f);
        c.x = std::max(c.x, CONTROL_MIN_WIDTH);
        const MathVec2 t = Desired(Child(text), width - c.x - gap);
        const float h = std::max({t.y, c.y, minHeight});
        Put(Child(text), gap, y, width - c.x - gap, h);
        Put(Child(control), gap + width - c.x, y, c.x, h);
        return h;
    }
};

}  // namespace

MathVec2 GmTradePlace(uint32_t frame, float width, float height, bool measure) {
    const float gap = FrameGetFontHeight(frame) / 2.0f;
    Placer p = {frame, std::max(width - 2.0f * gap, 0.0f), height, measure, gap};
    const uint32_t prompt = p.Child(GM_TRADE_CHILD_TXT_PROMPT);
    float y = gap;
    if (prompt) {
        const MathVec2 text = p.Desired(prompt, p.width);
        const float buttons = std::max(p.Desired(p.Child(GM_TRADE_CHILD_BTN_VIEW), BUTTON_WIDTH).y,
                                       p.Desired(p.Child(GM_TRADE_CHILD_BTN_DECLINE), BUTTON_WIDTH).y);
        const float bottom = measure ? y + text.y + gap : height - gap - buttons;
        p.Put(prompt, gap, y, p.width, bottom - gap - y);
        p.Put(p.Child(GM_TRADE_CHILD_BTN_DECLINE), gap, bottom, BUTTON_WIDTH, buttons);
        p.Put(p.Child(GM_TRADE_CHILD_BTN_VIEW), gap + BUTTON_WIDTH + gap, bottom, BUTTON_WIDTH, buttons);
        return {std::max(text.x, 2.0f * BUTTON_WIDTH + gap) + 2.0f * gap, bottom + buttons + gap};
    }
    const float rowMin = std::max(ROW_MIN_HEIGHT, FrameGetFontHeight(frame));
    const uint32_t modifying = p.Child(GM_TRADE_CHILD_TXT_PARTNER_MODIFYING);
    const uint32_t partnerCart = p.Child(GM_TRADE_CHILD_CART_PARTNER), playerCart = p.Child(GM_TRADE_CHILD_CART_PLAYER);
    const uint32_t buttons[3] = {GM_TRADE_CHILD_BTN_CANCEL, GM_TRADE_CHILD_BTN_MODIFY, GM_TRADE_CHILD_BTN_ACCEPT};
    float row = 0.0f;
    for (uint32_t code : buttons) row = std::max(row, p.Desired(p.Child(code), BUTTON_WIDTH).y);
    const float status = p.Desired(modifying, p.width).y;
    const float partnerWants = std::max(p.Desired(partnerCart, p.width).y,
                                        p.Desired(p.Child(GM_TRADE_CHILD_TXT_WARN_MODIFIED), p.width).y);
    const float playerWants = p.Desired(playerCart, p.width).y;
    // The carts share what the rows leave of the height; each has at least what it asks for.
    const float fixed = 2.0f * rowMin + (status > 0.0f ? status + gap : 0.0f) + row + 6.0f * gap;
    const float share = measure ? 0.0f : std::max(height - fixed, 0.0f) / 2.0f;
    y += p.Row(GM_TRADE_CHILD_TXT_PARTNER_OFFER, GM_TRADE_CHILD_GOLD_PARTNER, y, rowMin) + gap;
    p.Put(modifying, gap, y, p.width, status);
    if (status > 0.0f) y += status + gap;
    const float partnerHeight = std::max(partnerWants, share);
    p.Put(partnerCart, gap, y, p.width, partnerHeight);
    p.Put(p.Child(GM_TRADE_CHILD_TXT_WARN_MODIFIED), gap, y, p.width, partnerHeight);
    y += partnerHeight + gap;
    y += p.Row(GM_TRADE_CHILD_TXT_PLAYER_OFFER, GM_TRADE_CHILD_GOLD_EDIT_PLAYER, y, rowMin) + gap;
    const float playerHeight = std::max(playerWants, share);
    p.Put(playerCart, gap, y, p.width, playerHeight);
    y += playerHeight + gap;
    const float bottom = measure ? y : std::max(y, height - gap - row);
    p.Put(p.Child(GM_TRADE_CHILD_BTN_CANCEL), gap, bottom, BUTTON_WIDTH, row);
    p.Put(p.Child(GM_TRADE_CHILD_BTN_MODIFY), gap + BUTTON_WIDTH + gap, bottom, BUTTON_WIDTH, row);
    p.Put(p.Child(GM_TRADE_CHILD_BTN_ACCEPT), gap + p.width - BUTTON_WIDTH, bottom, BUTTON_WIDTH, row);
    return {std::max(p.Desired(partnerCart, 1.0e6f).x, 3.0f * BUTTON_WIDTH + 2.0f * gap) + 2.0f * gap,
            bottom + row + gap};
}
