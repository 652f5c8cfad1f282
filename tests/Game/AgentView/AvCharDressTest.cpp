// How a character view dresses its model beyond the composite: the look the character client
// holds, costume weapons and weapons shown as fixed props, attached items, the mission
// marker, glows and team colours, portrait copies, and the props of emotes and dances.
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvSound.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstMission.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvSound.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t AGENT = 5;
constexpr uint32_t CREATURE = 0x20000001;  // what CAvCharTest::Make creates
constexpr uint32_t SWORD = 10, SHIELD = 11, BOW = 12, BUNDLE = 13, SCYTHE = 14, ROBE = 15;
constexpr uint32_t MISSION_PLAIN = 0, MISSION_KIND_19 = 5, MISSION_TEAM_COLORS = 7;

std::u16string PathOf(uint32_t file) {
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    return std::u16string(path, 2);
}

class AvCharDressTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvGhostReset();
        g_fakeAvCharCli = {};
        g_fakeAvItems = {{SWORD, 2}, {SHIELD, 24}, {BOW, 5}, {BUNDLE, 6}, {SCYTHE, 32}, {ROBE, 7}};
    }
    void TearDown() override {
        FakeAvGhostReset();
        g_fakeAvCharCli = {};
        g_fakeAv.missionId = MISSIONS;
        CAvCharTest::TearDown();
    }

    void EnterMission(uint32_t mission) {
        g_fakeAv.missionId = mission;
        AvMapInit();
    }

    // The open link objects as {type, file of the first model, models}.
    struct Hung {
        uint32_t type;
        std::u16string path;
        uint32_t models;
        bool operator==(const Hung&) const = default;
    };
    std::vector<Hung> Hanging(AvChar* view) {
        std::vector<Hung> out;
        for (LinkObject* o = view->m_linkObjects.Head(); o; o = view->m_linkObjects.Next(o)) {
            if (o->closing) continue;
            out.push_back({o->type, FakeAvLinkModelOf(o->models[0])->path, o->models[1] ? 2u : 1u});
        }
        return out;
    }

    static FakeAvComposite* Composite(AvChar* view) { return FakeAvCompositeOf(view->m_composite); }

    // What reached the model's effects and effect colour since the last call.
    static std::vector<std::string> TintCalls() {
        std::vector<std::string> out;
        for (const std::string& call : CallLogTake())
            if (call.rfind("ModelEffect", 0) == 0 || call.rfind("ModelSetParam", 0) == 0) out.push_back(call);
        return out;
    }
};

// A look the character client holds dresses the agent as a player with its five items; a
// player without one wears its definition's look; the definition's flags, appearance kind and
// level reach the view.
TEST_F(AvCharDressTest, TheLookAndTheDefinitionOfTheCharacterClient) {
    const uint32_t definition = 0x30000004;
    g_fakeAvCharCli.definitions[definition] = {0, 0, 0, 0x1234501, 0x10000, 3, 0, 17};
    g_fakeAvCharCli.appearances[AGENT] = {0x777, 0x20031, 0, 0x42, 0, 0x10005, 9, 0, 4, 0, 6};
    g_fakeAvGhost.unready = {PathOf(0x42)};  // the third item is no model file of its own
    AddAgent(AGENT, 1000, 0);
    AvCharCreatePlayer(AGENT, definition, 4);
    AvChar* view = AvCharFind(AGENT);
    ASSERT_NE(view, nullptr);
    FakeAvComposite* dressed = Composite(view);
    EXPECT_EQ(dressed->appearance, 0x777u);
    // {composite id, dye, colour extra}: an empty item is skipped, a file id without high
    // half takes the colour extra 43.
    EXPECT_EQ(dressed->items, (std::vector<std::array<uint32_t, 3>>{{0x31, 9, 2}, {0x42, 4, 43}, {5, 6, 1}}));
    EXPECT_EQ(view->m_definitionFlags, 0x10000u);
    EXPECT_TRUE(view->m_viewFlags & AV_CHAR_SECOND_KIND);
    EXPECT_EQ(view->m_dataVisible.level, 17u);
    float weight = 0;
    EXPECT_EQ(view->MatchFilter(0x100, &weight), 0);  // the definition is never selectable

    g_fakeAvCharCli.appearances.clear();
    AvCharSetAppearance(AGENT, 0);
    EXPECT_EQ(Composite(view)->appearance, 0x1234501u);
    EXPECT_TRUE(Composite(view)->items.empty());

    // A definition the client does not hold leaves the plain player.
    AddAgent(AGENT + 1, 1200, 0);
    AvCharCreatePlayer(AGENT + 1, 0x30000009, 9);
    AvChar* plain = AvCharFind(AGENT + 1);
    EXPECT_EQ(Composite(plain)->appearance, 0u);
    EXPECT_EQ(plain->m_definitionFlags, 0u);
    EXPECT_FALSE(plain->m_viewFlags & AV_CHAR_SECOND_KIND);
}

