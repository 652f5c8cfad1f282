// The agent-view API: the one door of the agent presentation. It starts and stops the view
// modules, drives their frame work, keeps the camera, creates views by type and forwards
// each reported event to the view of its agent. Events whose view behaviour is not built
// yet change nothing.
#include "Game/AgentView/AgentView.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvFootprint.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvGadget.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvLog.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMannequin.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvProj.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/AgentView/AvSound.h"
#include "Game/AgentView/AvCharOverhead.h"
#include "Game/AgentView/AvStreak.h"
#include "Game/AgentView/AvTrigger.h"
#include "Game/Composite/Composite.h"

using IAgentView::CAgentData;

namespace {

// Post sends the created, destroyed and focus-agent ids with the agent number itself in the
// pointer argument. The focus-marker id carries a pointer to five words instead, so a receiver
// must tell the two forms apart by id.
constexpr uint32_t AV_NOTIFY_CHAR_CREATED = 0x10000007;
constexpr uint32_t AV_NOTIFY_CHAR_DESTROYED = 0x10000008;
constexpr uint32_t AV_NOTIFY_FOCUS_AGENT = 0x10000022;
constexpr uint32_t AV_NOTIFY_FOCUS_MARKER = 0x10000070;
// Size of the record that AvSetFocusMarker fills; AvObserveMarker passes on words 1 to 4 of it.
constexpr uint32_t AV_MARKER_WORDS = 9;
// Counts the terminator too, so a formatted message is cut after 255 characters.
constexpr uint32_t AV_LOG_CHARS = 256;
constexpr uint32_t AV_TEXT_AGENT_LOG = 1864;  // "<agent name>: <message>"
// Answer for an agent without a character view. AvCharAllegianceBit gives 0 for it, so it matches
// no allegiance filter.
constexpr uint32_t ALLEGIANCE_NONE = 7;
constexpr uint32_t CINEMATIC_SHADOW_QUALITY = 1;

// The camera as AvSetCamera last left it, all zero before the first call. dir is the unit vector
// from eye to target, and dir2d is its horizontal part brought to unit length on its own.
struct Camera {
    float eye[3];
    float target[3];
    float dir[3];
    float dir2d[2];
};

Camera s_camera;
// The shadow quality from before the cinematic. There is one slot, so AvCinematicBegin and
// AvCinematicEnd must alternate.
uint32_t s_cinematicShadowQuality;

// The agent number travels by value inside the pointer; a receiver must cast it back and not
// follow it.
void Post(uint32_t id, uint32_t agent) { FrameBroadcastMsg(id, (void*)(uintptr_t)agent, nullptr); }

// Returns null after logging, so callers need just an if around the forwarded call. The entry name
// tells the log reader which event was dropped.
AvChar* FindCharOrLog(uint32_t agent, const char* entry) {
    AvChar* view = AvCharFind(agent);
    if (!view) LogMsgA(2, "%s: agent %u has no character view; dropped", entry, agent);
    return view;
}


}  // namespace

// --- Lifecycle and frame

void AvInit() {
    AvSeqRegisterModelFallbacks();
    AvManagerInit();
    AvMapInit();
    AvDecalInit();
    AvFootprintInit();
    AvShadowStart();
    AvTriggerInit();
    AvSelectInit();
    AvSoundInit();
    AvMusicInit();
    // Comes last because it makes the global view, whose presence AvCharCreatePlayer takes as the
    // sign that the views are running.
    AvCharStart();
}

// The bars and markers the views drew are handed to the ground list; the list's owner does
// not close what it is given, so they are kept until the next collection.
static Array<HGrModel> s_overheads;

// Closes the handles and empties the list, so a second call in a row does nothing.
static void ReleaseOverheads() {
    for (uint32_t i = 0; i < s_overheads.Count(); ++i) HandleClose(HandleOf(s_overheads[i]));
    s_overheads.Free();
}

