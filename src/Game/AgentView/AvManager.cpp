/*
 * Keeps every agent view in an array slot indexed by agent id and drives them once per frame.
 * Adding a view also links it into one of two type lists and gives it a partition cell, and
 * removal undoes all of that before deleting it. A frame runs the update, which moves the views
 * and places them again, and then the animation, which stamps what the camera sees and collects
 * models. Focus, filter masks and suspension live in the same shared state, and changing one
 * pushes flags onto the views already present. Init must run before views are added, because it
 * sets up the partition.
 */
#include "Game/AgentView/AvManager.h"

#include "Game/AgentView/AvManagerInternal.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Services/Partition/Partition.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvMannequin.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvView.h"

using IAgentView::CAgentData;

ManagerState s_manager;

namespace {

constexpr uint32_t PARTITION_CHUNK_TILES = 8;
constexpr uint32_t VISIBILITY_LEVEL = 2;
constexpr uint32_t VISIBILITY_WINDOW_CELLS = 400u >> VISIBILITY_LEVEL;
constexpr float MIN_PLACE_RADIUS = 1.0f;

// A zero mask matches nothing and the view is not even asked, so setting a filter to 0 clears its
// flag on every view.
bool Matches(CAgentData* view, uint32_t mask) {
    float weight;
    return mask && view->MatchFilter(mask, &weight);
}

// A view without a model yet has no radius; it still needs a cell, or no query would reach it.
void Place(CAgentData* view) {
    // There is no partition when the map's rectangle was not valid; the views then live in the
    // array and lists alone.
    if (!s_manager.partition.m_created) return;
    MathVec2 point = {view->m_pos[0], view->m_pos[1]};
    PartitionInsertPoint(&s_manager.partition, view, &point,
                         view->Radius() > MIN_PLACE_RADIUS ? view->Radius() : MIN_PLACE_RADIUS);
}

void CloseAll(Array<HHandle>* handles) {
    for (uint32_t i = 0; i < handles->Count(); ++i) HandleClose((*handles)[i]);
    handles->SetCount(0);
}

void CloseModels(Array<HModel>* models) {
    for (uint32_t i = 0; i < models->Count(); ++i) HandleClose(HandleOf((*models)[i]));
    models->SetCount(0);
}

// Stamps the views that the camera's cell sees with the query counter: a cell of set 0
// writes the first stamp, of set 1 the second. Null sets (a stand-in map's) see everything.
void StampVisible() {
    // A new counter value makes all older stamps stale at once, so no view has to be cleared
    // first. The rectangle query draws from the same counter.
    int32_t counter = ++s_manager.queryCounter;
    const uint32_t* setA = MapVisGetLevel(0, VISIBILITY_LEVEL, nullptr);
    const uint32_t* setB = MapVisGetLevel(1, VISIBILITY_LEVEL, nullptr);
    if ((!setA && !setB) || !s_manager.partition.m_created) {
        for (uint32_t i = 0; i < s_manager.agents.Count(); ++i)
            if (CAgentData* view = s_manager.agents[i]) view->m_partitionItem.m_user[0] = counter;
        return;
    }
    const float* eye = AvGetCameraEye();
    MathVec2 point = {eye[0], eye[1]};
    Partition* partition = &s_manager.partition;
    PartitionQueryMasked(partition, &point, setA, setB);
    for (uint32_t i = 0; i < partition->m_query.Count(); ++i) {
        // Bit 0 means the cell was found through setA, bit 1 through setB. A view tagged in
        // several cells is stamped again with the same value, which changes nothing.
        uint8_t masks = partition->m_queryMasks[i];
        PartitionCell* cell = partition->m_query[i];
        for (IPartition::Tag* tag = cell->m_tags.Head(); tag; tag = cell->m_tags.Next(tag)) {
            CAgentData* view = (CAgentData*)tag->m_item;
            if (masks & 1) view->m_partitionItem.m_user[0] = counter;
            if (masks & 2) view->m_partitionItem.m_user[1] = counter;
        }
    }
}

void AnimateList(List<CAgentData>* list, float elapsed) {
    for (CAgentData* view = list->Head(); view; view = list->Next(view)) {
        // A view out of sight is still animated, with skip set, so that it can keep its own time
        // running.
        int skip = !AvManagerIsVisible(view);
        uint32_t before = s_manager.frameModels.Count();
        // The range holds the count first, then the start in frameModels: with 10 models before
        // the call and 13 after it, the view gets {3, 10}.
        if (view->Animate(skip, elapsed, &s_manager.frameModels))
            view->m_modelRange = {(uint16_t)(s_manager.frameModels.Count() - before), (uint16_t)before};
        else view->m_modelRange = {0, 0};
    }
}

void SetEverySuspended(bool on) {
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i)
        if (CAgentData* view = s_manager.agents[i]) view->SetFlag(AV_FLAG_SUSPENDED, on);
}

}  // namespace

