// The skill summary: the profession line, the attribute line and the eight skill images.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmTipSkill.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// Shows a skill template in one frame, as a row of skill images under an attribute line and a
// profession line. The per-frame state is a Skills record that the create message allocates and
// stores in the frame's parameter slot, and the destroy message frees. New data is copied into the
// record and rebuilds all three parts, while a new agent or a changed secondary profession
// rebuilds only the profession line. Measuring and sizing ask the text children for their current
// height, so a hidden or empty line takes no room.
constexpr uint32_t TEXT_NONE = 3, TEXT_JOIN = 9, TEXT_TWO_PROFESSIONS = 767, TEXT_ATTRIBUTE = 47348;
constexpr uint32_t MISSION_FLAG_PVP = 0x40000, MISSION_KIND_PVP = 4;
constexpr uint32_t ATTRIBUTE_LAST = 50;  // a skill's attribute byte above it: none
// PASSIVE_CELL is the fixed image side under the code button style, and LINE_GAP follows each
// visible text line.
constexpr float PASSIVE_CELL = 32.0f, LINE_GAP = 2.0f;

struct Skills {
    explicit Skills(uint32_t frame) : frameId(frame) {}
    uint32_t frameId;
    AccountTemplateDataSkill data = {};
    // Zero means no agent, and the professions are then shown without warnings.
    uint32_t agentId = 0;
    // Keeps a first template that is all zeros from passing for unchanged data, since data also
    // starts as zeros.
    bool hasData = false;
};

// Gives null when there is no parameter slot or the slot holds zero, as it does after the destroy
// message.
Skills* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Skills*)*hdr->param : nullptr; }

bool Passive(uint32_t frame) { return FrameTestStyles(frame, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON) != 0; }

void UpdateProfessions(const Skills& s) {
    uint32_t flags = 0;
    if (s.agentId) {
        const uint32_t canApply = TemplatesSkillsCanApply(s.agentId, s.data, &flags);
        // An applicable template must come without error flags, because the flags alone decide
        // below which names are marked.
        ASSERT_TEXT(!(canApply && flags), "!(canApply && canApplyErrorFlags)");
    }
    std::u16string primary;
    if (s.data.profPrimary) {
        primary = TemplatesProfessionName(s.data.profPrimary);
        if (flags & TEMPLATES_ERROR_PROFESSION) primary = TemplatesSummaryWarnText(primary.c_str());
    }
    // May point into primary, so primary has to stay in scope until the control has been given the
    // text.
    const char16_t* text = nullptr;
    if (AcctTemplateIsSecondaryUsed(s.data)) {
        std::u16string secondary = TemplatesProfessionName(s.data.profSecondary);
        if (flags & TEMPLATES_ERROR_SECONDARY) secondary = TemplatesSummaryWarnText(secondary.c_str());
        // A secondary profession can stand without a primary one, and the format still needs a
        // coded text for its first parameter.
        if (primary.empty()) primary = TextCode(TEXT_ID_EMPTY);
        text = TextCodeFormat(TEXT_TWO_PROFESSIONS, TEXT_PARAM_CODED1, primary.c_str(), TEXT_PARAM_CODED2,
                              secondary.c_str(), TEXT_PARAM_END);
    } else {
        text = primary.empty() ? TextCode(TEXT_NONE) : primary.c_str();
    }
    CtlTextMlSetCodedText(FrameGetChild(s.frameId, TEMPLATES_SKILLS_CHILD_PROFESSIONS), text);
}

// Gives the template's rank for an attribute, or 0 when it is out of range or not listed. With
// attributes {17, 20} and ranks {12, 9}, asking for 20 gives 9 and asking for 21 gives 0.
uint32_t RankOf(const AccountTemplateDataSkill& data, uint32_t attribute) {
    if (attribute > ATTRIBUTE_LAST) return 0;
    for (uint32_t index = 0; index < data.attribCount; ++index)
        if (data.attrib[index] == attribute) return data.attribValue[index];
    return 0;
}

