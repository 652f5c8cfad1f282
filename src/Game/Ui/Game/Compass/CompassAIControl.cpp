// Flag buttons: a ring test and the cosine of the pointer's direction pick the button.
#include "Game/Ui/Game/Compass/CompassAIControl.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Compass/CompassInt.h"

// Turns a pointer position into one of the flag buttons or the clear button, and the resulting
// hover into image and tooltip numbers. CompassAIControlHit only answers where a point lies;
// CompassAIControlHover stores that answer, and the image and tooltip functions read the stored
// hover, so they follow the last accepted pointer move. Points and the stored size share one unit
// and are normalised to a square centred on 0, where negative v is the lower half. Placed and
// pending states come in as arguments, while availability is read afresh from the mission and
// party.
struct CompassAIControl {
    uint32_t m_hoverButton = COMPASS_FLAG_NONE;
    bool m_clearHovered = false;
    // The tip shown last; the drawing code compares it with the new state to avoid setting the
    // same active tip again.
    uint32_t m_tipState = COMPASS_TIP_NONE;
    float m_width = 0.0f;
    float m_height = 0.0f;
};

namespace {

// Ring between radius 0.359375 and 0.484375, squared.
constexpr float RING_INNER_SQ = 0.129150390625f;
// Both radii are fractions of the control's size: at a size of 256 the ring runs from 92 to 124
// units from the centre.
constexpr float RING_OUTER_SQ = 0.234619140625f;
// Limits of the buttons 0..3 and the clear button in the cosine of the pointer's direction;
// a pointer exactly on a limit is on no button.
constexpr float BUTTON_LIMITS[6] = {-0.5206670165f, -0.2511129975f, 0.0528228991f,
                                    0.3379789889f,  0.6195610166f,  0.8874809742f};

}  // namespace

CompassAIControl* CompassAIControlCreate(float width, float height) {
    CompassAIControl* control = new CompassAIControl;
    CompassAIControlResize(control, width, height);
    return control;
}

void CompassAIControlResize(CompassAIControl* control, float width, float height) {
    control->m_width = width;
    control->m_height = height;
}

void CompassAIControlFree(CompassAIControl* control) { delete control; }

CompassButtonHit CompassAIControlHit(const CompassAIControl* control, float x, float y, bool anyPlaced) {
    CompassButtonHit hit;
    // The size is a divisor below, so a control without one hits nothing.
    if (control->m_width <= 0.0f || control->m_height <= 0.0f) return hit;
    float u = x / control->m_width - 0.5f;
    float v = y / control->m_height - 0.5f;
    float q = u * u + v * v;
    // Written as a negated test so that a NaN coordinate is no hit either. Past this line q is
    // above zero, which the division by its root needs.
    if (!(q > RING_INNER_SQ && q < RING_OUTER_SQ && v < 0.0f)) return hit;
    // The cosine grows from left to right along the lower half, as the limits do. At size 256 x
    // 256 the point (128, 24) gives u = 0, v = -0.40625 and q = 0.165, so c = 0 falls between
    // -0.251 and 0.053: button 1.
    float c = u / std::sqrt(q);
    for (uint32_t b = 0; b < COMPASS_FLAG_BUTTONS; ++b) {
        if (c > BUTTON_LIMITS[b] && c < BUTTON_LIMITS[b + 1]) {
            hit.button = b;
            hit.unavailable = !CompassAIControlIsAvailable(b);
            return hit;
        }
    }
    if (c > BUTTON_LIMITS[4] && c < BUTTON_LIMITS[5]) {
        // Without a placed flag the clear button is there but refuses.
        hit.clear = anyPlaced;
        hit.unavailable = !anyPlaced;
    }
    return hit;
}

