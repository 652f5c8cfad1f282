// GameWindowsFuzz's seeds, one for each road by which a server value reached a window's
// check: the messages and the player's steps of each in the target's input form, their
// fields by the channel's formats. Written when the target starts with
// GAME_WINDOWS_FUZZ_SEEDS naming a folder (the checked-in corpus, fuzz/corpus/GameWindowsFuzz/).
// The values are ordinary ones that bring each window to the point where a bad value would
// hurt (the corpus replays under CTest, so a seed must pass); the fuzzer finds the bad values.
#include "GameWindowsFuzzSeeds.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "Engine/Text/Text.h"
#include "Net/Msg/MsgTypes.h"

namespace {

// The players, agents, items and ids the seeds share.
constexpr uint32_t PLAYER = 1, OWN_AGENT = 1, PARTNER = 2, PARTNER_AGENT = 5, PARTY = 7, OTHER_PARTY = 8;
constexpr uint32_t INVENTORY = 1, BACKPACK = 2, BACKPACK_ITEM = 40, BACKPACK_SLOT = 0, BACKPACK_SIZE = 20;
constexpr uint32_t SWORD = 50, TOOL = 51, DYE = 52, TYPE_WEAPON = 1, TYPE_TOOL = 29, TYPE_DYE = 10;
constexpr uint32_t UNKNOWN_ITEM = 60;  // an item id the server never described
constexpr uint32_t ITEM_FILE = 0x100, BAG_TYPE_BASIC = 1, PLAYER_CLASS = 0x30000000, CONTROL_TAKE = 0x1;
constexpr uint32_t HERO = 3, HERO_AGENT = 9, HENCHMAN = 4;

// The dialog rows of GmView.h the seeds open, and its key for "send" in the chat entry.
enum : uint32_t {
    DLG_COMMANDER = 0, DLG_DECK = 10, DLG_DYE = 11, DLG_GUILD = 14, DLG_INVENTORY = 17, DLG_OBSERVE = 26,
    DLG_SEARCH = 30, DLG_QUEST = 40, DLG_SCORE = 42, DLG_TRADE = 54, DLG_MAP = 23,

};
constexpr uint32_t TRADE_MODIFY = 0, TRADE_VIEW = 14;
// The view's key commands: the first bag's, and the last template key's (a save window).
constexpr uint16_t KEY_BAG_1 = 178, KEY_TEMPLATE_SAVE = 213;
// The target's DIALOGS, the rows its step 1 opens.
constexpr uint32_t OPENED[] = {0,  1,  2,  3,  4,  5,  6,  8,  10, 11, 12, 13, 14, 16, 17, 19, 26,
                               30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 42, DLG_MAP};

class CSeed {
public:
    CSeed(const FakeGameFormats& formats, const char* name) : m_formats(formats), m_name(name) {}

    CSeed& Msg(uint32_t id, const FakeGameFields& values) {
        const std::vector<uint32_t>* format = m_formats.Recv(id);
        if (!format) Fail(id, "no such message");
        Op(0);
        U16(id);
        size_t used = 0;
        Fields(*format, 1, format->size(), values, &used, id);
        if (used != values.size()) Fail(id, "more values than fields");
        return *this;
    }
    CSeed& Open(uint32_t row, bool open = true) {
        for (uint32_t i = 0; i < std::size(OPENED); ++i)
            if (OPENED[i] == row) return Op(1).U8(i).U8(open ? 1 : 0);
        fprintf(stderr, "GameWindowsFuzz seed %s: row %u is opened by the view itself\n", m_name, row);
        abort();
    }
    CSeed& Click(uint32_t row, std::initializer_list<uint16_t> path) {
        Op(2).U8(row).U8((uint8_t)path.size());
        for (uint16_t code : path) U16(code);
        return *this;
    }
    CSeed& ClickNth(uint16_t n) { return Op(3).U16(n); }
    CSeed& Wait(uint8_t tenths) { return Op(4).U8(tenths); }
    CSeed& Chat(const std::u16string& line) {
        Op(5).U8((uint8_t)line.size());
        for (char16_t unit : line) U16(unit);
        return *this;
    }
    CSeed& Key(uint16_t key, uint8_t modifiers = 0) { return Op(6).U16(key).U8(modifiers); }
    CSeed& Party(bool show) { return Op(7).U8(show ? 1 : 0); }
    CSeed& StoreOpen() { return Op(9).U8(0).U8(1); }
    CSeed& StoreInit(uint32_t error) { return Op(9).U8(1).U32(error); }
    // A catalogue of `count` codes from 1, each priced 4.99 in word 1, or a failed one.
    CSeed& StoreCatalog(uint32_t currency, uint8_t count, uint32_t error = 0) {
        Op(9).U8(2).U8(error ? 1 : 0);
        if (error) U32(error);
        U32(currency).U8(count);
        for (uint32_t code = 1; code <= count; ++code) U32(code).U32(0).U32(0x409FAE14).U32(0).U32(0);
        return *this;
    }
    // The maps: the world map toggled, a press on the n-th shown map at {x, y} (each -1 to 1
    // across it), a wheel turn over it, a frame drawn.
    CSeed& WorldMap() { return Op(10).U8(0); }
    CSeed& Press(uint8_t map, uint8_t button, float x, float y, uint8_t modifiers = 0) {
        return Op(10).U8(2).U8(map).U8(button).U16(Across(x)).U16(Across(y)).U8(modifiers);
    }
    CSeed& Wheel(uint8_t map, int8_t notches, uint8_t modifiers = 0) {
        return Op(10).U8(3).U8(map).U8((uint8_t)notches).U8(modifiers);
    }
    CSeed& Draw(uint8_t frames = 1) {
        for (uint8_t n = 0; n < frames; ++n) Op(10).U8(4);
        return *this;
    }
    CSeed& StoreCheckout(uint32_t error, uint32_t status) { return Op(9).U8(3).U32(error).U32(status); }

