/*
 * Checks the descriptors that CiCommandGetStatement returns for statement codes. FieldsOf flattens
 * a descriptor into rows of source, target and kind, so a whole list can be compared at once. The
 * tests cover codes with no descriptor, codes past the table, codes that share a row, and the
 * order of fields.
 */
#include "Game/Cinematic/CiCommand.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Fields = std::vector<std::vector<uint32_t>>;

// The row is stored before its target is tested, so the end row {24, 24, 5} is part of the result.
// The walk has no other stop, and the pointer must not be null.
Fields FieldsOf(const CiCommandField* fields) {
    Fields out;
    for (;; ++fields) {
        out.push_back({fields->source, fields->target, fields->kind});
        if (fields->target == CI_COMMAND_TARGET_END) return out;
    }
}

TEST(CiCommand, CodesWithoutADescriptorHaveNone) {
    for (uint32_t code : {0u, 2u, 35u, 94u}) EXPECT_EQ(CiCommandGetStatement(code), nullptr) << code;
}

TEST(CiCommand, CodesPastTheTableAreTheCallersFault) {
    // The table covers codes 0 to 94: 94 returns null above, while 95 is the first to stop the
    // program.
    EXPECT_DEATH(CiCommandGetStatement(95), "statement < CINE_STATEMENTS");
    EXPECT_DEATH(CiCommandGetStatement(0xFFFFFFFFu), "statement < CINE_STATEMENTS");
}

TEST(CiCommand, CodesSharingARowShareItsDescriptor) {
    const CiCommandField* fade = CiCommandGetStatement(10);
    ASSERT_TRUE(fade);
    // Compares addresses: a copy with equal fields would fail.
    for (uint32_t code : {11u, 82u, 85u}) EXPECT_EQ(CiCommandGetStatement(code), fade) << code;
    EXPECT_EQ(FieldsOf(fade), (Fields{{0, 0, 0}, {23, 23, 0}, {1, 1, 0}, {2, 2, 2}, {3, 16, 1}, {24, 24, 5}}));
}

TEST(CiCommand, DescriptorsGiveTheirFieldsInStreamOrder) {
    // A sound at a character: its file id is the four bytes of kind 4.
    EXPECT_EQ(FieldsOf(CiCommandGetStatement(15)),
              (Fields{{0, 0, 0}, {23, 23, 0}, {1, 1, 0}, {2, 2, 2}, {3, 16, 2}, {4, 17, 4}, {5, 18, 0}, {24, 24, 5}}));
    // A position carries no key, track or time.
    EXPECT_EQ(FieldsOf(CiCommandGetStatement(8)),
              (Fields{{0, 0, 0}, {3, 19, 0}, {4, 20, 2}, {5, 21, 2}, {6, 22, 2}, {24, 24, 5}}));
    EXPECT_EQ(FieldsOf(CiCommandGetStatement(76)),
              (Fields{{0, 0, 0}, {23, 23, 0}, {1, 1, 0}, {2, 2, 2}, {3, 16, 3}, {4, 17, 3}, {5, 18, 1}, {24, 24, 5}}));
}

}  // namespace
