// The harness pieces that later UI tests lean on: coded text shown as "id{params}", and
// sound on the mute device.
#include "support/FrameHarnessText.h"

#include <gtest/gtest.h>

#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "support/FrameHarnessSound.h"

namespace {

constexpr char16_t V(uint32_t digit) { return (char16_t)(WORD_VALUE_BASE + digit); }
constexpr char16_t MORE(uint32_t digit) { return (char16_t)(WORD_BIT_MORE | (WORD_VALUE_BASE + digit)); }
constexpr char16_t P(uint32_t type) { return (char16_t)(WORD_VALUE_BASE + type); }

struct ReadableCase {
    std::u16string coded;  // without its TERM_FINAL
    const char* want;
};

}  // namespace

TEST(FrameHarness, CodedTextReadsAsIdAndParams) {
    const ReadableCase cases[] = {
        {{V(12)}, "12{}"},
        {{V(12), P(TEXT_PARAM_NUM1), V(5), P(TEXT_PARAM_NUM2), MORE(1), V(7488)}, "12{5,40000}"},
        {{V(3), P(TEXT_PARAM_STR1), u'h', u'i', TERM_INTERMEDIATE}, "3{\"hi\"}"},
        {{V(3), P(TEXT_PARAM_CODED1), V(7), P(TEXT_PARAM_NUM1), V(1), TERM_INTERMEDIATE}, "3{7{1}}"},
        {{V(3), CONCAT_LITERAL, u'x', TERM_INTERMEDIATE, CONCAT_CODED, V(4)}, "3{}+\"x\"+4{}"},
        {{V(3), MORE(2), V(9)}, "3{}"},                 // the string key is not shown
        {{V(3), P(TEXT_PARAM_CODED1), V(7)}, "<bad>"},  // the nested string never ends
        {{5}, "<bad>"},
        {{V(3), P(TEXT_PARAM_STR1), u'h'}, "<bad>"},
    };
    for (const ReadableCase& c : cases) {
        SCOPED_TRACE(c.want);
        std::u16string coded = c.coded;
        coded += TERM_FINAL;
        EXPECT_EQ(FrameTestReadableText(coded.c_str()), c.want);
    }
}

TEST(FrameHarness, SoundRunsOnTheMuteDevice) {
    {
        CFrameSound sound;
        EXPECT_FALSE(SndIsNullDevice());
        EXPECT_STREQ(SndGetDeviceLabel(), "mute");
        sound.Take();
    }
    CFrameSound again;  // a second test in the same process starts it afresh
    EXPECT_FALSE(SndIsNullDevice());
}
