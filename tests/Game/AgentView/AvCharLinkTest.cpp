// The character model: the composite of each kind of character, the rebuild that keeps the
// equipment, and link objects: where each type hangs, what is not added, and records
// that close only when their model's last animation has played out.
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvMap.h"
#include "Game/Const/ConstAgent.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t HAND = 0x5F19EA9B, BACK = 0x0932B878, BODY = 0x8EBF;
constexpr uint32_t PROP_FILE = 0x12345;

class AvCharLinkTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvLinkReset();
        m_modelsBefore = FakeAvLiveLinkModels();  // other tests' leftovers are not ours
        m_view = Make(5);
        m_model.points = {HAND, BACK, BODY};
        Dress(m_view, &m_model, {{2, 1.0f, {}}});
    }
    int m_modelsBefore = 0;
    uint32_t Count() const {
        uint32_t n = 0;
        for (LinkObject* o = m_view->m_linkObjects.Head(); o; o = m_view->m_linkObjects.Next(o)) ++n;
        return n;
    }
    static FakeAvLinkModel* Model(LinkObject* object, uint32_t which) { return FakeAvLinkModelOf(object->models[which]); }

    FakeAvModel m_model;
    AvChar* m_view = nullptr;
};

TEST_F(AvCharLinkTest, EachTypeHangsAtItsPointOrOnTheBody) {
    struct Case {
        uint32_t type, ownPoint, first, second;  // second 0: one model
    } cases[] = {
        {AV_LINK_AMMO, 0, HAND, 0},
        {AV_LINK_WEAPON_PROP_9, 0, HAND, 0},
        {AV_LINK_WEAPON_PROP_8, 0, BACK, 0},
        {AV_LINK_EMOTE_PROP, 0, BACK, HAND},
        {AV_LINK_WEAPON_PROP_7, 0, BACK, HAND},
        {AV_LINK_MISSION_MARKER, 0, BODY, 0},  // the model has no 0x9A20
        {AV_LINK_WEAPON_PROP_10, 0, BODY, 0},  // nor 0x002AE38F
        {AV_LINK_AURA, BACK, BACK, 0},         // the linked model's own point
        {AV_LINK_AURA, 0, BODY, 0},            // none
        {AV_LINK_PERMANENT, 0x77, BODY, 0},    // one the model lacks
    };
    char16_t path[3];
    MakeArchiveFilePath(PROP_FILE, path);
    uint32_t key = 0;
    for (const Case& c : cases) {
        g_fakeAvGhost.linkPoint = c.ownPoint;  // the linked model's own point
        m_view->AddLinkObject(c.type, ++key, PROP_FILE, 2.0f, 0);
        LinkObject* object = m_view->m_linkObjects.Tail();
        ASSERT_TRUE(object && object->key == key) << c.type;
        FakeAvLinkModel* first = Model(object, 0);
        EXPECT_EQ(first->point, c.first) << c.type;
        EXPECT_EQ(first->parent, m_view->m_model) << c.type;
        EXPECT_EQ(first->linkFlags, MODEL_LINK_NO_OPACITY);
        EXPECT_EQ(first->layer, 2u);
        EXPECT_EQ(first->scale, 2.0f);
        EXPECT_EQ(first->path, std::u16string(path, 2));
        if (c.second) EXPECT_EQ(Model(object, 1)->point, c.second) << c.type;
        else EXPECT_EQ(object->models[1], nullptr) << c.type;
    }
    m_view->m_model = nullptr;  // the scripted model is no handle
    m_dressed.clear();
    AvCharDestroy(5);
    EXPECT_EQ(FakeAvLiveLinkModels() - m_modelsBefore, 0);
}

