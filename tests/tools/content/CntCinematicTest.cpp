#include "CntCinematic.h"

#include <gtest/gtest.h>

// The cinematic script encoder: statements in the server's byte layout, key bytes only when
// the header asks, signed values in two's complement, texts in UTF-16 with their end, and a
// script cut short on request.

namespace {

std::vector<uint8_t> Encode(const std::string& text) { return CntCinematicFromSource(CntSourceParse(text, "test")); }

TEST(CntCinematic, StatementsAreWrittenInTheServersLayout) {
    EXPECT_EQ(Encode("CameraAngle 1 1500 300 -90 200 5\n"),
              (std::vector<uint8_t>{0, 23, 1, 0xDC, 0x05, 0, 0, 0x2C, 0x01, 0xA6, 0xFF, 200, 5}));
    EXPECT_EQ(Encode("keys 1\nMarker 9 2 0 7\nPositionDefine 3 -1 2 3\n"),
              (std::vector<uint8_t>{1, 1, 9, 2, 0, 0, 0, 0, 7, 0, 0, 0, 8, 3, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(Encode("Caption 1 0 \"Hi\" 3\n"),
              (std::vector<uint8_t>{0, 34, 1, 0, 0, 0, 0, 'H', 0, 'i', 0, 0, 0, 3}));
    EXPECT_EQ(Encode("FadeIn 1 0 100\ntruncate 2\n"), (std::vector<uint8_t>{0, 10, 1, 0, 0, 0, 0}));
}

TEST(CntCinematic, SourcesThatCannotBeWrittenAreRefused) {
    for (const char* text : {"Wave 1 0 1\n", "FadeIn 1 0 70000\n", "FadeIn 1 0\n", "FadeIn 1 0 1 2\n",
                             "FadeIn 1 0 1\nkeys 1\n", "FadeIn 1 0 1\ntruncate 9\n"})
        EXPECT_THROW(Encode(text), CntSourceError) << text;
}

}  // namespace
