// The account client's context, feature counts, bit sets and notifications.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Game/Account/Cli/AcctCliInt.h"

AcctCliContext* AcctCliCreate() { return new AcctCliContext; }

void AcctCliDestroy(AcctCliContext* context) {
    if (!context) return;
    context->templates.Clear();
    delete context;
}

AcctCliContext* AcctCliGetContext() {
    AcctCliContext* context = (AcctCliContext*)PropGetSlot(PROP_SLOT_ACCOUNT);
    ASSERT_TEXT(context, "context");
    return context;
}

// The cast only satisfies the broadcast's parameter type. Receivers must not write through the
// payload, since callers pass const arrays.
void AcctCliPost(uint32_t code, const void* payload) { FrameBroadcastMsg(code, const_cast<void*>(payload), nullptr); }

bool AcctCliRefuse(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 255 characters and still terminated.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogMsgA(LOG_ERROR, "AcctCli: %s", text);
    return false;
}

// The ready word is left alone, so AcctCliPvpUnlocksReady keeps its answer after a reset.
void AcctCliReset() {
    AcctCliContext* context = AcctCliGetContext();
    context->features.clear();
    context->staged = {};
}

namespace {

const AcctCliFeatureCount* FindFeature(uint32_t feature) {
    const std::vector<AcctCliFeatureCount>& rows = AcctCliGetContext()->features;
    auto it = std::lower_bound(rows.begin(), rows.end(), feature,
                               [](const AcctCliFeatureCount& row, uint32_t key) { return row.feature < key; });
    // lower_bound gives the first row not below the key, which may be a different feature, hence
    // the second test. The pointer goes into the vector and is good only until rows are added or
    // cleared.
    return it != rows.end() && it->feature == feature ? &*it : nullptr;
}

}  // namespace

void AcctCliFeatureUpdate(uint32_t feature, uint32_t total, uint32_t used) {
    std::vector<AcctCliFeatureCount>& rows = AcctCliGetContext()->features;
    auto it = std::lower_bound(rows.begin(), rows.end(), feature,
                               [](const AcctCliFeatureCount& row, uint32_t key) { return row.feature < key; });
    // Inserting at the lower bound keeps the rows ascending: with 3 and 9 present, 5 goes before
    // 9. The returned iterator replaces the old one, which the insertion makes invalid.
    if (it == rows.end() || it->feature != feature) it = rows.insert(it, {feature, 0, 0});
    it->total = total;
    it->used = used;
}

uint32_t AcctCliFeatureGetTotal(uint32_t feature) {
    const AcctCliFeatureCount* row = FindFeature(feature);
    return row ? row->total : 0;
}

uint32_t AcctCliFeatureGetRemaining(uint32_t feature) {
    const AcctCliFeatureCount* row = FindFeature(feature);
    // The comparison keeps the unsigned subtraction from wrapping: total 4 with used 6 gives 0,
    // not a huge number.
    return row && row->used < row->total ? row->total - row->used : 0;
}

const std::vector<uint32_t>& AcctCliGetPvpUnlockBits() { return AcctCliGetContext()->live.bits; }
const std::vector<uint32_t>& AcctCliGetSkillUnlockBits() { return AcctCliGetContext()->skillUnlockBits; }
const std::vector<uint32_t>& AcctCliGetFlagBits() { return AcctCliGetContext()->flagBits; }
bool AcctCliPvpUnlocksReady() { return AcctCliGetContext()->ready & 1; }

void AcctCliBitSet(std::vector<uint32_t>* bits, uint32_t bit) {
    // Bit 70 lies in word 2 as bit 6, so a shorter set grows to three words first.
    if (bits->size() <= bit / 32) bits->resize(bit / 32 + 1, 0);
    (*bits)[bit / 32] |= 1u << (bit % 32);
}

void AcctCliBitClear(std::vector<uint32_t>* bits, uint32_t bit) {
    // A missing word counts as zero, so there is nothing to clear.
    if (bits->size() <= bit / 32) return;
    (*bits)[bit / 32] &= ~(1u << (bit % 32));
    while (!bits->empty() && !bits->back()) bits->pop_back();
}

bool AcctCliBitTest(const std::vector<uint32_t>& bits, uint32_t bit) {
    // The size test comes first, so a bit past the end reads as clear and no word outside the
    // vector is touched.
    return bits.size() > bit / 32 && (bits[bit / 32] >> (bit % 32)) & 1;
}

void AcctCliBitsAssign(std::vector<uint32_t>* bits, const uint32_t* words, uint32_t count) {
    // The words must not point into the set itself, because assign overwrites it.
    bits->assign(words, words + count);
    while (!bits->empty() && !bits->back()) bits->pop_back();
}