TEST_F(AvCharLinkTest, WhatIsNotAdded) {
    g_fakeAvGhost.preloadReady = false;
    m_view->AddLinkObject(AV_LINK_AURA, 1, PROP_FILE, 1.0f, 0);
    EXPECT_EQ(Count(), 0u);  // not loaded yet
    m_view->AddLinkObject(AV_LINK_AURA, 1, PROP_FILE, 1.0f, AV_LINK_NO_PRELOAD);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Model(m_view->m_linkObjects.Head(), 0)->scale, 0.0f);  // 1.0 is left alone
    g_fakeAvGhost.preloadReady = true;
    m_view->AddLinkObject(AV_LINK_AURA, 1, PROP_FILE, 1.0f, AV_LINK_UNIQUE);
    EXPECT_EQ(Count(), 1u);
    m_view->AddLinkObject(AV_LINK_AURA, 2, PROP_FILE, 1.0f, AV_LINK_UNIQUE);
    m_view->AddLinkObject(AV_LINK_AURA, 1, PROP_FILE, 1.0f, 0);
    EXPECT_EQ(Count(), 3u);
    m_view->m_viewFlags |= AV_CHAR_DEAD;
    m_view->AddLinkObject(AV_LINK_AURA, 3, PROP_FILE, 1.0f, 0);
    EXPECT_EQ(Count(), 3u);
}

// An aura whose model still plays stays until its trigger; one that has played out goes at
// once; a rebuild takes every record but the permanent ones at once, closing or not.
TEST_F(AvCharLinkTest, AnAuraStillAnimatingClosesOnItsTrigger) {
    const uint32_t aura = 3;
    g_fakeAvLink.timeLeft = 0.5f;
    AvCharAura(5, aura, 1);
    Frame();
    ASSERT_EQ(Count(), 1u);
    LinkObject* object = m_view->m_linkObjects.Head();
    EXPECT_EQ(object->type, AV_LINK_AURA);
    EXPECT_EQ(object->key, aura);
    EXPECT_FLOAT_EQ(Model(object, 0)->scale, m_view->Radius() * 0.071428575f);
    char16_t path[3];
    MakeArchiveFilePath(ConstAuraGet(aura)->file, path);
    EXPECT_EQ(Model(object, 0)->path, std::u16string(path, 2));

    AvCharAura(5, aura, 0);
    Frame(0.01f);
    ASSERT_EQ(Count(), 1u);
    EXPECT_TRUE(object->closing);
    IAgentView::CTrigger* trigger = m_view->FindTrigger(AV_TRIG_LINK_CLOSE);
    ASSERT_NE(trigger, nullptr);
    AvCharAura(5, aura, 1);  // a new one beside the closing one
    Frame(0.01f);
    EXPECT_EQ(Count(), 2u);
    Frame(0.4f);
    EXPECT_EQ(Count(), 2u);
    Frame(0.2f);
    ASSERT_EQ(Count(), 1u);
    EXPECT_FALSE(m_view->m_linkObjects.Head()->closing);

    m_view->AddLinkObject(AV_LINK_PERMANENT, 1, PROP_FILE, 1.0f, 0);
    m_view->RemoveLinkObject(AV_LINK_AURA, aura);
    EXPECT_EQ(Count(), 2u);
    m_view->RemoveLinkObjectsExcept(AV_LINK_PERMANENT, true);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(m_view->m_linkObjects.Head()->type, AV_LINK_PERMANENT);
    EXPECT_EQ(FakeAvLiveLinkModels() - m_modelsBefore, 1);

    g_fakeAvLink.timeLeft = 0;
    AvCharAura(5, aura, 1);
    AvCharAura(5, aura, 0);
    AvCharAura(5, AURAS, 1);  // an id past the table is dropped
    Frame();
    EXPECT_EQ(Count(), 1u);
}

}  // namespace

