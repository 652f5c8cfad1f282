// The selection's state and the one place where targets change: the roles of the views, the
// target message to the server and the notification to the interface follow every change.
// The ground target cursor lives here too, a ghost that plays once where the player clicked.
#include "Game/AgentView/AvSelect.h"

#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelectInternal.h"
#include "Game/AgentView/AvView.h"

using IAgentView::CAgentData;
using IAgentView::CGhost;

// An id of 0 means that nobody holds the role. While the manager is active, a nonzero manual,
// automatic or highlighted id must have a view, because the next change looks it up through
// MustFind to take the role away.
AvSelectState g_avSelect;

namespace {

constexpr uint32_t RING_TEXTURE_FILE = 0x2381;
constexpr uint32_t RING_DASHED_TEXTURE_FILE = 0x2383;
constexpr uint32_t RING_TEXTURE_FLAGS = 0x20;
constexpr uint32_t TARGET_CURSOR_FILE = 0x2389;
constexpr uint32_t ALLEGIANCE_NO_SECONDARY = 3;
constexpr uint32_t CHAR_UNTARGETABLE = 0x10000;

HGrTexture s_texSelect;
HGrTexture s_texSelectDashed;
// The cursor last placed, or null once its ending has started.
CGhost* s_targetCursor;

// The cursor's ending started: it finishes on its own, and the next one is a new ghost.
void ForgetTargetCursor(CGhost* ghost) {
    ASSERT_TEXT(ghost == s_targetCursor, "ghost == s_targetCursor");
    s_targetCursor = nullptr;
}

// For ids that already hold or are about to take a role; a missing view here is a broken
// invariant, unlike in Known, which refuses it quietly.
CAgentData* MustFind(uint32_t agent) {
    CAgentData* view = ManagerFindAgent(agent);
    ASSERT_TEXT(view, "ptr");
    return view;
}

// The automatic target shown beside a manual one; never the manual target itself, and not
// beside a manual target of allegiance 3 unless the stick drives the targeting.
uint32_t Secondary(uint32_t manual, uint32_t automatic) {
    // With manual 5 and automatic 7 the result is 7; with 5 and 5, or with no manual target, it is
    // 0, since the automatic one is then itself the target shown.
    if (!manual || manual == automatic) return 0;
    if (g_avSelect.mode != AV_AUTO_TARGET_GAMEPAD && AvCharFind(manual) &&
        AvCharGetAllegiance(manual) == ALLEGIANCE_NO_SECONDARY)
        return 0;
    return automatic;
}

// With the manager inactive the views are not touched and just the id is cleared.
void DropHighlight() {
    if (!g_avSelect.highlight) return;
    if (AvManagerIsActive()) MustFind(g_avSelect.highlight)->SetHighlight(false);
    g_avSelect.highlight = 0;
}

// Whether a remembered agent may be selected again: not on outposts, only with a view, and
// not a character that may never be targeted.
bool MayRestore(uint32_t agent) {
    if (!agent || AvMapGetType() == AV_MAP_OUTPOST || !ManagerFindAgent(agent)) return false;
    // An agent that is not a character passes: the flags are read after AvCharFind has found one.
    return !(AvCharFind(agent) && (AvCharGetFlags(agent) & CHAR_UNTARGETABLE));
}

HGrTexture LoadRing(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, RING_TEXTURE_FLAGS);
}

// Logs and refuses an agent a client module names without a view.
bool Known(uint32_t agent, const char* entry) {
    // Id 0 passes, as it stands for clearing the role.
    if (!agent || ManagerFindAgent(agent)) return true;
    LogMsgA(2, "%s: agent %u has no view; ignored", entry, agent);
    return false;
}

// The handle is cleared after closing, so a second call does nothing.
void CloseTexture(HGrTexture* texture) {
    if (*texture) HandleClose(HandleOf(*texture));
    *texture = nullptr;
}

}  // namespace