// The look's third item is first made as a model of its own: ready, it hangs on the figure at
// the link point its file names and the composite does not get it; not ready (still coming, or
// no model file), it is the composite's component like the others. The rebuild on a new look
// does the same again.
TEST_F(AvCharDressTest, TheThirdItemOfTheLookIsAModelOfItsOwnWhenItIsReady) {
    constexpr uint32_t HAT = 0x5A0010, HAT_POINT = 0x9A20;
    g_fakeAvCharCli.appearances[AGENT] = {0x777, 0x20031, 0, HAT, 0, 0, 9, 0, 4, 0, 0};
    g_fakeAvGhost.linkPoint = HAT_POINT;
    AddAgent(AGENT, 1000, 0);
    AvCharCreatePlayer(AGENT, 0, 4);
    AvChar* view = AvCharFind(AGENT);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Composite(view)->items, (std::vector<std::array<uint32_t, 3>>{{0x31, 9, 2}}));
    ASSERT_EQ(g_fakeAvGhost.links.size(), 1u);
    const FakeAvGhostLink& hung = g_fakeAvGhost.links[0];
    EXPECT_EQ(hung.path, PathOf(HAT));
    EXPECT_EQ(hung.parent, (const void*)Composite(view)->model);
    EXPECT_EQ(hung.key, HAT_POINT);
    EXPECT_EQ(hung.flags, 0u);

    g_fakeAvGhost.links.clear();
    g_fakeAvGhost.unready = {PathOf(HAT)};
    AvCharSetAppearance(AGENT, 0);
    EXPECT_EQ(Composite(view)->items,
              (std::vector<std::array<uint32_t, 3>>{{0x31, 9, 2}, {HAT & 0xFFFF, 4, HAT >> 16}}));
    EXPECT_TRUE(g_fakeAvGhost.links.empty());
}

// A henchman is a character view whose definition carries flag 0x10; an agent without a
// character view is none.
TEST_F(AvCharDressTest, AHenchmanIsTheDefinitionsFlag) {
    g_fakeAvCharCli.definitions[0x30000005] = {0, 0, 0, 0x1234501, 0x10, 3, 0, 17};
    g_fakeAvCharCli.definitions[0x30000006] = {0, 0, 0, 0x1234501, 0x20, 3, 0, 17};
    AddAgent(AGENT, 1000, 0);
    AvCharCreate(AGENT, 0x30000005);
    AddAgent(AGENT + 1, 1200, 0);
    AvCharCreate(AGENT + 1, 0x30000006);
    EXPECT_TRUE(AvCharIsHenchman(AGENT));
    EXPECT_FALSE(AvCharIsHenchman(AGENT + 1));
    EXPECT_FALSE(AvCharIsHenchman(AGENT + 2));

    // A sound at an agent plays where its view stands, with the caller's flags and no handle;
    // an agent without a view plays nothing.
    FakeAvSoundTake();
    AvAgentPlaySound(AGENT, u"book", 4);
    AvAgentPlaySound(AGENT + 2, u"book", 4);
    std::vector<std::string> played = FakeAvSoundTake();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].rfind("Play3d book 0x44 ", 0), 0u) << played[0];
}

