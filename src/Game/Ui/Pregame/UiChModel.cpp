/*
 * Keeps one previewed character: a composite built from an appearance value, the model it yields,
 * the parts collected for drawing and an optional linked model. SetAppearance comes first, since
 * equipment, sequences and height queries need the composite or model it makes. Update then runs
 * each frame, moving the fade and the animation on and gathering the parts that AppendModels and
 * GetHeightRange use until they are next dropped. Handles kept here are closed here, and the
 * object deletes itself with its last reference.
 */
#include "Game/Ui/Pregame/UiChModel.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Pregame/UiCharModel.h"

namespace {

// Sequence-group keys of the player model files for the lists filled at creation.
constexpr uint32_t UI_CH_INITIAL_SEQUENCES[UI_CH_MODEL_LISTS] = {0,          0x8985FC38, 0,         0x7F6FAA22,
                                                                 0xC2420D5A, 0xD0EB63A4, 0x372E7A83};
// The list played for a new figure, and the fallback when a requested list is empty.
constexpr uint32_t UI_CH_LIST_IDLE = 1;
constexpr uint32_t UI_CH_DYES[8] = {9, 2, 3, 4, 5, 6, 7, 8};
constexpr uint32_t UI_CH_STARTER_TYPES = 4;
constexpr uint32_t UI_CH_COMPOSITE_FLAGS = 3;
constexpr uint32_t UI_CH_EFFECT_HIGHLIGHT = 4;
constexpr float UI_CH_FADE_RATE = 4.0f;  // opacity a second
constexpr float UI_CH_FADE_SLACK = 1e-6f;
// The appearance's height slot and the slider's two ends.
constexpr uint32_t UI_CH_SLOT_HEIGHT = 5;
constexpr uint32_t UI_CH_SLOT_PROFESSION = 3;
constexpr int32_t UI_CH_HEIGHT_LOW = -8, UI_CH_HEIGHT_HIGH = 7;

// The one preview standing in for the local player's composite.
UiChModel* s_localPlayerModel;

}  // namespace

// A zero key leaves its list empty, so playing it falls back to the idle list, which does get a
// key here.
UiChModel::UiChModel() {
    for (uint32_t i = 0; i < UI_CH_MODEL_LISTS; ++i) {
        m_sequence[i].SetChunk(64);
        if (UI_CH_INITIAL_SEQUENCES[i]) m_sequence[i].Add(UI_CH_INITIAL_SEQUENCES[i]);
    }
}

UiChModel::~UiChModel() {
    ASSERT_TEXT(!m_refCount.load(), "!m_refCount");
    // The local player registration is withdrawn before the composite it refers to is closed.
    if (s_localPlayerModel == this) {
        CpsSetLocalPlayer(nullptr);
        s_localPlayerModel = nullptr;
    }
    DropModel();
    if (m_composite) HandleClose(HandleOf(m_composite));
}

// The model, its parts and the model linked to it.
void UiChModel::DropModel() {
    // The link is undone while both models are still open, because the link point is read from the
    // linked one.
    DropParts();
    if (m_linked) {
        if (m_model) ModelUnlink(m_model, ModelGetLinkPoint(m_linked), m_linked);
        HandleClose(HandleOf(m_linked));
        m_linked = nullptr;
    }
    if (m_model) HandleClose(HandleOf(m_model));
    m_model = nullptr;
}

void UiChModel::Release() {
    // fetch_sub returns the count before the decrement, so 1 marks the last reference and 0 an
    // unmatched release.
    const int32_t prevCount = m_refCount.fetch_sub(1);
    ASSERT_TEXT(prevCount > 0, "prevCount");
    if (prevCount == 1) delete this;
}

// Closes the references Update took; pointers handed out through Update or AppendModels carry none
// of their own and must not outlive this call.
void UiChModel::DropParts() {
    for (uint32_t i = 0; i < m_parts.Count(); ++i) HandleClose(HandleOf(m_parts[i]));
    m_parts.SetCount(0);
}

