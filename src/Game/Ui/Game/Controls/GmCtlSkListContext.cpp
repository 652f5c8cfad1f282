// The skill list context: per user a table of group states and a bit per attribute with
// points.
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"

#include <map>
#include <tuple>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"

using namespace IGmCtlSkListContext;

namespace {

using Key = std::tuple<uint32_t, uint32_t, uint32_t>;  // pref type, sort method, group code

// One user's state. A group missing from the map has its default state, so readers must fall back
// to Default; the attribute bits remember what the last check saw, which is how a gain or loss of
// points is noticed.
struct User {
    std::map<Key, uint32_t> groups;  // expanded
    std::vector<uint32_t> attributes;  // one bit per attribute with points; no trailing zero words
};

// Allocated on first use and kept for the life of the process; callers must check the index first.
User* Users() {
    static User* s_users = new User[SKILL_LIST_USERS];
    return s_users;
}

// Group 50 with type 1 and method 0 starts collapsed; group 51, or the same group under another
// method, starts expanded.
bool Default(uint32_t prefType, uint32_t sortMethod, uint32_t groupCode) {
    // Attribute groups of the first preference set, sorted by attribute, start collapsed.
    return !(prefType == 1 && sortMethod == 0 && groupCode < SKILL_LIST_ATTRIBUTES);
}

// For callers that must name a real user: an agent without one stops here instead of indexing past
// the table.
uint32_t UserOf(uint32_t agent) {
    uint32_t user = ReadUserIndex(agent);
    ASSERT_TEXT(user < SKILL_LIST_USERS, "skillListUser < SkillListContext::SKILL_LIST_USERS");
    return user;
}

void Set(uint32_t agent, User* user, const Key& key, uint32_t expanded) {
    // A new entry is seeded with its default, so setting a group to the state it already shows
    // broadcasts nothing.
    uint32_t& state = user->groups.try_emplace(key, Default(std::get<0>(key), std::get<1>(key), std::get<2>(key)))
                          .first->second;
    if (state == expanded) return;
    // Stored before the broadcast, so a listener that asks for the state gets the new one.
    state = expanded;
    SkillListContextExpanded note{agent, std::get<0>(key), std::get<1>(key), std::get<2>(key), expanded};
    FrameBroadcastMsg(UI_MSG_SKILL_GROUP_EXPANDED, &note, nullptr);
}

bool Bit(const User& user, uint32_t attribute) {
    // Attribute 37 is bit 5 of word 1; a word past the end reads as no points.
    uint32_t word = attribute / 32;
    return word < user.attributes.size() && (user.attributes[word] >> (attribute % 32) & 1);
}

void SetBit(User* user, uint32_t attribute, bool on) {
    uint32_t word = attribute / 32;
    if (on) {
        if (user->attributes.size() <= word) user->attributes.resize(word + 1, 0);
        user->attributes[word] |= 1u << (attribute % 32);
        return;
    }
    // Clearing needs the word to exist; CheckAttribute gets here only after Bit found the bit set.
    user->attributes[word] &= ~(1u << (attribute % 32));
    while (!user->attributes.empty() && !user->attributes.back()) user->attributes.pop_back();
}

void CheckAttribute(uint32_t agent, User* user, uint32_t attribute) {
    bool has = ReadHasPoints(agent, attribute);
    // Only a change in having points goes further, so a group toggled by hand keeps its state
    // while points merely rise or fall above zero.
    if (Bit(*user, attribute) == has) return;
    SetBit(user, attribute, has);
    Key key{1, 0, attribute};
    if (!user->groups.count(key) && !has) return;  // already collapsed by default
    Set(agent, user, key, has);
}

}  // namespace

bool SkillListContextIsExpanded(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupCode) {
    // Must come before the assertion: GM_CTL_SKILL_LIST_PREF_NONE equals the number of types and
    // would fail it.
    if (!agent || prefType == GM_CTL_SKILL_LIST_PREF_NONE) return true;
    ASSERT(prefType < GM_CTL_SKILL_LIST_PREF_TYPES && sortMethod < SKILL_LIST_SORT_METHODS);
    const User& user = Users()[UserOf(agent)];
    // A lookup that inserts nothing, so asking about a group leaves the map as it was.
    auto at = user.groups.find(Key{prefType, sortMethod, groupCode});
    return at == user.groups.end() ? Default(prefType, sortMethod, groupCode) : at->second != 0;
}

void SkillListContextToggle(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupCode) {
    ASSERT(prefType < GM_CTL_SKILL_LIST_PREF_TYPES && sortMethod < SKILL_LIST_SORT_METHODS);
    User* user = &Users()[UserOf(agent)];
    bool now = SkillListContextIsExpanded(agent, prefType, sortMethod, groupCode);
    // The new state is the opposite of the one shown, default included, so each toggle broadcasts.
    Set(agent, user, Key{prefType, sortMethod, groupCode}, now ? 0 : 1);
}

void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute) {
    uint32_t user = ReadUserIndex(agent);
    // An agent that is no user is dropped quietly here, unlike in UserOf.
    if (user >= SKILL_LIST_USERS) return;
    // The attribute comes with a notification: one past the table is logged, not used.
    if (attribute >= SKILL_LIST_ATTRIBUTES) {
        LogMsg(LOG_ERROR, u"SkillListContext: attribute %u of agent %u is past the table", attribute, agent);
        return;
    }
    CheckAttribute(agent, &Users()[user], attribute);
}

void SkillListContextUpdateUser(uint32_t agent) {
    uint32_t user = ReadUserIndex(agent);
    ASSERT_TEXT(user != SKILL_LIST_USERS, "SkillListContext::SKILL_LIST_USERS != skillListUser");
    // Runs from attribute 50 down to 0, so the first bit set in an empty vector gives it its full
    // size.
    for (uint32_t a = SKILL_LIST_ATTRIBUTES; a-- > 0;) CheckAttribute(agent, &Users()[user], a);
}

void SkillListContextUpdateUsers() {
    if (uint32_t controlled = ReadControlledAgent()) SkillListContextUpdateUser(controlled);
    uint32_t heroes[SKILL_LIST_USERS];
    uint32_t count = ReadHeroAgents(heroes, SKILL_LIST_USERS);
    // A hero can lack a user index, and SkillListContextUpdateUser asserts on one, so it is
    // filtered here.
    for (uint32_t i = 0; i < count; ++i)
        if (ReadUserIndex(heroes[i]) < SKILL_LIST_USERS) SkillListContextUpdateUser(heroes[i]);
}

void SkillListContextOnHeroAdded(const SkillListContextHeroAdded* note) {
    if (!note || !note->heroRow) return;
    uint32_t agent = note->heroRow[0], owner = note->heroRow[1];
    // Heroes of other players are passed over.
    if (owner != ReadPlayerId() || ReadUserIndex(agent) >= SKILL_LIST_USERS) return;
    SkillListContextUpdateUser(agent);
}

// Broadcasts nothing. With the bits gone, the next check treats an attribute that has points as
// newly gained and opens its group.
void SkillListContextReset() {
    for (uint32_t i = 0; i < SKILL_LIST_USERS; ++i) Users()[i] = User{};
}
