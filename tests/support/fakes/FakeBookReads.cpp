/*
 * Answers the book window's item reads from the tables in g_fakeBook and writes its requests and
 * agent sounds to the shared call log. A test fills the tables first, and an item absent from them
 * gets a default answer. Requests change no table, so later reads are unaffected by them.
 */
#include "support/fakes/FakeBookReads.h"

#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "support/CallLog.h"

FakeBookKnobs g_fakeBook;

uint32_t ItemCliGetBook(uint32_t itemId) {
    auto found = g_fakeBook.books.find(itemId);
    return found == g_fakeBook.books.end() ? ITEM_BOOKS : found->second;
}

uint32_t ItemCliGetBookParam(uint32_t itemId) {
    auto found = g_fakeBook.masks.find(itemId);
    return found == g_fakeBook.masks.end() ? 0 : found->second;
}

uint32_t ItemCliGetBookPage(uint32_t itemId, uint32_t page, const char16_t* out[4]) {
    for (uint32_t i = 0; i < 4; ++i) out[i] = nullptr;
    // The shift binds before the or: item 3, page 2 looks up key 0x302. Pages must stay below 256
    // to keep out of the item bits.
    auto found = g_fakeBook.pages.find(itemId << 8 | page);
    if (found == g_fakeBook.pages.end()) return 0;
    // Texts beyond those stored stay null; the pointers last as long as the table entry.
    for (uint32_t i = 0; i < 4 && i < found->second.size(); ++i) out[i] = found->second[i].c_str();
    return 1;
}

uint32_t ItemCliGetKindValue(uint32_t itemId, uint32_t* value) {
    auto found = g_fakeBook.kinds.find(itemId);
    *value = found == g_fakeBook.kinds.end() ? 0 : found->second;
    return found != g_fakeBook.kinds.end();
}

uint32_t ItemCliFindNextInBags(uint32_t key, uint32_t prevItemId) {
    bool after = prevItemId == 0;
    for (uint32_t item : g_fakeBook.inventory) {
        // Tested before the previous item is recognised, so that item is not returned itself: with
        // bag 5, 7, 9 of one kind, previous 5 gives 7. The count test keeps operator[] from
        // inserting an absent item.
        if (after && g_fakeBook.kinds.count(item) && g_fakeBook.kinds[item] == key) return item;
        if (item == prevItemId) after = true;
    }
    return 0;
}

void ItemCliBookAction(uint32_t itemId) { CallLogAdd("BookAction(" + std::to_string(itemId) + ")"); }

void ItemCliBookPlaceItem(uint32_t sourceItemId, uint32_t targetItemId, uint32_t page) {
    CallLogAdd("BookPlaceItem(" + std::to_string(sourceItemId) + "," + std::to_string(targetItemId) + "," +
               std::to_string(page) + ")");
}

void AvAgentPlaySound(uint32_t agent, const char16_t* file, uint32_t flags) {
    uint32_t stream = 0;
    CallLogAdd("AgentSound(" + std::to_string(agent) + "," + std::to_string(ExtractArchiveFileId(file, &stream)) + "," +
               std::to_string(flags) + ")");
}