    // The player's character in a map, its own inventory with a backpack and a purse.
    CSeed& Player() {
        return Msg(0x59, {PLAYER, OWN_AGENT, 0u, 0u, 0u, 0u, u"Trader"})
            .Agent(OWN_AGENT, PLAYER_CLASS + PLAYER)
            .Msg(0x22, {OWN_AGENT, CONTROL_TAKE});
    }
    CSeed& Agent(uint32_t agent, uint32_t charClass) {
        return Msg(0x20, {agent, charClass, 1u, 1u, 0.0f, 0.0f, 0u, 1.0f, 0.0f, 1u, 5.0f, 0.5f, 30.0f, 0u, 10.0f, 0u,
                          0u, 0u, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0u, 0u, 0.0f, 0.0f, 0u});
    }
    CSeed& Purse(uint32_t gold) {
        return Msg(0x144, {INVENTORY, 0u})
            .Item(BACKPACK_ITEM, 0, 0, 0)
            .Msg(0x13f, {INVENTORY, BAG_TYPE_BASIC, BACKPACK_SLOT, BACKPACK, BACKPACK_SIZE, BACKPACK_ITEM})
            .Msg(0x140, {INVENTORY, gold});
    }
    CSeed& Item(uint32_t item, uint32_t type, uint32_t value, uint32_t flags,
                const std::vector<FakeGameFields>& modifiers = {}) {
        return Msg(0x161, {item, ITEM_FILE, type, 0u, 0u, 0u, 0u, flags, value, 0u, 1u, TextCode(5000 + item),
                           FakeGameItems(modifiers)});
    }
    CSeed& Carry(uint32_t item, uint32_t slot) { return Msg(0x13e, {INVENTORY, item, BACKPACK, slot}); }
    CSeed& OwnParty() {
        return Msg(0x1d2, {PARTY}).Msg(0x1cb, {PARTY, PLAYER, 0u}).Msg(0x1d3, {PARTY}).Msg(0x1b2, {PARTY, 1u});
    }
    CSeed& Hero(uint32_t owner, uint32_t agent) {
        return Msg(0x73, {HERO, 10u, 0u, 0u, 0u, 0u, FakeGameWords({}), 0u, 0u})
            .Msg(0x37, {agent, 0u, 100u})
            .Msg(0x72, {HERO, agent, agent, 1u})
            .Msg(0x1c2, {PARTY, owner, agent, HERO, 0u});
    }
    // Every shown button once, then time.
    CSeed& ClickAll(uint16_t count) {
        for (uint16_t n = 0; n < count; ++n) ClickNth(n);
        return Wait(10);
    }

