// Name composition: the names and descriptions of an inventory of 200 items with 4 to 8
// modifier words each (property lines, requirements, an upgrade name, a dye, a damage line),
// as the item client builds them when items change. No public peer: the figure guards later
// changes. Items per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Item/ItemName.h"

namespace {

constexpr uint32_t ITEMS = 200;

uint32_t Word(uint32_t id, uint32_t a1, uint32_t lo) { return id << 20 | a1 << 8 | lo; }

struct BenchItem {
    uint32_t type;
    uint32_t flags;
    std::vector<uint32_t> codes;
};

std::vector<BenchItem> BenchItems() {
    static const uint32_t IDS[] = {527, 528, 535, 541, 547, 557, 563, 574, 584, 593, 594, 589, 595, 633, 634, 641};
    std::mt19937 random(42);
    std::vector<BenchItem> items(ITEMS);
    for (BenchItem& item : items) {
        item.type = random() % 46;
        item.flags = (random() % 4 == 0) ? 0x10 : 0;
        uint32_t count = 4 + random() % 5;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = IDS[random() % (sizeof(IDS) / sizeof(IDS[0]))];
            uint32_t a1 = id == 589 ? 1 + random() % 13 : random() % 50;
            uint32_t code = Word(id, a1, random() % 20);
            if (id == 595) code = id << 20 | (1 + random() % 100) << 1 | (random() & 1);
            if (random() % 2) code |= ITEM_CODE_RUN_END;
            item.codes.push_back(code);
        }
        item.codes.push_back(ITEM_CODE_TERMINATOR);
    }
    return items;
}

void ItemNameCompose(benchmark::State& state) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    {
        const std::vector<BenchItem> items = BenchItems();
        const std::u16string base = TextCode(5000);
        CItemName* builder = ItemNameInit();
        for (auto _ : state) {
            for (const BenchItem& item : items) {
                const char16_t *name, *single, *description;
                ItemNameBuild(builder, base.c_str(), 3, item.type, 0, 255, item.flags, 100, 0,
                              (uint32_t)item.codes.size(), item.codes.data(), &name, &single, &description);
                benchmark::DoNotOptimize(description);
            }
            TextReleaseScratch();
        }
        state.SetItemsProcessed(state.iterations() * ITEMS);
        ItemNameFree(builder);
    }
    PropContextDestroy(context);
    PropContextSet(nullptr);
}
BENCHMARK(ItemNameCompose);

}  // namespace