namespace {

class AvCharBuildTest : public CAvCharTest {};

// Players wear a player composite, the own one at full detail as the local player, others at
// full detail only in game maps; every other character is its definition's creature.
TEST_F(AvCharBuildTest, TheCompositeOfEachKindOfCharacter) {
    struct Case {
        uint32_t playerId, mapType;
        uint32_t flags, resolution, classId;
        bool local;
    } cases[] = {
        {9, 0, 2, 0, 0, true},  // own
        {8, 0, 0, 1, 0, false},
        {8, 1, 0, 0, 0, false},
        {0, 0, 0, 0, 0x20000001, false},
    };
    g_fakeAv.playerId = 9;
    uint32_t agent = 10;
    for (const Case& c : cases) {
        g_fakeAv.mapType = c.mapType;
        AvMapInit();
        g_fakeAvLocalPlayer = nullptr;
        AvChar* view = Make(++agent, 1000, 0, c.playerId);
        FakeAvComposite* composite = FakeAvCompositeOf(view->m_composite);
        EXPECT_EQ(composite->flags, c.flags) << agent;
        EXPECT_EQ(composite->classId, c.classId) << agent;
        EXPECT_EQ(composite->agent, c.classId ? agent : 0) << agent;
        if (c.playerId) {
            EXPECT_EQ(composite->resolution, c.resolution) << agent;
        }
        EXPECT_EQ(g_fakeAvLocalPlayer == composite, c.local) << agent;
        EXPECT_NE(view->m_model, nullptr);
        EXPECT_NE(view->m_animSet, nullptr);
    }
}

// Equipment reaches the composite's slots; an unknown item or a slot past the nine does not,
// and sheathing a hand empties its slot.
TEST_F(AvCharBuildTest, EquipmentDressesTheComposite) {
    g_fakeAvItems = {{10, 2}, {11, 24}, {12, 7}};
    AvChar* view = Make(5);
    AvCharEquip(5, 0, 10);
    AvCharEquip(5, 1, 11);
    AvCharEquip(5, 4, 12);
    CLogCapture log;
    AvCharEquip(5, 3, 99);
    AvCharEquip(5, 9, 12);
    Frame();
    FakeAvComposite* composite = FakeAvCompositeOf(view->m_composite);
    const uint32_t dressed[AV_CHAR_SLOTS] = {10, 11, 0, 0, 12};
    for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot) EXPECT_EQ(composite->slots[slot], dressed[slot]) << slot;
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"2 (AgentId=5) equipped unreported item #99",
                                                    "1 (AgentId=5) equipped item #12 in slot 9"}));
    AvCharSheathe(5, 1);
    AvCharSheathe(5, 4);
    Frame();
    EXPECT_EQ(composite->slots[1], 0u);
    EXPECT_EQ(composite->slots[4], 0u);
    EXPECT_EQ(composite->slots[0], 10u);
    EXPECT_EQ(view->m_stance, 2u);  // the sword alone
}

// An override form shows another definition's creature holding the view's weapons; its
// clearing shows the own composite again.
TEST_F(AvCharBuildTest, AnOverrideFormHoldsTheWeaponsUntilCleared) {
    FakeAvLinkReset();
    g_fakeAvItems = {{10, 2}, {11, 24}};
    AvChar* view = Make(5);
    AvCharEquip(5, 0, 10);
    AvCharEquip(5, 1, 11);
    Frame();
    FakeAvComposite* own = FakeAvCompositeOf(view->m_composite);
    view->AddLinkObject(AV_LINK_AURA, 1, PROP_FILE, 1.0f, 0);
    view->PlayAnimation(6);

    AvCharSetOverrideForm(5, 0x20000042);
    ASSERT_NE(view->m_overrideComposite, nullptr);
    FakeAvComposite* form = FakeAvCompositeOf(view->m_overrideComposite);
    EXPECT_EQ(form->classId, 0x20000042u);
    EXPECT_EQ(form->slots[0], 10u);
    EXPECT_EQ(form->slots[1], 11u);
    EXPECT_EQ(FakeAvCompositeScript(view->m_model), &form->model->script);
    EXPECT_NE(view->m_overrideAnimSet, nullptr);
    EXPECT_EQ(view->m_overrideDefinition, 0x20000042u);
    EXPECT_EQ(view->m_linkObjects.Head(), nullptr);
    EXPECT_EQ(view->m_animation, view->DefaultIdle());  // the form has no animation 15
    AvCharSheathe(5, 1);
    Frame();
    EXPECT_EQ(form->slots[1], 0u);
    EXPECT_EQ(own->slots[1], 0u);

    AvCharClearOverrideForm(5);
    EXPECT_EQ(view->m_overrideComposite, nullptr);
    EXPECT_EQ(view->m_overrideAnimSet, nullptr);
    EXPECT_EQ(view->m_overrideDefinition, 0u);
    EXPECT_EQ(FakeAvCompositeScript(view->m_model), &own->model->script);
    EXPECT_EQ(FakeAvLiveComposites(), 1);
    AvCharClearOverrideForm(5);  // none set: nothing changes
    EXPECT_EQ(FakeAvCompositeScript(view->m_model), &own->model->script);
}

