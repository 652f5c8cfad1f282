// The character view's name label and colours: the display name with its guild tag, the title
// line of players in outposts, the label's colour and the selection's, and the overhead bar
// and marker tinted with the name colour.
#include <cstring>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharOverhead.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Const/ConstColor.h"

namespace {

constexpr uint32_t TEXT_NAME_TAG = 2067;          // {name} [{tag}]
constexpr uint32_t TEXT_NAME_OWN_GUILD = 2068;    // the tag of the player's own guild
constexpr uint32_t TEXT_NAME_ALLY_GUILD = 32577;  // the tag of a guild of the player's alliance
constexpr uint32_t TEXT_NAME_DEAD = 2027;         // the name of a dead creature
constexpr uint32_t COLOR_DEAD = 0xFFA0A0A0;
constexpr uint32_t COLOR_FOE = 0xFFFF0000;
constexpr uint32_t COLOR_ALLEGIANCE_6 = 0xFFA0FF00;
constexpr uint32_t COLOR_FRIEND = 0xFF00FF00;
constexpr uint32_t COLOR_OUTPOST_OWN = 0xFF40FF40;
constexpr uint32_t COLOR_OUTPOST_GROUPED = 0xFF9BBEFF;  // a player whose group's value is below 2
constexpr uint32_t COLOR_OUTPOST_PLAYER = 0xFF6060FF;
constexpr uint32_t MAP_TEAM_COLORS = 0x40000;
constexpr uint32_t LABEL_ALPHA = 192u << 24;
constexpr uint32_t APPEARANCE_KIND = 6;  // the field of the packed appearance the title reads

// Each of red, green and blue at three quarters (rounded down), alpha kept.
uint32_t Darken(uint32_t argb) {
    uint32_t r = (argb >> 16 & 0xFF) * 3 / 4, g = (argb >> 8 & 0xFF) * 3 / 4, b = (argb & 0xFF) * 3 / 4;
    return (argb & 0xFF000000) | r << 16 | g << 8 | b;
}

// A player whose group head's record holds a group value below 2: its label takes the grouped
// colour; false when the character client keeps no such record.
bool InSmallGroup(uint32_t playerId) {
    const CharCliPlayerGroup* group = CharCliPlayerGetLinkedRecord(playerId);
    if (!group) return false;
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(group) + sizeof(uint32_t), sizeof value);
    return value < 2;
}

}  // namespace

// Dead grey, foes red, allegiance 6 yellow-green, else green; players in outposts in their own
// colours; in team maps the team's colour (darkened while dead).
uint32_t AvChar::NameColor(bool select) const {
    uint32_t color = IsDead()            ? COLOR_DEAD
                     : m_allegiance == 3 ? COLOR_FOE
                     : m_allegiance == 6 ? COLOR_ALLEGIANCE_6
                                         : COLOR_FRIEND;
    uint32_t map = AvMapGetType();
    if (map == AV_MAP_OUTPOST && m_playerId) {
        if (m_viewFlags & AV_CHAR_OWN) return COLOR_OUTPOST_OWN;
        return InSmallGroup(m_playerId) ? COLOR_OUTPOST_GROUPED : COLOR_OUTPOST_PLAYER;
    }
    if (map != AV_MAP_GAME || !(AvMapGetMissionFlags() & MAP_TEAM_COLORS)) return color;
    uint32_t team = m_data ? m_data->teamColor : 0;
    if (!team) return MissionCliGetTeamCount() >= 2 && m_allegiance == 3 ? COLOR_DEAD : color;
    uint32_t argb = 0;
    if (select) ConstColorGetTeam(&argb, team);
    else ConstColorGetTeamSecondary(&argb, team);
    return IsDead() ? Darken(argb) : argb;
}

void AvChar::TintOverhead() { AvCharOverheadSetColor(&m_overhead, NameColor(false)); }

// The tag text of a guild member's name, 0 when the name goes without one.
uint32_t AvChar::GuildTagText(const char16_t** tag) const {
    uint32_t guild = m_data ? m_data->guild : 0;
    if (!m_playerId || !guild) return 0;
    if (m_viewFlags & AV_CHAR_OWN && CharCliGuildTagHidden()) return 0;
    *tag = GuildCliGetGuildTag(guild);
    if (!*tag || !**tag) return 0;
    if (AvMapGetType() != AV_MAP_OUTPOST) return TEXT_NAME_TAG;
    if (guild == GuildCliGetOwnGuildId()) return TEXT_NAME_OWN_GUILD;
    return GuildCliIsInAlliance(guild) && GuildCliGetAllianceRank(guild) > 1 ? TEXT_NAME_ALLY_GUILD : TEXT_NAME_TAG;
}

const char16_t* AvChar::DisplayName() {
    const char16_t* name = CharCliAgentGetName(m_agentId);
    if (!name) return nullptr;
    const char16_t* tag = nullptr;
    if (uint32_t code = GuildTagText(&tag))
        return TextCodeFormatToBuffer(&m_nameText, code, TEXT_PARAM_CODED1, name, TEXT_PARAM_STR2, tag, TEXT_PARAM_END);
    if (IsDead() && !m_playerId)
        return TextCodeFormatToBuffer(&m_nameText, TEXT_NAME_DEAD, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
    return name;
}

void AvChar::GetNameText(IAgentView::NameText* name, IAgentView::NameText* secondary) {
    uint32_t color = NameColor(false);
    // The title first: the view keeps its own copy, as the name's text may come from the same
    // scratch as the title's.
    if (secondary) {
        *secondary = {};
        uint32_t tier = m_playerId ? CharCliPlayerGetExtraValue(m_playerId) : 0;
        const uint32_t* player =
            tier && AvMapGetType() == AV_MAP_OUTPOST ? CharCliPlayerGetRecord(m_playerId) : nullptr;
        const char16_t* title =
            player
                ? CharCliGetTitleText(tier, CharCliAppearanceUnpack(APPEARANCE_KIND, player[AV_PLAYER_APPEARANCE]), 1)
                : nullptr;
        if (title) {
            m_titleText.Copy(title, (uint32_t)std::char_traits<char16_t>::length(title) + 1);
            secondary->text = m_titleText.Ptr();
            secondary->fullColor = secondary->compactColor = Darken(color);
        }
    }
    if (name) *name = {DisplayName(), 0, color, (color & 0x00FFFFFF) | LABEL_ALPHA, 0};
}

void AvCharGetNameColor(uint32_t agent, uint32_t* out) {
    AvChar* view = AvCharFind(agent);
    ASSERT_TEXT(view, "agent");
    *out = view->NameColor(false);
}

uint32_t AvCharGetTeamColor(uint32_t agent) {
    ASSERT_TEXT(AvCharFind(agent), "agent");
    return AvCharDataGet(agent)->teamColor;
}