void AvManagerInit() {
    MathRect rect;
    MapGetRect(&rect);
    PartitionInit(&s_manager.partition);
    // The partition finds its bookkeeping inside a view through this offset, so it must be set
    // before the first view is placed.
    s_manager.partition.m_itemOffset = LINK_OFFSET(CAgentData, m_partitionItem);
    if (MathRectIsValid(&rect)) PartitionCreate(&s_manager.partition, &rect, PARTITION_CHUNK_TILES);
    // The culling asks for every cell the map's visibility window lists, not only the
    // camera's own: the window spans this many cells of the partition's level.
    s_manager.partition.m_viewSize = VISIBILITY_WINDOW_CELLS;
    // The floating text mode is not reset here, so it carries over from one map to the next.
    s_manager.queryCounter = 0;
    std::memset(s_manager.focusPoint, 0, sizeof s_manager.focusPoint);
    s_manager.focusAgent = s_manager.focusMarker = 0;
    s_manager.filterA = s_manager.filterB = 0;
    s_manager.mode = 0;
    s_manager.suspension = 0;
    s_manager.refCountAlert = 0;
}

void AvManagerShutdown() {
    // Unlinks all visited views first, so that the removals below need not search for a next
    // cycling target each time.
    AvCycleReset();
    // Removal shortens the array during this loop, so the count is read again on each pass. With
    // views 3 and 7, removing 3 leaves 8 slots and removing 7 leaves none.
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i)
        if (CAgentData* view = s_manager.agents[i]) AvManagerRemoveAgent(view);
    // Comes after the views, so a handle deferred during their removal is closed too.
    CloseAll(&s_manager.deferred);
    CloseModels(&s_manager.frameModels);
    s_manager.agents.Free();
    s_manager.deferred.Free();
    s_manager.frameModels.Free();
    s_manager.reusable.Free();
    s_manager.pickCandidates.Free();
    PartitionInit(&s_manager.partition);
}

void AvManagerAddAgent(CAgentData* view) {
    uint32_t id = view->m_agentId;
    ASSERT(id);
    ASSERT_TEXT(!ManagerFindAgent(id), "!ManagerFindAgent(agent)");
    // The array grows to reach the id, and the gap is nulled because every loop takes null for "no
    // view". With 4 slots and id 9 it grows to 10, and slots 4 to 9 are cleared before 9 is
    // filled.
    if (id >= s_manager.agents.Count()) {
        uint32_t old = s_manager.agents.Count();
        s_manager.agents.SetCount(id + 1);
        for (uint32_t i = old; i <= id; ++i) s_manager.agents[i] = nullptr;
    }
    s_manager.agents[id] = view;
    List<CAgentData>* list = view->m_type == AV_TYPE_CHAR ? &s_manager.charList : &s_manager.otherList;
    list->Link(view, LIST_LINK_BEFORE, nullptr);
    Place(view);
    // SetFilter visits only the views present when a mask changes, so a later arrival is tested
    // against both current masks here.
    if (Matches(view, s_manager.filterA)) view->SetFlag(AV_FLAG_FILTER_A, true);
    if (Matches(view, s_manager.filterB)) view->SetFlag(AV_FLAG_FILTER_B, true);
}