void AvShutdown() {
    // Deletes the global view, so AvCharCreatePlayer drops characters from here on. It also sets
    // the stopping mark, which stays set through the steps below until AvCharRelease clears it.
    AvCharStop();
    AvGadgetDropsFree();
    AvFlagShutdown();
    AvGhostDestroyAll();
    ReleaseOverheads();
    AvStreakDestroyAll();
    AvProjDestroyAll();
    AgentClearAll(1);
    AvTriggerDestroyAll();
    AvSelectDestroy();
    AvMusicShutdown();
    AvSoundShutdown();
    AvItemShutdown();
    AvMannequinShutdown();
    AvShadowStop();
    AvFootprintDestroy();
    AvDecalDestroy();
    AvMapDestroy();
    AvManagerShutdown();
    AvCharAnimShutdown();  // the views left hold animation sets until here
    // Must follow the end of the last character view: the AvChar destructor still resets its
    // shared data record and drops its pending ghosts, and this call tears both stores down.
    AvCharRelease();
}

void AvUpdate(float elapsed) {
    // A frame in which no time passed does nothing at all, so pending ghosts and shadow
    // transitions wait for the next one that has some.
    if (elapsed == 0) return;
    // Ghosts whose files arrived are made before anything of the frame can end or aim them.
    AvCharPollPendingGhosts();
    AvDecalUpdate(elapsed);
    AvTriggerUpdate(elapsed);
    AvCharUpdateGlobal(elapsed);
    AvManagerUpdate(elapsed);
    AvMusicUpdate(elapsed);
    AvSelectUpdate(elapsed);
    AvShadowCompleteTransitions();
}

// The shadows go to the characters nearest the focus agent (the origin without one).
static void UpdateShadowProximity(float elapsed) {
    float focus[3] = {};
    // The lookup takes a view of any type, so the focus need not be a character.
    if (CAgentData* view = ManagerFindAgent(AvGetFocusAgent()))
        for (int i = 0; i < 3; ++i) focus[i] = view->m_pos[i];
    AvShadowUpdateProximity(elapsed, focus);
}

// Appends this frame's models to a list that may already hold others, and reports the added range
// through first and count. A list of 10 models that grows to 14 gives first 10 and count 4. Pass
// null for ground when nothing on the ground is to be drawn; the views still animate.
void AvCollectModels(float elapsed, Array<HModel>* models, uint32_t* first, uint32_t* count,
                     Array<HGrModel>* ground) {
    // Composites changed since the last frame are built before any view shows its model.
    CpsUpdatePending();
    // Must run before AvManagerAnimate, in which each animated character view updates or drops its
    // shadow.
    UpdateShadowProximity(elapsed);
    if (ground) AvFootprintCollect(ground);
    *first = models->Count();
    // Character views draw their bars and markers in here, so the overheads can be collected only
    // afterwards.
    AvManagerAnimate(elapsed, models);
    // Ends the life of the handles given out by the previous collection; from here the list can
    // take this frame's.
    ReleaseOverheads();
    AvCharCollectOverheads(&s_overheads);
    if (ground)
        for (uint32_t i = 0; i < s_overheads.Count(); ++i) ground->Add(s_overheads[i]);
    AvGhostCollect(elapsed, models);
    AvProjCollect(elapsed, models);
    *count = models->Count() - *first;
    // Streaks age and finish whether or not the caller draws them.
    Array<HGrModel> undrawn;
    AvStreakCollect(elapsed, ground ? ground : &undrawn);
}

// Works out both directions once, so the getters can hand out pointers to finished values. With
// the eye at the origin and the target at (3, 4, 12) the length is 13, dir becomes about (0.23,
// 0.31, 0.92) and dir2d (0.6, 0.8).
void AvSetCamera(const float* eye, const float* target) {
    for (int i = 0; i < 3; ++i) {
        s_camera.eye[i] = eye[i];
        s_camera.target[i] = target[i];
        s_camera.dir[i] = target[i] - eye[i];
    }
    float len = std::sqrt(s_camera.dir[0] * s_camera.dir[0] + s_camera.dir[1] * s_camera.dir[1] +
                          s_camera.dir[2] * s_camera.dir[2]);
    // When eye and target coincide there is no direction to scale; dir stays zero and a division
    // by zero is avoided.
    if (len > 0)
        for (float& d : s_camera.dir) d /= len;
    float len2d = std::sqrt(s_camera.dir[0] * s_camera.dir[0] + s_camera.dir[1] * s_camera.dir[1]);
    // A camera looking straight up or down has no horizontal direction, so dir2d falls back to (1,
    // 0). It thus has unit length after each call, which the bars and markers turned by it can
    // count on.
    s_camera.dir2d[0] = len2d > 0 ? s_camera.dir[0] / len2d : 1;
    s_camera.dir2d[1] = len2d > 0 ? s_camera.dir[1] / len2d : 0;
}