// Status bits 16-23 and 24-30 name costume weapons: props take the hands' places on the model
// and the costume gives the stance; the items stay the view's weapons.
TEST_F(AvCharDressTest, CostumeWeapons) {
    const std::u16string A = PathOf(AvCharCostumePropFile(0)), B = PathOf(AvCharCostumePropFile(1)),
                         C = PathOf(AvCharCostumePropFile(2)), D = PathOf(AvCharCostumePropFile(3)),
                         E = PathOf(AvCharCostumePropFile(4)), F = PathOf(AvCharCostumePropFile(5)),
                         DEFAULT = PathOf(AvCharCostumeDefaultMainFile());
    struct Case {
        uint32_t main, off, mainCostume, offCostume;
        uint32_t slot0, slot1;
        uint8_t stance;
        std::vector<Hung> props;
    } cases[] = {
        {SWORD, SHIELD, 1, 0, 0, SHIELD, 11, {{9, A, 1}}},
        {SWORD, SHIELD, 2, 0, 0, 0, 1, {{9, B, 1}, {10, C, 1}}},
        {SWORD, 0, 3, 0, 0, 0, 1, {{9, DEFAULT, 1}}},
        {BOW, 0, 3, 0, BOW, 0, 4, {}},  // kind 3 fits swords and axes only: the bow's stance
        {SWORD, 0, 4, 0, 0, 0, 9, {{9, DEFAULT, 1}, {8, D, 1}}},
        {0, 0, 5, 0, 0, 0, 2, {{9, DEFAULT, 1}}},  // even with empty hands
        {0, 0, 1, 0, 0, 0, 0, {}},                 // other kinds need an item
        {SWORD, SHIELD, 0, 1, SWORD, 0, 1, {{8, E, 1}}},
        {SWORD, 0, 0, 2, SWORD, 0, 9, {{8, F, 1}}},
        {BUNDLE, SHIELD, 1, 0, BUNDLE, SHIELD, 1, {}},  // a carried bundle is never costumed
    };
    uint32_t agent = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(agent);
        AvChar* view = Make(++agent);
        AvCharEquip(agent, 0, c.main);
        AvCharEquip(agent, 1, c.off);
        Frame();
        AvCharSetStatus2(agent, c.mainCostume << 16 | c.offCostume << 24);
        Frame();
        EXPECT_EQ(Composite(view)->slots[0], c.slot0);
        EXPECT_EQ(Composite(view)->slots[1], c.slot1);
        EXPECT_EQ(view->m_stance, c.stance);
        EXPECT_EQ(Hanging(view), c.props);
        EXPECT_EQ(view->m_mainItem, c.main);
        EXPECT_EQ(view->m_offItem, c.off);
    }
}

// Equipping under a costume changes the weapons the view holds but not what the model shows;
// the costume's end puts the items back in the hands.
TEST_F(AvCharDressTest, EquippingUnderACostumeKeepsTheProps) {
    AvChar* view = Make(AGENT);
    AvCharEquip(AGENT, 0, SWORD);
    AvCharSetStatus2(AGENT, 1u << 16);
    Frame();
    const std::vector<Hung> costume = {{9, PathOf(AvCharCostumePropFile(0)), 1}};
    ASSERT_EQ(Hanging(view), costume);
    AvCharEquip(AGENT, 0, BOW);
    AvCharEquip(AGENT, 1, SHIELD);
    Frame();
    EXPECT_EQ(view->m_mainItem, BOW);
    EXPECT_EQ(view->m_mainKind, 5u);
    EXPECT_EQ(Composite(view)->slots[0], 0u);
    EXPECT_EQ(Composite(view)->slots[1], SHIELD);
    EXPECT_EQ(view->m_stance, 11u);
    EXPECT_EQ(Hanging(view), costume);

    AvCharSheathe(AGENT, 1);
    Frame();
    EXPECT_EQ(Composite(view)->slots[1], 0u);
    EXPECT_EQ(Hanging(view), costume);

    AvCharSetStatus2(AGENT, 0);
    Frame();
    EXPECT_EQ(Composite(view)->slots[0], BOW);
    EXPECT_EQ(view->m_stance, 4u);
    EXPECT_TRUE(Hanging(view).empty());
}

