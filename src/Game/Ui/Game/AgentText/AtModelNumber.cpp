// The number model: a row of glyph quads cut from a digit sheet, and the sheets' materials.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Ui/UiIcon.h"
#include "Game/Ui/Game/AgentText/AtFloatInternal.h"
#include "Game/Ui/Game/AgentText/AtNumber.h"

namespace {

// The art carries alpha: blended (translucent materials take the sort orders from 11 up).
constexpr uint32_t TEXOP_BLEND = 7;

constexpr float NUMBER_START_Y = -20.0f;
constexpr float GLYPH_STEP = 16.0f;  // cells of 32 overlap by half
constexpr float GLYPH_SIZE = 32.0f;
constexpr float NUMBER_HEIGHT = 52.0f;
constexpr uint32_t SHEET_TEXTURE_FLAGS = 32;
constexpr uint32_t SHEET_MATERIAL_FLAGS = 0x20003E0u;
constexpr uint32_t SHEET_SORT_ORDER = 11;
constexpr uint32_t GEOSET_CREATE_FLAGS = 3;
constexpr uint32_t ICON_MODE_ICON = 1;
constexpr uint32_t ICON_MODE_LABEL = 2;
constexpr float ICON_GAP = 10.0f;  // between the last glyph's step and the skill icon
// The shared list the skill icons beside numbers are cut into: 56 x 56 cells that blend.
constexpr uint32_t SKILL_ICON_LIST_SIZE = 1;
constexpr uint32_t CHILD_LABEL = 2;
constexpr uint32_t LABEL_STYLE = 0x184200;
constexpr uint32_t LABEL_FLAGS = 16;
constexpr uint32_t LABEL_COLOUR_FRIEND = 0xFFFFFF00u;
constexpr uint32_t LABEL_COLOUR_FOE = 0xFFFF8080u;
constexpr uint32_t ALLEGIANCE_ENEMY = 3;

// Slot i holds the material of AT_NUMBER_SHEET_FILES[i]. Slot 0 doubles as the loaded mark for the
// other slots and for s_skillIcons, which are filled in the same call.
HGrMaterial s_digitMaterial[AT_NUMBER_SHEETS];
HFrameImageList s_skillIcons;

struct Vertex {
    float x, y, z, u, v;
};

// Makes one quad per glyph, four vertices and six indices, in a single geoset. The caller owns the
// returned handle and closes it once the model is made.
HGrGeoset BuildDigits(const uint8_t* glyphs, uint32_t count) {
    // The geoset adopts both blocks (creation flags 3).
    Vertex* vertices = (Vertex*)MEM_ALLOC(count * 4 * sizeof(Vertex));
    uint16_t* indices = (uint16_t*)MEM_ALLOC(count * 6 * sizeof(uint16_t));
    // Half of the 16 unit step per glyph, which centres the steps on x = 0. Three glyphs start at
    // -24, and their quads span -24 to 8, -8 to 24 and 8 to 40.
    const float origin = -8.0f * (float)count;
    for (uint32_t i = 0; i < count; ++i) {
        float cell[4];
        AtNumberGlyphCell(glyphs[i], cell);
        const float x0 = origin + GLYPH_STEP * (float)i, x1 = x0 + GLYPH_SIZE;
        // v1 (the cell's bottom row) at y = 0: y grows upward.
        vertices[i * 4 + 0] = {x0, 0.0f, 0.0f, cell[0], cell[3]};
        vertices[i * 4 + 1] = {x0, GLYPH_SIZE, 0.0f, cell[0], cell[1]};
        vertices[i * 4 + 2] = {x1, 0.0f, 0.0f, cell[2], cell[3]};
        vertices[i * 4 + 3] = {x1, GLYPH_SIZE, 0.0f, cell[2], cell[1]};
        const uint16_t b = (uint16_t)(i * 4);
        // Two triangles sharing the edge from b + 1 to b + 2; the second glyph has b = 4 and gives
        // 4, 5, 6, 6, 5, 7.
        const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                                  (uint16_t)(b + 3)};
        for (uint32_t k = 0; k < 6; ++k) indices[i * 6 + k] = quad[k];
    }
    HGrGeoset geoset =
        GrGeosetCreate(count * 4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, count * 6, indices, GEOSET_CREATE_FLAGS);
    ASSERT_TEXT(geoset, "geoset");
    return geoset;
}

