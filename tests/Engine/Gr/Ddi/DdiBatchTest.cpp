/*
 * Checks the batch code without making a graphics device: building the draw list, storing and
 * choosing lights, deriving pass states, finding shader constants, and the matrix helpers.
 * BatchWriter packs records into bytes, DdiBatchBuildList turns them into DdiDrawRecord entries
 * chained by next, and Order prints that chain. Lights take another path: SetSlot or
 * DdiBatchSetLight fills slots of raw words, DdiBatchSelectLights sorts the masked slots into
 * DdiLightLists, and shader values are read from slots and lists together. The state rules are
 * mostly tables of cases, so a changed rule shows up as a named row.
 */
#include "Engine/Gr/Ddi/DdiBatch.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A batch as the front end writes it: header, then shader, material and draw records.
class BatchWriter {
public:
    // Leaves room for the batch header, which Bytes fills in once the total size is known.
    BatchWriter() { m_bytes.resize(sizeof(DdiCmdDrawBatch)); }
    void Shader(uint32_t id, uint32_t flags) {
        DdiCmdSetShader r{{sizeof(r), DDI_CMD_SET_SHADER}, id, flags};
        Put(r);
    }
    void Material(uint32_t key) {
        DdiCmdSetMaterial r{{sizeof(r), DDI_CMD_SET_MATERIAL}, key, 1.0f};
        Put(r);
    }
    // The geometry id doubles as the vertex format the fake preparation reports.
    void Draw(uint32_t format, uint32_t group, uint32_t command = DDI_CMD_DRAW_GEOSET) {
        DdiCmdDraw r{};
        r.header = {sizeof(r), command};
        r.geometryId = format;
        r.group = group;
        // Numbers the draws from 0 in order of arrival, so Order can still show when each came
        // after the list has been rearranged.
        r.modelId = m_draws++;
        Put(r);
    }
    // Writes the header with the size reached so far and returns the buffer. The pointer holds
    // only until another record is added, since growing the vector may move its bytes.
    const uint8_t* Bytes() {
        DdiCmdDrawBatch h{{sizeof(h), DDI_CMD_DRAW_BATCH}, 0, static_cast<uint32_t>(m_bytes.size())};
        DdiRecordStore(m_bytes.data(), h);
        return m_bytes.data();
    }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }

private:
    template <typename T>
    void Put(const T& r) {
        // Keeps an offset instead of a pointer, because the resize may move the buffer.
        const size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        DdiRecordStore(m_bytes.data() + at, r);
    }
    std::vector<uint8_t> m_bytes;
    uint32_t m_draws = 0;
};

// Callback that DdiBatchBuildList runs on draw records. The gathering goes by vertexFormat, which
// is set nowhere else here, so it has to be filled in before a draw is placed in the list.
void PrepareByGeometry(void*, DdiDrawRecord* record) {
    record->vertexFormat = record->item.geometryId;
    record->vertex = record;  // any non-null allocation
}

// The drawing order as "format:arrival" words.
std::string Order(const std::vector<DdiDrawRecord>& records, int32_t head) {
    std::string out;
    // Follows next from the head until a negative index, so a head of -1 gives an empty string.
    for (int32_t i = head; i >= 0; i = records[static_cast<size_t>(i)].next) {
        if (!out.empty())
            out += ' ';
        // Format 0 prints as A, so a draw of format 2 that arrived fourth, with modelId 3, prints
        // as C3.
        out += static_cast<char>('A' + records[static_cast<size_t>(i)].vertexFormat);
        out += std::to_string(records[static_cast<size_t>(i)].item.modelId);
    }
    return out;
}

// The position of a pair in draws is its arrival number in the wanted string.
struct OrderCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> draws;  // format, group
    const char* want;
};

