// Emotes, dances and celebrations of the character view. An emote may hang a prop of the
// character's profession on the model (link types 5 and 1) and a dance may raise a dancer
// ghost beside it; both end as soon as the character plays something other than an emote. The
// dancers are kept in one table sorted by agent id.
#include <utility>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvNeighbours.h"

namespace {

constexpr uint32_t SEQ_DANCE = 0x43394F1D;
constexpr uint32_t SEQ_DANCE_PLAIN = 0x31939CBB;  // the dance of those without a dance of their own
constexpr uint32_t EMOTE_LOOPING = 0x10;
constexpr uint32_t EMOTE_KEEP = 0x8;
constexpr uint32_t EMOTE_DANCER = 0x2;
constexpr uint32_t EMOTE_DANCE_PROP = 0x4;
constexpr uint32_t EMOTE_PROP = 0x1;
constexpr uint32_t DEFINITION_OWN_PROFESSION = 0x2030;
constexpr uint32_t APPEARANCE_KIND = 6;
constexpr uint32_t DANCER_GHOST_FLAGS = 2;
// No aura has this key: the emote's props never take an aura with them.
constexpr uint32_t EMOTE_PROP_KEY = 0xFFFF;

struct Dancer {
    uint32_t agent;
    IAgentView::CGhost* ghost;
};

Array<Dancer> s_dancers;

uint32_t FindDancer(uint32_t agent) {
    uint32_t i = 0;
    while (i < s_dancers.Count() && s_dancers[i].agent < agent) ++i;
    return i;
}

// Celebration sequences by profession 0 to 10, for the second appearance kind and the first.
constexpr uint32_t CELEBRATE_OTHER = 0x3730E013;
constexpr uint32_t CELEBRATE_NONE = 0x3730E023;
constexpr uint32_t CELEBRATE_SECOND[11] = {0,          0,          0,          0x4EF90442, 0x352AB742, 0x4FA342D5,
                                           0x51A96BB6, 0x3730E015, 0x3730E015, 0xD18C4B39, 0xD559E6F2};
constexpr uint32_t CELEBRATE_FIRST[11] = {0,          0x3730E023, 0,          0x51A96BA6, 0,          0x352AB742,
                                          0,          0x352AB742, 0x3730E015, 0xD18C4B3A, 0xD559E6F2};

uint32_t CelebrationSequence(uint32_t profession, uint32_t kind) {
    if (profession < 1 || profession > 10) return CELEBRATE_NONE;
    uint32_t sequence = kind == 1 ? CELEBRATE_SECOND[profession] : CELEBRATE_FIRST[profession];
    return sequence ? sequence : CELEBRATE_OTHER;
}

}  // namespace

uint32_t AvChar::VisibleProfession() const {
    uint32_t profession = m_dataVisible.primary;
    const uint32_t* definition = Definition();
    if (!profession && definition && definition[AV_DEFINITION_FLAGS] & DEFINITION_OWN_PROFESSION)
        profession = definition[AV_DEFINITION_PROFESSION];
    return profession;
}

void AvChar::StopDancing() {
    m_viewFlags &= ~AV_CHAR_DANCER;
    uint32_t i = FindDancer(m_agentId);
    if (i >= s_dancers.Count() || s_dancers[i].agent != m_agentId) return;
    if (s_dancers[i].ghost) AvGhostDestroy(s_dancers[i].ghost);
    for (; i + 1 < s_dancers.Count(); ++i) s_dancers[i] = s_dancers[i + 1];
    s_dancers.SetCount(s_dancers.Count() - 1);
}

void AvChar::EndEmoteProps() {
    RemoveLinkObject(AV_LINK_EMOTE_PROP, EMOTE_PROP_KEY);
    RemoveLinkObject(AV_LINK_AURA, EMOTE_PROP_KEY);
    StopDancing();
    m_viewFlags &= ~(AV_CHAR_EMOTE_PROP | AV_CHAR_DANCER);
}

