// Flag command mode: a key pressed once enters its mode once the second-press window has
// passed; pressed twice within it, it removes that flag instead.
#include "Game/Ui/Game/Compass/CompassFlag.h"

#include "Base/Rtl/Err.h"

namespace {

void CompassFlagEnd(CompassFlagState* state, CompassFlagEffects* fx) {
    state->mode = COMPASS_FLAG_NONE;
    fx->redraw = true;
}

// A new mode from idle starts a drag next frame, so the cursor carries the flag.
void CompassFlagEnter(CompassFlagState* state, uint32_t command) {
    if (state->mode == COMPASS_FLAG_NONE) state->beginDrag = true;
    state->mode = command;
}

}  // namespace

CompassFlagEffects CompassFlagKey(CompassFlagState* state, uint32_t c, bool available, bool placed) {
    CompassFlagEffects fx;
    if (c == COMPASS_FLAG_NONE) {
        fx.killTimer = true;
        if (state->mode != COMPASS_FLAG_NONE) {
            CompassFlagEnd(state, &fx);
            fx.cancelDrag = true;
        }
        // With the timer gone, a remembered first press could never expire: forget it too.
        state->pendingKey = COMPASS_FLAG_NONE;
        return fx;
    }
    ASSERT_TEXT(c < AI_COMMAND_FLAGS, "aiFlag < AI_COMMAND_FLAGS");
    if (!available) return fx;
    fx.killTimer = true;
    if (c != state->pendingKey) {
        fx.armTimer = true;
        state->pendingKey = c;
        return fx;
    }
    if (placed) {
        fx.remove = c;
        CompassFlagEnd(state, &fx);
        fx.cancelDrag = true;
    }
    state->pendingKey = COMPASS_FLAG_NONE;
    return fx;
}

CompassFlagEffects CompassFlagKeyTimer(CompassFlagState* state) {
    CompassFlagEffects fx;
    uint32_t key = state->pendingKey;
    if (key == COMPASS_FLAG_NONE) return fx;
    state->pendingKey = COMPASS_FLAG_NONE;
    if (state->mode == key) {
        CompassFlagEnd(state, &fx);
        fx.cancelDrag = true;
        return fx;
    }
    CompassFlagEnter(state, key);
    fx.redraw = true;
    return fx;
}

CompassFlagEffects CompassFlagDrop(CompassFlagState* state, const CompassButtonHit& hit, bool doubleClick,
                                   bool onMarker) {
    CompassFlagEffects fx;
    if (hit.unavailable) {
        CompassFlagEnd(state, &fx);
        return fx;
    }
    if (doubleClick) {
        fx.remove = hit.button;  // 8: every flag
        CompassFlagEnd(state, &fx);
        return fx;
    }
    if (hit.clear) {
        fx.remove = COMPASS_FLAG_NONE;
        CompassFlagEnd(state, &fx);
        return fx;
    }
    if (hit.button < COMPASS_FLAG_BUTTONS) {
        if (hit.button == state->mode) {
            state->mode = COMPASS_FLAG_NONE;
        } else {
            state->mode = hit.button;
            state->beginDrag = true;
        }
        fx.redraw = true;
        return fx;
    }
    if (state->mode != COMPASS_FLAG_NONE) {
        fx.placeAt = onMarker ? COMPASS_PLACE_MARKER : COMPASS_PLACE_POINT;
        fx.placeCommand = state->mode;
    }
    CompassFlagEnd(state, &fx);
    return fx;
}

CompassFlagEffects CompassFlagRelease(CompassFlagState* state, const CompassButtonHit& hit) {
    CompassFlagEffects fx;
    fx.killTimer = true;
    state->pendingKey = COMPASS_FLAG_NONE;
    fx.redraw = true;
    if (hit.unavailable) {
        state->mode = COMPASS_FLAG_NONE;
    } else if (hit.clear) {
        fx.remove = COMPASS_FLAG_NONE;
        state->mode = COMPASS_FLAG_NONE;
    } else if (hit.button == COMPASS_FLAG_NONE) {
        fx.cancelDrag = true;
        state->mode = COMPASS_FLAG_NONE;
    } else {
        CompassFlagEnter(state, hit.button);
    }
    return fx;
}

CompassFlagEffects CompassFlagDragEnd(CompassFlagState* state, bool accepted) {
    CompassFlagEffects fx;
    if (!accepted) CompassFlagEnd(state, &fx);
    return fx;
}

uint32_t CompassFlagTake(CompassFlagState* state) {
    uint32_t command = state->mode;
    state->mode = COMPASS_FLAG_NONE;
    return command;
}
