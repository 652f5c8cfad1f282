// The key table: which key id each virtual key of a US keyboard stands for. A virtual key
// with VK_EXTENDED is the extended form of the key (the second Return, Ctrl and Alt, and
// the navigation block beside the numeric pad); without it, the navigation keys are the
// numeric pad's digits in their Num Lock off form. Held twice, sorted by virtual key for
// translating messages and by key id for OsInputKeyToChar; both copies are sorted when the
// program is compiled.
#include <algorithm>
#include <array>

#include "Base/Os/Win32/OsInputInternal.h"
#include "Platform/Window/WindowTypes.h"

using IOs::VK_EXTENDED;

namespace {

struct KeyPair {
    uint32_t vk;
    uint32_t key;
};

constexpr uint32_t EXT = VK_EXTENDED;
constexpr uint32_t VK(char c) { return (uint32_t)c; }

constexpr KeyPair KEY_MAP[] = {
    {VK_MENU, 0},          {VK_CONTROL, 1},        {VK_SHIFT, 2},           {VK_OEM_7, 3},
    {VK_OEM_5, 4},         {VK_CAPITAL, 5},        {VK_OEM_COMMA, 6},       {VK_OEM_MINUS, 7},
    {VK_OEM_PLUS, 8},      {VK_ESCAPE, 9},         {VK_OEM_4, 10},          {VK_NUMLOCK | EXT, 11},
    {VK_OEM_PERIOD, 12},   {VK_OEM_6, 13},         {VK_OEM_1, 14},          {VK_OEM_2, 15},
    {VK_OEM_3, 17},        {VK_BACK, 18},          {VK_DELETE | EXT, 19},   {VK_RETURN, 20},
    {VK_SPACE, 21},        {VK_TAB, 22},           {VK_END | EXT, 23},      {VK_HOME | EXT, 24},
    {VK_INSERT | EXT, 25}, {VK_NEXT | EXT, 26},    {VK_PRIOR | EXT, 27},    {VK_DOWN | EXT, 28},
    {VK_LEFT | EXT, 29},   {VK_RIGHT | EXT, 30},   {VK_UP | EXT, 31},       {VK_F1 + 0, 32},
    {VK_F1 + 1, 33},       {VK_F1 + 2, 34},        {VK_F1 + 3, 35},         {VK_F1 + 4, 36},
    {VK_F1 + 5, 37},       {VK_F1 + 6, 38},        {VK_F1 + 7, 39},         {VK_F1 + 8, 40},
    {VK_F1 + 9, 41},       {VK_F1 + 10, 42},       {VK_F1 + 11, 43},        {VK('0'), 48},
    {VK('1'), 49},         {VK('2'), 50},          {VK('3'), 51},           {VK('4'), 52},
    {VK('5'), 53},         {VK('6'), 54},          {VK('7'), 55},           {VK('8'), 56},
    {VK('9'), 57},         {VK('A'), 65},          {VK('B'), 66},           {VK('C'), 67},
    {VK('D'), 68},         {VK('E'), 69},          {VK('F'), 70},           {VK('G'), 71},
    {VK('H'), 72},         {VK('I'), 73},          {VK('J'), 74},           {VK('K'), 75},
    {VK('L'), 76},         {VK('M'), 77},          {VK('N'), 78},           {VK('O'), 79},
    {VK('P'), 80},         {VK('Q'), 81},          {VK('R'), 82},           {VK('S'), 83},
    {VK('T'), 84},         {VK('U'), 85},          {VK('V'), 86},           {VK('W'), 87},
    {VK('X'), 88},         {VK('Y'), 89},          {VK('Z'), 90},           {VK_ADD, 91},
    {VK_DECIMAL, 92},      {VK_DELETE, 92},        {VK_DIVIDE, 93},         {VK_OEM_2 | EXT, 93},
    {VK_MULTIPLY, 94},     {VK_NUMPAD0 + 0, 95},   {VK_NUMPAD0 + 1, 96},    {VK_NUMPAD0 + 2, 97},
    {VK_NUMPAD0 + 3, 98},  {VK_NUMPAD0 + 4, 99},   {VK_NUMPAD0 + 5, 100},   {VK_NUMPAD0 + 6, 101},
    {VK_NUMPAD0 + 7, 102}, {VK_NUMPAD0 + 8, 103},  {VK_NUMPAD0 + 9, 104},   {VK_INSERT, 95},
    {VK_END, 96},          {VK_DOWN, 97},          {VK_NEXT, 98},           {VK_LEFT, 99},
    {VK_CLEAR, 100},       {VK_RIGHT, 101},        {VK_HOME, 102},          {VK_UP, 103},
    {VK_PRIOR, 104},       {VK_RETURN | EXT, 105}, {VK_SUBTRACT, 106},      {VK_KANA, 112},
    {VK_KANJI, 113},       {VK_MENU | EXT, 114},   {VK_CONTROL | EXT, 115},
};
static_assert(sizeof(KEY_MAP) / sizeof(KEY_MAP[0]) == IOs::KEY_MAP_PAIRS, "one pair per key position");

using KeyTable = std::array<KeyPair, IOs::KEY_MAP_PAIRS>;

constexpr bool ByVk(const KeyPair& a, const KeyPair& b) { return a.vk < b.vk; }
// Ties in key id go by virtual key, so the lookup by id is the same on every build.
constexpr bool ByKey(const KeyPair& a, const KeyPair& b) { return a.key != b.key ? a.key < b.key : a.vk < b.vk; }

constexpr KeyTable Sorted(bool (*less)(const KeyPair&, const KeyPair&)) {
    KeyTable t{};
    for (uint32_t i = 0; i < IOs::KEY_MAP_PAIRS; ++i) t[i] = KEY_MAP[i];
    std::sort(t.begin(), t.end(), less);
    return t;
}

constexpr KeyTable s_keyMap = Sorted(ByVk);
constexpr KeyTable s_keyMapByKey = Sorted(ByKey);

constexpr bool VirtualKeysUnique() {
    for (uint32_t i = 1; i < IOs::KEY_MAP_PAIRS; ++i)
        if (s_keyMap[i - 1].vk == s_keyMap[i].vk) return false;
    return true;
}
static_assert(VirtualKeysUnique(), "a virtual key names one key position");

}  // namespace

uint32_t IOs::OsInputKeyFromVirtualKey(uint32_t vk) {
    const KeyPair* it = std::lower_bound(s_keyMap.begin(), s_keyMap.end(), KeyPair{vk, 0}, ByVk);
    return it != s_keyMap.end() && it->vk == vk ? it->key : OS_INPUT_KEY_UNKNOWN;
}

uint32_t IOs::OsInputVirtualKeyFromKey(uint32_t key) {
    const KeyPair* it = std::lower_bound(s_keyMapByKey.begin(), s_keyMapByKey.end(), KeyPair{0, key}, ByKey);
    return it != s_keyMapByKey.end() && it->key == key ? it->vk : 0;
}
