// The draw list of a batch and the per-draw rules both back ends share.
#include "Engine/Gr/Ddi/DdiBatch.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"
#include "Engine/Gr/Ddi/GrDdiEntry.h"

namespace {

// Draws of one group go into four lists by vertex format; a format that finds no list of its
// own shares the fourth.
constexpr uint32_t FORMAT_LISTS = 4;

// Four singly linked lists of record indices, joined through DdiDrawRecord::next. A negative head
// means the list is free, and its key counts only while the list has a head, so the initial key 0
// is never taken for a real format.
struct FormatLists {
    uint32_t key[FORMAT_LISTS] = {};
    int32_t head[FORMAT_LISTS] = {-1, -1, -1, -1};
    int32_t tail[FORMAT_LISTS] = {-1, -1, -1, -1};
};

// The drawing order built so far, as first and last record index. It stays at -1 while no group
// with draws has been flushed.
struct Chain {
    int32_t head = -1;
    int32_t tail = -1;
};

// Links by index and not by pointer, because the vector may move its records as it grows. The new
// record must already have next at -1: nothing here ends the list.
void Append(std::vector<DdiDrawRecord>& records, int32_t* head, int32_t* tail, int32_t index) {
    if (*tail < 0)
        *head = index;
    else
        records[static_cast<size_t>(*tail)].next = index;
    *tail = index;
}

// Appends the lists to the drawing order, list 0 first, and empties them.
void Flush(std::vector<DdiDrawRecord>& records, FormatLists* lists, Chain* chain) {
    // Draws 0 to 3 with formats A, B, A, C make the lists 0-2, 1 and 3, so the chain becomes 0, 2,
    // 1, 3. Draws of one format end up together while their own order is kept.
    for (uint32_t i = 0; i < FORMAT_LISTS; ++i) {
        if (lists->head[i] < 0)
            continue;
        if (chain->tail < 0)
            chain->head = lists->head[i];
        else
            records[static_cast<size_t>(chain->tail)].next = lists->head[i];
        chain->tail = lists->tail[i];
    }
    *lists = FormatLists{};
}

// Slots are arrays of words that also hold floats; copying the bytes reads one without breaking
// the aliasing rules.
float SlotFloat(const uint32_t* slot, uint32_t word) {
    float value;
    memcpy(&value, &slot[word], sizeof(value));
    return value;
}

}  // namespace

