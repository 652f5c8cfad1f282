// Which animation a completion plays, and the rewards' blurb. Region, medal and flags come
// from the server: a value the table has no animation for plays the plain quest's and is
// logged, never fatal.
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Game/GmQuestComplete.h"

namespace {

constexpr uint32_t FILE_CHALLENGE = 301094, FILE_HARD = 293044, FILE_REGION_2 = 175190, FILE_REGIONS_4_5 = 229493,
                   FILE_NON_MEDAL = 9179;
constexpr uint32_t SEQ_VALUES = 0xD08981E2;
constexpr uint32_t SEQ_GOLD = 0x3000A470, SEQ_SILVER = 0x36375250, SEQ_BRONZE_HARD = 0xEED59343,
                   SEQ_BRONZE = 0x31E4DA33;
// SEQ_BOTH and SEQ_PRIMARY have the same values as SEQ_SILVER and SEQ_BRONZE_HARD, but a change to
// one name does not reach the other.
constexpr uint32_t SEQ_BOTH = 0x36375250, SEQ_PRIMARY = 0xEED59343, SEQ_SECONDARY = 0xEFFC3528,
                   SEQ_PRIMARY_AFTER_SECONDARY = 0xCB8A2E7F, SEQ_SECONDARY_AFTER_PRIMARY = 0xB23844D1;
constexpr uint32_t MEDALS = 4;  // 1 to 3 are won

constexpr uint32_t TEXT_NOTHING = 3, TEXT_LINE_BREAK = 2, TEXT_SIMPLE_A = 1237, TEXT_SIMPLE_AB = 61802,
                   TEXT_SIMPLE_AC = 64899, TEXT_SIMPLE_ABC = 61803, TEXT_MEDALS = 33631, TEXT_MEDAL_LINE = 33630;

// Every refused case returns through here, so the log entry, the flag and the plain animation stay
// together.
GmQuestCompleteAnim Plain(bool* fallback, const char* why, uint32_t value) {
    LogMsgA(LOG_ERROR, "GmQuestComplete: %s (%u); the plain quest animation plays", why, value);
    *fallback = true;
    return {GM_QUEST_COMPLETE_PLAIN_FILE, GM_QUEST_COMPLETE_PLAIN_SEQUENCE};
}

// The medal picks the sequence; hard mode or the region picks the file. Medal 1 in region 4 gives
// FILE_REGIONS_4_5 with SEQ_BRONZE, and in hard mode FILE_HARD with SEQ_BRONZE_HARD.
GmQuestCompleteAnim Medal(uint32_t medal, uint32_t region, bool hardMode, bool* fallback) {
    if (!medal || medal >= MEDALS) return Plain(fallback, "a mission medal the display has no animation for", medal);
    // Checked in hard mode too, although the region does not choose the file there. With no
    // current mission the region reads 0xFFFFFFFF and ends here.
    if (region != 2 && region != 4 && region != 5)
        return Plain(fallback, "a medal in a region the display has no animation for", region);
    const uint32_t sequence = medal == 3 ? SEQ_GOLD : medal == 2 ? SEQ_SILVER : hardMode ? SEQ_BRONZE_HARD : SEQ_BRONZE;
    if (hardMode) return {FILE_HARD, sequence};
    return {region == 2 ? FILE_REGION_2 : FILE_REGIONS_4_5, sequence};
}

GmQuestCompleteAnim NonMedal(uint32_t region, bool hardMode, uint32_t held, uint32_t gained, bool* fallback) {
    if (region > 1) return Plain(fallback, "a mission without medal in a region the display has no animation for", region);
    const uint32_t both = COMPLETION_FLAG_PRIMARY | COMPLETION_FLAG_SECONDARY;
    if (hardMode) {
        // Hard mode asks what is complete in all, not what is new: held 1 with gained 2 gives 3
        // and SEQ_BOTH. Other bits are masked off.
        const uint32_t f = (held | gained) & both;
        if (!f) return Plain(fallback, "a hard-mode completion without objective flags", held | gained);
        return {FILE_HARD, f == both ? SEQ_BOTH : f == COMPLETION_FLAG_PRIMARY ? SEQ_PRIMARY : SEQ_SECONDARY};
    }
    // In normal mode held only tells whether the other objective came before. Primary is tested
    // first, so gained 3 with nothing held plays SEQ_PRIMARY; gained 1 with held 2 plays
    // SEQ_PRIMARY_AFTER_SECONDARY.
    if (gained & COMPLETION_FLAG_PRIMARY)
        return {FILE_NON_MEDAL, (held & COMPLETION_FLAG_SECONDARY) ? SEQ_PRIMARY_AFTER_SECONDARY : SEQ_PRIMARY};
    if (gained & COMPLETION_FLAG_SECONDARY)
        return {FILE_NON_MEDAL, (held & COMPLETION_FLAG_PRIMARY) ? SEQ_SECONDARY_AFTER_PRIMARY : SEQ_SECONDARY};
    return Plain(fallback, "a completion that gained no objective", gained);
}

}  // namespace