// Points into the shared camera, so the values change with the next AvSetCamera; copy them to keep
// them.
const float* AvGetCameraEye() { return s_camera.eye; }
const float* AvGetCameraDirection2D() { return s_camera.dir2d; }

// Straight-line distance from the eye, height included. Character views use it for their shadow
// range and for the range in which the health bar shows.
float AvCameraDistance(const float* point) {
    float dx = point[0] - s_camera.eye[0], dy = point[1] - s_camera.eye[1], dz = point[2] - s_camera.eye[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AvLogSave(const char16_t*) { LogMsgA(2, "AgentView log not saved: the agent views keep no log"); }

void AvLog(uint32_t severity, const char* format, ...) {
    char text[AV_LOG_CHARS];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format a
    // second time.
    LogMsgA(severity, "%s", text);
}

// The resolved line of AvLogAgent, at the severity it carries in param.
static void LogResolved(void* param, const char16_t* text) { LogMsg((uint32_t)(uintptr_t)param, u"%s", text); }

// Builds a coded string that still has to go through TextDecode before it can be read. The name
// goes in as coded text, the message as plain text. The caller keeps ownership of args and must
// end it.
const char16_t* AvLogAgentCodeV(const char16_t* agentName, const char* format, va_list args) {
    char text[AV_LOG_CHARS];
    std::vsnprintf(text, sizeof text, format, args);
    char16_t message[AV_LOG_CHARS];
    uint32_t i = 0;
    // Widens byte by byte. The cast to uint8_t first keeps bytes above 127 from being
    // sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9. Both buffers have the same length, so the
    // terminator always fits.
    for (; text[i]; ++i) message[i] = (char16_t)(uint8_t)text[i];
    message[i] = 0;
    return TextCodeFormat(AV_TEXT_AGENT_LOG, TEXT_PARAM_CODED1, agentName, TEXT_PARAM_STR2, message, TEXT_PARAM_END);
}

void AvLogAgent(uint32_t severity, const char16_t* agentName, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (agentName) {
        // The severity rides by value in the callback's pointer argument, so LogResolved needs no
        // local variable of this function.
        TextDecode(AvLogAgentCodeV(agentName, format, args), LogResolved, (void*)(uintptr_t)severity);
    } else {
        char text[AV_LOG_CHARS];
        std::vsnprintf(text, sizeof text, format, args);
        LogMsgA(severity, "%s", text);
    }
    va_end(args);
}

uint32_t AvPrefsGet(uint32_t pref) {
    // Preference 0, the shadow quality, is the only one known here; another number counts as a
    // programming error and not as bad input.
    if (pref != 0) FATAL_SWITCH(pref);
    return AvShadowGetQuality();
}

void AvPrefsSet(uint32_t pref, uint32_t value) {
    if (pref != 0) FATAL_SWITCH(pref);
    AvShadowSetQuality(value);
}

// --- Creation and destruction

void AvCharCreate(uint32_t agent, uint32_t definition) { AvCharCreatePlayer(agent, definition, 0); }

void AvCharCreatePlayer(uint32_t agent, uint32_t definition, uint32_t playerId) {
    // Character agents may come before the views start (a client without them): no view.
    if (!AvCharGlobalView()) {
        LogMsgA(2, "AvCharCreatePlayer: agent %u before the agent views started; dropped", agent);
        return;
    }
    // The allegiance is asked for at creation, because the view keeps its own copy that filters
    // and AvCharGetAllegiance read.
    uint32_t allegiance = CharCliGetAllegiance(agent);
    AvManagerAddAgent(new AvChar(agent, definition, allegiance, playerId));
    AvSelectOnAgentAdded(agent);
    // Sent after the view is in the manager, so a receiver that looks the agent up can find it.
    Post(AV_NOTIFY_CHAR_CREATED, agent);
}

// The notice goes out even when the agent had no view, and after the view is removed, so receivers
// must not expect to find one.
void AvCharDestroy(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) AvManagerRemoveAgent(view);
    Post(AV_NOTIFY_CHAR_DESTROYED, agent);
}

// The lookup asks for the character type, and the cast relies on that.
AvChar* AvCharFind(uint32_t agent) { return (AvChar*)AvFindView(agent, AV_TYPE_CHAR); }

// The server may name an agent that already has a view: the first view stays.
void AvGadgetCreate(uint32_t agent, uint32_t gadget) {
    if (!agent || ManagerFindAgent(agent)) {
        LogMsgA(2, "AvGadgetCreate: agent %u already has a view (or is 0); dropped", agent);
        return;
    }
    AvManagerAddAgent(new CGadgetData(agent, gadget));
}

void AvGadgetDestroy(uint32_t agent) {
    if (CAgentData* view = AvFindGadget(agent)) AvManagerRemoveAgent(view);
    else LogMsgA(2, "AvGadgetDestroy: agent %u has no gadget view; dropped", agent);
}

// Unlike a gadget, a new item wins over a view that is already there, whatever its type. The old
// one is removed first so that the agent number never stands for two views.
void AvItemCreate(uint32_t agent, uint32_t item) {
    if (!agent) {
        LogMsgA(2, "AvItemCreate: agent 0; dropped");
        return;
    }
    if (CAgentData* view = ManagerFindAgent(agent)) {
        LogMsgA(2, "Agentview type %d replaced by item", (int)view->m_type);
        AvManagerRemoveAgent(view);
    }
    AvManagerAddAgent(new CItemData(agent, item));
}

// --- Events that the server may send for an agent without view: logged and dropped

static CGadgetData* FindGadgetOrLog(uint32_t agent, const char* entry) {
    CAgentData* view = AvFindGadget(agent);
    if (!view) LogMsgA(2, "%s: agent %u has no gadget view; dropped", entry, agent);
    return (CGadgetData*)view;
}

// The game view asks only of gadgets it shows.
uint32_t AvGadgetGetKind(uint32_t agent) {
    CGadgetData* view = (CGadgetData*)AvFindGadget(agent);
    ASSERT_TEXT(view, "ptr");
    return view->m_gadgetId;
}

// Gives 0 for an agent without a gadget view, where AvGadgetGetKind asserts.
uint32_t AvGadgetGetFlags(uint32_t agent) {
    const CGadgetData* view = (const CGadgetData*)AvFindGadget(agent);
    return view ? view->m_gadgetFlags : 0;
}

void AvGadgetOpen(uint32_t agent, uint32_t value) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetOpen")) view->Open(value);
}
void AvGadgetClose(uint32_t agent, uint32_t value) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetClose")) view->Close(value);
}
void AvGadgetSetTeamColor(uint32_t agent, uint32_t color) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetSetTeamColor")) view->SetTeamColour(color);
}
void AvGadgetSetPartyColors(uint32_t agent, uint32_t colors) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetSetPartyColors")) view->SetPartyColours(colors);
}
void AvGadgetSetFlag(uint32_t agent, uint32_t on) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetSetFlag")) view->SetUntargetable(on != 0);
}
void AvGadgetLaunch(uint32_t agent) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetLaunch")) view->Launch();
}
void AvGadgetProjectile(uint32_t agent, const AvPosition* target, float flightSeconds, uint32_t a, uint32_t b) {
    // The last two arguments change places here: QueueProjectile takes b before a.
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetProjectile")) view->QueueProjectile(target, flightSeconds, b, a);
}
void AvGadgetCallback(uint32_t agent, uint32_t callback, uint32_t value) {
    if (CGadgetData* view = FindGadgetOrLog(agent, "AvGadgetCallback")) view->QueueCallback(callback, value);
}