// At most four format lists are open within a group. In the first row the last draw, A4, moves up
// beside A0. In the second, format 4 finds four lists taken and joins the one of format 3, which
// keeps arrival order: D3 E4 D5. A new group starts afresh, so its draws do not join equal formats
// of the group before.
const OrderCase ORDER_CASES[] = {
    {"four formats gather", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}, "A0 A4 B1 C2 D3"},
    {"the fifth format shares the fourth list", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 0}},
        "A0 B1 C2 D3 E4 D5"},
    {"groups keep their order", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}}, "A0 B1 A2 A4 B3"},
    {"a group change separates equal formats", {{0, 0}, {0, 1}}, "A0 A1"},
};

}  // namespace

TEST(DdiBatch, DrawListGathersFormatsWithinGroups) {
    for (const OrderCase& c : ORDER_CASES) {
        SCOPED_TRACE(c.name);
        BatchWriter batch;
        // The shader and material must come before the draws, which take whichever are in force at
        // their place in the batch.
        batch.Shader(1, 0);
        batch.Material(1);
        for (auto [format, group] : c.draws) batch.Draw(format, group);
        std::vector<DdiDrawRecord> records;
        const int32_t head = DdiBatchBuildList(batch.Bytes(), batch.Size(), &records, PrepareByGeometry, nullptr);
        EXPECT_EQ(Order(records, head), c.want);
    }
}

TEST(DdiBatch, DrawRecordsNameTheShaderAndMaterialInForce) {
    BatchWriter batch;
    batch.Shader(7, 0x80);
    batch.Material(3);
    batch.Draw(0, 0, DDI_CMD_DRAW_DYNASET);
    batch.Shader(7, 0x80);  // the same id in a new record: a new run
    batch.Material(4);
    batch.Draw(0, 0);
    std::vector<DdiDrawRecord> records;
    const int32_t head = DdiBatchBuildList(batch.Bytes(), batch.Size(), &records, PrepareByGeometry, nullptr);
    ASSERT_EQ(head, 0);
    ASSERT_EQ(records.size(), 2u);
    // The record keeps the command, so a dynaset draw can still be told from a geoset draw after
    // the list is built.
    EXPECT_EQ(records[0].item.header.command, DDI_CMD_DRAW_DYNASET);
    EXPECT_EQ(records[0].shader.shaderFlags, 0x80u);
    EXPECT_EQ(records[0].material.materialKey, 3u);
    EXPECT_EQ(records[1].material.materialKey, 4u);
    // Runs are told apart by the shader record and not by its id, which is 7 both times.
    EXPECT_NE(records[0].shaderRecord, records[1].shaderRecord);
    EXPECT_EQ(records[1].next, -1);
}

TEST(DdiBatch, BatchWithoutDrawsHasNoHead) {
    BatchWriter batch;
    std::vector<DdiDrawRecord> records;
    // The empty list uses the same -1 that ends a chain, so a loop over it simply does not start.
    EXPECT_EQ(DdiBatchBuildList(batch.Bytes(), batch.Size(), &records, PrepareByGeometry, nullptr), -1);
}

TEST(DdiBatchDeathTest, ShaderRecordAtTheEndIsFatal) {
    BatchWriter batch;
    batch.Shader(1, 0);
    std::vector<DdiDrawRecord> records;
    // A shader record must have another record after it; the expected text is the failed
    // assertion.
    EXPECT_DEATH(DdiBatchBuildList(batch.Bytes(), batch.Size(), &records, PrepareByGeometry, nullptr), "curr != term");
}

namespace {

// Writes a slot in the layout the batch code reads: word 0 the type, 1 to 3 the vector (its x is
// the slot number), 4 to 6 the first colour, 8 to 10 the second colour, 12 the value 32 / range
// and 13 the range, here 10.
void SetSlot(uint32_t (*slots)[DDI_LIGHT_WORDS], uint32_t slot, uint32_t type, float second) {
    uint32_t* s = slots[slot];
    memset(s, 0, DDI_LIGHT_WORDS * sizeof(uint32_t));
    s[0] = type;
    const float words[13] = {static_cast<float>(slot), 0, 0, 1, 0.5f, 0, 0, second, second, second, 0, 32.0f / 10, 10};
    memcpy(s + 1, words, sizeof(words));
}

}  // namespace