// Turns the command stream into one record per draw, stored in stream order, and returns the index
// of the first to draw, or -1 when there is none. Only the next links give the drawing order. The
// records keep pointers into the batch, so the batch must outlive them.
int32_t DdiBatchBuildList(const uint8_t* batch, uint32_t batchBytes, std::vector<DdiDrawRecord>* records,
    DdiBatchPrepareProc prepare, void* user) {
    records->clear();
    FormatLists lists;
    Chain chain;
    // batchBytes counts the batch's own command too, so the inner records start after it and end
    // at batch + batchBytes.
    const uint8_t* curr = batch + sizeof(DdiCmdDrawBatch);
    const uint8_t* const term = batch + batchBytes;
    const uint8_t* shader = nullptr;
    const uint8_t* material = nullptr;
    uint32_t group = 0;
    bool anyDraw = false;
    while (curr < term) {
        // The header must fit before it is loaded. Its size must then cover at least the header
        // itself, since a size of 0 would keep the walk on the same record for ever.
        ASSERT_TEXT(term - curr >= static_cast<ptrdiff_t>(sizeof(DdiCommand)), "curr + sizeof(DdiCommand) <= term");
        const DdiCommand header = DdiRecordLoad<DdiCommand>(curr);
        ASSERT_TEXT(header.size >= sizeof(DdiCommand) && header.size <= static_cast<size_t>(term - curr),
            "curr + curr->size <= term");
        switch (header.command) {
        case DDI_CMD_SET_SHADER:
            ASSERT_TEXT(header.size >= sizeof(DdiCmdSetShader), "curr->size >= sizeof(DdiCmdSetShader)");
            // Shader and material stay in force for all later draws, across groups too, until
            // another record replaces them.
            shader = curr;
            break;
        case DDI_CMD_SET_MATERIAL:
            ASSERT_TEXT(header.size >= sizeof(DdiCmdSetMaterial), "curr->size >= sizeof(DdiCmdSetMaterial)");
            material = curr;
            break;
        case DDI_CMD_DRAW_DYNASET:
        case DDI_CMD_DRAW_GEOSET: {
            ASSERT_TEXT(header.size >= sizeof(DdiCmdDraw), "curr->size >= sizeof(DdiCmdDraw)");
            ASSERT_TEXT(shader, "curr->shader");
            ASSERT_TEXT(material, "curr->material");
            const DdiCmdDraw item = DdiRecordLoad<DdiCmdDraw>(curr);
            // Formats are regrouped only within a run of draws with equal group numbers, so a
            // group change is a barrier to reordering. A number that comes back later starts a new
            // run and does not join the earlier one.
            if (anyDraw && item.group != group)
                Flush(*records, &lists, &chain);
            anyDraw = true;
            group = item.group;
            DdiDrawRecord record{};
            record.itemRecord = curr;
            record.materialRecord = material;
            record.shaderRecord = shader;
            record.item = item;
            record.material = DdiRecordLoad<DdiCmdSetMaterial>(material);
            record.shader = DdiRecordLoad<DdiCmdSetShader>(shader);
            record.next = -1;
            // The callback must run before the format is read below and before the record is
            // copied into the vector, so what it writes to the record, vertexFormat included,
            // takes part in the sorting.
            prepare(user, &record);
            const int32_t index = static_cast<int32_t>(records->size());
            records->push_back(record);
            // Lists are taken from 0 upwards, so a match is found before the first free list. With
            // A, B, C, D in use, a fifth format E goes to list 3 and takes over its key; a later D
            // then matches nothing and still lands in list 3.
            uint32_t list = FORMAT_LISTS - 1;
            for (uint32_t i = 0; i < FORMAT_LISTS; ++i) {
                if (lists.head[i] < 0 || lists.key[i] == record.vertexFormat) {
                    list = i;
                    break;
                }
            }
            lists.key[list] = record.vertexFormat;
            Append(*records, &lists.head[list], &lists.tail[list], index);
            break;
        }
        default: FATAL_SWITCH(header.command);
        }
        curr += header.size;
        // A shader or material record is always followed by the draw it sets up.
        if (header.command == DDI_CMD_SET_SHADER || header.command == DDI_CMD_SET_MATERIAL)
            ASSERT_TEXT(curr != term, "curr != term");
    }
    // No later draw follows to flush the last group, so it is joined to the chain here.
    Flush(*records, &lists, &chain);
    return chain.head;
}

// Takes the chain in runs of neighbours that share a shader record and draws the whole run in pass
// 0, then the whole run in pass 1, and so on. Shader records are compared by address, so two
// set-shader commands with equal contents still make two runs. A draw that returns false ends the
// whole batch.
void DdiBatchRunPasses(const std::vector<DdiDrawRecord>& records, int32_t head, const DdiBatchPassProcs& procs) {
    int32_t at = head;
    while (at >= 0) {
        const DdiDrawRecord& first = records[static_cast<size_t>(at)];
        for (uint32_t pass = 0;; ++pass) {
            bool last = false;
            // The loop has no pass limit of its own: select must set last on the final pass or
            // return false.
            if (!procs.select(procs.user, first, pass, &last)) {
                // A shader that cannot draw: the record after the run's first starts anew.
                at = first.next;
                break;
            }
            // After the loop i is the first record past the run, or -1 at the end of the chain;
            // the last pass continues from there.
            int32_t i = at;
            for (; i >= 0 && records[static_cast<size_t>(i)].shaderRecord == first.shaderRecord;
                 i = records[static_cast<size_t>(i)].next)
                if (!procs.draw(procs.user, records[static_cast<size_t>(i)], pass))
                    return;
            if (last) {
                at = i;
                break;
            }
        }
    }
}