// The skill icon's quad from x0, 32 wide and high, over its cell of the icon list's page.
HGrGeoset BuildIcon(float x0, const MathVec2& uvPos, const MathVec2& uvSize) {
    const float x1 = x0 + GLYPH_SIZE, u0 = uvPos.x, u1 = uvPos.x + uvSize.x;
    const float vTop = uvPos.y, vBottom = uvPos.y + uvSize.y;
    const Vertex vertices[4] = {{x0, 0.0f, 0.0f, u0, vBottom},
                                {x0, GLYPH_SIZE, 0.0f, u0, vTop},
                                {x1, 0.0f, 0.0f, u1, vBottom},
                                {x1, GLYPH_SIZE, 0.0f, u1, vTop}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Creation flags 0, unlike BuildDigits: these arrays are on the stack, so the geoset must not
    // adopt them.
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
    ASSERT_TEXT(geoset, "geoset");
    return geoset;
}

}  // namespace

// Fills the number from its record, builds the model from the digits and an optional icon, adds an
// optional text label and then starts the motion. Icon and label exclude each other, since both
// are chosen by m_iconMode, and both need a non-zero skill.
void AtModelNumber::Init(const void* record) {
    const AtModelNumberRecord* r = (const AtModelNumberRecord*)record;
    m_agent = (uint32_t)r->agent;
    m_kind = (uint32_t)r->kind;
    m_skill = (uint32_t)r->skill;
    m_iconMode = (uint32_t)r->iconMode;
    m_source = (uint32_t)r->source;
    m_value = (int32_t)(uint32_t)r->value;
    m_offset.y = NUMBER_START_Y;
    // Zero and negative values take spline 1, positive ones spline 0.
    m_spline = m_value <= 0 ? 1 : 0;

    uint8_t glyphs[AT_NUMBER_MAX_CHARS];
    const uint32_t count = AtNumberGlyphs(m_value, glyphs);
    // A source that does not validate counts as allegiance 0, which goes into the sheet choice and
    // gives a label the foe colour.
    const uint32_t allegiance = AvValidate(m_source) ? AvCharGetAllegiance(m_source) : 0;
    HGrGeoset parts[2] = {BuildDigits(glyphs, count), nullptr};
    HGrMaterial materials[2] = {IAt::DigitMaterial(AtNumberSheet(m_kind, m_value, allegiance)), nullptr};
    // The width counts steps, not quads: three glyphs are 48 wide although the last quad reaches
    // 16 further.
    m_size = {GLYPH_STEP * (float)count, NUMBER_HEIGHT};
    uint32_t partCount = 1;
    if (m_iconMode == ICON_MODE_ICON && m_skill) {
        // The destructor frees a single cell, so a second allocation here would lose the first.
        ASSERT_TEXT(m_skillImage == (uint32_t)-1, "m_skillImage == (unsigned)-1");
        HFrameImageList icons = IAt::SkillIcons();
        m_skillImage = FrameImageListAllocImage(icons);
        UiIconSetSkill(icons, m_skillImage, m_skill, 0);
        MathVec2 uvSize = {0.0f, 0.0f}, uvPos = {0.0f, 0.0f};
        materials[1] = FrameImageListGetImage(icons, m_skillImage, &uvSize, &uvPos);
        // Without a material the model keeps to its digit part, but the width below still makes
        // room for the icon.
        if (materials[1]) {
            // The last step ends at 8 x count, and the icon starts 10 beyond it: for three glyphs
            // 48 - 24 + 10 = 34.
            parts[1] = BuildIcon(m_size.x - 8.0f * (float)count + ICON_GAP, uvPos, uvSize);
            partCount = 2;
        }
        m_size.x += GLYPH_SIZE + ICON_GAP;
    }
    m_model = GrModelCreate(partCount, parts, materials, nullptr, nullptr);
    // The local handles go once the model is made. The digit material is left out because
    // s_digitMaterial keeps that handle for later numbers.
    for (uint32_t i = 0; i < partCount; ++i) HandleClose(HandleOf(parts[i]));
    if (materials[1]) HandleClose(HandleOf(materials[1]));

    if (m_iconMode == ICON_MODE_LABEL && m_skill && r->label) {
        const uint32_t label = FrameCreate(m_frameId, LABEL_STYLE, CHILD_LABEL, CtlTextProc, nullptr, nullptr);
        // Friend colour needs a known allegiance other than enemy; 0 and 3 both take the foe
        // colour.
        uint32_t colour = allegiance && allegiance != ALLEGIANCE_ENEMY ? LABEL_COLOUR_FRIEND : LABEL_COLOUR_FOE;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, &colour, nullptr);
        CtlTextSetCodedText(label, (const char16_t*)r->label);
        FrameSendMsg(label, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)LABEL_FLAGS, nullptr);
        FrameSetTextStyle(label, (uint32_t)r->labelStyle);
        MathVec2 size = {0.0f, 0.0f};
        const MathVec2 unbounded = {0.0f, 0.0f};
        FrameGetDesiredSize(&size, label, &unbounded);
        // Centres the label on the number's width, so this must come before m_size.x is widened. A
        // label 80 wide over a number 48 wide starts at -16 and overhangs by 16 on both sides.
        const MathVec2 pos = {-(size.x - m_size.x) / 2.0f, NUMBER_START_Y};
        FrameSetPos(label, &pos);
        if (size.x > m_size.x) m_size.x = size.x;
        m_size.y += size.y;
    }
    // Comes last, when the model and the final size, label included, are in place.
    StartMotion();
}

