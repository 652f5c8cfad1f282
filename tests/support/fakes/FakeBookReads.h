// Fakes of what the book window reads of the item client and the requests it sends: the
// test's books (an item's book row and page mask), page data, page items by kind and item
// kinds; the requests are logged to the call log as "BookAction(item)" and
// "BookPlaceItem(book,page item,page)", and a sound played at an agent as
// "AgentSound(agent,archive file id,flags)".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeBookKnobs {
    std::map<uint32_t, uint32_t> books;  // item -> book row (absent: ITEM_BOOKS)
    std::map<uint32_t, uint32_t> masks;  // item -> page mask
    std::map<uint32_t, uint32_t> kinds;  // detailed items and their kind values
    std::map<uint32_t, std::vector<std::u16string>> pages;  // (item << 8 | page) -> four coded texts
    std::vector<uint32_t> inventory;  // in bag order
};

extern FakeBookKnobs g_fakeBook;