// Fills one slot: word 0 the light type, 1 to 3 the vector, 4 to 7 the first colour, 8 to 11 the
// second, 12 and 13 the values derived from the range. The type is not checked here but when
// DdiBatchSelectLights meets the slot.
uint32_t DdiBatchSetLight(uint32_t (*slots)[DDI_LIGHT_WORDS], const uint8_t* record, uint32_t bytes) {
    DdiCmdSetLight cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    // The slot comes from the light module; a bad one must not write past the slots.
    if (cmd.slot >= DDI_LIGHT_SLOTS) {
        LogMsgA(LOG_ERROR, "Light slot %u out of range", cmd.slot);
        return DDI_RESULT_ERROR;
    }
    uint32_t* slot = slots[cmd.slot];
    slot[0] = cmd.lightWord;
    slot[1] = cmd.words[0];
    slot[2] = cmd.words[1];
    slot[3] = cmd.words[2];
    // Colours arrive as (blue, green, red) in memory order; the slot holds (red, green, blue).
    const float reversed[8] = {cmd.first[2],  cmd.first[1],  cmd.first[0],  0.0f,
                               cmd.second[2], cmd.second[1], cmd.second[0], 0.0f};
    memcpy(&slot[4], reversed, sizeof(reversed));
    // A range of 64 gives a scale of 0.5. The scale uses the range as it came, while the stored
    // range is capped at 1e19, whose square still fits a float.
    float scale = 32.0f / cmd.range;
    float range = cmd.range < 1e19f ? cmd.range : 1e19f;
    memcpy(&slot[12], &scale, sizeof(scale));
    memcpy(&slot[13], &range, sizeof(range));
    return DDI_RESULT_OK;
}

// The all-ones fill is no slot number, so an entry used without having been selected fails the
// index assertion in DdiBatchLightKinds.
void DdiBatchClearLights(DdiLightLists* lists) {
    memset(lists->sum, 0, sizeof(lists->sum));
    lists->dirCount = lists->omniCount = 0;
    memset(lists->dir, 0xFF, sizeof(lists->dir));
    memset(lists->omni, 0xFF, sizeof(lists->omni));
}

// Splits the lights of the mask into a directional and an omni list, highest slot first, and sums
// their second colours as the ambient term. When a list is full, the lower slots lose their place
// in it. Each set bit must name a slot holding one of the two light types.
void DdiBatchSelectLights(const uint32_t (*slots)[DDI_LIGHT_WORDS], uint32_t lightMask, uint32_t drawFlags,
    DdiLightLists* lists) {
    DdiBatchClearLights(lists);
    // Each step clears the highest set bit. For mask 0x5 there are 29 leading zeros, so slot 31 -
    // 29 = 2 is taken and 0x1 remains, which gives slot 0.
    for (uint32_t mask = lightMask; mask; mask &= ~(0x80000000u >> std::countl_zero(mask))) {
        const uint32_t slot = 31 - static_cast<uint32_t>(std::countl_zero(mask));
        const uint32_t* light = slots[slot];
        ASSERT_TEXT(light[0] == DDI_LIGHT_DIRECTIONAL || light[0] == DDI_LIGHT_OMNI,
            "(light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI)");
        if (light[0] == DDI_LIGHT_DIRECTIONAL) {
            if (lists->dirCount < DDI_LIGHT_LIST && !(drawFlags & DDI_DRAW_NO_DIRECTIONAL))
                lists->dir[lists->dirCount++] = slot;
        } else if (lists->omniCount < DDI_LIGHT_LIST) {
            lists->omni[lists->omniCount++] = slot;
        }
        // This stands outside the branches on purpose of the sum: a light refused by the draw flag
        // or by a full list still adds its second colour (words 8 to 10).
        for (uint32_t c = 0; c < 3; ++c) lists->sum[c] += SlotFloat(light, 8 + c);
    }
}

// The fourth component is the caller's: DdiBatchLightKinds passes 0 for a directional light and a
// value derived from the range for an omni light.
void DdiBatchLightVector(const uint32_t* slot, float w, float out[4]) {
    for (uint32_t c = 0; c < 3; ++c) out[c] = SlotFloat(slot, 1 + c);
    out[3] = w;
}

// Reads the first colour only; the second one reaches a shader through the ambient sum.
void DdiBatchLightColor(const uint32_t* slot, float w, float out[4]) {
    for (uint32_t c = 0; c < 3; ++c) out[c] = SlotFloat(slot, 4 + c);
    out[3] = w;
}

float DdiBatchLightInverseScale(const uint32_t* slot) { return SlotFloat(slot, 12); }
float DdiBatchLightRange(const uint32_t* slot) { return SlotFloat(slot, 13); }