void AvChar::Emote(ActionChar* action) {
    uint32_t sequence = action->w[0], flags = action->w[1];
    if (Priority() > 0x20) return AvCharFreeAction(action);
    bool looping = (flags & EMOTE_LOOPING) != 0;
    if (looping && flags & EMOTE_KEEP && m_seqId == sequence) return AvCharFreeAction(action);
    if (!(flags & EMOTE_KEEP)) StopDancing();
    const uint32_t* definition = Definition();
    uint32_t propProfession = definition ? definition[AV_DEFINITION_PROFESSION] : VisibleProfession();
    if (sequence == SEQ_DANCE) {
        uint32_t profession = VisibleProfession();
        bool dancer = flags & EMOTE_DANCER && (profession == 7 || profession == 8) && !m_overrideComposite;
        bool prop = !dancer && flags & EMOTE_DANCE_PROP && (profession == 9 || profession == 10) &&
                    !m_overrideComposite && !(m_viewFlags & AV_CHAR_EMOTE_PROP);
        if (dancer && !(m_viewFlags & AV_CHAR_DANCER)) {
            uint32_t kind = definition ? CharCliAppearanceUnpack(APPEARANCE_KIND, definition[AV_DEFINITION_APPEARANCE]) : 0;
            char16_t path[3];
            MakeArchiveFilePath(AvCharDancerFile(profession, kind), path);
            IAgentView::CGhost* ghost = AvGhostCreateFromFile(path, SEQ_DANCE, INFINITY_F, m_pos, DANCER_GHOST_FLAGS);
            if (ghost) AvGhostSetFacing(ghost, m_facing);
            uint32_t at = FindDancer(m_agentId);
            s_dancers.Add({m_agentId, ghost});
            for (uint32_t i = s_dancers.Count() - 1; i > at; --i) std::swap(s_dancers[i], s_dancers[i - 1]);
            m_viewFlags |= AV_CHAR_DANCER;
        } else if (prop) {
            AddLinkObject(AV_LINK_AURA, EMOTE_PROP_KEY, AvCharDancePropFile(profession), 1.0f, 0);
            m_viewFlags |= AV_CHAR_EMOTE_PROP;
        } else if (!dancer) {
            sequence = SEQ_DANCE_PLAIN;
        }
    }
    if (flags & EMOTE_PROP && sequence != SEQ_DANCE && !m_overrideComposite && !(m_viewFlags & AV_CHAR_EMOTE_PROP)) {
        AddLinkObject(AV_LINK_EMOTE_PROP, EMOTE_PROP_KEY, AvCharEmotePropFile(propProfession), 1.0f, 0);
        m_viewFlags |= AV_CHAR_EMOTE_PROP;
    }
    if (!PlayModelSequence(sequence, looping ? 13 : 12)) PlayAnimation(ChooseIdle());
    if (looping && !(flags & EMOTE_KEEP)) m_viewFlags |= AV_CHAR_SEQ_RESTART;
    AvCharFreeAction(action);
}

// The ghost the server picks (w2 1 or 2) is not among the views' files: only the sequence
// plays.
void AvChar::Celebrate(ActionChar* action) {
    const uint32_t* definition = Definition();
    uint32_t profession = definition ? definition[AV_DEFINITION_PROFESSION] : 0;
    uint32_t kind = definition ? CharCliAppearanceUnpack(APPEARANCE_KIND, definition[AV_DEFINITION_APPEARANCE]) : 0;
    PlayModelSequence(CelebrationSequence(profession, kind), 12);
    if (uint32_t file = AvCharCelebrationGhostFile(action->w[1])) {
        char16_t path[3];
        MakeArchiveFilePath(file, path);
        AddGhost(path, 0);
    }
    AvCharFreeAction(action);
}

void AvCharDancersFree() {
    for (uint32_t i = 0; i < s_dancers.Count(); ++i)
        if (s_dancers[i].ghost) AvGhostDestroy(s_dancers[i].ghost);
    s_dancers.Free();
}
