/*
 * Maps a music id, used directly as the table index, to a mode and track key; the accessor asserts
 * the range and returns a reference into the static table.
 */
#include "Game/Const/ConstMusic.h"

#include "Base/Rtl/Err.h"

namespace {

// Keys such as 0xDEC204ED do not fit a positive int32_t, and braces reject that narrowing, so the
// cast is explicit; the bits are kept.
constexpr int32_t K(uint32_t key) { return (int32_t)key; }

const ConstMusic s_music[CONST_MUSIC_COUNT] = {
    {4, K(0x3060A72D)}, {4, K(0x30000644)}, {4, K(0xDEC204ED)}, {4, K(0x301455B5)}, {4, K(0x8F9F524F)},
    {4, K(0x38971ACC)}, {4, K(0x38AD32DA)}, {4, K(0x746F4345)}, {4, K(0x8F7126FE)}, {4, K(0x9CF5CEBB)},
    {4, K(0x30028B4E)}, {4, K(0xF87CE8BA)}, {4, K(0x36E8942E)}, {4, K(0x30034C44)}, {4, K(0x30079165)},
    {4, K(0x300BD686)}, {4, K(0x36F128D3)}, {4, K(0x3FC40204)}, {4, K(0x4896DB35)}, {4, K(0x5169B466)},
    {4, K(0x5A3C8D97)}, {4, K(0x5443E1CD)}, {0, K(0x3000074B)},
};

}  // namespace

const ConstMusic& ConstGetMusic(uint32_t music) {
    ASSERT_TEXT(music < CONST_MUSIC_COUNT, "music < CONST_MUSIC_COUNT");
    return s_music[music];
}
