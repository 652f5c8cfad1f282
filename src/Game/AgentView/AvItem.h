// The view of an item lying in the world (type AV_TYPE_ITEM): its model (dyed, or dressed as
// a composite item), a glint over it, its drop and pick-up sounds. An item a dropper will
// throw stays hidden until launched, then flies on an arc before it lands; a character's
// pick-up animation holds the view until the pick-up moment.
//
// An item may be reserved for one character (its owner): filters with
// AV_FILTER_NOT_RESERVED do not match it for anybody else, so what depends on the owner is
// evaluated again when the owner or the focus agent changes.
#pragma once

#include <cstdint>

#include "Game/AgentView/AvView.h"

constexpr uint32_t AV_FILTER_NOT_RESERVED = 0x1000000;
constexpr uint32_t AV_ITEM_LANDED = 0x8000;       // drawn only then
constexpr uint32_t AV_ITEM_PICKING_UP = 0x10000;  // a pick-up animation runs
constexpr uint32_t AV_ITEM_GLINT_FILE = 23098;
constexpr uint32_t AV_ITEM_ARC_FILE = 84584;
constexpr uint32_t AV_ITEM_ARC_POINT = 0x8EBF;   // where the arc carries the item
constexpr uint32_t AV_ITEM_IDLE_SEQUENCE = 0x303E5306;
constexpr uint32_t AV_ITEM_TRIGGER_LAND = 20;
constexpr uint32_t AV_NOTIFY_ITEM_PICKED = 0x100000F6;  // p1: the item id
constexpr uint32_t AV_ITEM_NAME_MINE = 255;     // name flags of the label for its taker
constexpr uint32_t AV_ITEM_NAME_OTHERS = 254;   // and for everybody else
constexpr uint32_t AV_ITEM_LABEL_GREY = 0xFF808080;
constexpr uint32_t AV_TEXT_RESERVED_FOR = 2502;  // %str1%: the owner's name

class CItemData : public IAgentView::CAgentData {
public:
    CItemData(uint32_t agentId, uint32_t itemId);
    ~CItemData() override;

    int GetSelectStyle(int selected, IAgentView::SelectStyle* out) override;
    // The item's name, grey when reserved for somebody else; beside it its short form and
    // whom it is reserved for (a character in the world). Nothing until the item client has
    // the item's details.
    void GetNameText(IAgentView::NameText* name, IAgentView::NameText* secondary) override;
    void UpdateFrame(float elapsed) override;
    int HitTest(const float* rayOrigin, const float* rayDir, float* inOutDistance) override;
    int Animate(int skip, float elapsed, Array<HModel>* out) override;
    int MatchFilter(uint32_t filterMask, float* outWeight) override;
    void OnTrigger(IAgentView::CTrigger* trigger) override;

    // Shown at last, from the agent that dropped it: with arc it flies out, else it lands
    // where it is.
    void Launch(uint32_t arc);
    void SetOwner(uint32_t owner);
    void Rebuild();
    // The view goes, unless a pick-up runs: the pick-up removes it.
    void Remove();
    void BeginPickup(uint32_t picker);
    // Reserved for a character in the world other than the focus agent.
    bool IsReservedForOther() const;
    // The label filters again, after the owner or the focus agent changed.
    void RefreshOwnerState();
    // Sets AV_FLAG_NO_COMPACT_LABEL from the item's data and its owner.
    void RefreshLabelFlag();

    uint32_t m_itemId;
    uint32_t m_owner = 0;
    uint32_t m_launchArc = 0;  // the arc of the last launch (1: along an arc)
    HModel m_arc = nullptr;
    HModel m_glint = nullptr;

private:
    void BuildModel();
    void Land();
};

// The item agent a dropper will throw: its view, when made, waits for the launch.
void AvItemExpectThrow(uint32_t itemAgent);
// The picker's pick-up animation reached its moment: its items go.
void AvItemCompletePickups(uint32_t picker);
void AvItemShutdown();