// Passes the selected lights to the callback, one constant kind per value. The kinds of successive
// lights must be consecutive numbers, because light i is addressed as the first kind plus i. The
// value pointer refers to a local that is overwritten for the next light, so the callback must use
// it at once.
void DdiBatchLightKinds(const uint32_t (*slots)[DDI_LIGHT_WORDS], const DdiLightLists& lists,
    void (*set)(void* user, uint32_t kind, const float* value), void* user) {
    set(user, DDI_CONST_LIGHT_AMBIENT, lists.sum);
    float value[4];
    for (uint32_t i = 0; i < lists.dirCount; ++i) {
        ASSERT_TEXT(lists.dir[i] < DDI_LIGHT_SLOTS, "lightIndex < arrsize(context->lights)");
        const uint32_t* slot = slots[lists.dir[i]];
        DdiBatchLightVector(slot, 0.0f, value);
        set(user, DDI_CONST_LIGHT_DIR_DIR0 + i, value);
        DdiBatchLightColor(slot, 0.0f, value);
        set(user, DDI_CONST_LIGHT_DIR_DIFFUSE0 + i, value);
    }
    for (uint32_t i = 0; i < lists.omniCount; ++i) {
        ASSERT_TEXT(lists.omni[i] < DDI_LIGHT_SLOTS, "lightIndex < arrsize(context->lights)");
        const uint32_t* slot = slots[lists.omni[i]];
        // Inverting the stored scale gives range / 32: a range of 64 is stored as 0.5 and passed
        // on as 2. The range itself travels in the fourth component of the colour.
        DdiBatchLightVector(slot, 1.0f / DdiBatchLightInverseScale(slot), value);
        set(user, DDI_CONST_LIGHT_PT_POS0 + i, value);
        DdiBatchLightColor(slot, DdiBatchLightRange(slot), value);
        set(user, DDI_CONST_LIGHT_PT_DIFFUSE0 + i, value);
    }
    // With no directional light the first loop sets nothing, so the first pair is given as zero
    // explicitly.
    if (!lists.dirCount) {
        const float zero[4] = {};
        set(user, DDI_CONST_LIGHT_DIR_DIR0, zero);
        set(user, DDI_CONST_LIGHT_DIR_DIFFUSE0, zero);
    }
}

// Derives compare function, write and test for one pass. The general rule comes first, then the
// equal-depth flag of the draw, and last the shader and pass flags, which can only take writing
// away.
DdiDepthState DdiBatchDepthState(uint32_t shaderFlags, uint32_t passFlags, uint32_t drawFlags, uint32_t pass,
    bool depthDisabled) {
    DdiDepthState state{};
    if (depthDisabled) {
        state.function = DDI_CMP_ALWAYS;
        state.write = 0;
    } else {
        // Pass 0 accepts nearer or equal depth; later passes touch only pixels whose depth matches
        // exactly, unless the pass or the draw asks for less-equal.
        const bool lessEqual =
            pass == 0 || (passFlags & DDI_PASS_DEPTH_LESSEQUAL) || (drawFlags & DDI_DRAW_DEPTH_LESSEQUAL);
        state.function = lessEqual ? DDI_CMP_LESSEQUAL : DDI_CMP_EQUAL;
        const bool sortNone = !(drawFlags & DDI_DRAW_SORT_MODE);
        // Any bit of 0x3800000 stops depth writes. 0x4000000 stops them too, unless 0x400000 is
        // also set and the draw has no sort mode: flags 0x4400000 write without a sort mode and do
        // not write with one.
        state.write = !((shaderFlags & 0x3800000) ||
                        ((shaderFlags & 0x4000000) && !((shaderFlags & 0x400000) && sortNone)));
        // An equal-depth draw re-draws what lies there; without a depth buffer nothing does.
        if (drawFlags & DDI_DRAW_DEPTH_EQUAL)
            state.function = DDI_CMP_EQUAL;
    }
    if ((shaderFlags & DDI_SHADER_NO_DEPTH_WRITE) || (passFlags & DDI_PASS_NO_DEPTH_WRITE))
        state.write = 0;
    // The test does not depend on depthDisabled; in that case it may stay on, with a function that
    // passes everything.
    state.test = !((shaderFlags & DDI_SHADER_NO_DEPTH_TEST) || (passFlags & DDI_PASS_NO_DEPTH_TEST));
    return state;
}

// Each later pass is biased one step further: pass 2 gives -2, and pass 0 gets no bias.
float DdiBatchDepthBias(uint32_t shaderFlags, uint32_t pass) {
    return (pass > 0 && (shaderFlags & DDI_SHADER_DEPTH_BIAS)) ? -static_cast<float>(pass) : 0.0f;
}

