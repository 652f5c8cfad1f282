/*
 * Holds the constant tables that describe the fields of each cinematic statement. A statement code
 * indexes STATEMENTS, which gives a descriptor: an array of field entries, each two numbers and a
 * kind, closed by END. CiCommandGetStatement is the way in from outside, and codes with the same
 * layout share one descriptor. Nothing here changes at run time, so the pointers handed out stay
 * valid and have no owner to free them.
 */
#include "Game/Cinematic/CiCommand.h"

#include "Base/Rtl/Err.h"

// Descriptors shared by several codes are named after all of them (S_10_11_82_85). The four
// header fields open every descriptor but those of codes 8 and 9, which define positions and
// carry no key, track or time. Kind 4 marks the four bytes of a sound's file id.

namespace {

constexpr uint32_t K8 = CI_COMMAND_KIND_U8;
constexpr uint32_t K16 = CI_COMMAND_KIND_U16;
constexpr uint32_t K32 = CI_COMMAND_KIND_U32;
constexpr uint32_t KTEXT = CI_COMMAND_KIND_TEXT;
constexpr uint32_t KFILE = CI_COMMAND_KIND_FILE;
// A descriptor carries no length, so this entry is the only mark of where it stops; one without it
// would be read on into whatever follows.
constexpr CiCommandField END = {CI_COMMAND_TARGET_END, CI_COMMAND_TARGET_END, CI_COMMAND_KIND_END};

// clang-format off
const CiCommandField S_1_27_54[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, END};
// The same as S_9 but for one more 32-bit field, {6, 22}.
const CiCommandField S_8[] = {{0, 0, K8}, {3, 19, K8}, {4, 20, K32}, {5, 21, K32}, {6, 22, K32}, END};
const CiCommandField S_9[] = {{0, 0, K8}, {3, 19, K8}, {4, 20, K32}, {5, 21, K32}, END};
// The header's entries run 0, 23, 1, 2, so a descriptor is not sorted by number and cannot be
// searched as if it were.
const CiCommandField S_10_11_82_85[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K16}, END};
const CiCommandField S_12[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K16}, {4, 17, K8}, END};
const CiCommandField S_13[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K8}, {4, 17, K8}, {5, 18, K16}, END};
// The second number does not fix the kind: 16 is a file id here, 32 bits in S_1_27_54, 16 bits in
// S_10_11_82_85 and text in S_34. The kind has to be read from the entry itself.
const CiCommandField S_14_16_18[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, KFILE}, {4, 17, K8}, END};
// The layout of S_14_16_18 with a 32-bit field put in front, which moves the file id from {3, 16}
// to {4, 17} and the byte after it to {5, 18}.
const CiCommandField S_15_17_19[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, KFILE}, {5, 18, K8}, END};
const CiCommandField S_20[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K16}, {4, 17, K16}, {5, 18, K16}, END};
const CiCommandField S_21[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K8}, {4, 17, K32}, END};
const CiCommandField S_22[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K8}, {4, 17, K8}, {5, 18, K32}, END};
// The first number follows the place in the statement, while the second can be shared between
// statements: 10 is reached from {6, 10} here and from {3, 10} in S_24, just as 12 is in S_25 and
// S_26.
const CiCommandField S_23[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 7, K16}, {4, 8, K16}, {5, 9, K8}, {6, 10, K8}, END};
const CiCommandField S_24[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 10, K8}, END};
const CiCommandField S_25[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 11, K8}, {4, 12, K8}, END};
const CiCommandField S_26[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 12, K8}, END};
// Nothing but the header: this statement has no fields of its own.
const CiCommandField S_28[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, END};
// The second numbers run 14, then 13, against the order of the first. S_31 keeps this and adds {5,
// 15}.
const CiCommandField S_29_30[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 14, K8}, {4, 13, K8}, END};
const CiCommandField S_31[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 14, K8}, {4, 13, K8}, {5, 15, K8}, END};
const CiCommandField S_32[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 13, K8}, END};
const CiCommandField S_33[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 14, K8}, END};
const CiCommandField S_34[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, KTEXT}, {4, 17, K8}, END};
const CiCommandField S_37[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, K8}, {5, 18, K16}, END};
const CiCommandField S_40[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, KTEXT}, END};
const CiCommandField S_41[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, KTEXT}, {5, 18, KTEXT}, END};
const CiCommandField S_44[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, K8}, END};
const CiCommandField S_50_51_55_56_58[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, K32}, END};
const CiCommandField S_52_53[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, K32}, {5, 18, K32}, END};
const CiCommandField S_57[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K32}, {4, 17, K32}, {5, 18, K8}, END};
const CiCommandField S_76[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, KTEXT}, {4, 17, KTEXT}, {5, 18, K16}, END};
const CiCommandField S_83_89_90[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K8}, END};
const CiCommandField S_84[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K8}, {4, 17, K8}, END};
const CiCommandField S_86[] = {{0, 0, K8}, {23, 23, K8}, {1, 1, K8}, {2, 2, K32}, {3, 16, K8}, {4, 17, K8}, {5, 18, K8}, END};

// The place in the list is the code, so an entry added or dropped in the middle would shift all
// later codes; a new descriptor replaces the nullptr at its own code. The row comments give the
// codes: the third entry of the row 80-89 is code 82.
const CiCommandField* const STATEMENTS[CINE_STATEMENTS] = {
    nullptr, S_1_27_54, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, S_8, S_9,  // 0-9
    S_10_11_82_85, S_10_11_82_85, S_12, S_13, S_14_16_18, S_15_17_19, S_14_16_18, S_15_17_19, S_14_16_18, S_15_17_19,  // 10-19
    S_20, S_21, S_22, S_23, S_24, S_25, S_26, S_1_27_54, S_28, S_29_30,  // 20-29
    S_29_30, S_31, S_32, S_33, S_34, nullptr, nullptr, S_37, nullptr, nullptr,  // 30-39
    S_40, S_41, nullptr, nullptr, S_44, nullptr, nullptr, nullptr, nullptr, nullptr,  // 40-49
    S_50_51_55_56_58, S_50_51_55_56_58, S_52_53, S_52_53, S_1_27_54, S_50_51_55_56_58, S_50_51_55_56_58, S_57, S_50_51_55_56_58, nullptr,  // 50-59
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 60-69
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, S_76, nullptr, nullptr, nullptr,  // 70-79
    nullptr, nullptr, S_10_11_82_85, S_83_89_90, S_84, S_10_11_82_85, S_86, nullptr, nullptr, S_83_89_90,  // 80-89
    S_83_89_90, nullptr, nullptr, nullptr, nullptr,  // 90-94
};
// clang-format on

}  // namespace

// A code in range may still have no descriptor: 2 gives null, 85 gives S_10_11_82_85. The caller
// has to test for null before walking the fields up to END. A code of CINE_STATEMENTS or more
// fails the assertion.
const CiCommandField* CiCommandGetStatement(uint32_t statement) {
    ASSERT_TEXT(statement < CINE_STATEMENTS, "statement < CINE_STATEMENTS");
    return STATEMENTS[statement];
}