bool CompassAIControlClaims(const CompassAIControl* control, float x, float y) {
    // An existing hover claims the pointer wherever it is, until the hover changes to nothing or
    // CompassAIControlLeave clears it.
    if (control->m_hoverButton != COMPASS_FLAG_NONE || control->m_clearHovered) return true;
    float u = x / control->m_width - 0.5f;
    float v = y / control->m_height - 0.5f;
    float q = u * u + v * v;
    return q > RING_INNER_SQ && q < RING_OUTER_SQ && v < 0.0f;
}

bool CompassAIControlHover(CompassAIControl* control, float x, float y, bool anyPlaced) {
    CompassButtonHit hit = CompassAIControlHit(control, x, y, anyPlaced);
    if (hit.button != COMPASS_FLAG_NONE && hit.unavailable) return false;
    if (!hit.clear && hit.unavailable) return false;  // the clear button without flags
    // Moving about within the same button changes nothing on screen, so no redraw is asked for.
    if (hit.button == control->m_hoverButton && hit.clear == control->m_clearHovered) return false;
    control->m_hoverButton = hit.button;
    control->m_clearHovered = hit.clear;
    return true;
}

bool CompassAIControlLeave(CompassAIControl* control) {
    control->m_hoverButton = COMPASS_FLAG_NONE;
    control->m_clearHovered = false;
    return true;
}

uint32_t CompassAIControlGetHover(const CompassAIControl* control) { return control->m_hoverButton; }
bool CompassAIControlClearHovered(const CompassAIControl* control) { return control->m_clearHovered; }

uint32_t CompassAIControlButtonImage(const CompassAIControl* control, uint32_t button, uint32_t pendingMode,
                                     bool placed, bool available) {
    ASSERT(button < COMPASS_FLAG_BUTTONS);
    if (!available) return button + 20;
    const bool hovered = control->m_hoverButton == button, pending = pendingMode == button;
    // The combined state must be tested before the single ones. Button 2 with its flag placed
    // gives 14 when hovered, 18 when pending but not hovered, and 10 otherwise.
    if (hovered && (placed || pending)) return button + 12;
    if (pending) return button + 16;
    if (placed) return button + 8;
    return hovered ? button + 4 : button;
}

uint32_t CompassAIControlClearImage(const CompassAIControl* control, bool anyPlaced) {
    if (!anyPlaced) return 26;
    return control->m_clearHovered ? 25 : 24;
}

CompassTipState CompassAIControlTipState(const CompassAIControl* control, bool hoveredPlaced, bool leader) {
    // The clear button comes first because its hover leaves m_hoverButton at COMPASS_FLAG_NONE,
    // which the range test below would answer with no tip.
    if (control->m_clearHovered) return COMPASS_TIP_CLEAR;
    const uint32_t b = control->m_hoverButton;
    if (b >= COMPASS_FLAG_BUTTONS) return COMPASS_TIP_NONE;
    if (hoveredPlaced) return COMPASS_TIP_PLACED;
    if (b == 0) return leader ? COMPASS_TIP_PARTY_LEADER : COMPASS_TIP_PARTY_MEMBER;
    // Heroes 1 to 3 map to 4 to 6; button 3 gives 4 + 3 - 1 = 6.
    return (CompassTipState)(COMPASS_TIP_HERO_1 + b - 1);
}

uint32_t CompassAIControlGetTipShown(const CompassAIControl* control) { return control->m_tipState; }
void CompassAIControlSetTipShown(CompassAIControl* control, uint32_t state) { control->m_tipState = state; }

bool CompassAIControlIsAvailable(uint32_t command) {
    ASSERT_TEXT(command < AI_COMMAND_FLAGS, "commandFlag < AI_COMMAND_FLAGS");
    if (ICompass::ReadMapKind() != MISSION_MAP_GAME) return false;
    // A hero command depends on its row alone; the checks on hero count and followers below are
    // for command 0.
    if (command) return ICompass::ReadHeroAgent(command) != 0;
    return ICompass::ReadHeroCount() > 0 || ICompass::ReadLeadsFollowers();
}
