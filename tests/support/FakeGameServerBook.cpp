/*
 * Builds the item messages for books and their pages, and the one that shows a book; each function
 * returns what its single Send returns.
 */
#include "support/FakeGameServerBook.h"

#include <string>

#include "Engine/Text/Text.h"

namespace {

constexpr uint32_t ITEM_FILE = 0x100;
constexpr uint32_t ITEM_TYPE_BOOK = 43;
constexpr uint32_t ITEM_FLAG_TOOL = 0x1000000;
constexpr uint32_t MODIFIER_BOOK = 647, MODIFIER_BOOK_PAGES = 648;  // 18-bit values

}  // namespace

bool FakeGameBookItem(FakeGameWire& server, uint32_t item, uint32_t row, uint32_t pageMask) {
    const std::u16string name = TextCode(5000 + item);
    // Each modifier packs its id above bit 20 and its value below: row 5 gives 0x28700005. Nothing
    // masks `row` or `pageMask`, so bits from 20 up would alter the id.
    return server.Send(0x161, {item, ITEM_FILE, ITEM_TYPE_BOOK, 0u, 0u, 0u, 0u, ITEM_FLAG_TOOL, 0u, 0u, 1u, name,
                               FakeGameItems({{MODIFIER_BOOK << 20 | row}, {MODIFIER_BOOK_PAGES << 20 | pageMask}})});
}

bool FakeGameBookPageItem(FakeGameWire& server, uint32_t item, uint32_t kind) {
    const std::u16string name = TextCode(5000 + item);
    return server.Send(0x161, {item, ITEM_FILE, 0u, 0u, 0u, 0u, 0u, 0u, 1u, kind, 1u, name, FakeGameItems({})});
}

bool FakeGameBookShow(FakeGameWire& server, uint32_t item, uint32_t sound) { return server.Send(0x137, {item, sound}); }
