/*
 * Checks the standing rule over a table of players, then the page that applies it. The page takes
 * its faction from the offer record and the player, guild and points from g_fakeVn, and allows a
 * donation once the standing permits it and the typed name matches. Results and the loss of the
 * guild arrive as broadcasts, and the donation itself is read from the call log.
 */
#include "Game/Ui/Game/Vendor/VnGuildAdjustFaction.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The guild faction adjustment page: the standing by the points, the leaning and the guild,
// the confirmation by the typed name, and the donation's round trip.

namespace {

// Reads the text as its id and arguments, which lets a test check both; a control without text
// gives an empty string.
std::string MarkedUpCodedText(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
}

class VnGuildAdjustFactionTest : public testing::Test {
protected:
    // Defaults for a player who may donate; a test changes the fields it needs before Open, or
    // broadcasts after a later change.
    void SetUp() override {
        g_fakeVn.playerName = u"Mira Stoneward";
        g_fakeVn.guildId = 3;
        g_fakeVn.allianceFaction = 0;
        g_fakeVn.stats[1] = 5000;
    }
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
    }
    void Open() {
        m_page = FrameCreate(0, 0, 4, VnGuildAdjustFactionProc, &m_record, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // The notification is sent by hand after the text is set, so that the page hears of the change
    // as it would from typing.
    void Type(const char16_t* text) {
        const uint32_t edit = FrameGetChild(Child(VN_FACTION_CHILD_BOX), VN_FACTION_BOX_CHILD_EDIT);
        CtlEditSetText(edit, text);
        FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    }
    bool CanDonate() const { return FrameIsEnabled(Child(VN_FACTION_CHILD_DONATE)); }
    void Donate() { FrameNotifyParent(Child(VN_FACTION_CHILD_DONATE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }

    VnTestKit m_k;
    // The last field is the faction, which comes back as the first argument of DonateFaction.
    VnGuildFactionRecord m_record{CHAR_TRANSACTION_GUILD_ADJUST_FACTION, 9, 0, 1, 0};
    uint32_t m_page = 0;
};

}  // namespace

TEST(VnGuildFactionRules, StandingByPointsLeaningAndGuild) {
    const struct {
        uint32_t faction;
        bool inGuild;
        uint32_t leaning, alliance, points;
        uint32_t text;
        bool eligible, canDonate;
    } cases[] = {
        {0, true, 0, 0, 2499, 1014, true, false},   // poor
        {0, true, 0, 0, 2500, 1016, true, false},   // short
        {0, true, 0, 0, 4999, 1016, true, false},
        {0, true, 0, 0, 5000, 1011, true, true},    // rich
        {1, true, 4, 1, 5000, 31190, true, true},   // equal stats lean both ways
        {0, true, 4, 0, 5000, 1011, true, true},
        {0, true, 1, 0, 9000, 1013, false, false},  // leaning to the other faction
        {0, false, 0, 4, 9000, 1017, false, false}, // no guild
        {1, true, 1, 0, 9000, 31193, false, false}, // the alliance is the other faction's
    };
    // Points count only for an eligible player: up to 2499 is poor, 2500 to 4999 short, and 5000
    // enough. The 9000 points of the last three rows help nobody who leans the other way, has no
    // guild or sits in the wrong alliance.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.faction) + "/" + std::to_string(c.points));
        const VnFactionStanding s = VnGuildFactionStanding(c.faction, c.inGuild, c.leaning, c.alliance, c.points);
        EXPECT_EQ(s.statusText, c.text);
        EXPECT_EQ(s.eligible, c.eligible);
        EXPECT_EQ(s.canDonate, c.canDonate);
    }
    // Only factions 0 and 1 appear in the table above; an offer naming 2 must be refused.
    const VnGuildFactionRecord other = {CHAR_TRANSACTION_GUILD_ADJUST_FACTION, 9, 0, 1, 2};
    EXPECT_FALSE(VnGuildFactionOfferValid(&other));
}

TEST_F(VnGuildAdjustFactionTest, TheTypedNameMustBeThePlayersExactly) {
    Open();
    EXPECT_TRUE(FrameIsShown(Child(VN_FACTION_CHILD_BOX)));
    EXPECT_FALSE(CanDonate());
    // The edit box writes names as names are written (capitals and blanks); the comparison
    // takes the rest character by character.
    for (const char16_t* wrong : {u"Mara Stoneward", u"Mira Stonewar", u"Mira Stonewards"}) {
        // One name differs by a letter, one is a letter short and one a letter long. A comparison
        // that stopped at the shorter length would accept the last two.
        Type(wrong);
        EXPECT_FALSE(CanDonate());
    }
    Type(u"Mira Stoneward");
    EXPECT_TRUE(CanDonate());
    Donate();
    EXPECT_EQ(CallLogText(CallLogTake()), "DonateFaction(0,5000)\n");
    EXPECT_FALSE(CanDonate());
    // The box is locked along with the button, so the confirmed name cannot be edited while the
    // request is out.
    EXPECT_FALSE(FrameIsEnabled(Child(VN_FACTION_CHILD_BOX)));
    Donate();  // pending
    EXPECT_EQ(CallLogText(CallLogTake()), "");
    const uint32_t failure[2] = {CHAR_TRANSACTION_GUILD_ADJUST_FACTION, 9};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",5,1087{},modeless)\n");
    // The typed name survives the failure, so the donation is open again without retyping.
    EXPECT_TRUE(CanDonate());
}

TEST_F(VnGuildAdjustFactionTest, LeavingTheGuildShowsNoGuild) {
    // A name that looks like markup must be shown as plain text.
    g_fakeVn.allianceLeader = u"<b>Lanterns";
    Open();
    EXPECT_TRUE(FrameIsShown(Child(VN_FACTION_CHILD_HEADER)));
    // Each quote mark carries the length of the name after it, 14 and 11 characters, so the bold
    // tag in the leader's name counts as text.
    EXPECT_EQ(MarkedUpCodedText(Child(VN_FACTION_CHILD_STATUS)),
              "1011{0,5000,5000,\"<quote=14>Mira Stoneward\",\"<quote=11><b>Lanterns\"}");
    g_fakeVn.guildId = 0;
    FrameBroadcastMsg(UI_MSG_VENDOR_GUILD_LEFT, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(Child(VN_FACTION_CHILD_HEADER)));
    EXPECT_FALSE(FrameIsShown(Child(VN_FACTION_CHILD_BOX)));
    EXPECT_FALSE(FrameIsShown(Child(VN_FACTION_CHILD_DONATE)));
    // Only the id is compared: 1017 is the no-guild text from the standing table.
    EXPECT_EQ(MarkedUpCodedText(Child(VN_FACTION_CHILD_STATUS)).substr(0, 5), "1017{");
}