TEST(DdiBatch, LightListsTakeHighestSlotsFirstAndSumEverySecondColour) {
    uint32_t slots[DDI_LIGHT_SLOTS][DDI_LIGHT_WORDS];
    // Nine directional lights are one more than the list can take.
    for (uint32_t s = 0; s < 9; ++s) SetSlot(slots, s, DDI_LIGHT_DIRECTIONAL, 0.25f);
    SetSlot(slots, 20, DDI_LIGHT_OMNI, 1.0f);
    // Bit n of the mask turns on slot n: 0x1FF covers slots 0 to 8, and the last bit adds the omni
    // light in slot 20.
    const uint32_t mask = 0x1FF | (1u << 20);
    DdiLightLists lists;
    DdiBatchSelectLights(slots, mask, 0, &lists);
    EXPECT_EQ(lists.dirCount, 8u);
    EXPECT_EQ(lists.dir[0], 8u);
    EXPECT_EQ(lists.dir[7], 1u);  // slot 0 found a full list
    EXPECT_EQ(lists.omniCount, 1u);
    EXPECT_EQ(lists.omni[0], 20u);
    // Unused list entries hold 0xFFFFFFFF, because 0 is a valid slot number.
    EXPECT_EQ(lists.omni[1], 0xFFFFFFFFu);
    // The sum is 2.25 from nine directional lights plus 1 from the omni light. Slot 0 counts
    // although it found no place in the list.
    EXPECT_FLOAT_EQ(lists.sum[0], 9 * 0.25f + 1.0f);
    EXPECT_EQ(lists.sum[3], 0.0f);

    // Without directional lights the sum still counts them.
    DdiBatchSelectLights(slots, mask, DDI_DRAW_NO_DIRECTIONAL, &lists);
    EXPECT_EQ(lists.dirCount, 0u);
    EXPECT_EQ(lists.omniCount, 1u);
    EXPECT_FLOAT_EQ(lists.sum[1], 9 * 0.25f + 1.0f);

    float v[4];
    // The stored scale is 32 / 10 = 3.2, so its reciprocal, 0.3125, ends up in w beside the
    // position.
    DdiBatchLightVector(slots[20], 1.0f / DdiBatchLightInverseScale(slots[20]), v);
    EXPECT_FLOAT_EQ(v[0], 20.0f);
    EXPECT_FLOAT_EQ(v[3], 10.0f / 32.0f);
    DdiBatchLightColor(slots[20], DdiBatchLightRange(slots[20]), v);
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 10.0f);
}

TEST(DdiBatch, SetLightFillsItsSlotAndRefusesBadRecords) {
    uint32_t slots[DDI_LIGHT_SLOTS][DDI_LIGHT_WORDS] = {};
    DdiCmdSetLight cmd = {};
    cmd.header = {sizeof(cmd), DDI_CMD_SET_LIGHT};
    cmd.slot = 31;
    cmd.lightWord = DDI_LIGHT_OMNI;
    const float first[3] = {0.1f, 0.2f, 0.3f}, second[3] = {0.4f, 0.5f, 0.6f};
    memcpy(cmd.first, first, sizeof(first));
    memcpy(cmd.second, second, sizeof(second));
    cmd.words[0] = 7;
    cmd.range = 64.0f;
    // The function takes bytes and a length, so changes to cmd below show through this pointer and
    // a cut record needs only a smaller length.
    const uint8_t* record = (const uint8_t*)&cmd;
    ASSERT_EQ(DdiBatchSetLight(slots, record, sizeof(cmd)), DDI_RESULT_OK);
    float colours[8], scale;
    // Reads words 4 to 11: the first colour, one word, the second colour, one word. The record
    // holds its colours in the opposite order to the slot, so first[2] = 0.3 lands at index 0 and
    // second[0] = 0.4 at index 6.
    memcpy(colours, &slots[31][4], sizeof(colours));
    memcpy(&scale, &slots[31][12], sizeof(scale));
    EXPECT_EQ(slots[31][0], DDI_LIGHT_OMNI);
    EXPECT_EQ(slots[31][1], 7u);
    EXPECT_FLOAT_EQ(colours[0], 0.3f);  // red first
    EXPECT_FLOAT_EQ(colours[6], 0.4f);
    // The scale is worked out from the range: 32 / 64 = 0.5.
    EXPECT_FLOAT_EQ(scale, 0.5f);

    // A slot past the table or a cut record writes nothing.
    uint32_t before[DDI_LIGHT_SLOTS][DDI_LIGHT_WORDS];
    memcpy(before, slots, sizeof(slots));
    CLogCapture log;
    cmd.slot = DDI_LIGHT_SLOTS;
    EXPECT_EQ(DdiBatchSetLight(slots, record, sizeof(cmd)), DDI_RESULT_ERROR);
    EXPECT_EQ(log.Lines().size(), 1u);
    // Back to a valid slot, so that the short length is the one reason left to refuse the record.
    cmd.slot = 0;
    EXPECT_EQ(DdiBatchSetLight(slots, record, sizeof(cmd) - 4), DDI_RESULT_ERROR);
    EXPECT_EQ(memcmp(before, slots, sizeof(slots)), 0);
}

