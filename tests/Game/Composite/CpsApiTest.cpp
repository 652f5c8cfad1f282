// The composite handles over creature composites built from missing art (the model engine's
// placeholder), with the character and item clients faked: equipment through the handle, an
// item refreshed wherever it is worn, and a creature's composite part ids.
#include <gtest/gtest.h>

#include <cstring>

#include "Base/Rtl/Log.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsMonster.h"
#include "Game/Const/ConstItemColor.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

// No file has this id, so the model engine supplies its placeholder and the composite can be built
// without art.
constexpr uint32_t MISSING_SKELETON = 0x7FFF0001;
constexpr uint32_t ARCHIVE_FILE = 0x1620;  // a texture of the test archive
const float s_origin[3] = {};

class CpsApiTest : public ::testing::Test {
protected:
    // Replacing the whole fake removes items and composite ids left by an earlier test. Item 1 has
    // type 0, which is shown on no link, and starts with colour 0x10.
    void SetUp() override {
        g_fakeCpsNeighbours = {};
        g_fakeCpsNeighbours.items[1] = {0x1001, 0, 3, 0x10, 0, ITEM_FLAG_COMPOSITE, 0};
    }
};

TEST_F(CpsApiTest, MonsterHandleCarriesItsModelAndEquipment) {
    HModel model = nullptr;
    float scale = 0.0f;
    uint32_t liveBefore;
    // The live list is shared by the whole process, so the test compares with the count from
    // before the composite was made instead of expecting zero.
    CpsBaseLive(&liveBefore);
    HComposite monster = CpsCreateMonster(MISSING_SKELETON, 0, s_origin, &model, &scale);
    ASSERT_TRUE(monster);
    ASSERT_TRUE(model);
    EXPECT_EQ(scale, 1.0f);
    // This returns a further handle to the same model, which the caller must close. The check
    // compares the objects behind the two handles, because the handles themselves need not be
    // equal.
    HModel again = CpsGetModel(monster);
    EXPECT_EQ(HandleGet(HandleOf(again), HandleKey('m', 'd', 'l', ' ')),
              HandleGet(HandleOf(model), HandleKey('m', 'd', 'l', ' ')));
    HandleClose(HandleOf(again));

    CpsSetSlotItem(monster, 2, 1, 0);
    EXPECT_EQ(CpsGetSlotItem(monster, 2), 1u);
    EXPECT_EQ(CpsGetSlotModel(monster, 2, 0), nullptr);  // an item type without a link
    EXPECT_EQ(CpsGetSlotClassFlags(monster, 2), 0u);

    // The caller's model handle outlives the composite.
    HandleClose(HandleOf(monster));
    uint32_t live;
    CpsBaseLive(&live);
    EXPECT_EQ(live, liveBefore);
    HandleClose(HandleOf(model));
}

TEST_F(CpsApiTest, ARefreshedItemIsRepaintedOnEveryCompositeWearingIt) {
    HComposite a = CpsCreateMonster(MISSING_SKELETON, 0, s_origin, nullptr, nullptr);
    HComposite b = CpsCreateMonster(MISSING_SKELETON, 0, s_origin, nullptr, nullptr);
    CpsSetSlotItem(a, 2, 1, 0);
    CpsSetSlotItem(b, 5, 1, 0);
    // Only the faked item data changes here; the composites keep what they read when the item was
    // put on until CpsRefreshItem reaches them. The item sits in slot 2 of one and slot 5 of the
    // other, so a refresh that looked at one slot or one composite would count fewer than 2.
    g_fakeCpsNeighbours.items[1].color = 0x20;
    CpsRefreshItem(1);
    uint32_t count;
    CIComposite* const* live = CpsBaseLive(&count);
    uint32_t repainted = 0;
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t slot = 0; slot < ITEM_EQUIP_SLOTS; ++slot)
            if (live[i]->m_slotItemId[slot] == 1 && live[i]->GetSlotItemData(slot).color == 0x20) ++repainted;
    EXPECT_EQ(repainted, 2u);
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
}

