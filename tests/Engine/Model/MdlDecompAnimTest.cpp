/*
 * Checks how a model takes over the sequences of the animation files it lists, and how the
 * sequence and tag tables of several skeletons are joined. The merge cases write small files into
 * one temporary folder, expand a model that lists them, and read back skeleton chunk 4001, name
 * chunk 4008 and the log. A refused file therefore shows up as an absent name and a message, while
 * the expansion itself still succeeds. The other two tests hand raw byte tables straight to the
 * combining and checking functions, to reach the limits of 8-bit and 16-bit counts.
 */
#include "Engine/Model/Intern/MdlDecomp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntRiff.h"
#include "MdlTestKit.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace MdlTest;

namespace {

// An animation file: the quad's skeleton with these sequences (and bones), expanded, listing
// further files in its stored chunk.
Bytes AnimFile(std::vector<uint32_t> ids, std::vector<std::u16string> lists = {}, uint32_t bones = 1) {
    CntModel m = Quad();
    // Only the ids passed in may remain, since a leftover id would count as defined by this file
    // and could change which file wins.
    m.skeleton.sequences.clear();
    for (uint32_t id : ids) m.skeleton.sequences.push_back(CntSequence{id, 0, 100000});
    // The track count decides whether the file fits the model, which keeps the tracks Quad() gives
    // it. With 2 tracks the file is refused.
    m.skeleton.tracks.assign(bones, CntTrack{});
    CntRiff riff = Expanded(m);
    if (!lists.empty()) {
        CntBytes b;
        b.U32(1);
        b.U32((uint32_t)lists.size());
        // Names carry no length, only a closing 16-bit zero, so "c.mdl" takes 12 bytes.
        for (const std::u16string& name : lists) {
            for (char16_t c : name) b.U16(c);
            b.U16(0);
        }
        riff.Add(3005, b);
    }
    return riff.Write();
}

struct Merged {
    std::vector<std::pair<uint32_t, uint32_t>> sequences;  // (skeleton index, id)
    std::vector<std::u16string> names;                      // of chunk 4008
    std::string log;
};

// Expands a model of the quad with `ids` that borrows the listed files of the folder.
Merged Merge(const CTempDir& dir, std::vector<uint32_t> ids, std::vector<std::u16string> listed) {
    CntModel m = Quad();
    m.skeleton.sequences.clear();
    for (uint32_t id : ids) m.skeleton.sequences.push_back(CntSequence{id, 0, 100000});
    m.animFiles = listed;
    const Bytes stored = CntModelStored(m).Write();
    // The model goes into the folder of the animation files because they are listed by bare name,
    // and this path is the only hint of a folder that the expansion gets.
    const std::u16string name = WriteFile(dir, "model.mdl", stored);
    CLogCapture log;
    // The riff is opened without a copy, so `stored` has to outlive it. All three handles are
    // closed before this function returns.
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)stored.size(), stored.data());
    HRiff expanded = RiffCreate(2), collision = RiffCreate(2);
    EXPECT_TRUE(IMdlDecompBloat(name.c_str(), riff, expanded, collision));
    Merged out;
    uint32_t bytes = 0;
    const uint8_t* skel = (const uint8_t*)RiffChunkLock(expanded, 4001, &bytes);
    MdlSkelEntry entry;
    EXPECT_TRUE(skel && IMdlDecompCheckPartial(skel, bytes, &entry));
    // A sequence record takes 23 bytes: byte 0 is the index of the skeleton that supplied it and
    // bytes 1 to 4 are its id, unaligned, hence the byte-wise load.
    for (uint32_t i = 0; i < entry.seqCount; ++i)
        out.sequences.push_back({entry.seqs[23 * i], ByteLoadLe32(entry.seqs + 23 * i + 1)});
    const uint8_t* names = (const uint8_t*)RiffChunkLock(expanded, 4008, &bytes);
    if (names) {
        std::u16string current;
        // The names follow a 4-byte count. A last name without its closing zero would not be
        // pushed, and the count check below would then fail.
        for (uint32_t at = 4; at + 2 <= bytes; at += 2) {
            const char16_t c = (char16_t)ByteLoadLe16(names + at);
            if (c) {
                current += c;
            } else {
                out.names.push_back(current);
                current.clear();
            }
        }
        EXPECT_EQ(ByteLoadLe32(names), out.names.size());
    }
    for (HRiff r : {collision, expanded, riff}) HandleClose(HandleOf(r));
    for (const std::string& line : log.Lines()) out.log += line + "\n";
    return out;
}

