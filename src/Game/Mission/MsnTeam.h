// The team table of a competitive game: the parties taking part, each with its team key,
// colour and the account or guild it stands for. The mission client owns one and fills it
// from its protocol. Records are owned by the table. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t TEAM_PARTY_FLAG_ACCOUNT = 1;  // one account: account info follows
constexpr uint32_t TEAM_PARTY_FLAG_GUILD = 2;    // a guild: guild info follows
constexpr uint32_t TEAM_PARTY_FLAG_CAPE = 4;     // the guild's cape is shown
constexpr uint32_t TEAM_PARTY_VALUE_NONE = 7;    // the value until the server sets it
constexpr uint32_t MSN_TEAM_CAPE_WORDS = 7;

struct MsnTeamAccountInfo {
    uint32_t rating;
    uint32_t value;
    std::u16string accountName;
};

struct MsnTeamGuildInfo {
    uint32_t rating;
    uint32_t value;
    uint32_t cape[MSN_TEAM_CAPE_WORDS];
    std::u16string guildName;
    std::u16string tag;
};

struct MsnTeamParty {
    uint32_t teamToken;
    uint32_t partyId;
    uint32_t flags;
    uint32_t teamColor;  // 1 to 7
    uint32_t value;
    std::u16string name;
    std::unique_ptr<MsnTeamAccountInfo> accountInfo;
    std::unique_ptr<MsnTeamGuildInfo> guildInfo;
};

class CMsnTeam {
public:
    // False, and nothing changes, when the party id holds a record already.
    bool Add(std::unique_ptr<MsnTeamParty> party);
    MsnTeamParty* Find(uint32_t partyId) const;
    uint32_t Count() const { return (uint32_t)m_parties.size(); }
    bool HasTeam(uint32_t teamToken) const;
    // The party id of the n-th record (from 0) of the team, in the order they came; 0 when
    // the team has fewer.
    uint32_t FindParty(uint32_t teamToken, uint32_t n) const;
    const std::vector<MsnTeamParty*>& Parties() const { return m_parties; }
    void Clear();

private:
    std::vector<std::unique_ptr<MsnTeamParty>> m_tableByPartyId;  // null where unused
    std::vector<MsnTeamParty*> m_parties;                        // in the order they came
};