TEST_F(CpsApiTest, CompositePartIdsStopAtEightWithAMessage) {
    // Reading stops at eight ids, and the message comes with the eighth: 7 available ids are read
    // silently, while 8 and 12 both give eight ids and the message. The ids must keep their order,
    // 100, 101 and so on.
    struct Case {
        uint32_t available, read;
        bool logged;
    } cases[] = {{0, 0, false}, {3, 3, false}, {7, 7, false}, {8, 8, true}, {12, 8, true}};
    for (const Case& c : cases) {
        g_fakeCpsNeighbours.compositeIds.clear();
        for (uint32_t i = 0; i < c.available; ++i) g_fakeCpsNeighbours.compositeIds.push_back(100 + i);
        uint32_t ids[CPS_MONSTER_IDS] = {};
        CLogCapture capture;
        EXPECT_EQ(ICpsMonster::ReadCompositeIds(5, ids), c.read) << c.available;
        for (uint32_t i = 0; i < c.read; ++i) EXPECT_EQ(ids[i], 100 + i);
        EXPECT_EQ(capture.Contains("returned more than 7 composite ids and the model geometry was truncated."),
                  c.logged)
            << c.available;
    }
}

TEST_F(CpsApiTest, SummaryListsTheCompositeItemsOfFiveSlotsInItsOrder) {
    CpsSummary summary;
    // The 0xAB fill shows what the call writes: without a local player the whole summary must come
    // back as zeros.
    std::memset(&summary, 0xAB, sizeof(summary));
    EXPECT_EQ(CpsPlayerGetSummary(nullptr, &summary), 0u);  // no local player
    const CpsSummary zero = {};
    EXPECT_EQ(std::memcmp(&summary, &zero, sizeof(summary)), 0);

    auto& items = g_fakeCpsNeighbours.items;
    items[2] = {0x502, 0, 0, 0x22, 0, ITEM_FLAG_COMPOSITE, 0};  // slot 2: own colour
    items[3] = {0x503, 0, 0, 0x33, 0, 0, 0};                    // slot 3: not a composite item
    items[4] = {0x504, 0, 0, 0x44, 0, ITEM_FLAG_COMPOSITE, 0};  // slot 4: dyed below, no extra
    items[5] = {0x505, 0, 9, 0x55, 0, ITEM_FLAG_COMPOSITE, 0};  // slot 5: dyed below, extra 9
    // slot 6 empty
    HComposite monster = CpsCreateMonster(MISSING_SKELETON, 0, s_origin, nullptr, nullptr);
    CpsSetSlotItem(monster, 2, 2, 0);
    CpsSetSlotItem(monster, 3, 3, 0);
    CpsSetSlotItem(monster, 4, 4, 0x444);
    CpsSetSlotItem(monster, 5, 5, 0x555);
    CpsSetLocalPlayer(monster);
    HandleClose(HandleOf(monster));  // the local player's reference keeps it

    std::memset(&summary, 0xAB, sizeof(summary));
    ASSERT_EQ(CpsPlayerGetSummary(nullptr, &summary), 1u);
    EXPECT_EQ(summary.count, 3u);
    // The entries come from slots 4, 2 and 5, in that order; slot 3 is skipped for its missing
    // composite flag and slot 6 because it is empty. A dye replaces the item's own colour, so slot
    // 4 gives 0x444 instead of 0x44, while undyed slot 2 keeps 0x22. The extra is the item's own
    // if it has one (9); without one it is 43 for the dyed item and 0 for the undyed.
    const uint32_t ids[] = {0x504, 0x502, 0x505}, colors[] = {0x444, 0x22, 0x555}, extras[] = {43, 0, 9};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(summary.ids[i], ids[i]) << i;
        EXPECT_EQ(summary.colors[i], colors[i]) << i;
        EXPECT_EQ(summary.colorExtras[i], extras[i]) << i;
    }
    EXPECT_EQ(summary.ids[3], 0xABABABABu);  // past the count: untouched

    uint32_t live;
    CpsBaseLive(&live);
    CpsShutdown();  // drops the local player, the last reference
    uint32_t after;
    CpsBaseLive(&after);
    EXPECT_EQ(after, live - 1);
    EXPECT_EQ(CpsPlayerGetSummary(nullptr, &summary), 0u);
}