// Status bit 0x8000 shows the main weapon as a fixed prop of its kind.
TEST_F(AvCharDressTest, TheWeaponVisual) {
    uint32_t file = 0, type = 0;
    struct Case {
        uint32_t main;
        uint32_t slot0;
        std::vector<Hung> props;
    } cases[] = {
        {SWORD, 0, {{9, (AvCharWeaponProp(2, &file, &type), PathOf(file)), 1}}},
        {SCYTHE, 0, {{7, (AvCharWeaponProp(32, &file, &type), PathOf(file)), 2}}},
        {BOW, 0, {{8, (AvCharWeaponProp(5, &file, &type), PathOf(file)), 1}}},
        {ROBE, 0, {}},           // a kind without a prop shows nothing
        {BUNDLE, BUNDLE, {}},    // a bundle stays in the hand
    };
    uint32_t agent = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        AvChar* view = Make(++agent);
        AvCharSetStatus2(agent, AV_CHAR_STATUS_WEAPON_VISUAL);
        AvCharEquip(agent, 0, c.main);
        Frame();
        EXPECT_EQ(Composite(view)->slots[0], c.slot0);
        EXPECT_EQ(Hanging(view), c.props);
        AvCharSheathe(agent, 0);
        Frame();
        EXPECT_EQ(Composite(view)->slots[0], 0u);
        EXPECT_TRUE(Hanging(view).empty());
    }
}

// An attached item hangs the creature table's model (by the definition's file flags) on the
// body, replaces the one held before and makes the view match filter bit 0x4.
TEST_F(AvCharDressTest, AnAttachedItemReplacesTheOneHeld) {
    g_fakeAvCharCli.definitions[CREATURE] = {0, 0, 0, 0, 0x40, 0, 0, 1};
    AvChar* view = Make(AGENT);
    float weight;
    EXPECT_EQ(view->MatchFilter(0x4, &weight), 0);
    AvCharAttachItem(AGENT, 1);
    AvCharAttachItem(AGENT, 3);
    ASSERT_EQ(Hanging(view), (std::vector<Hung>{{AV_LINK_ATTACHED_ITEM, PathOf(ConstNpcBangGet(3)->files[1]), 1}}));
    EXPECT_EQ(view->m_linkObjects.Head()->key, 3u);
    EXPECT_EQ(AvCharHasAttachedItem(AGENT), 1u);
    EXPECT_EQ(view->MatchFilter(0x4, &weight), 1);

    CLogCapture log;
    AvCharAttachItem(AGENT, NPC_BANGS);  // past the table
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"2 (AgentId=5) unknown attached item 8"}));
    EXPECT_EQ(Hanging(view).size(), 1u);

    AvCharDetachItem(AGENT);
    EXPECT_TRUE(Hanging(view).empty());
    EXPECT_EQ(AvCharHasAttachedItem(AGENT), 0u);
    EXPECT_EQ(view->MatchFilter(0x4, &weight), 0);
}

// Players wear the fixed marker in maps of mission kinds 3 and 19 only; status bit 0x200 hangs
// the status prop while it is set.
TEST_F(AvCharDressTest, TheMissionMarkerAndTheStatusProp) {
    const std::vector<Hung> marker = {{AV_LINK_MISSION_MARKER, PathOf(AvCharMissionMarkerFile()), 1}};
    EnterMission(MISSION_KIND_19);
    EXPECT_EQ(Hanging(Make(21, 1000, 0, 3)), marker);
    AvChar* creature = Make(22);
    EXPECT_TRUE(Hanging(creature).empty());
    EnterMission(MISSION_PLAIN);
    EXPECT_TRUE(Hanging(Make(23, 1000, 0, 4)).empty());

    const std::vector<Hung> prop = {{AV_LINK_STATUS_PROP, PathOf(AvCharStatusPropFile()), 1}};
    AvCharSetStatus2(22, AV_CHAR_STATUS_PROP);
    Frame();
    EXPECT_EQ(Hanging(creature), prop);
    AvCharSetStatus2(22, 0);
    Frame();
    EXPECT_TRUE(Hanging(creature).empty());
    AvCharDataGet(24)->status = AV_CHAR_STATUS_PROP;  // reported before the view
    EXPECT_EQ(Hanging(Make(24)), prop);
}

