// Item views: hidden until their dropper launches them, landing with glint and drop sound,
// the pick-up handshake, and what a cinematic still shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvTestWorld.h"
#include "Game/Item/ItemData.h"
#include "support/fakes/FakeAvCharNeighbours.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvSound.h"
#include "support/FrameHarnessText.h"

namespace {

constexpr uint32_t DROPPER = 5, PICKER = 6, ITEM_AGENT = 20, ITEM = 70;

class AvItemTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvGhostReset();
        FakeAvSoundReset();
        g_fakeAvItemName = {};
        g_fakeAvItems = {{ITEM, 2}, {ITEM + 1, 6}, {ITEM + 2, 7}};
        g_fakeAvItemFlags = {{ITEM, 0}};
        AddAgent(DROPPER, 0, 0);
        AddAgent(PICKER, 50, 0);
        AvCharCreate(DROPPER, 0x20000001);
        AvCharCreate(PICKER, 0x20000001);
    }
    void TearDown() override {
        CAvTest::TearDown();
        g_fakeAvItems.clear();
        g_fakeAvItemFlags.clear();
    }
    CItemData* Make(uint32_t agent = ITEM_AGENT, uint32_t item = ITEM) {
        AddAgent(agent, 10, 10);
        AvItemCreate(agent, item);
        return (CItemData*)AvFindItem(agent);
    }
    // The drop and pick-up sounds played since the last call.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const std::string& line : FakeAvSoundTake())
            if (line.rfind("Play3d #", 0) == 0) out.push_back(line.substr(7, line.find(' ', 7) - 7));
        return out;
    }
};

// An item its dropper will throw waits hidden; launched with an arc whose model has no
// sequence 0, it lands at once with its glint and the drop sound of its type.
TEST_F(AvItemTest, AThrownItemWaitsForItsLaunchAndLandsAtOnceWithoutAnArc) {
    AvItemThrow(DROPPER, ITEM_AGENT);
    CItemData* view = Make();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->m_flags & AV_ITEM_LANDED);
    EXPECT_EQ(view->m_glint, nullptr);
    EXPECT_TRUE(Sounds().empty());
    Array<HModel> drawn;
    EXPECT_EQ(view->Animate(0, 0.1f, &drawn), 0);
    view->Launch(1);
    EXPECT_TRUE(view->m_flags & AV_ITEM_LANDED);
    EXPECT_EQ(view->m_arc, nullptr);
    ASSERT_NE(view->m_glint, nullptr);
    char16_t glint[3];
    MakeArchiveFilePath(AV_ITEM_GLINT_FILE, glint);
    EXPECT_EQ(FakeAvLinkModelOf(view->m_glint)->path, std::u16string(glint, 2));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"#91612"});  // type 2
}

// A dropper without a view could never launch its item: it lands where it lies.
TEST_F(AvItemTest, AnItemThrownByNoViewLandsAtOnce) {
    AvItemThrow(99, ITEM_AGENT);
    CItemData* view = Make();
    EXPECT_TRUE(view->m_flags & AV_ITEM_LANDED);
}

// The pick-up holds the view; removing it meanwhile is ignored. Only the focus agent's own
// pick-up plays the pick-up sound and tells the interface.
TEST_F(AvItemTest, PickUpsHoldTheViewAndOnlyTheFocusAgentsAreHeard) {
    AvSetFocus(DROPPER);
    for (uint32_t picker : {PICKER, DROPPER}) {
        SCOPED_TRACE(picker);
        CItemData* view = Make();
        Sounds();
        FakeAvTakeNotes();
        AvItemPickedBy(ITEM_AGENT, picker);
        EXPECT_TRUE(view->m_flags & AV_ITEM_PICKING_UP);
        AvItemRemove(ITEM_AGENT);
        ASSERT_EQ(AvFindItem(ITEM_AGENT), view);
        float weight;
        EXPECT_EQ(view->MatchFilter(AV_TYPE_ITEM, &weight), 0);
        AvItemCompletePickups(picker);
        EXPECT_EQ(AvFindItem(ITEM_AGENT), nullptr);
        std::vector<FakeAvNote> notes = FakeAvTakeNotes();
        bool told = std::any_of(notes.begin(), notes.end(), [](const FakeAvNote& n) {
            return n.id == AV_NOTIFY_ITEM_PICKED && n.agent == ITEM;
        });
        EXPECT_EQ(told, picker == DROPPER);
        EXPECT_EQ(Sounds(), picker == DROPPER ? std::vector<std::string>{"#91613"} : std::vector<std::string>{});
        FakeAgentRemove(ITEM_AGENT);
    }
}

