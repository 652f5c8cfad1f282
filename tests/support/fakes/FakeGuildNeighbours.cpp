// The guild client's one neighbour above it: the mission client's character name, which the
// test sets in g_fakeGuildCharacterName.
#include <string>

std::u16string g_fakeGuildCharacterName = u"Me";

const char16_t* MissionCliGetCharacterName() { return g_fakeGuildCharacterName.c_str(); }