void AvManagerRemoveAgent(CAgentData* view) {
    uint32_t id = view->m_agentId;
    // Must run while the view is still linked: when it is the current target, the cycle walks on
    // from it to find the next one.
    if (view->m_selectLink.IsLinked()) AvCycleForget(view);
    if (view->m_flags & AV_FLAG_PICK_CANDIDATE) {
        Array<CAgentData*>& candidates = s_manager.pickCandidates;
        for (uint32_t i = 0; i < candidates.Count(); ++i) {
            if (candidates[i] != view) continue;
            // The last candidate fills the gap, so the order of the candidates is not kept. If the
            // view is itself the last, it is copied onto itself and then cut off.
            candidates[i] = candidates[candidates.Count() - 1];
            candidates.SetCount(candidates.Count() - 1);
            break;
        }
    }
    // Selection and the action queue are dealt with while the id still finds the view, since
    // queued actions run now and may look it up.
    AvSelectOnAgentRemoved(id, view->m_type == AV_TYPE_CHAR);
    view->FlushQueue();
    view->m_typeLink.Unlink();
    ASSERT_TEXT(id < s_manager.agents.Count(), "index < m_count");
    s_manager.agents[id] = nullptr;
    // Empty slots at the end are dropped, so the last slot always holds a view. With views 2 and
    // 9, removing 9 shrinks the array from 10 slots to 3.
    uint32_t count = s_manager.agents.Count();
    while (count && !s_manager.agents[count - 1]) --count;
    s_manager.agents.SetCount(count);
    // The cells keep plain pointers to views, so this must precede the delete.
    if (s_manager.partition.m_created) PartitionRemove(&s_manager.partition, view);
    delete view;
}

// An unknown id gives null, and so does 0, because no view may be added under it; callers can pass
// "no agent" without a check.
CAgentData* ManagerFindAgent(uint32_t agentId) {
    return agentId < s_manager.agents.Count() ? s_manager.agents[agentId] : nullptr;
}

CAgentData* AvFindView(uint32_t agentId, uint32_t type) {
    CAgentData* view = ManagerFindAgent(agentId);
    return view && view->m_type == type ? view : nullptr;
}

CAgentData* AvFindGadget(uint32_t agentId) { return AvFindView(agentId, AV_TYPE_GADGET); }
CAgentData* AvFindItem(uint32_t agentId) { return AvFindView(agentId, AV_TYPE_ITEM); }
// One more than the highest id in use, not the number of views, since the array has gaps.
uint32_t AvManagerArrayCount() { return s_manager.agents.Count(); }

// The view is not touched after proc returns and the count is read again, so proc may remove the
// view it was given.
void AvManagerForEach(void (*proc)(CAgentData* view, void* param), void* param) {
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i)
        if (CAgentData* view = s_manager.agents[i]) proc(view, param);
}

void AvManagerEnumAgents(uint32_t filter, Array<uint32_t>* outIds) {
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i) {
        CAgentData* view = s_manager.agents[i];
        float weight;
        // Results are appended and outIds is not cleared. A zero filter goes straight to
        // MatchFilter here, unlike in Matches.
        if (view && view->MatchFilter(filter, &weight)) outIds->Add(view->m_agentId);
    }
}

void AvManagerEnumAgentsInRect(const float* rect, uint32_t filter, Array<uint32_t>* outIds) {
    // The scratch array is shared, so this function must not be entered again from a MatchFilter
    // called below.
    ASSERT_TEXT(!s_manager.reusable.Count(), "!s_reusableAgentArray.Count()");
    Partition* partition = &s_manager.partition;
    if (!partition->m_created) return;
    MathRect area = {rect[0], rect[1], rect[2], rect[3]};
    PartitionRange range;
    PartitionRectToCells(partition, &range, &area);
    PartitionQueryRect(partition, &range);
    int32_t counter = ++s_manager.queryCounter;
    for (uint32_t i = 0; i < partition->m_query.Count(); ++i) {
        PartitionCell* cell = partition->m_query[i];
        for (IPartition::Tag* tag = cell->m_tags.Head(); tag; tag = cell->m_tags.Next(tag)) {
            CAgentData* view = (CAgentData*)tag->m_item;
            // A view wide enough to lie in several cells is met once per cell; the stamp lets it
            // through only the first time. Selection is by cell, with no finer test against the
            // rectangle.
            if (view->m_partitionItem.m_user[0] == counter) continue;
            view->m_partitionItem.m_user[0] = counter;
            s_manager.reusable.Add(view);
        }
    }
    for (uint32_t i = 0; i < s_manager.reusable.Count(); ++i) {
        CAgentData* view = s_manager.reusable[i];
        float weight;
        if (view->MatchFilter(filter, &weight)) outIds->Add(view->m_agentId);
    }
    s_manager.reusable.SetCount(0);
}

