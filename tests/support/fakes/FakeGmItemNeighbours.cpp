/*
 * Feeds item operations with hero rows built from the knobs and turns the messages and sounds they
 * send into call log lines. Enumeration and lookup share one row builder, while the senders change
 * no knob, so an equip leaves the heroes as the test set them.
 */
#include "support/fakes/FakeGmItemNeighbours.h"

#include <deque>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Ui/Ui.h"
#include "support/CallLog.h"

FakeGmItemKnobs g_fakeGmItem;

namespace {

// The rows handed out stay valid while the test runs.
const CharCliHeroActive* Row(const FakeGmItemHero& hero) {
    // A deque keeps earlier elements in place when it grows, which a vector would not. Each lookup
    // appends a new snapshot, so asking twice for one hero gives two addresses, and later knob
    // changes do not reach rows already returned.
    static std::deque<CharCliHeroActive> s_rows;
    CharCliHeroActive row = {};
    row.hero = hero.hero;
    row.agent = hero.agent;
    row.inventory = hero.inventory;
    s_rows.push_back(row);
    return &s_rows.back();
}

std::string N(uint32_t v) { return std::to_string(v); }

}  // namespace

uint32_t CharCliAgentGetControlled() { return g_fakeGmItem.controlled; }

const CharCliHeroActive* CharCliHeroEnum(uint32_t* cursor) {
    if (*cursor >= g_fakeGmItem.heroes.size()) return nullptr;
    return Row(g_fakeGmItem.heroes[(*cursor)++]);
}

// The first hero with the agent wins if the knobs list it twice.
const CharCliHeroActive* CharCliHeroFind(uint32_t agent) {
    for (const FakeGmItemHero& hero : g_fakeGmItem.heroes)
        if (hero.agent == agent) return Row(hero);
    return nullptr;
}

void CharCliSendMessage2f(uint32_t a) { CallLogAdd("CharSend2f(" + N(a) + ")"); }
void CharCliSendMessage31(uint32_t a, uint32_t b) { CallLogAdd("CharSend31(" + N(a) + "," + N(b) + ")"); }
void CharCliSendMessage4f(uint32_t a, uint32_t b, uint32_t c) {
    CallLogAdd("CharSend4f(" + N(a) + "," + N(b) + "," + N(c) + ")");
}
void CharCliSendMessage50(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    CallLogAdd("CharSend50(" + N(a) + "," + N(b) + "," + N(c) + "," + N(d) + ")");
}

void UiPlaySound(const char16_t* name, bool) {
    uint32_t stream = 0;
    // The name encodes an archive file id, so the log shows that number; the stream value is
    // discarded.
    CallLogAdd("Sound(" + N(ExtractArchiveFileId(name, &stream)) + ")");
}