// Bit 8 is alpha and 15 is all four channels. NO_COLOR wins when both flags are set.
uint32_t DdiBatchColorMask(uint32_t passFlags) {
    if (passFlags & DDI_PASS_NO_COLOR)
        return 0;
    if (passFlags & DDI_PASS_ALPHA_ONLY)
        return 8;
    return 15;
}

// Returns true only when the factor differs from the cached one and has to be set again. The zero
// flag wins over the colour flag. The caller should use value only on true, since on false it may
// be untouched.
bool DdiBatchTextureFactor(uint32_t shaderFlags, uint32_t drawColor, uint32_t cached, uint32_t* value) {
    if (shaderFlags & DDI_SHADER_FACTOR_ZERO) {
        *value = 0;
        return cached != 0;
    }
    if ((shaderFlags & DDI_SHADER_FACTOR_COLOR) && drawColor != cached) {
        *value = drawColor;
        return true;
    }
    return false;
}

// Unpacks alpha, red, green, blue from the high byte down into red, green, blue, alpha order:
// 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void DdiBatchColorFloats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) * (1.0f / 255.0f);
    out[1] = static_cast<float>((argb >> 8) & 0xFF) * (1.0f / 255.0f);
    out[2] = static_cast<float>(argb & 0xFF) * (1.0f / 255.0f);
    out[3] = static_cast<float>(argb >> 24) * (1.0f / 255.0f);
}

// The remainder is taken in 64-bit integers, before precision is lost in the float. The result
// runs from 0 to 28800 seconds and then starts again; all four components carry the same value.
void DdiBatchTime(uint64_t fileTime, float out[4]) {
    // Eight hours of 100 ns units: a float keeps millisecond steps over that span.
    const float seconds = static_cast<float>(fileTime % 288000000000ull) / 10000000.0f;
    for (uint32_t i = 0; i < 4; ++i) out[i] = seconds;
}

// Looks for a constant first among the draw's own records, then in the device's table, so a draw
// overrides the device. A record is an index word and four floats, and the records must be sorted
// by ascending index. On false, out is left as it was.
bool DdiBatchMaterialConstant(const void* records, uint32_t recordCount, const float* deviceValues,
    uint32_t deviceCount, uint32_t index, float out[4]) {
    constexpr size_t RECORD = 5 * sizeof(uint32_t);
    const uint8_t* bytes = static_cast<const uint8_t*>(records);
    uint32_t low = 0, high = recordCount;
    while (low < high) {  // the lowest record whose index is not below `index`
        const uint32_t mid = low + (high - low) / 2;
        uint32_t at;
        // The records are reached through byte pointers, so the index is copied out and no
        // alignment is assumed.
        memcpy(&at, bytes + mid * RECORD, sizeof(at));
        if (at < index)
            low = mid + 1;
        else
            high = mid;
    }
    // low equals recordCount when every index is smaller. With indices 2, 5, 9 and 5 wanted, mid 1
    // sets high to 1, mid 0 sets low to 1, and record 1 matches.
    if (low < recordCount) {
        uint32_t at;
        memcpy(&at, bytes + low * RECORD, sizeof(at));
        if (at == index) {
            memcpy(out, bytes + low * RECORD + sizeof(uint32_t), 4 * sizeof(float));
            return true;
        }
    }
    if (deviceValues && index < deviceCount) {
        memcpy(out, deviceValues + 4 * index, 4 * sizeof(float));
        return true;
    }
    return false;
}