void AvManagerFlushQueues(CAgentData* globalView) {
    LogMsgA(2, "Sequence queue congestion");
    if (globalView) globalView->FlushQueue();
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i) {
        CAgentData* view = s_manager.agents[i];
        if (view && view->m_type == AV_TYPE_CHAR) view->FlushQueue();
    }
}

void AvManagerUpdate(float elapsed) {
    // Handles deferred since the last update are closed before any view can defer new ones.
    CloseAll(&s_manager.deferred);
    if (AvCharIsSequenceCongested()) AvManagerFlushQueues(AvCharGlobalView());
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i) {
        CAgentData* view = s_manager.agents[i];
        if (!view) continue;
        view->UpdateFrame(elapsed);
        // Placed after its update so that queries see the new position and radius. The view is
        // used here again, so UpdateFrame must not remove its own view.
        Place(view);
    }
}

void AvManagerAnimate(float elapsed, Array<HModel>* outModels) {
    // The previous frame's models stay open until here, which keeps each view's m_modelRange
    // usable between two calls.
    CloseModels(&s_manager.frameModels);
    // The stamps must be fresh before the lists are animated, because they decide the skip
    // argument.
    StampVisible();
    AnimateList(&s_manager.charList, elapsed);
    AnimateList(&s_manager.otherList, elapsed);
    AvMannequinAnimate(AvGetCameraEye(), elapsed, &s_manager.frameModels);
    // The caller gets duplicates and closes them itself; the manager's own handles are closed
    // separately.
    for (uint32_t i = 0; i < s_manager.frameModels.Count(); ++i)
        outModels->Add((HModel)HandleDup(HandleOf(s_manager.frameModels[i])));
}

void AvManagerDeferRelease(HHandle handle) { s_manager.deferred.Add(handle); }
uint32_t AvManagerDeferredCount() { return s_manager.deferred.Count(); }

static void SetFilter(uint32_t* current, uint32_t mask, uint32_t flag) {
    // An unchanged mask does no work, so a view whose own state changed needs
    // AvManagerRefreshFilters instead.
    if (*current == mask) return;
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i)
        if (CAgentData* view = s_manager.agents[i]) view->SetFlag(flag, Matches(view, mask));
    *current = mask;
}

void AvManagerSetFilterA(uint32_t mask) { SetFilter(&s_manager.filterA, mask, AV_FLAG_FILTER_A); }
void AvManagerSetFilterB(uint32_t mask) { SetFilter(&s_manager.filterB, mask, AV_FLAG_FILTER_B); }

void AvManagerRefreshFilters(CAgentData* view) {
    view->SetFlag(AV_FLAG_FILTER_A, Matches(view, s_manager.filterA));
    view->SetFlag(AV_FLAG_FILTER_B, Matches(view, s_manager.filterB));
}

void AvManagerSetModeBits(uint32_t bits) { s_manager.mode |= bits; }
void AvManagerClearModeBits(uint32_t bits) { s_manager.mode &= ~bits; }
uint32_t AvManagerTestMode(uint32_t bits) { return s_manager.mode & bits; }

void AvManagerSuspend() {
    // The counter runs below zero: the first suspend sets -1, a nested one -2. Two resumes are
    // then needed, and only the one that reaches 0 lifts the suspension.
    if (s_manager.suspension < 0) {
        --s_manager.suspension;
        return;
    }
    AvSelectSuspend(true);
    SetEverySuspended(true);
    s_manager.suspension = -1;
}

void AvManagerResume() {
    if (++s_manager.suspension != 0) return;
    SetEverySuspended(false);
    AvSelectSuspend(false);
}

bool AvManagerIsActive() { return s_manager.suspension >= 0; }

void AvManagerAlertAddRef() { ++s_manager.refCountAlert; }
void AvManagerAlertRelease() {
    ASSERT_TEXT(s_manager.refCountAlert, "s_refCountAlert");
    --s_manager.refCountAlert;
}
bool AvManagerIsAlert() { return s_manager.refCountAlert != 0; }