void UiChModel::SetAppearance(uint32_t appearance) {
    m_appearance = appearance;
    float scale = 1.0f;
    // When the existing composite accepts the appearance, the model, its sequence and the
    // collected parts are left in place. A new composite is built only when there is none or the
    // update is refused.
    if (m_composite && CpsUpdateAppearance(m_composite, appearance, &scale)) return;
    if (m_composite) HandleClose(HandleOf(m_composite));
    HModel model = nullptr;
    m_composite = CpsCreatePlayer(UI_CH_COMPOSITE_FLAGS, 0, appearance, m_position, &model, &scale);
    if (!m_composite || !model) {
        // An appearance the composite tables do not know: the figure stays without one.
        LogMsg(LOG_ERROR, u"UiChModel: no composite for appearance 0x%08x; the figure is left empty", appearance);
        // Either of the two may have come back without the other, so each is closed on its own.
        if (m_composite) HandleClose(HandleOf(m_composite));
        if (model) HandleClose(HandleOf(model));
        m_composite = nullptr;
        DropModel();
        return;
    }
    // The registration names a composite, not this object, so a replacement has to be registered
    // again.
    if (s_localPlayerModel == this) CpsSetLocalPlayer(m_composite);
    if (m_model) {
        HandleClose(HandleOf(m_model));
        m_model = model;
        // PlaySequenceList sets m_time to 0, so the phase is saved around it; a figure 1.5 seconds
        // in has its successor advanced by 1.5 seconds at once.
        const float time = m_time;
        PlaySequenceList(UI_CH_LIST_IDLE, 2);
        // The new figure takes up the old one's phase.
        m_time = time;
        ModelUpdate(m_model, m_time, nullptr, 0);
    } else {
        m_model = model;
        PlaySequenceList(UI_CH_LIST_IDLE, 0);
    }
    ModelSetPosition(m_model, m_position, m_forward);
    // The collected parts came from the previous model; the next Update gathers those of the new
    // one.
    DropParts();
}

// Stored even without a model, so that SetAppearance can put a later figure in the same place.
void UiChModel::SetPosition(const float position[3], const float forward[3]) {
    for (int i = 0; i < 3; ++i) {
        m_position[i] = position[i];
        m_forward[i] = forward[i];
    }
    if (m_model) ModelSetPosition(m_model, m_position, m_forward);
}

// Replaces the stored ids without touching the sequence now playing; the next PlaySequenceList
// picks from them.
void UiChModel::SetSequenceList(uint32_t list, uint32_t count, const uint32_t* ids) {
    ASSERT_TEXT(list < UI_CH_MODEL_LISTS, "sequence < arrsize(m_sequence)");
    m_sequence[list].Copy(ids, count);
}

// Chooses twice at random: an id from the list, then one sequence from the model's range for that
// id. A range of 3 starting at 10 gives 10, 11 or 12; an id the model has no sequences for gives
// sequence 0.
void UiChModel::PlaySequenceList(uint32_t list, uint32_t flags) {
    ASSERT_TEXT(m_model, "m_model");
    ASSERT_TEXT(list < UI_CH_MODEL_LISTS, "sequence < arrsize(m_sequence)");
    const Array<uint32_t>& ids = m_sequence[list];
    uint32_t id;
    if (ids.Count()) {
        id = ids[RandUnsigned() % ids.Count()];
    } else {
        // With the requested list empty the first idle id is used, so SetSequenceList must not
        // leave both lists empty.
        ASSERT_TEXT(m_sequence[UI_CH_LIST_IDLE].Count(), "m_sequence[1].Count()");
        id = m_sequence[UI_CH_LIST_IDLE][0];
    }
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(m_model, id, &count, &first);
    const uint32_t sequence = count ? first + RandUnsigned() % count : 0;
    m_seqIndex = sequence;
    ModelSequenceInfo info = {};
    ModelQuerySequence(m_model, sequence, &info);
    // Update needs the length to turn a random fraction into a starting time.
    m_seqLength = info.seconds;
    m_time = 0.0f;
    ModelPlaySequence(m_model, sequence, flags);
}