    void Write(const std::string& folder) const {
        const std::string path = folder + "/" + m_name;
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(m_bytes.data(), 1, m_bytes.size(), f) != m_bytes.size() || fclose(f) != 0) {
            fprintf(stderr, "GameWindowsFuzz: cannot write %s\n", path.c_str());
            abort();
        }
    }

private:
    CSeed& Op(uint8_t op) { return U8(op); }
    static uint32_t Across(float v) { return (uint32_t)((v + 1.0f) / 2.0f * 65535.0f + 0.5f); }
    CSeed& U8(uint32_t v) {
        m_bytes += (char)(uint8_t)v;
        return *this;
    }
    CSeed& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    CSeed& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    [[noreturn]] void Fail(uint32_t id, const char* what) const {
        fprintf(stderr, "GameWindowsFuzz seed %s: message 0x%x: %s\n", m_name, id, what);
        abort();
    }
    const FakeGameValue& Next(const FakeGameFields& values, size_t* used, uint32_t id) const {
        if (*used >= values.size()) Fail(id, "fewer values than fields");
        return values[(*used)++];
    }
    // The inverse of FuzzFields (FuzzGameFields.h): the bytes from which it reads these values.
    void Fields(const std::vector<uint32_t>& format, size_t at, size_t end, const FakeGameFields& values,
                size_t* used, uint32_t id) {
        for (; at < end; ++at) {
            const uint32_t code = format[at];
            const uint32_t max = MSG_FIELD_COUNT_GET(code);
            switch (MSG_FIELD_TYPE_GET(code)) {
                case MSG_FIELD_WORD2:
                case MSG_FIELD_WORD3:
                    for (int i = MSG_FIELD_TYPE_GET(code) == MSG_FIELD_WORD2 ? 2 : 3; i; --i)
                        U32(Next(values, used, id).number);
                    break;
                case MSG_FIELD_STRING: {
                    const std::u16string& text = Next(values, used, id).text;
                    if (text.size() > max) Fail(id, "text too long");
                    U8((uint32_t)text.size());
                    for (char16_t unit : text) U16(unit);
                    break;
                }
                case MSG_FIELD_VAR_COUNT: {
                    const std::string& bytes = Next(values, used, id).bytes;
                    const size_t element = 1u << MSG_FIELD_INDEX_GET(code);
                    if (bytes.size() % element || bytes.size() / element > max) Fail(id, "bad counted field");
                    U8((uint32_t)(bytes.size() / element));
                    m_bytes += bytes;
                    ++at;
                    break;
                }
                case MSG_FIELD_BYTES:
                case MSG_FIELD_BYTES_ALT: {
                    std::string bytes = Next(values, used, id).bytes;
                    bytes.resize(max);
                    m_bytes += bytes;
                    break;
                }
                case MSG_FIELD_STRUCT: {
                    const FakeGameValue& items = Next(values, used, id);
                    if (items.items.size() > max) Fail(id, "too many elements");
                    U8((uint32_t)items.items.size());
                    for (const FakeGameFields& item : items.items) {
                        size_t itemUsed = 0;
                        Fields(format, at + 1, end, item, &itemUsed, id);
                        if (itemUsed != item.size()) Fail(id, "more element values than fields");
                    }
                    return;
                }
                default: U32(Next(values, used, id).number); break;
            }
        }
    }

    const FakeGameFormats& m_formats;
    const char* m_name;
    std::string m_bytes;
};

}  // namespace