GmQuestCompleteAnim GmQuestCompleteChoose(uint32_t msgId, uint32_t medal, uint32_t region, bool hardMode,
                                          uint32_t held, uint32_t gained, bool* fallback) {
    *fallback = false;
    switch (msgId) {
        case UI_MSG_QUEST_COMPLETE_CHALLENGE: return {FILE_CHALLENGE, GM_QUEST_COMPLETE_PLAIN_SEQUENCE};
        case UI_MSG_QUEST_COMPLETE_QUEST: return {GM_QUEST_COMPLETE_PLAIN_FILE, GM_QUEST_COMPLETE_PLAIN_SEQUENCE};
        case UI_MSG_QUEST_COMPLETE_MISSION_VALUES: return {FILE_HARD, SEQ_VALUES};
        case UI_MSG_QUEST_COMPLETE_MISSION_MEDAL: return Medal(medal, region, hardMode, fallback);
        case UI_MSG_QUEST_COMPLETE_MISSION_NON_MEDAL: return NonMedal(region, hardMode, held, gained, fallback);
        default: return Plain(fallback, "not a completion notification", msgId);
    }
}

bool GmQuestCompleteRewardsBlurb(const GmQuestCompleteReward* rewards, uint32_t count, Array<char16_t>* out) {
    out->SetCount(0);
    if (!count) return true;
    // The whole list is checked before anything is written, so a refusal leaves out empty. Kinds 1
    // and 4 together fail at the second entry, since a simple reward needs a count of 1.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = rewards[i].kind;
        if (!kind || kind > GM_QUEST_COMPLETE_REWARD_SIMPLE || (kind == GM_QUEST_COMPLETE_REWARD_SIMPLE && count > 1))
            return false;
    }
    const GmQuestCompleteReward& first = rewards[0];
    if (first.kind == GM_QUEST_COMPLETE_REWARD_SIMPLE) {
        const uint32_t a = first.a, b = first.b, c = first.c;
        // A zero a gives TEXT_NOTHING whatever b and c hold. Otherwise a zero b or c is left out
        // of the text: a 500, b 0, c 2 takes TEXT_SIMPLE_AC.
        if (!a) TextCodeToBuffer(out, TEXT_NOTHING);
        else if (b && c)
            TextCodeFormatToBuffer(out, TEXT_SIMPLE_ABC, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM2, b, TEXT_PARAM_NUM3, c,
                                   TEXT_PARAM_END);
        else if (b) TextCodeFormatToBuffer(out, TEXT_SIMPLE_AB, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM2, b, TEXT_PARAM_END);
        else if (c) TextCodeFormatToBuffer(out, TEXT_SIMPLE_AC, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM2, c, TEXT_PARAM_END);
        else TextCodeFormatToBuffer(out, TEXT_SIMPLE_A, TEXT_PARAM_NUM1, a, TEXT_PARAM_END);
        return true;
    }
    // One heading, then a line break before each medal line: two medals make heading, break, line,
    // break, line.
    TextCodeToBuffer(out, TEXT_MEDALS);
    for (uint32_t i = 0; i < count; ++i) {
        const GmQuestCompleteReward& r = rewards[i];
        TextAppend(out, TEXT_LINE_BREAK);
        // The kind is 1 to 3 here: the check above refused the rest, and a lone simple reward has
        // already returned.
        TextAppendFormat(out, TEXT_MEDAL_LINE, TEXT_PARAM_NUM1, r.a, TEXT_PARAM_NUM2, r.b, TEXT_PARAM_NUM3, r.c,
                         TEXT_PARAM_CODED1, TextCode(ConstCharGetMissionMedalName(r.kind)), TEXT_PARAM_END);
    }
    return true;
}