void UiChModel::Update(float seconds, Array<HGrModel>* out) {
    // Dropped ahead of the early returns, so a missing or fully faded figure leaves no parts from
    // the previous frame.
    DropParts();
    if (!m_model) return;
    if (m_opacity != m_opacityTarget) {
        const float step = UI_CH_FADE_RATE * seconds;
        // Within a rounding of the step counts as there: single-precision steps of 4/60 leave
        // a crumb after 15 frames, and the fade is to take exactly 0.25 s.
        if (std::fabs(m_opacityTarget - m_opacity) <= step + UI_CH_FADE_SLACK) m_opacity = m_opacityTarget;
        else m_opacity += m_opacity < m_opacityTarget ? step : -step;
        // The opacity is passed as 0 to 255: 0.2 becomes 51.
        ModelSetOpacity(m_model, MathRoundToUnsigned(m_opacity * 255.0f));
    }
    m_time += seconds;
    // An invisible figure yields no parts, and a pending FLAG_RESTART waits until it is visible,
    // though m_time runs on.
    if (m_opacity == 0.0f) return;
    float step = seconds;
    if (m_flags & FLAG_RESTART) {
        m_flags &= ~FLAG_RESTART;
        // Starts between 0 and 0.49 of the sequence: a draw of 25 in a 4 second sequence gives 1
        // second. The model is advanced by that time instead of the frame's seconds.
        m_time = (float)(RandUnsigned() % 50) * 0.01f * m_seqLength;
        step = m_time;
    }
    ModelUpdate(m_model, step, &m_parts, 0);
    // Each part gets a reference of its own, which DropParts later closes; those added to `out`
    // below share it and get no extra one.
    for (uint32_t i = 0; i < m_parts.Count(); ++i) m_parts[i] = (HGrModel)HandleDup(HandleOf(m_parts[i]));
    if (out)
        for (uint32_t i = 0; i < m_parts.Count(); ++i) out->Add(m_parts[i]);
}

void UiChModel::AppendModels(Array<HGrModel>* models) const {
    ASSERT_TEXT(models, "models");
    for (uint32_t i = 0; i < m_parts.Count(); ++i) models->Add(m_parts[i]);
}

// Both arrays stay as they were when there is no model or it is not ready.
void UiChModel::GetActionPoints(uint32_t key, Array<MathVec3>* points, Array<MathVec3>* directions) const {
    if (m_model && ModelIsReady(m_model)) ModelGetActionPoints(m_model, key, points, directions);
}

float UiChModel::GetScale() const { return m_model ? ModelGetScale(m_model) : 1.0f; }

// Measures the drawn height, divides out the current scale and applies the scale of each slider
// end. A height of 72 at scale 0.9 is 80 unscaled; end scales of 0.8 and 1.2 then give 64 and 96.
// Zeros come back until Update has collected parts.
void UiChModel::GetHeightRange(float range[2], float* height) {
    range[0] = range[1] = 0.0f;
    if (height) *height = 0.0f;
    if (!m_composite || !m_model || !ModelIsReady(m_model) || !m_parts.Count()) return;
    // Packing all ones gives the mask of the height slot, so the other slots keep their values
    // while the two ends are tried.
    const uint32_t keep = m_appearance & ~CharCliAppearancePack(UI_CH_SLOT_HEIGHT, 0xFFFFFFFF);
    float low = 1.0f, high = 1.0f;
    CpsUpdateAppearance(m_composite, keep | CharCliAppearancePack(UI_CH_SLOT_HEIGHT, (uint32_t)UI_CH_HEIGHT_LOW), &low);
    CpsUpdateAppearance(m_composite, keep | CharCliAppearancePack(UI_CH_SLOT_HEIGHT, (uint32_t)UI_CH_HEIGHT_HIGH),
                        &high);
    float scale = 1.0f;
    // The two trial calls changed the composite itself; this one puts the real appearance back.
    CpsUpdateAppearance(m_composite, m_appearance, &scale);
    const MathVec3 origin = {m_position[0], m_position[1], m_position[2]};
    float radius = 0.0f, z[2];
    GrModelsGetExtent(m_parts.Count(), m_parts.Ptr(), &origin, &radius, z);
    // Written as a negation so that a NaN extent is refused along with an empty one.
    if (!(z[1] > z[0])) return;
    const float h = z[1] - z[0];
    const float modelScale = ModelGetScale(m_model);
    // Set before the scale test, so a model scale of 0 or less still reports the height and leaves
    // the range at zero.
    if (height) *height = h;
    if (modelScale <= 0.0f) return;
    range[0] = low * h / modelScale;
    range[1] = high * h / modelScale;
}