void GameWindowsFuzzWriteSeeds(const FakeGameFormats& formats, const std::string& folder) {
    auto seed = [&](const char* name) { return CSeed(formats, name); };

    // Trade: the finalising status with the Modify button, the prompt's View, a revoke.
    seed("trade-finalising-modify")
        .Player().Purse(500).Item(SWORD, TYPE_WEAPON, 40, 0).Carry(SWORD, 0)
        .Msg(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"})
        .Msg(0x05, {PARTNER}).Click(DLG_TRADE, {TRADE_VIEW}).Msg(0x03, {10u}).Msg(0x04, {SWORD, 1u})
        .Click(DLG_TRADE, {TRADE_MODIFY}).Msg(0x06, {}).ClickAll(8).Msg(0x01, {1u}).ClickAll(8)
        .Write(folder);
    seed("trade-prompt-view")
        .Player().Purse(10).Msg(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"})
        .Msg(0x05, {PARTNER}).Click(DLG_TRADE, {TRADE_VIEW}).Msg(0x00, {1u}).ClickAll(8)
        .Write(folder);
    // A trade the server ends while the partner offers only an item the client does not know:
    // the trade's summary in the chat. The view stands first, so that the trade opens its window.
    seed("trade-unknown-offer")
        .Player().Purse(10).Msg(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"}).Party(false)
        .Msg(0x05, {PARTNER}).Msg(0x04, {UNKNOWN_ITEM, 1u}).Msg(0x09, {}).Wait(2)
        .Write(folder);
    // An effect on the player's agent that names no skill, under the HUD's effects monitor.
    seed("effect-no-skill").Player().Party(false).Msg(0x42, {OWN_AGENT, 0u, 1u, 1u, 5.0f}).Wait(2).Write(folder);
    // An observer placed in an outpost (the observer bit outlasts the observed game), then
    // the party window asked for: there are no teams to read.
    seed("observer-in-outpost")
        .Msg(0x199, {PLAYER, 1u, 0u, 0u, 0u, 1u}).Player().Party(true).Key(KEY_BAG_1).Wait(2)
        .Write(folder);
    // The completion display's coded text.
    seed("completion-text").Player().Msg(0x97, {0u, TextCode(5001)}).Wait(20).Write(folder);
    // Account storage opened by the server before any inventory.
    seed("storage-before-inventory").Player().Purse(10).Msg(0x83, {OWN_AGENT, 0u, 0u}).ClickAll(6).Write(folder);
    // The inventory asked for before the own inventory came, by the view and by a bag key.
    seed("inventory-before-own").Player().Open(DLG_INVENTORY).Key(KEY_BAG_1).ClickAll(6).Write(folder);
    // A template save window's key before any character is controlled.
    seed("template-save-key").Key(KEY_TEMPLATE_SAVE).Wait(2).Write(folder);
    // A tool without its use modifier in the backpack, the inventory open.
    seed("inventory-tool")
        .Player().Purse(10).Item(TOOL, TYPE_TOOL, 1, 0x1).Carry(TOOL, 0).Open(DLG_INVENTORY).ClickAll(12)
        .Write(folder);
    // Party: a henchman, a player and a hero of id 0 listed; the own party as an invitation; a
    // hero of another owner under the own hero's agent, then the own hero's commander.
    seed("party-members-zero")
        .Player().OwnParty().Msg(0x1bf, {PARTY, HENCHMAN, u"Hench", 1u, 1u}).Msg(0x1cb, {PARTY, PARTNER, 1u})
        .Party(true).ClickAll(16)
        .Write(folder);
    seed("party-invite-own").Player().OwnParty().Msg(0x1c5, {OTHER_PARTY}).Party(true).ClickAll(16).Write(folder);
    seed("party-hero-commander")
        .Player().OwnParty().Hero(PLAYER, HERO_AGENT).Msg(0x1c2, {PARTY, PARTNER, HERO_AGENT + 1, HERO + 1, 0u})
        .Party(true).Open(DLG_COMMANDER).ClickAll(16)
        .Write(folder);
    // Battle guide: a battle replaced without the change notice, then "Yes".
    seed("battle-guide-replace")
        .Player().OwnParty().Party(true).Msg(0x1b3, {1u, 0u, u"Battle", 1u, 0u, 0u}).ClickAll(8)
        .Msg(0x1b3, {2u, 0u, u"Other", 2u, 0u, 0u}).ClickAll(8)
        .Write(folder);
    // Quest log: a quest id at the top of its range with the log open.
    seed("quest-log-id").Player().Open(DLG_QUEST).Msg(0x49, {5u, 0.0f, 0.0f, 1u, 0u, 0u, u"", u"", u"", 0u}).Wait(5).Write(folder);
    // Name tags: a badge for a player whose agent is held under another player.
    seed("badge-player")
        .Player().Msg(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"}).Msg(0x3c, {PARTNER, 1u, 1u})
        .Wait(5)
        .Write(folder);
    // Deck builder: a skill removed that the pane does not list.
    seed("deck-remove")
        .Player().Msg(0xdc, {1u, 1u}).Open(DLG_DECK).ClickAll(8)
        .Write(folder);
    // Deck builder over a hero whose inventory (the hero's own agent id here) the server never
    // sent: the roster's doll reads the hero's equipment.
    seed("deck-hero-inventory").Player().OwnParty().Hero(PLAYER, HERO_AGENT).Open(DLG_DECK).ClickAll(8).Write(folder);
    // Posse roster: a hero whose add was dropped, removed later.
    seed("posse-remove")
        .Player().OwnParty().Hero(PLAYER, HERO_AGENT).Party(true).Msg(0x1c3, {PARTY, PLAYER, HERO_AGENT})
        .Write(folder);
    // Dye: an own dyeable item whose type has no equipment slot, the dye window open.
    seed("dye-preview")
        .Player().Purse(10).Item(DYE, TYPE_DYE, 1, 0).Carry(DYE, 0).Item(SWORD, TYPE_WEAPON, 1, 0).Carry(SWORD, 1)
        .Open(DLG_DYE).ClickAll(12)
        .Write(folder);
    // Salvage started by the server with its own item and tool ids.
    seed("salvage")
        .Player().Purse(10).Item(SWORD, TYPE_WEAPON, 40, 0).Carry(SWORD, 0)
        .Open(DLG_INVENTORY).ClickAll(8)
        .Write(folder);
    // Skill trainer: records of service kind 10 in each form.
    seed("skill-trainer")
        .Player().Msg(0x84, {FakeGameWords({1, 2})}).Msg(0xca, {1u, 1.0f}).Msg(0xc5, {1u, u"Trainer"})
        .Msg(0xc7, {1u, 0u, FakeGameWords({})}).Msg(0x84, {FakeGameWords({1, 1, 2, 0})}).Msg(0xcb, {10u}).ClickAll(8)
        .Write(folder);
    // Guild: an alliance faction past the faction names.
    seed("guild-faction").Player().Open(DLG_GUILD).Msg(0x122, {1u, 1u, 100u}).ClickAll(8).Write(folder);
    // The select mission dialog over the party client's formation notice.
    seed("select-mission").Player().OwnParty().Party(true).ClickAll(12).Write(folder);
    // Merchant prices: an infinite price factor over an item of no value.
    seed("merchant-factor")
        .Player().Purse(100).Item(SWORD, TYPE_WEAPON, 40, 0).Msg(0x84, {FakeGameWords({SWORD})})
        .Msg(0xca, {1u, 2.0f}).Msg(0xc5, {1u, u"Merchant"}).ClickAll(8)
        .Write(folder);
    // What no target reached before: the chat entry's commands, the book window, the map,
    // the observer's and score windows, and the guild window over its roster.
    seed("chat-commands")
        .Player().Chat(u"/age").Chat(u"/help").Chat(u"/invite Mira").Chat(u"#Hello").Chat(u"\"Ann,hi").Wait(5)
        .Write(folder);
    seed("windows-open")
        .Player().Purse(10).OwnParty().Party(true).Open(DLG_OBSERVE).Open(DLG_SCORE).Open(DLG_SEARCH)
        .Open(DLG_INVENTORY).Open(DLG_GUILD).Open(DLG_QUEST).Open(DLG_DECK).ClickAll(24)
        .Write(folder);
    // The in-game store: its opening, catalogue and checkout answers, and then its failures
    // (the opening refused, the catalogue failed, a checkout refused), with the pages clicked.
    seed("store-answers")
        .Player().StoreOpen().StoreInit(0).StoreCatalog(1, 24).ClickAll(32).StoreCheckout(0, 1).ClickAll(16)
        .Write(folder);
    seed("store-failures")
        .Player().StoreOpen().StoreInit(11).ClickAll(8).StoreInit(0).StoreCatalog(1, 0, 34).ClickAll(8)
        .StoreCheckout(5, 0).ClickAll(8).StoreOpen().StoreOpen().StoreInit(0).StoreCatalog(2, 3)
        .Write(folder);
    // The maps: the world map over the view with the server's markers, the player's explored
    // and completed missions and a hero, drawn, pressed, zoomed and closed; then the floating
    // map window over markers that change and go, with a partner in view.
    seed("map-world")
        .Player().OwnParty().Hero(PLAYER, HERO_AGENT).Msg(0x67, {0.0f, 0.0f, 0u})
        .Msg(0x8d, {1u, 100.0f, 200.0f, 0u, 1u, 0u, 0u, u"A"}).Msg(0x95, {1u, 1u}).Msg(0x99, {2u, 1u})
        .Msg(0x49, {5u, 50.0f, 50.0f, 1u, 0u, 0u, u"", u"", u"", 0u})
        .WorldMap().Wait(5).Draw(3).Press(0, 0, 0.1f, -0.2f).Wait(3).Press(0, 1, 0.5f, 0.5f).Wheel(0, 2, 2)
        .Wheel(0, -3, 2).Draw(2).ClickAll(12).Draw().WorldMap().Wait(5).Draw()
        .Write(folder);
    seed("map-window")
        .Player().Msg(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"}).Agent(PARTNER_AGENT, PLAYER_CLASS + PARTNER)
        .Open(DLG_MAP).Msg(0x8d, {2u, 10.0f, 20.0f, 0u, 1u, 0u, 0u, u"B"}).Draw(2).Press(0, 0, 0.0f, 0.0f)
        .Press(0, 2, -0.5f, 0.9f).Wheel(0, 1).Msg(0x8f, {2u, 1u}).Msg(0x90, {2u, 7u}).Draw().Msg(0x8e, {2u})
        .Draw().ClickAll(8).Open(DLG_MAP, false).Draw()
        .Write(folder);
    (void)OTHER_PARTY;
    (void)HENCHMAN;
}