bool AvManagerIsObserving() { return MissionCliIsObserver() || AvManagerTestMode(AV_MODE_NOT_OWN_FOCUS); }

static void SetControlled(CAgentData* view, bool on) {
    // The cast gives null for a null view or one that is not a character, so callers pass lookup
    // results unchecked.
    if (AvChar* character = dynamic_cast<AvChar*>(view)) character->SetControlled(on);
}

// Whether an item is reserved for someone else depends on who has the focus.
static void RefreshItems() {
    for (uint32_t i = 0; i < s_manager.agents.Count(); ++i) {
        if (CItemData* item = dynamic_cast<CItemData*>(s_manager.agents[i])) item->RefreshOwnerState();
    }
}

void AvSetFocusAgent(uint32_t agentId) {
    CAgentData* old = ManagerFindAgent(s_manager.focusAgent);
    CAgentData* view = ManagerFindAgent(agentId);
    // Released before the new one is taken, so focusing the same agent again ends with it
    // controlled.
    SetControlled(old, false);
    SetControlled(view, true);
    // Stored even when the agent has no view yet; AvGetFocusAgent reports 0 until one exists.
    s_manager.focusAgent = agentId;
    s_manager.focusMarker = 0;
    uint32_t own = CharCliPlayerGetAgentId(MissionCliGetPlayerId());
    if (agentId != own) AvManagerSetModeBits(AV_MODE_NOT_OWN_FOCUS);
    else AvManagerClearModeBits(AV_MODE_NOT_OWN_FOCUS);
    // Follows the change of focusAgent, because the items compare their owner with the new focus.
    RefreshItems();
    if (old) AvManagerRefreshFilters(old);
    if (view) AvManagerRefreshFilters(view);
}

bool AvSetFocusMarker(uint32_t markerId, uint32_t* record) {
    // Checked before anything is changed, so a failure leaves the old focus intact.
    if (!CharCliMarkerGet(markerId, record)) {
        LogMsgA(2, "Focus marker %u is not known; dropped", markerId);
        return false;
    }
    CAgentData* old = ManagerFindAgent(s_manager.focusAgent);
    SetControlled(old, false);
    AvManagerSetModeBits(AV_MODE_NOT_OWN_FOCUS);
    // With no focus agent, target cycling has no origin and returns null while a marker is
    // observed.
    s_manager.focusAgent = 0;
    s_manager.focusMarker = markerId;
    float x, y;
    // Words 1 and 2 of the record hold the bits of floats; copying the bytes keeps the value,
    // where an assignment would convert the integer.
    std::memcpy(&x, &record[1], sizeof x);
    std::memcpy(&y, &record[2], sizeof y);
    s_manager.focusPoint[0] = x;
    s_manager.focusPoint[1] = y;
    // The record's position is used in two dimensions only; the height comes from the map's
    // ground.
    s_manager.focusPoint[2] = MapQueryAltitudeAt({x, y, 0, 0}, 0);
    RefreshItems();
    if (old) AvManagerRefreshFilters(old);
    return true;
}

uint32_t AvGetFocusAgent() { return ManagerFindAgent(s_manager.focusAgent) ? s_manager.focusAgent : 0; }
uint32_t AvGetFocusMarker() { return s_manager.focusMarker; }
const float* AvManagerFocusPoint() { return s_manager.focusPoint; }
void AvSetFocusPoint(const float* point) { std::memcpy(s_manager.focusPoint, point, sizeof s_manager.focusPoint); }

void AvSetFloatingTextMode(uint32_t value) { s_manager.floatingTextMode = value; }
uint32_t AvGetFloatingTextMode() { return s_manager.floatingTextMode; }

// The switches follow the player's preferences, not the map: a map load keeps them.
void AvSetDisplaySwitch(EAvDisplaySwitch which, bool on) {
    ASSERT(which < AV_DISPLAY_SWITCHES);
    // Each switch is one bit, numbered by its enum value: switch 3 sets or clears 0x8 and leaves
    // the others alone.
    if (on) s_manager.displaySwitches |= 1u << which;
    else s_manager.displaySwitches &= ~(1u << which);
}
bool AvGetDisplaySwitch(EAvDisplaySwitch which) {
    ASSERT(which < AV_DISPLAY_SWITCHES);
    return (s_manager.displaySwitches >> which) & 1;
}