// A glow tints the model in the glow table's colour; a team colour tints creatures in team
// maps and goes again without one, but never takes a glow away. Players wear the colour and
// their guild's cape through the composite.
TEST_F(AvCharDressTest, GlowAndTeamColours) {
    EnterMission(MISSION_TEAM_COLORS);
    AvChar* creature = Make(AGENT);
    AvCharSetTeamColor(AGENT, 3);
    Frame();
    uint32_t argb = 0;
    ConstColorGetTeam(&argb, 3);
    char expected[96];
    snprintf(expected, sizeof expected, "ModelSetParam 0 %g %g %g %g", (argb >> 16 & 0xFF) / 255.0f,
             (argb >> 8 & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
    EXPECT_EQ(TintCalls(), (std::vector<std::string>{"ModelEffectAdd 10", expected}));
    EXPECT_TRUE(creature->m_viewFlags & AV_CHAR_TINT);

    AvCharSetTeamColor(AGENT, 0);
    creature->ApplyTeamTint();
    EXPECT_EQ(TintCalls(), (std::vector<std::string>{"ModelEffectRemove 10"}));

    AvCharGlow(AGENT, 2);
    uint32_t rgb = ConstGlowGet(2)->color;
    snprintf(expected, sizeof expected, "ModelSetParam 0 %g %g %g 1", (rgb >> 16 & 0xFF) / 255.0f,
             (rgb >> 8 & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f);
    EXPECT_EQ(TintCalls(), (std::vector<std::string>{"ModelEffectAdd 10", expected}));
    EXPECT_EQ(creature->m_viewFlags & (AV_CHAR_TINT | AV_CHAR_GLOW), AV_CHAR_TINT | AV_CHAR_GLOW);
    creature->ApplyTeamTint();
    EXPECT_TRUE(TintCalls().empty());  // the glow stays
    CLogCapture log;
    AvCharGlow(AGENT, GLOWS);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"2 (AgentId=5) unknown glow 11"}));

    g_fakeAvCharCli.capes[77] = {1, 2, 3, 4, 5, 6, 7};
    AvChar* player = Make(31, 1200, 0, 6);
    AvCharSetTeamColor(31, 2);
    AvCharSetGuild(31, 77);
    Frame();
    EXPECT_EQ(Composite(player)->tabard, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 2}));
    AvCharSetGuild(31, 0);
    player->ApplyTeamTint();
    EXPECT_TRUE(Composite(player)->tabard.empty());
    EXPECT_EQ(Composite(player)->teamColor, 2u);
    player->SetCapeShown(false);  // the team colour still counts in a team map
    EXPECT_EQ(Composite(player)->teamColor, 2u);
}

// The portrait copy: a creature of the definition, a player of the definition's look wearing
// the view's nine slot items, or the override form; each plays the portrait sequence.
TEST_F(AvCharDressTest, CopyModel) {
    const uint32_t definition = 0x30000006;
    g_fakeAvCharCli.definitions[definition] = {0, 0, 0, 0x5151, 0, 1, 0, 1};
    AvChar* creature = Make(AGENT);
    AddAgent(31, 1200, 0);
    AvCharCreatePlayer(31, definition, 6);
    AvChar* player = AvCharFind(31);
    for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot) CpsSetSlotItem(player->m_composite, slot, 50 + slot, 0);
    const int before = FakeAvLiveComposites();

    struct Case {
        uint32_t agent;
        uint32_t classId, appearance, slot8;
    } cases[] = {{AGENT, CREATURE, 0, 0}, {31, 0, 0x5151, 58}, {AGENT, 0x20000042, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        if (c.classId == 0x20000042) AvCharSetOverrideForm(AGENT, 0x20000042);
        HModel model = nullptr;
        HComposite composite = nullptr;
        AvCharCopyModel(c.agent, &model, &composite);
        ASSERT_TRUE(model && composite);
        FakeAvComposite* copy = FakeAvCompositeOf(composite);
        EXPECT_NE(composite, AvCharFind(c.agent)->m_composite);
        EXPECT_EQ(copy->classId, c.classId);
        EXPECT_EQ(copy->appearance, c.appearance);
        EXPECT_EQ(copy->slots[8], c.slot8);
        EXPECT_EQ(copy->model->sequence, 0x8985FC38u);
        HandleClose(HandleOf(model));
        HandleClose(HandleOf(composite));
        EXPECT_EQ(FakeAvLiveComposites(), before + (c.classId == 0x20000042 ? 1 : 0));
    }
    (void)creature;
    HModel model = (HModel)1;
    HComposite composite = (HComposite)1;
    AvCharCopyModel(99, &model, &composite);  // no view
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(composite, nullptr);
}

}  // namespace

