/*
 * Checks how a dependency table is parsed and how base ids are sorted with it. The tests build
 * tables as bytes, hand them to FcDepParse and then query the one loaded table, which the sort,
 * the listing and FcDepIsLoaded share. A table must therefore parse successfully before Sorted is
 * called, and each test frees it at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Net/FileCli/FileCliInternal.h"

using namespace IFileCli;

namespace {

// A dependency table: version 0, then {file id, base id, dependencies..., 0} per record.
std::string Table(const std::vector<std::vector<uint32_t>>& records) {
    std::vector<uint32_t> words{0};
    for (const auto& r : records) {
        words.insert(words.end(), r.begin(), r.end());
        words.push_back(0);
    }
    std::string out;
    // Words are stored low byte first: 0x3001 becomes 01 30 00 00.
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back((char)(w >> (8 * i)));
    return out;
}

uint32_t Parse(const std::string& bytes) { return FcDepParse((uint32_t)bytes.size(), bytes.data()); }

std::vector<uint32_t> Sorted(std::vector<uint32_t> baseIds, bool withDependencies) {
    std::vector<FcDepPair> pairs;
    // The file id is left 0 because the sort looks records up by base id and fills in the file id
    // from the table.
    for (uint32_t b : baseIds) pairs.push_back(FcDepPair{0, b});
    FcDepSortSet out;
    FcDepSort(pairs.data(), (uint32_t)pairs.size(), withDependencies, &out);
    std::vector<uint32_t> result;
    for (SortFileDepend* node = out.Head(); node; node = out.Next(node)) {
        // Holds only for tables whose file ids are the base id plus 0x1000, such as 0x3004 for
        // 0x2004.
        EXPECT_EQ(node->m_fileId, node->GetValue() + 0x1000);  // the table's file id
        result.push_back(node->GetValue());
    }
    return result;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    uint32_t want;
};

}  // namespace

TEST(FcDep, ParseRejectsDamagedTables) {
    std::string versioned = Table({{0x3001, 0x2001}});
    // Changes the low byte of the first word, so the version reads 1.
    versioned[0] = 1;
    const ParseCase cases[] = {
        {"valid", Table({{0x3001, 0x2001, 0x2002}, {0x3002, 0x2002}}), 0},
        {"empty table", Table({}), 0},
        {"fewer than 4 bytes", std::string(3, 0), 1},
        {"version", versioned, 2},
        {"file id 0", Table({{0, 0x2001}}), 3},
        {"file id not positive", Table({{0x80000001, 0x2001}}), 3},
        {"base id 0", Table({{0x3001, 0}}), 4},
        {"base id not positive", Table({{0x3001, 0x80002001}}), 4},
        {"base id twice", Table({{0x3001, 0x2001}, {0x3002, 0x2001}}), 6},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), c.want);
        // A refused table leaves none loaded, even when the case before it loaded one. An empty
        // table counts as loaded.
        EXPECT_EQ(FcDepIsLoaded(), c.want == 0);
    }
    FcDepFree();
}

TEST(FcDep, EveryTruncationFailsUnlessItEndsARecord) {
    std::string table = Table({{0x3001, 0x2001, 0x2002, 0x2003}, {0x3002, 0x2002}});
    for (size_t n = 0; n < table.size(); ++n) {
        SCOPED_TRACE(n);
        // The version word ends at byte 4, and the first record adds five words with its closing
        // 0, so it ends at 4 + 20 = 24. A cut at 20 loses just that 0 and fails.
        bool endsRecord = n == 4 || n == 24;
        EXPECT_EQ(Parse(table.substr(0, n)) == 0, endsRecord);
    }
    EXPECT_EQ(Parse(table), 0u);
    FcDepFree();
}

TEST(FcDep, SortListsDependenciesFirstOnceAndEnds) {
    // File ids are the base id + 0x1000.
    ASSERT_EQ(Parse(Table({
                  {0x3001, 0x2001, 0x2002, 0x2003},  // A needs B and C
                  {0x3002, 0x2002, 0x2004},          // B needs D
                  {0x3003, 0x2003, 0x2004},          // C needs D
                  {0x3004, 0x2004},                  // D
                  {0x3005, 0x2005, 0x2005},          // E needs itself
                  {0x3006, 0x2006, 0x2007},          // F needs G
                  {0x3007, 0x2007, 0x2006},          // G needs F
                  {0x3008, 0x2008, 0x2999},          // H needs an id the table lacks
              })),
              0u);
    struct Case {
        const char* name;
        std::vector<uint32_t> in;
        bool withDependencies;
        std::vector<uint32_t> want;
    };
    // For 0x2001 the walk goes to B first, whose dependency D is listed, then B, then C, whose D
    // is already there, then A. In the cycle of two, F leads to G; G's need for F is not followed
    // again, so G is listed before F.
    const Case cases[] = {
        {"dependencies first", {0x2001}, true, {0x2004, 0x2002, 0x2003, 0x2001}},
        {"each once", {0x2001, 0x2002, 0x2004}, true, {0x2004, 0x2002, 0x2003, 0x2001}},
        {"inputs in order", {0x2004, 0x2002}, true, {0x2004, 0x2002}},
        {"missing ids dropped", {0x2999, 0x2004, 0x1234}, true, {0x2004}},
        {"without dependencies", {0x2001, 0x2003}, false, {0x2001, 0x2003}},
        {"a self cycle ends", {0x2005}, true, {0x2005}},
        {"a cycle of two ends", {0x2006}, true, {0x2007, 0x2006}},
        {"a missing dependency is skipped", {0x2008}, true, {0x2008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sorted(c.in, c.withDependencies), c.want);
    }
    std::vector<FcDepPair> all;
    Array<FcDepPair> listed;
    // The listing keeps the table's record order, so the first and last entries match the first
    // and last records.
    FcDepListAll(&listed);
    ASSERT_EQ(listed.Count(), 8u);
    EXPECT_EQ(listed[0].baseId, 0x2001u);
    EXPECT_EQ(listed[7].fileId, 0x3008u);
    FcDepFree();
}