using Seqs = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(MdlDecompAnim, SequencesMergeFirstDefinerWins) {
    CTempDir dir;
    WriteFile(dir, "a.mdl", AnimFile({5, 6}));
    WriteFile(dir, "b.mdl", AnimFile({7}));
    WriteFile(dir, "c.mdl", AnimFile({7, 8}));
    WriteFile(dir, "nest.mdl", AnimFile({9}, {u"c.mdl"}));
    WriteFile(dir, "bones.mdl", AnimFile({10}, {}, 2));
    WriteFile(dir, "zero.mdl", AnimFile({0, 11}));
    struct Case {
        const char* what;
        std::vector<uint32_t> own;
        std::vector<std::u16string> listed;
        Seqs want;
        std::vector<std::u16string> names;
        const char* message;
    };
    // The wanted sequences stand in ascending id order, each with the index of its first definer,
    // the model being 0. In the nested case nest.mdl gets 1 and the c.mdl it lists gets 2 before
    // b.mdl is reached, so c.mdl supplies 7 and 8, while b.mdl adds no sequence but keeps its
    // name. A refused file takes neither a name nor an index: b.mdl still gets 1 after bones.mdl,
    // and zero.mdl loses id 11 along with id 0.
    const Case cases[] = {
        {"model and file define 5", {5}, {u"a.mdl"}, {{0, 5}, {1, 6}}, {u"a.mdl"}, nullptr},
        {"two files define 7", {5}, {u"b.mdl", u"c.mdl"}, {{0, 5}, {1, 7}, {2, 8}}, {u"b.mdl", u"c.mdl"}, nullptr},
        {"a file listed twice", {5}, {u"b.mdl", u"b.mdl"}, {{0, 5}, {1, 7}}, {u"b.mdl", u"b.mdl"}, nullptr},
        {"differing track counts", {5}, {u"bones.mdl", u"b.mdl"}, {{0, 5}, {1, 7}}, {u"b.mdl"},
         "MdlBloat: Animation counts differ"},
        {"nested files", {5}, {u"nest.mdl", u"b.mdl"}, {{0, 5}, {2, 7}, {2, 8}, {1, 9}},
         {u"nest.mdl", u"c.mdl", u"b.mdl"}, nullptr},
        {"sequence id 0", {5}, {u"zero.mdl"}, {{0, 5}}, {}, "failed to combine skeleton zero.mdl"},
        {"a missing file", {5}, {u"none.mdl"}, {{0, 5}}, {}, "unable to find anim file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Merged m = Merge(dir, c.own, c.listed);
        EXPECT_EQ(m.sequences, c.want);
        EXPECT_EQ(m.names, c.names);
        if (c.message) {
            EXPECT_NE(m.log.find(c.message), std::string::npos) << m.log;
        }
    }
}

// Bytes 13 and 14 of a sequence hold the start and the end of its tag run, one byte each. The
// second run, 0 to 100, moves up by the 200 tags before it to 200 to 300, and its end is stored as
// 300 - 256 = 44.
TEST(MdlDecompAnim, CombinedTagRunsWrapAt256) {
    // Two skeletons of 200 and 100 tags, one sequence each over all of them.
    auto skeleton = [](uint32_t id, uint32_t tags, Bytes* seq, Bytes* table) {
        seq->assign(23, 0);
        ByteStoreLe32(seq->data() + 1, id);
        (*seq)[13] = 0;
        (*seq)[14] = (uint8_t)tags;
        // A tag table holds all its 4-byte values first and then one byte per tag, so joining two
        // tables has to interleave their halves instead of appending one to the other.
        table->assign(5 * tags, 0);
        for (uint32_t t = 0; t < tags; ++t) {
            ByteStoreLe32(table->data() + 4 * t, 1000 * id + t);
            (*table)[4 * tags + t] = (uint8_t)(t + id);
        }
    };
    Bytes s0, t0, s1, t1;
    skeleton(1, 200, &s0, &t0);
    skeleton(2, 100, &s1, &t1);
    MdlSkelEntry e0, e1;
    e0.seqs = s0.data(), e0.seqCount = 1, e0.tags = t0.data(), e0.tagCount = 200;
    e1.seqs = s1.data(), e1.seqCount = 1, e1.tags = t1.data(), e1.tagCount = 100, e1.skelIndex = 1;
    Array<MdlSkelEntry*> list;
    list.Add(&e0);
    list.Add(&e1);
    Array<uint8_t> seqs, tags;
    uint32_t seqCount = 0, tagCount = 0;
    IMdlDecompCombineSequences(list, &seqs, &seqCount, &tags, &tagCount);
    ASSERT_EQ(seqCount, 2u);
    ASSERT_EQ(tagCount, 300u);
    EXPECT_EQ(seqs[13], 0);
    EXPECT_EQ(seqs[14], 200);
    EXPECT_EQ(seqs[23 + 13], 200);
    EXPECT_EQ(seqs[23 + 14], 300 % 256);
    ASSERT_EQ(tags.Count(), 5u * 300);
    // Tag 250 of the joined table is tag 50 of the second skeleton. Its byte lies behind all 300
    // values, at 4 * 300 + 250.
    EXPECT_EQ(ByteLoadLe32(tags.Ptr() + 4 * 250), 2000u + 50);
    EXPECT_EQ(tags[4 * 300 + 250], 2 + 50);
}

}  // namespace

// A visibility track of more keys than a 16-bit index reaches is refused with its own text.
TEST(MdlDecompAnim, AVisibilityTrackPast65535KeysIsRefused) {
    for (uint32_t keys : {0xFFFFu, 0x10000u}) {
        SCOPED_TRACE(keys);
        // Each chunk is exactly as long as its key count demands, 4 bytes per key, so the count
        // alone decides the outcome: 65535 passes and 65536 does not.
        Bytes chunk(88 + 12 + 4ull * keys, 0);  // a header naming one visibility track, the track
        ByteStoreLe32(chunk.data() + 0x38, 1);
        ByteStoreLe32(chunk.data() + 88 + 4, keys);
        CLogCapture log;
        MdlSkelEntry entry;
        EXPECT_EQ(IMdlDecompCheckPartial(chunk.data(), (uint32_t)chunk.size(), &entry), keys == 0xFFFF);
        EXPECT_EQ(log.Contains("PartialSkeleton decomp error"), keys != 0xFFFF);
    }
}