void AvSelectInit() {
    g_avSelect.manual = g_avSelect.automatic = g_avSelect.restore = g_avSelect.highlight = 0;
    g_avSelect.facing = g_avSelect.proximity = false;
    g_avSelect.retargetDelay = 0;
    // Zero makes the next AvSelectUpdate score at once instead of skipping a frame.
    g_avSelect.countdown = 0;
    g_avSelect.savedManual = g_avSelect.savedHighlight = 0;
    s_texSelect = LoadRing(RING_TEXTURE_FILE);
    s_texSelectDashed = LoadRing(RING_DASHED_TEXTURE_FILE);
}

void AvSelectDestroy() {
    CloseTexture(&s_texSelect);
    CloseTexture(&s_texSelectDashed);
    s_targetCursor = nullptr;  // the ghosts went with their own module
    // Assigned directly and not through AvSelectSet, so no view is looked up and neither the
    // server nor the interface is told.
    g_avSelect.manual = g_avSelect.automatic = g_avSelect.restore = g_avSelect.highlight = 0;
}

// The caller owns the returned ring; CreateMarker keeps it in the view and CloseMarker closes it.
// The textures have to be loaded by AvSelectInit first.
HMapOverlay AvSelectCreateArt(float size, uint32_t art) {
    ASSERT_TEXT(art < SELECT_ART, "art < SELECT_ART");
    ASSERT_TEXT(s_texSelect, "s_texSelect");
    ASSERT_TEXT(s_texSelectDashed, "s_texSelectDashed");
    if (size < 1) size = 1;
    if (art == 0) {
        uint32_t flags = MAP_OVERLAY_LAYER_SPIN | MAP_OVERLAY_LAYER_ALT_OP;
        HMapOverlay ring = MapCreateOverlayCircle(size, 1, &s_texSelectDashed, &flags);
        MapOverlayParam spin = {0, 6, std::numbers::pi_v<float> / 4};
        MapOverlaySetParams(ring, 1, &spin);
        return ring;
    }
    if (art == 1) {
        HGrTexture textures[2] = {s_texSelect, s_texSelect};
        // One flag word for each of the two layers, which share the plain ring texture.
        uint32_t flags[2] = {MAP_OVERLAY_LAYER_PULSE_SCALE | MAP_OVERLAY_LAYER_ALT_OP,
                             MAP_OVERLAY_LAYER_PULSE_SCALE | MAP_OVERLAY_LAYER_ALT_OP};
        HMapOverlay ring = MapCreateOverlayCircle(size, 2, textures, flags);
        const MapOverlayParam pulse[5] = {
            {0, 3, 0.25f}, {0, 5, 1.0f / 3}, {1, 3, 0.25f}, {1, 5, 1.0f / 3}, {1, 4, 1.5f}};
        MapOverlaySetParams(ring, 5, pulse);
        return ring;
    }
    uint32_t flags = MAP_OVERLAY_LAYER_ALT_OP;
    return MapCreateOverlayCircle(size, 1, &s_texSelect, &flags);
}