// Gives the value of one constant kind for a pixel program. The output is cleared first, so a kind
// that is supported but has no value reads as zero and still returns true; false means that the
// kind is not served here.
bool DdiBatchPixelKind(uint32_t kind, const uint32_t (*slots)[DDI_LIGHT_WORDS], const DdiLightLists& lists,
    const DdiCmdDraw& item, const float* fogColor, const float* deviceValues, uint32_t deviceCount, float out[4]) {
    memset(out, 0, 4 * sizeof(float));
    switch (kind) {
    case DDI_CONST_LIGHT_AMBIENT: memcpy(out, lists.sum, 4 * sizeof(float)); return true;
    case DDI_CONST_LIGHT_DIR_DIFFUSE0:
        // Even with a light listed, a draw that refuses directional light gets a zero colour; the
        // direction below is given regardless.
        if (lists.dirCount && !(item.drawFlags & DDI_DRAW_NO_DIRECTIONAL))
            DdiBatchLightColor(slots[lists.dir[0]], 0.0f, out);
        return true;
    case DDI_CONST_LIGHT_DIR_DIR0:
        if (lists.dirCount)
            DdiBatchLightVector(slots[lists.dir[0]], 0.0f, out);
        return true;
    case DDI_CONST_MODEL_COLOR: DdiBatchColorFloats(item.color, out); return true;
    case DDI_CONST_HAZE_COLOR: memcpy(out, fogColor, 4 * sizeof(float)); return true;
    default:
        // Kinds from DDI_CONST_KIND_COUNT up are material constants: the count plus 3 asks for
        // index 3.
        if (kind < DDI_CONST_KIND_COUNT)
            return false;  // no other well-known kind reaches a pixel program
        // Neither the draw nor the device has it: zero.
        DdiBatchMaterialConstant(item.constants, item.constantCount, deviceValues, deviceCount,
            kind - DDI_CONST_KIND_COUNT, out);
        return true;
    }
}

// Maps each shader stage to a texture id through the material's layer list. All ones marks a stage
// without a layer, so it must be caught before the range assertion.
void DdiBatchStageTextures(uint32_t stageCount, const uint32_t* layers, uint32_t layerCount, const uint32_t* layerIds,
    uint32_t* out) {
    for (uint32_t s = 0; s < stageCount; ++s) {
        const uint32_t layer = layers[s];
        if (layer == 0xFFFFFFFFu) {
            out[s] = DDI_INVALID_ID;
            continue;
        }
        ASSERT_TEXT(layer < layerCount, "layer < layerCount");
        out[s] = layerIds[layer];
    }
}

// Keeps the texture transform words and replaces the others with all ones, so the arrays stay
// indexed by texture coordinate set. DdiBatchBumpWords keeps the opposite selection of the same
// words.
void DdiBatchTransformWords(uint32_t count, const uint32_t* transformWords, const uint32_t* texcoordWords,
    uint32_t* words, uint32_t* sources3d) {
    ASSERT_TEXT(count <= DDI_TEXCOORD_SETS, "selected->texCoordCount <= arrsize(sourceCoords3d)");
    for (uint32_t i = 0; i < count; ++i) {
        // A bump word names a perturbation matrix, not a texture transform.
        const uint32_t word = transformWords[i];
        words[i] = word != 0xFFFFFFFFu && !(word & DDI_TRANSFORM_BUMP) ? word : 0xFFFFFFFFu;
        // Bit 16 of the coordinate word is the 3D flag: 0x10002 gives 1, 0x2 gives 0.
        sources3d[i] = (texcoordWords[i] >> 16) & 1;
    }
}

void DdiBatchBumpWords(uint32_t count, const uint32_t* transformWords, uint32_t* words) {
    ASSERT_TEXT(count <= DDI_TEXCOORD_SETS, "selected->texCoordCount <= arrsize(sourceCoords3d)");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t word = transformWords[i];
        // The all-ones word has the bump bit set as well, so the bit alone would not tell an
        // absent word from a bump word.
        words[i] = word != 0xFFFFFFFFu && (word & DDI_TRANSFORM_BUMP) ? word : 0xFFFFFFFFu;
    }
}

// A map entry holds the destination in its low 16 bits and a row count in its high 16; all ones
// means that the shader does not take this kind, and nothing is sent.
void DdiBatchSetKind(const DdiBatchSink& sink, const uint32_t* constantMap, uint32_t kind, const float* value) {
    const uint32_t entry = constantMap[kind];
    if (entry != 0xFFFFFFFFu)
        sink.vector(sink.user, entry & 0xFFFF, value);
}

// Sends the matrix transposed, from a local copy, so the caller's matrix stays unchanged.
void DdiBatchSetMatrixKind(const DdiBatchSink& sink, const uint32_t* constantMap, uint32_t kind,
    const float* matrix) {
    const uint32_t entry = constantMap[kind];
    if (entry == 0xFFFFFFFFu)
        return;
    float rows[16];
    memcpy(rows, matrix, sizeof(rows));
    DdiMatrixTranspose(rows);
    // The entry 0x00030008 sends three rows to destination 8. The cap of four keeps the sink
    // within the 16 floats of rows.
    const uint32_t count = entry >> 16 < 4 ? entry >> 16 : 4;
    sink.range(sink.user, count << 16 | (entry & 0xFFFF), rows);
}

