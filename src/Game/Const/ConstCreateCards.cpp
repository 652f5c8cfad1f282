// Authored: the string files' ids of the creation cards' titles. The ids are the project's own
// (the tables are described but not listed); chapters and professions keep their order.
#include "Base/Rtl/Err.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstCreate.h"

namespace {

constexpr uint32_t CHAPTER_CARD_TEXT[4] = {0, 433, 434, 31548};
constexpr uint32_t PROFESSION_CARD_TEXT[CHAR_PROFESSIONS] = {0, 435, 436, 437, 438, 439, 440, 441, 442, 31549, 31550};

}  // namespace

uint32_t ConstChapterGetCardText(uint32_t chapter) {
    ASSERT_TEXT(chapter && chapter < 4, "chapter && chapter < arrsize(s_chapterCardText)");
    return CHAPTER_CARD_TEXT[chapter];
}

uint32_t ConstCharGetProfessionCardText(uint32_t profession) {
    ASSERT_TEXT(profession && profession < CHAR_PROFESSIONS, "index < arrsize(s_professionCardText)");
    return PROFESSION_CARD_TEXT[profession];
}