// Item events for an agent without an item view are ignored silently, with no log line such as the
// gadget events write.
void AvItemAssign(uint32_t agent, uint32_t owner) {
    if (CItemData* view = (CItemData*)AvFindItem(agent)) view->SetOwner(owner);
}

void AvItemRemove(uint32_t agent) {
    if (CItemData* view = (CItemData*)AvFindItem(agent)) view->Remove();
}

// A character picks the item up with an animation, which removes it at its moment.
void AvItemPickedBy(uint32_t itemAgent, uint32_t picker) {
    CItemData* view = (CItemData*)AvFindItem(itemAgent);
    if (!view) return;
    // With no character view to play the pickup, nothing would ever take the item away, so it is
    // removed at once.
    if (AvCharFind(picker)) view->BeginPickup(picker);
    else view->Remove();
}

// No view shows these yet.
void AvCharMsg87(uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*, const uint32_t*) {}
void AvCharMsg88(uint32_t) {}
void AvCharMsg89(uint32_t, const uint32_t*, const float*) {}

// --- Getters

uint32_t AvValidate(uint32_t agent) { return ManagerFindAgent(agent) && AgentIsValid(agent) ? 1 : 0; }

// Type 0 means that the agent has no view.
uint32_t AvGetType(uint32_t agent) {
    CAgentData* view = ManagerFindAgent(agent);
    return view ? view->m_type : 0;
}

