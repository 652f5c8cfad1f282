// The view manager: owns every agent view of the current map, in an array by agent id, in
// two type lists and in a spatial partition; updates, culls and animates them each frame;
// keeps the focus, the label filters, the suspension counter and the alert count.
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"

namespace IAgentView {
class CAgentData;
}

constexpr uint32_t AV_MODE_FULL_OPACITY = 0x1;  // cinematics: views drawn fully opaque
constexpr uint32_t AV_MODE_NOT_OWN_FOCUS = 0x4;
constexpr float AV_PARTITION_CELL = 768.0f;  // 8 chunk tiles

void AvManagerInit();
// Removes every view in id order and frees the arrays, lists and partition.
void AvManagerShutdown();
// Takes ownership of a constructed view whose agent id is non-zero and has no view.
void AvManagerAddAgent(IAgentView::CAgentData* view);
void AvManagerRemoveAgent(IAgentView::CAgentData* view);
IAgentView::CAgentData* ManagerFindAgent(uint32_t agentId);
IAgentView::CAgentData* AvFindGadget(uint32_t agentId);
IAgentView::CAgentData* AvFindItem(uint32_t agentId);
IAgentView::CAgentData* AvFindView(uint32_t agentId, uint32_t type);
uint32_t AvManagerArrayCount();
// Calls proc for every view in array order.
void AvManagerForEach(void (*proc)(IAgentView::CAgentData* view, void* param), void* param);

// The agent ids of the views whose MatchFilter passes, in id order.
void AvManagerEnumAgents(uint32_t filter, Array<uint32_t>* outIds);
// The agent ids of the views in the rectangle {x0, y0, x1, y1} whose MatchFilter passes.
void AvManagerEnumAgentsInRect(const float* rect, uint32_t filter, Array<uint32_t>* outIds);

// Once a frame: the deferred releases, the flush of a congested action sequence, then every
// view's UpdateFrame and its new place in the partition.
void AvManagerUpdate(float elapsed);
// Runs every queued action at once ("Sequence queue congestion" logged): on the character
// module's global view (when given) first, then on every character view in id order.
void AvManagerFlushQueues(IAgentView::CAgentData* globalView);
// Culls and animates the views, then the mannequins near the camera; appends new handles of
// the frame's models to outModels.
void AvManagerAnimate(float elapsed, Array<HModel>* outModels);
// Closed at the start of the next frame update, so that this frame's lists hold no closed
// handle.
void AvManagerDeferRelease(HHandle handle);
uint32_t AvManagerDeferredCount();

void AvManagerSetFilterA(uint32_t mask);
void AvManagerSetFilterB(uint32_t mask);
void AvManagerRefreshFilters(IAgentView::CAgentData* view);

void AvManagerSetModeBits(uint32_t bits);
void AvManagerClearModeBits(uint32_t bits);

void AvManagerSuspend();
void AvManagerResume();
bool AvManagerIsActive();

void AvManagerAlertAddRef();
void AvManagerAlertRelease();
bool AvManagerIsAlert();
// The local player watches rather than plays: an observer, or the camera follows an agent
// that is not the own character.
bool AvManagerIsObserving();

void AvSetFocusAgent(uint32_t agentId);
// Observes a map marker instead of an agent; false (logged, nothing changed) for a marker
// the character client does not know. record: its nine words.
bool AvSetFocusMarker(uint32_t markerId, uint32_t* record);
uint32_t AvGetFocusAgent();
uint32_t AvGetFocusMarker();
const float* AvManagerFocusPoint();
void AvSetFocusPoint(const float* point);

// The view the ray from near along the unit dir picks: cylinder hits first, the nearest by
// distance plus 200 per unit of filter weight, ignoring hits nearer than 0.9 of the focus
// agent's distance (500 without a focus). Null when none.
IAgentView::CAgentData* AvManagerPick(uint32_t filter, const float* near, const float* dir);
void AvClearPickCandidates();

// Target cycling from the focus agent's view; each returns the chosen view or null.
IAgentView::CAgentData* AvCycleNearest(uint32_t filter);
IAgentView::CAgentData* AvCycleNext(uint32_t filter);
IAgentView::CAgentData* AvCyclePrev(uint32_t filter);
// The in-range view on screen nearest to the right (left) of the current one, through the
// camera's view and projection transforms; past the edge it wraps to the farthest on the
// other side; with none on screen the current view stays.
IAgentView::CAgentData* AvCycleScreen(uint32_t filter, bool rightward);
void AvCycleReset();

void AvSetFloatingTextMode(uint32_t value);
uint32_t AvGetFloatingTextMode();
