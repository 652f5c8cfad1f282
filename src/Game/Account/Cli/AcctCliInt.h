// Inside the account client: the context of slot 10. Only the account client reads this.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Account/Cli/AcctCli.h"
#include "Game/Account/Cli/AcctCliTemplateStore.h"

struct AcctCliFeatureCount {
    uint32_t feature;
    uint32_t total;
    uint32_t used;
};

// One unlocked PvP unlock with the server's code list: a slice of the pool.
struct AcctCliUnlockRow {
    uint32_t index;
    uint32_t first;
    uint32_t count;
};

struct AcctCliUnlockList {
    std::vector<uint32_t> pool;
    std::vector<AcctCliUnlockRow> rows;  // live: ascending index
    std::vector<uint32_t> bits;
};

struct AcctCliContext {
    std::vector<AcctCliFeatureCount> features;  // ascending feature id
    CAcctCliTemplateStore templates;
    std::vector<uint32_t> flagBits;
    AcctCliUnlockList live;
    AcctCliUnlockList staged;
    std::vector<uint32_t> skillUnlockBits;
    uint32_t ready = 0;
};

// The current context's record; fatal when the slot is empty.
AcctCliContext* AcctCliGetContext();

// Posts a UI notification with its payload record (null for none).
void AcctCliPost(uint32_t code, const void* payload);
// Logs what the account state cannot take and answers false, so the connection closes.
bool AcctCliRefuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bit sets that grow with zero words and drop trailing zero words.
void AcctCliBitSet(std::vector<uint32_t>* bits, uint32_t bit);
void AcctCliBitClear(std::vector<uint32_t>* bits, uint32_t bit);
bool AcctCliBitTest(const std::vector<uint32_t>& bits, uint32_t bit);
void AcctCliBitsAssign(std::vector<uint32_t>* bits, const uint32_t* words, uint32_t count);

void AcctCliFeatureUpdate(uint32_t feature, uint32_t total, uint32_t used);

// The unlock store's handlers (AcctCliUnlock.cpp); false refuses the message.
bool AcctCliUnlockAdd(uint32_t index, bool silent, uint32_t count, const uint32_t* codes);
bool AcctCliUnlockRemove(uint32_t index);
bool AcctCliUnlockStage(uint32_t index, uint32_t count, const uint32_t* codes);
void AcctCliUnlockCommit();