// Copies the first matrix of the draw's submodel; with false, world is left unwritten. A missing
// matrix is reported here, whereas DdiBatchModelKinds asserts on it.
bool DdiBatchFetchWorld(const DdiQueryTable& query, const DdiDrawRecord& record, float world[16]) {
    uint32_t groupCount = 0;
    const float* groups = nullptr;
    query.DdiModelGetSubmodelMatrices4x4(record.item.modelId, record.item.submodel, &groupCount, &groups);
    // The draw itself asserts, if it is drawn at all.
    if (!groupCount)
        return false;
    memcpy(world, groups, 16 * sizeof(float));
    return true;
}

// Sends the constants that depend on the model's placement. The world matrix comes from
// fetchedWorld, from the model query, or is the identity for a software-transformed record, in
// which case the world-view product equals the view matrix.
void DdiBatchModelKinds(const DdiBatchSink& sink, const uint32_t* constantMap, const DdiQueryTable& query,
    const DdiDrawRecord& record, const float* view, const float* viewProj, const float* cameraPosition,
    std::vector<float>* boneRows, const float* fetchedWorld) {
    float world[16];
    // A matrix fetched earlier saves the query, but only when the shader takes no bones: those
    // need all the group matrices.
    if (!record.softwareTransformed && fetchedWorld && constantMap[DDI_CONST_BONES] == 0xFFFFFFFFu) {
        memcpy(world, fetchedWorld, sizeof(world));
    } else if (!record.softwareTransformed) {
        uint32_t groupCount = 0;
        const float* groups = nullptr;
        query.DdiModelGetSubmodelMatrices4x4(record.item.modelId, record.item.submodel, &groupCount, &groups);
        ASSERT_TEXT(groupCount, "groupCount");
        const uint32_t entry = constantMap[DDI_CONST_BONES];
        if (entry != 0xFFFFFFFFu) {
            // No more rows than the shader holds.
            const uint32_t rows = 3 * groupCount < (entry >> 16) ? 3 * groupCount : entry >> 16;
            // The buffer gets twelve floats for every group, though fewer rows may be sent: 20
            // groups with room for 48 rows fill 240 floats and send 48 rows, the first 16 groups.
            boneRows->resize(12 * static_cast<size_t>(groupCount));
            for (uint32_t g = 0; g < groupCount; ++g)
                DdiMatrixShaderRows(groups + 16 * g, boneRows->data() + 12 * g);
            sink.range(sink.user, rows << 16 | (entry & 0xFFFF), boneRows->data());
        }
        memcpy(world, groups, sizeof(world));
    } else {
        DdiMatrixIdentity(world);
    }
    DdiBatchSetKind(sink, constantMap, DDI_CONST_CAMERA_POSITION, cameraPosition);
    float product[16];
    DdiBatchSetMatrixKind(sink, constantMap, DDI_CONST_WORLD, world);
    // A product is made only for a shader that takes it.
    if (constantMap[DDI_CONST_WORLD_VIEW] != 0xFFFFFFFFu) {
        // Matrices act on row vectors, so the world transform stands on the left and is applied
        // first.
        DdiMatrixMultiply(world, view, product);
        DdiBatchSetMatrixKind(sink, constantMap, DDI_CONST_WORLD_VIEW, product);
    }
    if (constantMap[DDI_CONST_WORLD_VIEW_PROJ] != 0xFFFFFFFFu) {
        DdiMatrixMultiply(world, viewProj, product);
        DdiBatchSetMatrixKind(sink, constantMap, DDI_CONST_WORLD_VIEW_PROJ, product);
    }
}