// The picker's pick-up point (its trigger) completes the pick-up.
TEST_F(AvItemTest, ThePickersPickUpPointCompletesThePickUp) {
    Make();
    AvItemPickedBy(ITEM_AGENT, PICKER);
    AvCharFind(PICKER)->AddTrigger(0.1f, AV_TRIG_PICK_UP, 0, 0);
    ASSERT_NE(AvFindItem(ITEM_AGENT), nullptr);
    AvUpdate(0.2f);
    EXPECT_EQ(AvFindItem(ITEM_AGENT), nullptr);
}

// During a cinematic only items of types 6 and 21 are drawn.
TEST_F(AvItemTest, ACinematicDrawsOnlyItsPropItems) {
    CItemData* plain = Make(ITEM_AGENT, ITEM);
    CItemData* prop = Make(ITEM_AGENT + 1, ITEM + 1);
    AvManagerSetModeBits(AV_MODE_FULL_OPACITY);
    Array<HModel> drawn;
    EXPECT_EQ(plain->Animate(0, 0.1f, &drawn), 0);
    EXPECT_EQ(prop->Animate(0, 0.1f, &drawn), 1);
    AvManagerClearModeBits(AV_MODE_FULL_OPACITY);
    EXPECT_EQ(plain->Animate(0, 0.1f, &drawn), 1);
    for (uint32_t i = 0; i < drawn.Count(); ++i) HandleClose(HandleOf(drawn[i]));
}

// A plain item without a file from the server has no model instead of ending the program.
TEST_F(AvItemTest, APlainItemWithoutAFileHasNoModel) {
    CItemData* view = Make();
    EXPECT_EQ(view->m_model, nullptr);
    EXPECT_TRUE(view->m_flags & AV_ITEM_LANDED);
}

// The label: the name, grey with the other name flags when the item is reserved for somebody
// else, and beside it the short form and, for an owner who is a character in the world, whom
// it is reserved for (the owner sees that line too).
TEST_F(AvItemTest, TheLabelNamesWhomAReservedItemIsFor) {
    constexpr uint32_t CREATURE = 30, GONE = 40;  // an agent of another definition; none
    AgentRegisterDef(2, AvTestFactory);
    FakeAgentAdd(CREATURE, 2, 0, {0, 0, 0, 0});
    const struct {
        uint32_t owner;
        bool shortName;
        const char* name;
        uint32_t color;
        const char* secondary;
    } cases[] = {
        {0, true, "7001{70,255}", 0, "7002{70,255}"},
        {DROPPER, true, "7001{70,255}", 0, "7002{70,255}+2502{7003{5}}"},
        {PICKER, true, "7001{70,254}", 0xFF808080, "7002{70,255}+2502{7003{6}}"},
        {PICKER, false, "7001{70,254}", 0xFF808080, "2502{7003{6}}"},
        {CREATURE, true, "7001{70,254}", 0xFF808080, "7002{70,255}"},
        {GONE, true, "7001{70,255}", 0, "7002{70,255}"},
    };
    AvSetFocus(DROPPER);
    CItemData* view = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner << " " << c.shortName);
        g_fakeAvItemName.shortName = c.shortName;
        view->SetOwner(c.owner);
        IAgentView::NameText name, secondary;
        view->GetNameText(&name, &secondary);
        EXPECT_EQ(FrameTestReadableText(name.text), c.name);
        EXPECT_EQ(name.kind, 1u);
        EXPECT_EQ(name.fullColor, c.color);
        EXPECT_EQ(name.compactColor, c.color);
        EXPECT_EQ(FrameTestReadableText(secondary.text), c.secondary);
        EXPECT_EQ(secondary.kind, 0u);
        EXPECT_EQ(secondary.fullColor, 0u);
    }
    // The owner that left the world is forgotten with that label: its id, should it come
    // back, reserves nothing.
    EXPECT_EQ(view->m_owner, 0u);
}

// Until the item client has the item and its details there are no names to show, and
// asking for them would be fatal: the label stays empty.
TEST_F(AvItemTest, NoLabelBeforeTheItemsDetails) {
    CItemData* view = Make();
    const struct {
        bool known, detailed;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        if (!c.known) g_fakeAvItems.clear();
        g_fakeAvItemName.detailed = c.detailed;
        IAgentView::NameText name = {u"old", 1, 1, 1, 1}, secondary = {u"old", 1, 1, 1, 1};
        view->GetNameText(&name, &secondary);
        EXPECT_EQ(name.text, nullptr) << c.known;
        EXPECT_EQ(name.kind, 0u);
        EXPECT_EQ(secondary.text, nullptr) << c.known;
    }
}

}  // namespace