// Compares old and new roles, moves the view flags, then tells the server and last the interface.
// The target shown is the manual one, or the automatic one without it. Going from automatic 7
// alone to manual 5 with automatic 7 deselects 7, selects 5, makes 7 secondary if Secondary allows
// it, and sends the single message (5, 7).
void AvSelectSet(uint32_t manual, uint32_t automatic) {
    ASSERT_TEXT(!(manual && !ManagerFindAgent(manual)), "!(manualAgentId && !ManagerFindAgent(manualAgentId))");
    ASSERT_TEXT(!(automatic && !ManagerFindAgent(automatic)), "!(autoAgentId && !ManagerFindAgent(autoAgentId))");
    // Done before the early returns: any manual choice cancels the pending return of a removed
    // target, even if nothing else changes.
    if (manual) g_avSelect.restore = 0;
    if (!AvManagerIsActive()) return;
    uint32_t oldManual = g_avSelect.manual, oldAuto = g_avSelect.automatic;
    if (manual == oldManual && automatic == oldAuto) return;
    uint32_t oldShown = oldManual ? oldManual : oldAuto;
    uint32_t shown = manual ? manual : automatic;
    if (oldShown != shown) {
        // The old target's view is still needed here, so a role has to be dropped before its view
        // goes away.
        if (oldShown) MustFind(oldShown)->SetSelected(false);
        if (shown) MustFind(shown)->SetSelected(true);
    }
    uint32_t oldSecondary = Secondary(oldManual, oldAuto);
    uint32_t secondary = Secondary(manual, automatic);
    if (oldSecondary != secondary) {
        // The preference belonged to the previous secondary target and must not carry over to the
        // new one.
        g_avSelect.autoPreferTime = 0;
        if (oldSecondary) MustFind(oldSecondary)->SetSecondary(false);
        if (secondary) MustFind(secondary)->SetSecondary(true);
        CharCliSendTarget(shown, secondary);
    } else if (oldShown != shown) {
        // The shown target changed while the secondary one stayed; the two branches exclude each
        // other, so the server gets at most one message for each call.
        CharCliSendTarget(shown, secondary);
    }
    // Stored before the broadcast, so a listener that asks for the targets reads the new ones.
    g_avSelect.automatic = automatic;
    g_avSelect.manual = manual;
    // Three pairs of an id and whether it changed: shown, automatic, manual.
    uint32_t note[6] = {shown, shown != oldShown, automatic, automatic != oldAuto, manual, manual != oldManual};
    FrameBroadcastMsg(AV_NOTIFY_TARGETS, note, nullptr);
}

void AvSelectOnAgentAdded(uint32_t agent) {
    ASSERT_TEXT(agent, "agentId");
    // A successful return also clears the remembered id, since AvSelectSet gets a manual target.
    // If MayRestore refuses, the id stays.
    if (agent == g_avSelect.restore && MayRestore(agent)) AvSelectSet(agent, g_avSelect.automatic);
}

// Must run while the agent's view still exists, because AvSelectSet and DropHighlight look it up
// to clear its flags.
void AvSelectOnAgentRemoved(uint32_t agent, bool remember) {
    if (!agent) return;
    bool wasManual = agent == g_avSelect.manual;
    if (wasManual || agent == g_avSelect.automatic) {
        // The agent may be manual and automatic at once; both roles go in one call, so a single
        // notification follows.
        AvSelectSet(wasManual ? 0 : g_avSelect.manual, agent == g_avSelect.automatic ? 0 : g_avSelect.automatic);
        if (wasManual && remember) g_avSelect.restore = agent;
    }
    if (agent == g_avSelect.highlight && AvManagerIsActive()) DropHighlight();
}

// Takes each role the agent holds away and gives it back, which makes the view build its marker
// again. Passing the same ids directly would do nothing, as AvSelectSet returns when nothing
// changes.
void AvSelectRefresh(uint32_t agent) {
    if (!agent) return;
    if (agent == g_avSelect.automatic) {
        AvSelectSet(g_avSelect.manual, 0);
        AvSelectSet(g_avSelect.manual, agent);
    }
    if (agent == g_avSelect.manual) {
        AvSelectSet(0, g_avSelect.automatic);
        AvSelectSet(agent, g_avSelect.automatic);
    }
    if (agent == g_avSelect.highlight) {
        // Clears the id as well; otherwise AvSelectSetHighlight would find the agent already
        // highlighted and return.
        DropHighlight();
        AvSelectSetHighlight(agent);
    }
}

// Calls come in pairs: a second suspend in a row would save the roles the first one had cleared.
// The automatic target is not saved, as the scoring pass picks it anew.
void AvSelectSuspend(bool on) {
    if (on) {
        g_avSelect.savedManual = g_avSelect.manual;
        g_avSelect.savedHighlight = g_avSelect.highlight;
        AvSelectSet(0, 0);
        DropHighlight();
        return;
    }
    // Checked again because the view may have gone during the suspension.
    if (MayRestore(g_avSelect.savedManual)) AvSelectSet(g_avSelect.savedManual, 0);
    if (MayRestore(g_avSelect.savedHighlight)) AvSelectSetHighlight(g_avSelect.savedHighlight);
    g_avSelect.savedManual = g_avSelect.savedHighlight = 0;
}

