/*
 * Flattens two sparse source tables into dense ones whose positions stand in for keys. Id lists go
 * into an array indexed by race, profession and type, and records into a map ordered by composite
 * id; gaps are then written out as empty entries. A record's flag word is assembled from its lines
 * and decides which file ids follow it, so flags and files have to be kept in step.
 */
#include "CntComposite.h"

#include <map>

#include "CntBytes.h"

namespace {

constexpr uint32_t PROFESSIONS = 11;
constexpr uint32_t TYPES = 20;
constexpr uint32_t FILES = 11;

struct Record {
    uint32_t flags = 0;
    uint32_t file[FILES] = {};
};

// The limit itself is excluded, which lets callers pass a table size directly and use the result
// as an index.
uint32_t Bounded(const CntNode& node, size_t i, uint32_t limit, const char* what) {
    const uint32_t v = node.U32(i);
    if (v >= limit) node.Fail(std::string(what) + " out of range");
    return v;
}

Record RecordFromSource(const CntNode& node) {
    Record record;
    uint32_t classId = 0, profession = 0;
    for (const CntNode& line : node.children) {
        if (line.key == "class") {
            classId = Bounded(line, 0, TYPES, "class");
        } else if (line.key == "profession") {
            profession = Bounded(line, 0, PROFESSIONS, "profession");
        } else if (line.key == "flag") {
            static const std::map<std::string, uint32_t> FLAGS = {
                {"secondary", 0x800}, {"overlay", 0x4000}, {"dev", 0x20000}};
            auto found = FLAGS.find(line.Str(0));
            if (found == FLAGS.end()) line.Fail("names no record flag");
            record.flags |= found->second;
        } else if (line.key == "file") {
            const uint32_t index = Bounded(line, 0, FILES, "file index");
            // A non-zero slot means taken, which works because id 0 is refused just below.
            if (record.file[index]) line.Fail("gives a file twice");
            record.file[index] = line.U32(1);
            if (!record.file[index]) line.Fail("file id 0 is no file");
            // Bits 0 to 10 mark the files present; the named flags start above them at bit 11, so
            // FILES can't grow without a clash.
            record.flags |= 1u << index;
        } else {
            line.Fail("is not a line of a composite record");
        }
    }
    // Profession (at most 10) fits bits 18 to 21 and class (at most 19) bits 22 to 26. Both stay 0
    // if their lines are absent.
    record.flags |= profession << 18 | classId << 22;
    return record;
}

}  // namespace

std::vector<uint8_t> CntCompositesFromSource(const CntNode& root) {
    const uint32_t races = root.Need("races").U32(0);
    if (races > 255) root.Need("races").Fail("holds more races than a byte counts");

    std::vector<std::vector<uint16_t>> lists(races * PROFESSIONS * TYPES);
    for (const CntNode* line : root.All("ids")) {
        const uint32_t race = Bounded(*line, 0, races, "race");
        const uint32_t profession = Bounded(*line, 1, PROFESSIONS, "profession");
        const uint32_t type = Bounded(*line, 2, TYPES, "type");
        // Type varies fastest: race 1, profession 2, type 3 is list (1 x 11 + 2) x 20 + 3 = 263.
        // The output loop walks this order, so no keys are written.
        std::vector<uint16_t>& list = lists[(race * PROFESSIONS + profession) * TYPES + type];
        if (!list.empty()) line->Fail("lists the same race, profession and type twice");
        for (size_t i = 3; i < line->Count(); ++i) list.push_back((uint16_t)Bounded(*line, i, 0x10000, "id"));
    }

    std::map<uint32_t, Record> records;
    for (const CntNode* node : root.All("record")) {
        const uint32_t id = Bounded(*node, 0, 0x10000, "composite id");
        if (!records.emplace(id, RecordFromSource(*node)).second) node->Fail("describes a composite id twice");
    }

    CntBytes out;
    out.U8(races);
    for (const std::vector<uint16_t>& list : lists) {
        out.U16((uint32_t)list.size());
        for (uint16_t id : list) out.U16(id);
    }
    // The map's last key is the highest id. Records 0 and 3 give a count of 4, with 1 and 2 as
    // bare zero flag words; no records at all still give one empty record.
    const uint32_t count = records.empty() ? 1 : records.rbegin()->first + 1;
    for (uint32_t id = 0; id < count; ++id) {
        auto found = records.find(id);
        const Record record = found == records.end() ? Record{} : found->second;
        out.U32(record.flags);
        for (uint32_t file = 0; file < FILES; ++file)
            if (record.flags & (1u << file)) out.U32(record.file[file]);
    }
    return out.Data();
}