TEST_F(AvCharBuildTest, ADetailLevelChangeKeepsTheNineSlotItemsAndPlays6) {
    FakeAvLinkReset();
    g_fakeAv.mapType = 0;
    AvMapInit();
    AvChar* view = Make(7, 1000, 0, 8);
    ASSERT_EQ(FakeAvCompositeOf(view->m_composite)->resolution, 1u);
    for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot) CpsSetSlotItem(view->m_composite, slot, 100 + slot, 0);
    view->AddLinkObject(AV_LINK_AURA, 1, PROP_FILE, 1.0f, 0);
    view->AddLinkObject(AV_LINK_PERMANENT, 1, PROP_FILE, 1.0f, 0);
    const int composites = FakeAvLiveComposites();

    g_fakeAv.mapType = 1;
    AvMapInit();
    TimeTestSetProcessMs(true, 100007);  // a tick no view has looked at its level in
    Frame();
    FakeAvComposite* rebuilt = FakeAvCompositeOf(view->m_composite);
    EXPECT_EQ(rebuilt->resolution, 0u);
    EXPECT_EQ(view->m_detailLevel, 0u);
    for (uint32_t slot = 0; slot < AV_CHAR_SLOTS; ++slot) EXPECT_EQ(rebuilt->slots[slot], 100 + slot) << slot;
    EXPECT_EQ(view->m_animation, 6u);
    EXPECT_EQ(FakeAvLiveComposites(), composites);  // the old one went
    ASSERT_NE(view->m_linkObjects.Head(), nullptr);
    EXPECT_EQ(view->m_linkObjects.Head()->type, AV_LINK_PERMANENT);
    EXPECT_EQ(view->m_linkObjects.Head(), view->m_linkObjects.Tail());

    TimeTestSetProcessMs(true, 100008);
    Frame();  // the level holds: no second rebuild
    EXPECT_EQ(FakeAvCompositeOf(view->m_composite), rebuilt);
}

}  // namespace

namespace {

// Under the surface is the greater z; more than 24 units under is deep.
TEST_F(AvCharBuildTest, WaterFlagsFollowTheDepth) {
    FakeAvLinkReset();
    AvChar* view = Make(5);
    Frame();
    const float z = view->m_pos[2];
    const struct {
        float below;  // z minus the level
        uint32_t flags;
    } cases[] = {{-5, 0}, {10, AV_CHAR_IN_WATER}, {30, AV_CHAR_IN_WATER | AV_CHAR_DEEP_WATER}, {24, AV_CHAR_IN_WATER},
                 {-1, 0}};
    for (const auto& c : cases) {
        g_fakeAvLink.waterLevel = z - c.below;
        Frame();
        EXPECT_EQ(view->m_viewFlags & (AV_CHAR_IN_WATER | AV_CHAR_DEEP_WATER), c.flags) << c.below;
    }
}

}  // namespace