// Sends the texture transforms that both exist and are taken by the shader. The kinds are
// consecutive, one per coordinate set.
void DdiBatchTextureTransformKinds(const DdiBatchSink& sink, const uint32_t* constantMap, const DdiQueryTable& query,
    uint32_t modelId, uint32_t count, const uint32_t* transformWords, const uint32_t* texcoordWords) {
    uint32_t words[DDI_TEXCOORD_SETS] = {}, sources3d[DDI_TEXCOORD_SETS] = {};
    // This call asserts that count fits the two local arrays before it writes them, so it must
    // come first.
    DdiBatchTransformWords(count, transformWords, texcoordWords, words, sources3d);
    // The model is asked only when the shader takes one of the transforms.
    bool wanted = false;
    for (uint32_t i = 0; i < count; ++i)
        wanted |= words[i] != 0xFFFFFFFFu && constantMap[DDI_CONST_TEX_TRANS0 + i] != 0xFFFFFFFFu;
    if (!wanted)
        return;
    const float* matrices = nullptr;
    // Matrix i belongs to coordinate set i, 16 floats apart, so sets without a transform are
    // skipped and not closed up.
    query.DdiModelGetTextureMatrices(modelId, count, words, sources3d, &matrices);
    for (uint32_t i = 0; i < count; ++i)
        if (words[i] != 0xFFFFFFFFu)
            DdiBatchSetMatrixKind(sink, constantMap, DDI_CONST_TEX_TRANS0 + i, matrices + 16 * i);
}

// Returns how many stages were written, at most DDI_TEXCOORD_SETS, which is the room the stages
// array needs whatever stageCount says.
uint32_t DdiBatchMaterialStages(const DdiQueryTable& query, uint32_t materialKey, uint32_t stageCount,
    const uint32_t* layers, uint32_t* stages) {
    uint32_t layerCount = 0;
    const uint32_t* layerIds = nullptr;
    query.DdiMaterialGetTextures(materialKey, &layerCount, &layerIds);
    const uint32_t count = stageCount < DDI_TEXCOORD_SETS ? stageCount : DDI_TEXCOORD_SETS;
    DdiBatchStageTextures(count, layers, layerCount, layerIds, stages);
    return count;
}

// Row-major product a times b. The output must not overlap either input, because elements are
// written while the inputs are still being read.
void DdiMatrixMultiply(const float* a, const float* b, float* out) {
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            out[4 * r + c] =
                a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
}

// Divides the matrix of cofactors by the determinant. All work happens in inv before out is
// written, so out may be the same matrix as m.
void DdiMatrixInverse(const float* m, float* out) {
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of m times the first column of cofactors gives the determinant without further
    // products.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // By magnitude: a mirrored transform has a negative determinant and an inverse all the same.
    if (std::fabs(det) <= 1e-8f) {
        // A matrix that counts as singular yields all zeros, with no other sign to the caller.
        memset(out, 0, 16 * sizeof(float));
        return;
    }
    const float scale = 1.0f / det;
    for (uint32_t i = 0; i < 16; ++i) out[i] = inv[i] * scale;
}

// Works in place. Starting c at r + 1 swaps each pair once; starting at 0 would swap every pair
// back.
void DdiMatrixTranspose(float* m) {
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = r + 1; c < 4; ++c) {
            const float t = m[4 * r + c];
            m[4 * r + c] = m[4 * c + r];
            m[4 * c + r] = t;
        }
}

void DdiMatrixIdentity(float* m) {
    memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Changes the projection so that clip-space z becomes the signed distance term of a world-space
// plane, while x, y and w stay as they were. With plane (0, 0, 1, -5), a point at z 7 gets 2 and
// one at z 3 gets -2, so clipping at z 0 cuts along the plane.
void DdiMatrixFoldClipPlane(const float* view, float* projection, const float* plane) {
    float viewProj[16], inverse[16];
    DdiMatrixMultiply(view, projection, viewProj);
    DdiMatrixInverse(viewProj, inverse);
    float fold[16];
    DdiMatrixIdentity(fold);
    // The inverse carries the plane into clip space, and as the third column of an identity it
    // replaces only z in the product below.
    for (uint32_t r = 0; r < 4; ++r)
        fold[4 * r + 2] = inverse[4 * r] * plane[0] + inverse[4 * r + 1] * plane[1] + inverse[4 * r + 2] * plane[2] +
                          inverse[4 * r + 3] * plane[3];
    float folded[16];
    // The projection is an input of this product, so the result needs its own storage before it is
    // copied back.
    DdiMatrixMultiply(projection, fold, folded);
    memcpy(projection, folded, sizeof(folded));
}

// Writes the first three columns of m as rows of four and drops the fourth column. The translation
// in m[12] to m[14] lands at the end of each row, in rows[3], rows[7] and rows[11].
void DdiMatrixShaderRows(const float* m, float rows[12]) {
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 4; ++c) rows[4 * r + c] = m[4 * c + r];
}