TEST(DdiBatchDeathTest, LightOfUnknownTypeIsFatal) {
    uint32_t slots[DDI_LIGHT_SLOTS][DDI_LIGHT_WORDS] = {};
    slots[3][0] = 2;
    DdiLightLists lists;
    // The mask selects slot 3 alone, whose type 2 is neither directional nor omni.
    EXPECT_DEATH(DdiBatchSelectLights(slots, 1u << 3, 0, &lists), "GR_LIGHT_OMNI");
}

namespace {

// The wanted state lists the compare function, then whether depth is written, then whether it is
// tested.
struct DepthCase {
    const char* name;
    uint32_t shaderFlags, passFlags, drawFlags, pass;
    bool depthDisabled;
    DdiDepthState want;
};

// Pass 0 compares less-equal and later passes compare equal, unless a pass or draw flag asks
// otherwise. A missing depth buffer overrides even a draw that asks for equal: always pass, no
// writes. Of the 0x4000000 rows, writes stay on only where 0x400000 is also set and the draw lacks
// 0x20000; 0x4400000 is those two shader bits together.
const DepthCase DEPTH_CASES[] = {
    {"first pass", 0, 0, 0, 0, false, {DDI_CMP_LESSEQUAL, 1, 1}},
    {"later pass redraws equal depth", 0, 0, 0, 1, false, {DDI_CMP_EQUAL, 1, 1}},
    {"later pass asking less-equal", 0, DDI_PASS_DEPTH_LESSEQUAL, 0, 1, false, {DDI_CMP_LESSEQUAL, 1, 1}},
    {"draw asking less-equal", 0, 0, DDI_DRAW_DEPTH_LESSEQUAL, 2, false, {DDI_CMP_LESSEQUAL, 1, 1}},
    {"draw asking equal", 0, 0, DDI_DRAW_DEPTH_EQUAL, 0, false, {DDI_CMP_EQUAL, 1, 1}},
    {"no depth buffer", 0, 0, DDI_DRAW_DEPTH_EQUAL, 1, true, {DDI_CMP_ALWAYS, 0, 1}},
    {"shader without writes", DDI_SHADER_NO_DEPTH_WRITE, 0, 0, 0, false, {DDI_CMP_LESSEQUAL, 0, 1}},
    {"pass without writes or test", 0, DDI_PASS_NO_DEPTH_WRITE | DDI_PASS_NO_DEPTH_TEST, 0, 0, false,
        {DDI_CMP_LESSEQUAL, 0, 0}},
    {"shader without test", DDI_SHADER_NO_DEPTH_TEST, 0, 0, 0, false, {DDI_CMP_LESSEQUAL, 1, 0}},
    {"translucent sorts keep writes off", 0x1000000, 0, 0, 0, false, {DDI_CMP_LESSEQUAL, 0, 1}},
    {"0x4000000 writes off when sorted", 0x4400000, 0, 0x20000, 0, false, {DDI_CMP_LESSEQUAL, 0, 1}},
    {"0x4000000 writes on with 0x400000 unsorted", 0x4400000, 0, 0, 0, false, {DDI_CMP_LESSEQUAL, 1, 1}},
    {"0x4000000 alone writes off", 0x4000000, 0, 0, 0, false, {DDI_CMP_LESSEQUAL, 0, 1}},
};

}  // namespace