void UiChModel::SetHighlight(bool on) {
    // The wish is recorded even when there is no model to apply it to.
    m_highlight = on;
    if (!m_model) return;
    if (m_highlight) ModelEffectAdd(m_model, UI_CH_EFFECT_HIGHLIGHT);
    else ModelEffectRemove(m_model, UI_CH_EFFECT_HIGHLIGHT);
}

// A figure whose appearance the tables did not know has no composite (SetAppearance logged
// it): it stays empty, so there is nothing to dress.
void UiChModel::Equip(uint32_t itemId, uint32_t colour, uint32_t flag) {
    if (!m_composite) return;
    if (!itemId || !CpsIsItem(itemId)) {
        LogMsg(LOG_ERROR, u"UiChModel: composite item %u unknown; left off the figure", itemId);
        return;
    }
    CpsSetComponentItem(m_composite, itemId, colour, flag);
}

void UiChModel::ClearEquipment() {
    if (!m_composite) return;
    CpsClearItems(m_composite);
}

void UiChModel::DressStarter(uint32_t chapter, uint32_t colour) {
    ClearEquipment();
    // A random dye stands unless the requested colour is in the list: 5 is taken as it is, while 1
    // is not listed and leaves the random choice.
    uint32_t dye = UI_CH_DYES[RandUnsigned() % 8];
    for (uint32_t d : UI_CH_DYES)
        if (d == colour) dye = colour;
    const uint32_t profession = CharCliAppearanceUnpack(UI_CH_SLOT_PROFESSION, m_appearance);
    if (profession >= CHAR_PROFESSIONS) {
        // The appearance came from the server: a profession past the tables dresses nothing.
        LogMsg(LOG_ERROR, u"UiChModel: profession %u of appearance 0x%08x unknown; no starter outfit", profession,
               m_appearance);
        return;
    }
    for (uint32_t type = 0; type < UI_CH_STARTER_TYPES; ++type) {
        uint32_t flag = 0;
        const uint32_t item = ConstItemGetStarter(chapter, profession, type, &flag);
        // Item 0 means there is no starter piece of this type, so it is skipped rather than logged
        // by Equip as unknown.
        if (item) Equip(item, dye, flag);
    }
}

void UiChModel::SetEquipSlot(uint32_t itemId, uint32_t slot) {
    ASSERT_TEXT(slot < UI_CH_MODEL_SLOTS, "slot < UI_CH_MODEL_SLOTS");
    // Recorded even without a figure; the whole array is passed on below together with the slot
    // that changed.
    m_equip[slot] = itemId;
    if (!m_composite || !m_model) return;
    UiCharModelSetWeapon(m_composite, m_model, m_equip, nullptr, slot, 0);
}

void UiChModel::LinkModelFile(uint32_t fileId) {
    ASSERT_TEXT(!m_linked, "!m_linked");
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    HModel model = ModelCreateFromFile(path, origin, 0, nullptr);
    // The tests run in this order so that linking is tried only with both models present and the
    // new one ready. On success m_linked owns the handle until DropModel; otherwise it is closed
    // below.
    if (model && m_model && ModelIsReady(model) && ModelLink(m_model, ModelGetLinkPoint(model), model, 0)) {
        m_linked = model;
        return;
    }
    if (model) HandleClose(HandleOf(model));
}

// Remembering this object lets SetAppearance register a replaced composite and lets the destructor
// withdraw it. A call on another preview takes the role over.
void UiChModel::MakeLocalPlayer() {
    CpsSetLocalPlayer(m_composite);
    s_localPlayerModel = this;
}