namespace {

// The sheets load on the first number rather than with the module: a world view that shows
// no number asks the archive for none of them.
void CreateDigitMaterials() {
    // Made together with the digit materials, because SkillIcons tests digit slot 0 to learn
    // whether this list exists.
    s_skillIcons = UiIconCreateList(SKILL_ICON_LIST_SIZE, UI_ICON_LIST_BLENDED);
    for (uint32_t i = 0; i < AT_NUMBER_SHEETS; ++i) {
        char16_t path[3];
        MakeArchiveFilePath(AT_NUMBER_SHEET_FILES[i], path);
        HGrTexture texture = GrTextureCreateFromFile(path, SHEET_TEXTURE_FLAGS);
        const uint32_t op = TEXOP_BLEND, word = 0;
        s_digitMaterial[i] =
            GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, SHEET_MATERIAL_FLAGS, SHEET_SORT_ORDER);
        HandleClose(HandleOf(texture));
    }
}

}  // namespace

// Loads the sheets on the first request. The handle returned still belongs to s_digitMaterial, so
// callers must not close it; a file number not in the table gives null.
HGrMaterial IAt::DigitMaterial(uint32_t sheetFile) {
    if (!s_digitMaterial[0]) CreateDigitMaterials();
    for (uint32_t i = 0; i < AT_NUMBER_SHEETS; ++i)
        if (AT_NUMBER_SHEET_FILES[i] == sheetFile) return s_digitMaterial[i];
    return nullptr;
}

// Loads no art; it just checks that no rising text is left from before.
void IAt::RisingInitialize() { ASSERT_TEXT(!IAt::RisingCount(), "!s_floatList.Head()"); }

HFrameImageList IAt::SkillIcons() {
    if (!s_digitMaterial[0]) CreateDigitMaterials();
    return s_skillIcons;
}

// Gives the icon's cell back to the shared list. The list test covers a number that outlives
// RisingShutdown, which closes the list and clears the pointer.
AtModelNumber::~AtModelNumber() {
    if (m_skillImage != (uint32_t)-1 && s_skillIcons) FrameImageListFreeImage(s_skillIcons, m_skillImage);
}

void IAt::RisingShutdown() {
    // Clearing the slots matters as much as closing them: a null slot 0 makes the next request
    // load the sheets again instead of returning closed handles.
    for (HGrMaterial& material : s_digitMaterial) {
        if (material) HandleClose(HandleOf(material));
        material = nullptr;
    }
    if (s_skillIcons) HandleClose(HandleOf(s_skillIcons));
    s_skillIcons = nullptr;
}
