// The composite of a player-like character: a skeleton chosen by race and profession, base
// body parts, face and hair from the packed appearance with skin and hair colours, worn
// pieces that replace or overlay base parts, costumes, team colour, tabard and emblem. Two
// rows of eight components (base body and worn items); changes only mark components dirty
// and queue the composite, and Update recombines the geometry and repaints the blit
// textures. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsBase.h"
#include "Game/Composite/CpsComponent.h"
#include "Game/Const/ConstComposite.h"

// Creation flags.
constexpr uint32_t CPS_PLAYER_MODEL_ALT = 0x2;     // model flags 0x110 instead of 0x100
constexpr uint32_t CPS_PLAYER_READY_LINKS = 0x4;   // link models attached only once ready
constexpr uint32_t CPS_COMPONENT_NONE = COMPOSITE_COMPONENTS;
constexpr uint32_t CPS_PLAYER_PARTS = 16;          // part flags kept of a combined geometry
constexpr uint8_t CPS_CLASS_INDEX_NONE = 255;
constexpr uint32_t CPS_ALL_COMPONENTS = (1u << COMPOSITE_COMPONENTS) - 1;
constexpr uint32_t CPS_COSTUME_HIDES_HEAD = 2801;  // a body costume over face, component 1 and hair

// Packed appearance fields.
enum CpsAppearanceField : uint32_t {
    CPS_LOOK_FACE,
    CPS_LOOK_HAIR_COLOR,
    CPS_LOOK_HAIR_STYLE,
    CPS_LOOK_PROFESSION,
    CPS_LOOK_RACE,
    CPS_LOOK_HEIGHT,
    CPS_LOOK_SEX,
    CPS_LOOK_SKIN_COLOR,
    CPS_LOOK_FIELDS
};

class CICompositePlayer : public CIComposite {
public:
    CICompositePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance, const float position[3],
                      HModel* model, float* scale);
    ~CICompositePlayer() override;

    // Puts a composite item (an id from item data) on the component of its class.
    void SetItem(uint32_t id, uint32_t color, uint32_t flags, uint32_t colorExtra);
    // 1 when the new appearance was applied in place, 0 when race, sex or profession differ
    // and a new composite is needed.
    uint32_t UpdateAppearance(uint32_t appearance, float* scale);
    void SetComponentMask(uint32_t showBase, uint32_t hideBase, uint32_t showItem, uint32_t hideItem);
    // Team colour (0: only the tabard's) and tabard (may be null) on blit texture 2, and the
    // profession's emblem.
    void SetTeamColor(uint32_t teamColor, const CpsTabard* tabard);
    void ClearTeamColor();
    // Empties the eight item components and marks everything dirty.
    void ClearItems();

    // The geometry files of the shown components, base part before item, an item's own
    // geometry replacing the base part's unless it is an overlay; notes each item's index.
    uint32_t CollectParts(uint32_t parts[CPS_PLAYER_PARTS]);

    uint32_t GetItemClassFlags(uint32_t slot) override;
    void ApplyItem(uint32_t slot) override;
    void RefreshItem(uint32_t slot) override;
    void RemoveItem(uint32_t slot) override;
    bool Update() override;
    bool AcceptLinkModel(HModel model) override;
    uint32_t GetProfession() override { return m_profession; }

    uint32_t m_appearance = 0;
    CICompositeComponent m_componentBase[COMPOSITE_COMPONENTS];
    int32_t m_partFlags[CPS_PLAYER_PARTS] = {};
    uint8_t m_componentClassIndex[COMPOSITE_COMPONENTS] = {};
    CICompositeComponent m_componentItem[COMPOSITE_COMPONENTS];
    uint16_t m_geometryDirty = 0xFFFF;
    uint16_t m_textureDirty = 0xFFFF;
    uint32_t m_pendingScaled = 0;
    uint16_t m_baseMask = 0xFFFF;
    uint16_t m_itemMask = 0xFFFF;
    uint32_t m_flags = 0;
    uint32_t m_profession = 0;
    uint32_t m_resolution = 0;
    uint32_t m_race = 0;
    uint32_t m_sex = 0;
    bool m_complete = false;  // every part was found: otherwise the model is empty

private:
    // Base component `component` takes a composite id; `track` notes stand-in textures.
    void SetBase(uint32_t component, uint32_t id, bool track);
    void BuildBase();
    // The component a record's class fills; CPS_COMPONENT_NONE for none (logged with the
    // caller's name).
    uint32_t ComponentOf(uint32_t id, const char* caller) const;
    void ClearItemComponent(uint32_t component);
    // Shows or hides the head under costume 2801 and face-hiding head costumes.
    void ApplyHeadCostumes();
    void Paint(const CICompositeComponent& component, uint32_t index);
};

namespace ICpsPlayer {

// An appearance field (CharCliAppearanceUnpack), the height signed.
uint32_t LookField(uint32_t appearance, uint32_t field);
int32_t LookHeight(uint32_t appearance);
// The composite ids and colour codes an appearance picks for a race, sex and profession.
uint32_t GetFace(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession);
uint32_t GetHair(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession);
ConstColorCompact GetHairColor(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession);
ConstColorCompact GetSkinColor(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession);
// Whether the composite id is one of the head costumes that hide the face.
bool HidesFace(uint32_t id);
// The model of a player skeleton with its blit textures (model flag 1: only blit texture 1).
HModel CreatePlayerModel(uint32_t skeletonFileId, uint32_t resolution, const float position[3], uint32_t modelFlags);
// The skeleton file of a race, profession and sex (0 when none).
uint32_t SkeletonFile(uint32_t flags, uint32_t race, uint32_t sex, uint32_t profession);
// A stand-alone model of one composite item, dressed for the player (null: sex 0).
HModel CreateItemModel(const CICompositePlayer* player, uint32_t itemId, const float position[3]);

}  // namespace ICpsPlayer