namespace {

constexpr uint32_t SEQ_DANCE = 0x43394F1D, SEQ_DANCE_PLAIN = 0x31939CBB, SEQ_WAVE = 0x11111111;

// Kinds 22 and 26 sound by the item's weapon type and kind 6 takes stance 3 by the item's
// modifier, while items whose details never came keep the defaults. Item ids past 16 bits
// stay whole on the hands and the composite.
TEST_F(AvCharDressTest, TheItemsModifiersDecideTheBlowsSoundAndTheStance) {
    constexpr uint32_t STAFF = 0x10022, WAND = 0x10026, SPEAR = 0x10006;
    g_fakeAvItems.push_back({STAFF, 22});
    g_fakeAvItems.push_back({WAND, 26});
    g_fakeAvItems.push_back({SPEAR, 6});
    g_fakeAvCharCli.weaponTypes = {{STAFF, 3}, {WAND, 9}};
    g_fakeAvCharCli.stanceTested = {SPEAR};
    AvChar* view = Make(5);
    struct Case {
        uint32_t item;
        bool detailed;
        uint32_t stance;
        uint32_t soundClass;
    } cases[] = {
        {STAFF, true, 7, AvSoundWeaponImpactKind(3)},
        {WAND, true, 8, AvSoundWeaponImpactKind(9)},
        {SPEAR, true, 3, 0},
        {STAFF, false, 7, AvSoundWeaponImpactKind(14)},
        {SPEAR, false, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SCOPED_TRACE(c.detailed);
        g_fakeAvItemName.detailed = c.detailed;
        view->EquipItem(0, c.item);
        EXPECT_EQ(view->m_stance, c.stance);
        EXPECT_EQ(view->m_weaponSoundClass, c.soundClass);
        EXPECT_EQ(view->m_mainItem, c.item);
        EXPECT_EQ(Composite(view)->slots[0], c.item);
        view->ApplyCostumeWeapons();  // the costume code puts the hands back as they are
        EXPECT_EQ(Composite(view)->slots[0], c.item);
    }
    g_fakeAvItemName.detailed = true;
}

class AvCharEmoteTest : public AvCharDressTest {
protected:
    // A view of the profession with a model that has the idle, the dances and the wave.
    AvChar* MakeOf(uint32_t profession) {
        g_fakeAvCharCli.definitions[CREATURE] = {0, 0, 0, 0, 0x2030, profession, 0, 1};
        AvChar* view = Make(AGENT);
        // Ids below the idle's, which Dress appends: the model's ids stay sorted.
        m_model = {};
        m_model.sequences = {SEQ_WAVE, SEQ_DANCE_PLAIN, 0x352AB742u, SEQ_DANCE};
        m_model.lengths = {2, 2, 2, 2};
        m_model.tags = {{}, {}, {}, {}};
        Dress(view, &m_model, {{2, 1.0f, {}}});
        return view;
    }
    // The scripted model is no handle: the view lets go of it before it goes.
    void Destroy(AvChar* view) {
        if (view->m_animSet) AvCharAnimRelease(view->m_animSet);
        view->m_animSet = nullptr;
        view->m_model = nullptr;
        m_dressed.erase(std::find(m_dressed.begin(), m_dressed.end(), view));
        AvCharDestroy(view->m_agentId);
        Frame();
    }
    FakeAvModel m_model;
};

// An emote's prop of the profession hangs while the emote plays and goes with it; dances
// raise a dancer ghost (professions 7, 8) or a dance prop (9, 10), else play the plain dance.
TEST_F(AvCharEmoteTest, EmotePropsAndDances) {
    struct Case {
        uint32_t profession, sequence, flags;
        uint32_t played;
        std::vector<Hung> props;
        uint32_t viewFlags;
    } cases[] = {
        {4, SEQ_WAVE, 0x1, SEQ_WAVE, {{5, PathOf(AvCharEmotePropFile(4)), 2}}, AV_CHAR_EMOTE_PROP},
        {3, SEQ_WAVE, 0x1, SEQ_WAVE, {{5, PathOf(AvCharEmotePropFile(0)), 2}}, AV_CHAR_EMOTE_PROP},
        {4, SEQ_WAVE, 0, SEQ_WAVE, {}, 0},
        {7, SEQ_DANCE, 0x2, SEQ_DANCE, {}, AV_CHAR_DANCER},
        {9, SEQ_DANCE, 0x4, SEQ_DANCE, {{1, PathOf(AvCharDancePropFile(9)), 1}}, AV_CHAR_EMOTE_PROP},
        {9, SEQ_DANCE, 0x2 | 0x1, SEQ_DANCE_PLAIN, {{5, PathOf(AvCharEmotePropFile(9)), 2}}, AV_CHAR_EMOTE_PROP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profession * 100 + c.flags);
        AvChar* view = MakeOf(c.profession);
        const uint32_t ghosts = AvGhostLiveCount();
        AvCharEmote(AGENT, c.sequence, 0, c.flags);
        Frame();
        EXPECT_EQ(view->m_seqId, c.played);
        EXPECT_EQ(view->m_animation, 12u);
        EXPECT_EQ(Hanging(view), c.props);
        EXPECT_EQ(view->m_viewFlags & (AV_CHAR_EMOTE_PROP | AV_CHAR_DANCER), c.viewFlags);
        bool dancer = c.viewFlags & AV_CHAR_DANCER;
        EXPECT_EQ(AvGhostLiveCount(), ghosts + (dancer ? 1 : 0));
        if (dancer) {
            EXPECT_EQ(g_fakeAvGhost.lastCreated->path, PathOf(AvCharDancerFile(7, 0)));
        }

        view->PlayAnimation(2);  // the emote ends
        Frame();
        EXPECT_TRUE(Hanging(view).empty());
        EXPECT_EQ(view->m_viewFlags & (AV_CHAR_EMOTE_PROP | AV_CHAR_DANCER), 0u);
        Destroy(view);
        EXPECT_EQ(AvGhostLiveCount(), ghosts);
    }
}

// A celebration plays the sequence of the definition's profession and appearance kind.
TEST_F(AvCharEmoteTest, ACelebrationByProfession) {
    AvChar* view = MakeOf(5);
    g_fakeAvGhost.lastCreated = nullptr;
    AvCharVictory(AGENT, 0, 0);
    Frame();
    EXPECT_EQ(view->m_seqId, 0x352AB742u);
    EXPECT_EQ(view->m_animation, 12u);
    EXPECT_EQ(g_fakeAvGhost.lastCreated, nullptr);  // no ghost chosen
    // The server's ghost choice 1 or 2 raises that ghost on the character; others none.
    for (uint32_t choice : {1u, 2u, 3u}) {
        SCOPED_TRACE(choice);
        g_fakeAvGhost.lastCreated = nullptr;
        AvCharVictory(AGENT, 0, choice);
        Frame();
        if (choice == 3) {
            EXPECT_EQ(g_fakeAvGhost.lastCreated, nullptr);
            continue;
        }
        ASSERT_NE(g_fakeAvGhost.lastCreated, nullptr);
        char16_t path[3];
        MakeArchiveFilePath(AvCharCelebrationGhostFile(choice), path);
        EXPECT_EQ(g_fakeAvGhost.lastCreated->path, std::u16string(path, 2));
    }
}

}  // namespace
