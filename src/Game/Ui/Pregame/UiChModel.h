// The character preview figure: a player composite with its model outside the game world,
// animated by sequences drawn at random from seven lists, faded in and out, able to carry one
// linked model and to stand in for the local player's composite while shown. Reference
// counted and shared by the character select screen, the pre-game scene's stand and the
// selector cards; it draws nothing itself: its owners collect its part models each update.
// Game thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"

constexpr uint32_t UI_CH_MODEL_LISTS = 7;
constexpr uint32_t UI_CH_MODEL_SLOTS = 9;

class UiChModel {
public:
    // Count 0; the creator adds the first reference.
    static UiChModel* Create() { return new UiChModel(); }
    void AddRef() { m_refCount.fetch_add(1); }
    // The last release frees the figure; a release past it is fatal ("prevCount").
    void Release();

    // A new composite unless the current one takes the appearance in place; the animation
    // keeps its phase. An appearance the composite tables cannot build is logged and leaves
    // the figure without one.
    void SetAppearance(uint32_t appearance);
    void SetPosition(const float position[3], const float forward[3]);
    // list below UI_CH_MODEL_LISTS ("sequence < arrsize(m_sequence)").
    void SetSequenceList(uint32_t list, uint32_t count, const uint32_t* ids);
    // A random id of the list (an empty list: list 1's first) and a random sequence of its
    // range. Fatal without a model ("m_model").
    void PlaySequenceList(uint32_t list, uint32_t flags);
    void Restart() { m_flags |= FLAG_RESTART; }
    void SetOpacity(float target) { m_opacityTarget = target; }
    // Fades, advances the model and collects its part models (each with its own handle);
    // appends them to out when given.
    void Update(float seconds, Array<HGrModel>* out);
    void AppendModels(Array<HGrModel>* models) const;  // "models"
    void GetActionPoints(uint32_t key, Array<MathVec3>* points, Array<MathVec3>* directions) const;
    float GetScale() const;
    // The figure's height range over the height slider's ends and its height now; zeros until
    // the model is ready and has been collected once.
    void GetHeightRange(float range[2], float* height);
    void SetHighlight(bool on);
    // Composite items, checked against the composite tables (an unknown one is logged and
    // left off).
    void Equip(uint32_t itemId, uint32_t colour, uint32_t flag);
    void ClearEquipment();
    // The chapter's starter outfit for the figure's profession in a dye of the starter table
    // (another colour: a random one of it).
    void DressStarter(uint32_t chapter, uint32_t colour);
    // An item of the item client in an equipment slot, with the hand slots' stance rule.
    void SetEquipSlot(uint32_t itemId, uint32_t slot);
    // One extra model from an archive file, linked where its file asks ("!m_linked").
    void LinkModelFile(uint32_t fileId);
    void MakeLocalPlayer();

    float GetOpacity() const { return m_opacity; }
    float GetTime() const { return m_time; }
    uint32_t GetSequence() const { return m_seqIndex; }
    HModel GetModel() const { return m_model; }
    HComposite GetComposite() const { return m_composite; }

private:
    static constexpr uint32_t FLAG_RESTART = 0x1;

    UiChModel();
    virtual ~UiChModel();
    void DropParts();
    void DropModel();

    std::atomic<int32_t> m_refCount{0};
    uint32_t m_appearance = 0;
    HComposite m_composite = nullptr;
    uint32_t m_flags = 0;
    float m_forward[3] = {0.0f, 1.0f, 0.0f};
    Array<HGrModel> m_parts{64};
    bool m_highlight = false;
    uint32_t m_equip[UI_CH_MODEL_SLOTS] = {};
    HModel m_linked = nullptr;
    HModel m_model = nullptr;
    float m_opacityTarget = 1.0f;
    float m_opacity = 1.0f;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    Array<uint32_t> m_sequence[UI_CH_MODEL_LISTS];
    float m_time = 0.0f;
    float m_seqLength = 0.0f;
    uint32_t m_seqIndex = 0;
};