// For getters that have no neutral value to return. The caller must know that the agent has a
// view, for instance from AvValidate; otherwise this asserts.
static CAgentData* MustFind(uint32_t agent) {
    CAgentData* view = ManagerFindAgent(agent);
    ASSERT_TEXT(view, "ptr");
    return view;
}

void AvGetPosition(uint32_t agent, float* out) {
    CAgentData* view = MustFind(agent);
    for (int i = 0; i < 3; ++i) out[i] = view->m_pos[i];
}

float AvGetHeight(uint32_t agent) { return MustFind(agent)->Height(); }

void AvGetFacing(uint32_t agent, float* out) {
    CAgentData* view = MustFind(agent);
    out[0] = view->m_facing[0];
    out[1] = view->m_facing[1];
}

void AvGetVelocity(uint32_t agent, float* out) { MustFind(agent)->GetVelocity(out); }

uint32_t AvMatchesFilter(uint32_t agent, uint32_t filter) {
    CAgentData* view = ManagerFindAgent(agent);
    // MatchFilter also rates the match, but only the yes or no is wanted here, so the weight is
    // thrown away.
    float weight;
    return view && view->MatchFilter(filter, &weight) ? 1 : 0;
}

uint32_t AvCharGetPlayerId(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    return view ? view->m_playerId : 0;
}

uint32_t AvCharGetAllegiance(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    return view ? view->m_allegiance : ALLEGIANCE_NONE;
}

// Player id 0 stands both for a character without a player and for an agent without a character
// view.
uint32_t AvCharHasPlayer(uint32_t agent) { return AvCharGetPlayerId(agent) != 0; }

// Reads the same flag that bit 0x4 of a filter mask tests in AvChar::MatchFilter.
uint32_t AvCharHasBang(uint32_t agent) {
    AvChar* view = AvCharFind(agent);
    return view && (view->m_viewFlags & AV_CHAR_ATTACHED_ITEM) ? 1 : 0;
}

uint32_t AvItemGetItemId(uint32_t agent) {
    CItemData* view = (CItemData*)AvFindItem(agent);
    return view ? view->m_itemId : 0;
}

// Tests the mode bit that AvCinematicBegin sets and AvCinematicEnd clears.
uint32_t AvIsCinematicMode() { return AvManagerTestMode(AV_MODE_FULL_OPACITY); }

void AvGetFocusPoint(float* out) {
    const float* point = AvManagerFocusPoint();
    for (int i = 0; i < 3; ++i) out[i] = point[i];
}

// --- Selection, focus and display

uint32_t AvPickRay(uint32_t filter, const float* near, const float* dir) {
    CAgentData* view = AvManagerPick(filter, near, dir);
    return view ? view->m_agentId : 0;
}

// Shared end of the cycle calls. When the cycle finds nothing, agent 0 is still set, so an empty
// cycle also clears the manual selection.
static uint32_t SelectCycled(CAgentData* view) {
    uint32_t agent = view ? view->m_agentId : 0;
    AvSelectSetManual(agent);
    return agent;
}