void UpdateSkills(const Skills& s) {
    const bool pvp = (ReadMissionFlags() & MISSION_FLAG_PVP) || ReadMissionKind() == MISSION_KIND_PVP;
    const bool sealed = ConstSealedDeckIsMission(ReadMissionId());
    // The test comes before the decrement takes effect, so the unsigned slot runs down to 0
    // without wrapping.
    for (uint32_t slot = ACCOUNT_TEMPLATE_SKILLS; slot-- > 0;) {
        uint32_t skill = s.data.skill[slot];
        if (pvp && skill) {
            const ConstSkill* row = ConstSkillGet(skill);
            // A row that carries the linked flag itself is kept, so a skill is swapped at most
            // once, and a link outside the skill table is ignored.
            if (!(row->flags & SKILLFLAG_LINKED) && row->linkedSkill < SKILLS) skill = row->linkedSkill;
        }
        // Tests the skill as the swap above left it, so a link that leads to the plain twin is
        // replaced too.
        if (sealed && skill == TEMPLATES_SKILL_PLAIN_TWIN) skill = TEMPLATES_SKILL_PVP_TWIN;
        const uint32_t image = FrameGetChild(s.frameId, slot);
        // Sent for an empty slot as well, so that zero replaces the skill of an earlier template.
        FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
        if (Passive(s.frameId)) continue;
        // An image that held a skill before would otherwise keep its old tip.
        if (!skill) {
            FrameClearTip(image);
            continue;
        }
        // The rank belongs to the attribute of the skill after any swap, not of the one stored in
        // the template.
        const TipSkillMsgCreate record = {skill, 0, GM_TIP_SKILL_POWER_FIXED, 0,
                                          RankOf(s.data, ConstSkillGet(skill)->attribute)};
        FrameSetTip(image, 0, GmTipSkillProc, &record, sizeof(record));
    }
}

// Highest rank first (a swap only on a strictly lower rank), then written from the last pair
// to the first.
void UpdateAttributes(const Skills& s) {
    // Sorted as a copy, so s.data keeps the order it arrived in and can still be compared with the
    // next template byte for byte.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t index = 0; index < s.data.attribCount; ++index)
        pairs.push_back({s.data.attrib[index], s.data.attribValue[index]});
    // Writing pass + 1 < size avoids the unsigned wrap of size - 1 on an empty list. Ranks 9, 12,
    // 12 become 12, 12, 9, and the two equal ones keep their order.
    for (size_t pass = 0; pass + 1 < pairs.size(); ++pass)
        for (size_t index = 0; index + 1 < pairs.size() - pass; ++index)
            if (pairs[index].second < pairs[index + 1].second) std::swap(pairs[index], pairs[index + 1]);
    const char16_t* text = u"";
    for (size_t index = pairs.size(); index-- > 0;) {
        // The first step has no neighbour yet and adds no join, so three pairs get two joins.
        if (index + 1 < pairs.size()) text = TextConcat(text, TEXT_JOIN);
        text = TextConcatFormat(text, TEXT_ATTRIBUTE, TEXT_PARAM_NUM1, pairs[index].second, TEXT_PARAM_CODED1,
                                TextCode(ConstAttribGetName(pairs[index].first)), TEXT_PARAM_END);
    }
    const uint32_t line = FrameGetChild(s.frameId, TEMPLATES_SKILLS_CHILD_ATTRIBS);
    CtlTextMlSetCodedText(line, pairs.empty() ? TextCode(TEXT_ID_EMPTY) : text);
    // Hiding the line makes LineSize report zero, which removes its height and its gap from the
    // layout.
    FrameShow(line, !pairs.empty());
}

// A width of 400 gives cells of 50, or 32 under the code button style.
float Cell(uint32_t frame, float availW) {
    return Passive(frame) ? PASSIVE_CELL : availW / ACCOUNT_TEMPLATE_SKILLS;
}

MathVec2 LineSize(uint32_t line, float width) {
    MathVec2 size{};
    if (!FrameIsShown(line)) return size;
    const MathVec2 limit = {width, 0.0f};
    FrameGetDesiredSize(&size, line, &limit);
    return size;
}

}  // namespace

void TemplatesSummarySkillsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Skills* s = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            s = new Skills(hdr->frameId);
            *hdr->param = (uintptr_t)s;
            // Child codes equal slot numbers, which UpdateSkills and the sizing code rely on to
            // find the images.
            for (uint32_t slot = 0; slot < ACCOUNT_TEMPLATE_SKILLS; ++slot)
                FrameCreate(hdr->frameId, 0, slot, GmCtlSkImageProc, nullptr, nullptr);
            FrameCreate(hdr->frameId, 0, TEMPLATES_SKILLS_CHILD_ATTRIBS, CtlTextMlProc, nullptr, nullptr);
            FrameShow(FrameGetChild(hdr->frameId, TEMPLATES_SKILLS_CHILD_ATTRIBS), false);
            FrameCreate(hdr->frameId, 0, TEMPLATES_SKILLS_CHILD_PROFESSIONS, CtlTextMlProc, nullptr, nullptr);
            if (hdr->style & TEMPLATES_SUMMARY_STYLE_CODE_BUTTON) {
                FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
                // Runs after the children are created, since the walk reaches only those that
                // exist.
                for (uint32_t child = FrameGetRelated(hdr->frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
                     child = FrameGetRelated(hdr->frameId, FRAME_RELATION_CHILD_NEXT, child))
                    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
            }
            FrameSubscribeMsg(hdr->frameId, UI_MSG_SECONDARY_PROFESSIONS);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete s;
            if (hdr->param) *hdr->param = 0;
            break;
        case TEMPLATES_SUB_MSG_SET_AGENT:
            ASSERT_TEXT(s, "ptr");
            if (s->agentId == (uint32_t)(uintptr_t)p1) return;
            s->agentId = (uint32_t)(uintptr_t)p1;
            // Without data the agent is only remembered, and the next data message uses it.
            if (s->hasData) UpdateProfessions(*s);
            return;
        case TEMPLATES_SUB_MSG_SET_DATA: {
            ASSERT_TEXT(s && p1, "ptr");
            const AccountTemplateDataSkill& data = *(const AccountTemplateDataSkill*)p1;
            if (s->hasData && !std::memcmp(&data, &s->data, sizeof(data))) return;
            s->data = data;
            s->hasData = true;
            UpdateProfessions(*s);
            UpdateSkills(*s);
            UpdateAttributes(*s);
            // The new texts can change the line heights and the attribute line can appear or
            // vanish.
            FrameInvalidateLayout(hdr->frameId);
            return;
        }
        case UI_MSG_SECONDARY_PROFESSIONS:
            // p1 points to the id of the agent concerned, and other agents are ignored.
            if (s && s->hasData && p1 && *(const uint32_t*)p1 == s->agentId) UpdateProfessions(*s);
            return;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            const float cell = Cell(hdr->frameId, measure->availW);
            const float width = std::min(measure->availW, cell * ACCOUNT_TEMPLATE_SKILLS);
            const MathVec2 professions = LineSize(FrameGetChild(hdr->frameId, TEMPLATES_SKILLS_CHILD_PROFESSIONS), width);
            const MathVec2 attributes = LineSize(FrameGetChild(hdr->frameId, TEMPLATES_SKILLS_CHILD_ATTRIBS), width);
            *measure->result = {width, professions.y + (attributes.y ? attributes.y + LINE_GAP : 0.0f) + LINE_GAP + cell};
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // Shrinks the fixed cells in a narrow frame, so a width of 200 gives 25 instead of 32.
            const float cell = std::min(Cell(hdr->frameId, sized->clientW), sized->clientW / ACCOUNT_TEMPLATE_SKILLS);
            // Places from the top edge downwards, with y growing upwards. At height 68 and lines
            // of 16, the professions sit at 52, the attributes at 34 and the images of 32 at 0.
            float top = sized->clientH;
            for (uint32_t code : {TEMPLATES_SKILLS_CHILD_PROFESSIONS, TEMPLATES_SKILLS_CHILD_ATTRIBS}) {
                const uint32_t line = FrameGetChild(hdr->frameId, code);
                MathVec2 size = LineSize(line, sized->clientW);
                // Skips the gap together with the line, matching the measured height.
                if (!size.y) continue;
                size.x = sized->clientW;
                top -= size.y;
                const MathVec2 at = {0.0f, std::max(top, 0.0f)};
                FrameSetRect(line, &at, &size);
                top -= LINE_GAP;
            }
            const MathVec2 size = {cell, cell};
            for (uint32_t slot = 0; slot < ACCOUNT_TEMPLATE_SKILLS; ++slot) {
                const MathVec2 at = {slot * cell, std::max(top - cell, 0.0f)};
                FrameSetRect(FrameGetChild(hdr->frameId, slot), &at, &size);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
