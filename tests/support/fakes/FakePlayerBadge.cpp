/*
 * Looks up a player's badge in the test's table, answering 0 for absent players.
 */
#include "support/fakes/FakePlayerBadge.h"

#include "Game/Char/Cli/CharCli.h"

std::map<uint32_t, uint32_t> g_fakePlayerBadges;

uint32_t CharCliPlayerGetBadge(uint32_t playerId) {
    auto found = g_fakePlayerBadges.find(playerId);
    return found == g_fakePlayerBadges.end() ? 0 : found->second;
}