uint32_t AvSelectGetRestore() { return g_avSelect.restore; }

// --- The interface's entry points

uint32_t AvSelectGetTarget() { return g_avSelect.manual ? g_avSelect.manual : g_avSelect.automatic; }
uint32_t AvSelectGetManual() { return g_avSelect.manual; }
uint32_t AvSelectGetAuto() { return g_avSelect.automatic; }
uint32_t AvSelectGetHighlight() { return g_avSelect.highlight; }
// GamepadUpdate counts the time down past zero, hence the comparison with greater than 0.
bool AvSelectIsAutoPreferred() { return g_avSelect.autoPreferTime > 0; }

// Passing 0 clears the manual target, and the automatic one becomes the target shown.
void AvSelectSetManual(uint32_t agent) {
    if (Known(agent, "AvSelectSetManual")) AvSelectSet(agent, g_avSelect.automatic);
}

void AvSelectSetAuto(uint32_t agent) {
    if (Known(agent, "AvSelectSetAuto")) AvSelectSet(g_avSelect.manual, agent);
}

void AvSelectSetHighlight(uint32_t agent) {
    if (!Known(agent, "AvSelectSetHighlight")) return;
    if (!AvManagerIsActive() || agent == g_avSelect.highlight) return;
    if (g_avSelect.highlight) MustFind(g_avSelect.highlight)->SetHighlight(false);
    if (agent) MustFind(agent)->SetHighlight(true);
    g_avSelect.highlight = agent;
}

uint32_t AvSelectSetFilter(uint32_t set, uint32_t clear) {
    // Bits in both arguments end up set: filter 0xF with set 0x1 and clear 0x3 gives 0xC | 0x1 =
    // 0xD.
    g_avSelect.filter = set | (g_avSelect.filter & ~clear);
    return g_avSelect.filter;
}

void AvSelectEnableFacing(bool on) {
    if (g_avSelect.facing == on) return;
    g_avSelect.facing = on;
    // Scores at once, so the target follows the switch without waiting for the next pass. The
    // elapsed time is 0 because AvSelectUpdate counts the frames' time itself.
    AvSelectAutoUpdate(0);
}

void AvSelectEnableProximity(bool on) {
    if (g_avSelect.proximity == on) return;
    g_avSelect.proximity = on;
    AvSelectAutoUpdate(0);
}

void AvSelectSetAutoTargetMode(EAvAutoTargetMode mode) {
    ASSERT_TEXT(mode >= (EAvAutoTargetMode)0 && mode < AV_AUTO_TARGET_MODES,
                "mode >= (EAvAutoTargetMode)0 && mode < AV_AUTO_TARGET_MODES");
    // Nothing is scored here; the new mode applies from the next pass.
    g_avSelect.mode = mode;
}

void AvSelectSetAutoWithManual(bool on) { g_avSelect.autoWithManual = on; }

void AvSelectPlaceTargetCursor(const AvPosition* point) {
    // The pointer is cleared after this call and not before, as ForgetTargetCursor asserts that it
    // still names the ghost. The old cursor goes even if the manager is inactive and no new one
    // follows.
    if (s_targetCursor) AvGhostDestroy(s_targetCursor);
    s_targetCursor = nullptr;
    if (!AvManagerIsActive()) return;
    const float mapPoint[2] = {point->x, point->y};
    float ground[3];
    AvMapGroundPoint(ground, mapPoint, point->plane);
    char16_t file[3];
    MakeArchiveFilePath(TARGET_CURSOR_FILE, file);
    // Life 0: the cursor's first sequence plays once and the cursor ends with it.
    s_targetCursor = AvGhostCreateFromFile(file, 0, 0, ground, GHOST_FLAG_NO_PRELOAD_WAIT);
    ASSERT_TEXT(s_targetCursor, "s_targetCursor");
    AvGhostSetDestroyCallback(s_targetCursor, ForgetTargetCursor);
}