// Links are rebuilt by CpsUpdatePending from files of the test archive (none of them a model,
// so each link model is the model engine's placeholder, 72 units high like the composite's).
TEST_F(CpsApiTest, LinkModelsAreBuiltFromFilesThatExistAndScaledToTheCompositesHeight) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    auto& items = g_fakeCpsNeighbours.items;
    items[10] = {ARCHIVE_FILE, 1, 0, 0, 0, 0, 0};   // one-handed: link 1
    items[11] = {ARCHIVE_FILE, 32, 0, 0, 0, 0, 0};  // two-handed: links 0 and 1
    items[12] = {MISSING_SKELETON, 16, 0, 0, 0, 0, 0};
    // Composite and link model start at the same height, so the plain ratio would equal the
    // composite's scale. The expected values show it held between 0.8 and 1.2: scale 2.0 gives 1.2
    // and 0.5 gives 0.8. Item 12 has no file and so no model, and its linkScale of 0 is never
    // compared.
    struct Case {
        uint32_t item;
        float compositeScale, linkScale;
        bool model0, model1;
    } cases[] = {
        {10, 1.0f, 1.0f, true, true}, {11, 1.0f, 1.0f, true, true},   {10, 2.0f, 1.2f, true, true},
        {10, 0.5f, 0.8f, true, true}, {12, 1.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        HModel model = nullptr;
        HComposite monster = CpsCreateMonster(MISSING_SKELETON, 0, s_origin, &model, nullptr);
        ModelSetScale(model, c.compositeScale);
        CpsSetSlotItem(monster, 0, c.item, 0);
        EXPECT_EQ(CpsGetSlotModel(monster, 0, 0), nullptr);  // built on the next update
        CpsUpdatePending();
        HModel first = CpsGetSlotModel(monster, 0, 0), second = CpsGetSlotModel(monster, 0, 1);
        EXPECT_EQ(first != nullptr, c.model0);
        EXPECT_EQ(second != nullptr, c.model1);
        if (first) {
            EXPECT_FLOAT_EQ(ModelGetScale(first), c.linkScale);
        }
        if (first && second) {
            // Both indexes return a model even for a one-handed item, but then it is one object
            // behind two handles. Only item 11 has two separate objects, so the test has to
            // compare objects.
            CRefObj* a = HandleGet(HandleOf(first), HandleKey('m', 'd', 'l', ' '));
            CRefObj* b = HandleGet(HandleOf(second), HandleKey('m', 'd', 'l', ' '));
            EXPECT_EQ(a != b, c.item == 11);  // a two-handed item has a model on each link
        }
        // Each handle from CpsGetSlotModel belongs to the caller; those that are not null are
        // closed before the item comes off.
        for (HModel link : {first, second})
            if (link) HandleClose(HandleOf(link));

        // Taking the item off empties the links on the next update.
        CpsSetSlotItem(monster, 0, 0, 0);
        CpsUpdatePending();
        EXPECT_EQ(CpsGetSlotModel(monster, 0, 0), nullptr);
        HandleClose(HandleOf(monster));
        HandleClose(HandleOf(model));
    }
}

TEST_F(CpsApiTest, ADyedLinkModelWithoutAnArmorTextureIsReported) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    g_fakeCpsNeighbours.items[10] = {ARCHIVE_FILE, 1, 0, ITEM_COLOR_DEFAULT, 0, 0, 0};  // its own colour
    // The item's own colour is the default, so only the dye can make the colour a custom one: 0
    // leaves it alone and must log nothing, 0x1234 must give the report. The 1620 in the text is
    // ARCHIVE_FILE in hex.
    for (uint32_t dye : {0u, 0x1234u}) {
        HComposite monster = CpsCreateMonster(MISSING_SKELETON, 0, s_origin, nullptr, nullptr);
        CpsSetSlotItem(monster, 0, 10, dye);
        // The capture starts before the update because the link model is built there, not in
        // CpsSetSlotItem.
        CLogCapture capture;
        CpsUpdatePending();
        EXPECT_EQ(capture.Contains("Linked item specifies a custom color but uses a model file 1620that does not "
                                   "define an armor texture."),
                  dye != 0)
            << dye;
        HandleClose(HandleOf(monster));
    }
}

TEST_F(CpsApiTest, AHueShiftOnAModelWithoutASkinSlotIsReported) {
    const uint32_t ids[] = {0x7FFF0002};
    // The two tints differ only in their low bits. With those at zero there is no hue shift and
    // nothing is logged; 0x10 is a shift that the placeholder model cannot show.
    for (uint32_t tint : {0x64000000u, 0x64000010u}) {
        // Class 77 and the skeleton's file id reappear in the expected message. The source points
        // to the ids array and gives its length, 1, so the array has to stay alive during the
        // call.
        CpsMonsterSource source = {77, tint, MISSING_SKELETON, 0, CPS_RECORD_COMPOSITE_DATA, 0, ids, 1};
        CLogCapture capture;
        HModel model = ICpsMonster::CreateModel(source, s_origin);
        ASSERT_TRUE(model);
        EXPECT_EQ(capture.Contains("Monster class 77 specifies a hue shift but model does not use "
                                   "MODEL_TEX_BLITID_SKIN.  FileId=7fff0001."),
                  tint != 0x64000000u)
            << std::hex << tint;
        // CreateModel is called without a composite here, so the test holds the returned handle
        // itself and must close it.
        HandleClose(HandleOf(model));
    }
}

}  // namespace