TEST(DdiBatch, DepthStateFollowsPassAndFlags) {
    for (const DepthCase& c : DEPTH_CASES) {
        SCOPED_TRACE(c.name);
        const DdiDepthState got = DdiBatchDepthState(c.shaderFlags, c.passFlags, c.drawFlags, c.pass, c.depthDisabled);
        EXPECT_EQ(got.function, c.want.function);
        EXPECT_EQ(got.write, c.want.write);
        EXPECT_EQ(got.test, c.want.test);
    }
    // With the shader flag set, the bias is minus the pass number: 0 for the first pass, -2 for
    // pass 2. Without the flag it stays 0.
    EXPECT_EQ(DdiBatchDepthBias(DDI_SHADER_DEPTH_BIAS, 0), 0.0f);
    EXPECT_EQ(DdiBatchDepthBias(DDI_SHADER_DEPTH_BIAS, 2), -2.0f);
    EXPECT_EQ(DdiBatchDepthBias(0, 2), 0.0f);
}

TEST(DdiBatch, ColourMaskAndTextureFactorRules) {
    // The mask has one bit for each colour channel: 15 is all four and 8 is alpha alone. The two
    // pass flags together leave nothing to write.
    EXPECT_EQ(DdiBatchColorMask(0), 15u);
    EXPECT_EQ(DdiBatchColorMask(DDI_PASS_ALPHA_ONLY), 8u);
    EXPECT_EQ(DdiBatchColorMask(DDI_PASS_NO_COLOR | DDI_PASS_ALPHA_ONLY), 0u);

    uint32_t value = 0x1234;
    // The third argument is the factor now in force. True means it has to change, with the new one
    // in value; false means there is nothing to set. When both flags are present zero wins over
    // the colour, so 5 becomes 0.
    EXPECT_TRUE(DdiBatchTextureFactor(DDI_SHADER_FACTOR_ZERO | DDI_SHADER_FACTOR_COLOR, 0xFF00FF00, 5, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(DdiBatchTextureFactor(DDI_SHADER_FACTOR_ZERO, 0xFF00FF00, 0, &value));
    EXPECT_TRUE(DdiBatchTextureFactor(DDI_SHADER_FACTOR_COLOR, 0xFF00FF00, 0, &value));
    EXPECT_EQ(value, 0xFF00FF00u);
    // The factor already equals the draw's colour, so no change is reported.
    EXPECT_FALSE(DdiBatchTextureFactor(DDI_SHADER_FACTOR_COLOR, 0xFF00FF00, 0xFF00FF00, &value));
    EXPECT_FALSE(DdiBatchTextureFactor(0, 0xFF00FF00, 0, &value));
}

TEST(DdiBatch, MaterialConstantsComeFromTheDrawThenTheDevice) {
    struct Rec {
        uint32_t index;
        float v[4];
    };
    // Records are in ascending order of index, and index 4 appears twice to show which of two
    // equal ones is taken.
    const Rec recs[] = {{1, {1, 1, 1, 1}}, {4, {4, 0, 0, 0}}, {4, {5, 0, 0, 0}}, {9, {9, 0, 0, 0}}};
    // Three device constants of four floats each, so constant 2 starts at element 8 with the value
    // 12.
    const float device[3 * 4] = {10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0};
    float out[4];
    ASSERT_TRUE(DdiBatchMaterialConstant(recs, 4, device, 3, 4, out));
    EXPECT_EQ(out[0], 4.0f);  // the lowest of equal indices
    ASSERT_TRUE(DdiBatchMaterialConstant(recs, 4, device, 3, 2, out));
    EXPECT_EQ(out[0], 12.0f);
    ASSERT_TRUE(DdiBatchMaterialConstant(recs, 4, device, 3, 9, out));
    EXPECT_EQ(out[0], 9.0f);
    // Index 5 is in no record and past the three device constants, so the lookup fails. Null
    // tables with a count of 0 fail the same way.
    EXPECT_FALSE(DdiBatchMaterialConstant(recs, 4, device, 3, 5, out));
    EXPECT_FALSE(DdiBatchMaterialConstant(nullptr, 0, nullptr, 0, 0, out));
}

// The pixel table's values: light kinds from the lists (directional entry 0's colour not
// under flag 0x1000), the draw's colour, the fog colour, material constants from the draw,
// then the device, else zero; other well-known kinds are not pixel values.
TEST(DdiBatch, PixelKindValues) {
    uint32_t slots[DDI_LIGHT_SLOTS][DDI_LIGHT_WORDS] = {};
    const float dir[3] = {0.0f, 1.0f, 0.0f}, colour[3] = {0.5f, 0.25f, 0.125f};  // red, green, blue
    // Puts the direction in words 1 to 3 and the first colour in words 4 to 6 of slot 3, the slot
    // that list entry 0 names below.
    memcpy(&slots[3][1], dir, sizeof(dir));
    memcpy(&slots[3][4], colour, sizeof(colour));
    DdiLightLists lists;
    DdiBatchClearLights(&lists);
    lists.dirCount = 1;
    lists.dir[0] = 3;
    lists.sum[0] = 2.0f;
    struct Rec {
        uint32_t index;
        float v[4];
    } recs[] = {{2, {7, 7, 7, 7}}};
    // Four device constants, of which only the last, index 3, is not zero.
    const float device[4 * 4] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8};
    const float fog[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    DdiCmdDraw item{};
    // Alpha is the top byte: 0x80 gives 128 / 255, and the red byte 0xFF gives 1.
    item.color = 0x80FF0000;
    item.constants = recs;
    item.constantCount = 1;
    // Kind 6 reads the light sum, 7 and 15 the colour and direction of the first directional
    // light, 48 the draw's colour and 50 the fog. From 54 on, the kind less 54 is the material
    // constant's index. The no-directional flag clears the colour but not the direction, while an
    // empty list clears both.
    const struct {
        uint32_t kind, drawFlags;
        bool dirList;
        bool known;
        float want[4];
    } cases[] = {
        {6, 0, true, true, {2, 0, 0, 0}},
        {7, 0, true, true, {0.5f, 0.25f, 0.125f, 0}},
        {7, DDI_DRAW_NO_DIRECTIONAL, true, true, {0, 0, 0, 0}},
        {7, 0, false, true, {0, 0, 0, 0}},
        {15, DDI_DRAW_NO_DIRECTIONAL, true, true, {0, 1, 0, 0}},
        {15, 0, false, true, {0, 0, 0, 0}},
        {48, 0, true, true, {1, 0, 0, 128.0f / 255}},
        {50, 0, true, true, {0.1f, 0.2f, 0.3f, 1.0f}},
        {54 + 2, 0, true, true, {7, 7, 7, 7}},  // the draw's own
        {54 + 3, 0, true, true, {8, 8, 8, 8}},  // the device's
        {54 + 9, 0, true, true, {0, 0, 0, 0}},  // neither: zero
        {0, 0, true, false, {}},                // a vertex kind
    };
    for (const auto& c : cases) {
        item.drawFlags = c.drawFlags;
        lists.dirCount = c.dirList ? 1 : 0;
        // Starts at -1, so a component the function fails to write does not pass for a zero.
        float out[4] = {-1, -1, -1, -1};
        ASSERT_EQ(DdiBatchPixelKind(c.kind, slots, lists, item, fog, device, 4, out), c.known) << c.kind;
        for (uint32_t i = 0; c.known && i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.want[i]) << c.kind << " " << i;
    }
}

TEST(DdiBatch, TimeWrapsEveryEightHours) {
    float t[4];
    // The input counts 100 ns units: 288000000000 of them are 8 hours, so five whole wraps drop
    // out and the remaining 15000000 are 1.5 seconds.
    DdiBatchTime(288000000000ull * 5 + 15000000ull, t);
    EXPECT_FLOAT_EQ(t[0], 1.5f);
    EXPECT_EQ(t[0], t[3]);
}

namespace {

// Multiplies a row vector by a matrix stored row by row, so a translation sits in elements 12 to
// 14. The matrices below are written for this convention.
void Transform(const float* v, const float* m, float* out) {
    for (uint32_t c = 0; c < 4; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

}  // namespace

TEST(DdiBatch, InverseOfAMirrorIsNotZero) {
    // Scales x by -2 and moves it by 3. The determinant is -2, so a test for a singular matrix
    // that took any value not above zero would wrongly reject it.
    const float mirror[16] = {-2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    float inverse[16], product[16], identity[16];
    DdiMatrixInverse(mirror, inverse);
    DdiMatrixMultiply(mirror, inverse, product);
    DdiMatrixIdentity(identity);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_NEAR(product[i], identity[i], 1e-6f) << i;
    // The second row is twice the first, so there is no inverse; the result is then all zeros
    // rather than infinities.
    const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    DdiMatrixInverse(singular, inverse);
    for (float e : inverse) EXPECT_EQ(e, 0.0f);
}

TEST(DdiBatch, FoldedClipPlaneBecomesTheNearPlane) {
    // A perspective projection (near 1, far 100) with a camera moved back by 10.
    const float zf = 100, zn = 1;
    // The 1 that ends the third row copies view depth into clip w.
    const float projection0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    // The plane y = 2 (a, b, c, d with a x + b y + c z + d = 0), keeping y above it.
    const float plane[4] = {0, 1, 0, -2};
    float projection[16];
    memcpy(projection, projection0, sizeof(projection));
    // Changes projection in place, which is why projection0 is kept for the comparison further
    // down.
    DdiMatrixFoldClipPlane(view, projection, plane);
    float viewProj[16];
    DdiMatrixMultiply(view, projection, viewProj);
    // Two points on the plane, one above it and one below, so after folding clip z must be 0, 0,
    // positive and negative.
    const float points[][4] = {{0, 2, 5, 1}, {3, 2, -4, 1}, {0, 3, 5, 1}, {0, 1, 5, 1}};
    const float wantSign[] = {0, 0, 1, -1};
    for (uint32_t i = 0; i < 4; ++i) {
        float clip[4];
        Transform(points[i], viewProj, clip);
        // Comparing z with its own size times the wanted sign passes only if the sign is right.
        // For a sign of 0, z itself must be near 0.
        const float want = wantSign[i] * std::fabs(clip[2]);
        EXPECT_NEAR(clip[2], want, 1e-4f) << i;
        if (wantSign[i] != 0) {
            // A z of 0 would match either sign, so points off the plane must also be clearly away
            // from it.
            EXPECT_GT(std::fabs(clip[2]), 1e-3f) << i;
        }
        float unfolded[4], viewProj0[16];
        DdiMatrixMultiply(view, projection0, viewProj0);
        Transform(points[i], viewProj0, unfolded);
        EXPECT_FLOAT_EQ(clip[0], unfolded[0]);  // x, y and w stay
        EXPECT_FLOAT_EQ(clip[3], unfolded[3]);
    }
}

TEST(DdiBatch, ShaderRowsAreTheColumnsOfAGroupMatrix) {
    // The fourth column is always 0, 0, 0, 1 in such a matrix, so it is dropped and 12 floats
    // remain. Each row ends with its part of the translation: rows[3] is m[12], which is 10.
    const float m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    float rows[12];
    DdiMatrixShaderRows(m, rows);
    const float want[12] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(rows[i], want[i]) << i;
}