uint32_t AvCycleNearestTarget(uint32_t filter) { return SelectCycled(AvCycleNearest(filter)); }
uint32_t AvCycleNextTarget(uint32_t filter) { return SelectCycled(AvCycleNext(filter)); }
uint32_t AvCyclePrevTarget(uint32_t filter) { return SelectCycled(AvCyclePrev(filter)); }
uint32_t AvCycleRightTarget(uint32_t filter) { return SelectCycled(AvCycleScreen(filter, true)); }
uint32_t AvCycleLeftTarget(uint32_t filter) { return SelectCycled(AvCycleScreen(filter, false)); }

void AvCycleClear() {
    AvCycleReset();
    AvSelectSetManual(0);
    AvSelectSetHighlight(0);
}

// The focus is changed before the notice goes out, so a receiver that asks for the focus agent
// gets the new one.
void AvSetFocus(uint32_t agent) {
    AvSetFocusAgent(agent);
    Post(AV_NOTIFY_FOCUS_AGENT, agent);
}

void AvObserveMarker(uint32_t marker) {
    uint32_t record[AV_MARKER_WORDS] = {};
    // A marker that cannot be focused sends no notice.
    if (!AvSetFocusMarker(marker, record)) return;
    // These words live on the stack of this call, so a receiver that needs them later must copy
    // them. The marker id takes the place of record word 0.
    uint32_t note[5] = {marker, record[1], record[2], record[3], record[4]};
    FrameBroadcastMsg(AV_NOTIFY_FOCUS_MARKER, note, nullptr);
}

void AvSetLabelFilterA(uint32_t mask) { AvManagerSetFilterA(mask); }
void AvSetLabelFilterB(uint32_t mask) { AvManagerSetFilterB(mask); }
void AvSuspendAll() { AvManagerSuspend(); }
void AvResumeAll() { AvManagerResume(); }

// Only the low eight bits are kept, so alpha must be 0 to 255: 256 would come out as 0, fully
// transparent.
void AvSetBaseAlpha(uint32_t agent, uint32_t alpha) { MustFind(agent)->SetBaseAlpha((uint8_t)alpha); }

void AvCinematicBegin() {
    AvManagerSetModeBits(AV_MODE_FULL_OPACITY);
    AvSuspendAll();
    // Saved before the next line overwrites it; the other way round the cinematic quality would
    // stay for good.
    s_cinematicShadowQuality = AvShadowGetQuality();
    AvShadowSetQuality(CINEMATIC_SHADOW_QUALITY);
}

// Needs an AvCinematicBegin before it, since the quality restored below is 0 until one has been
// saved.
void AvCinematicEnd() {
    AvManagerClearModeBits(AV_MODE_FULL_OPACITY);
    AvResumeAll();
    AvCharCinematicEndAll();
    AvShadowSetQuality(s_cinematicShadowQuality);
}

// --- Override forms and item rebuilds

void AvCharSetOverrideForm(uint32_t agent, uint32_t definition) {
    if (AvChar* view = FindCharOrLog(agent, "AvCharSetOverrideForm")) view->SetOverrideForm(definition);
}

// The server may clear a form it never set: the own composite already shows.
void AvCharClearOverrideForm(uint32_t agent) {
    AvChar* view = FindCharOrLog(agent, "AvCharClearOverrideForm");
    if (view && view->m_overrideComposite) view->ClearOverrideForm();
}

void AvItemRebuild(uint32_t agent) {
    if (CItemData* view = (CItemData*)AvFindItem(agent)) view->Rebuild();
}

// The item waits hidden for its dropper to launch it: a character when it dies, a gadget
// when it opens. An item no view could launch is shown where it lies instead of waiting for
// ever.
void AvItemThrow(uint32_t dropper, uint32_t itemAgent) {
    if (AvCharFind(dropper)) {
        AvItemExpectThrow(itemAgent);
        // Files the item under its dropper. The AvChar destructor also calls ReleaseDrops for a
        // dead character, so a view that goes away does not leave its drops filed.
        AvCharAddDrop(itemAgent, dropper);
    } else if (AvFindGadget(dropper)) {
        AvItemExpectThrow(itemAgent);
        AvGadgetAddDrop(itemAgent, dropper);
    } else {
        LogMsgA(LOG_DEBUG, "AvItemThrow: agent %u has no character or gadget view; item %u not thrown", dropper,
                itemAgent);
    }
}

void AvMusicSet(uint32_t music) { AvMusicPlay(music); }
