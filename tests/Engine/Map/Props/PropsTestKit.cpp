/*
 * Turns plain test structs into stripped Props chunks, runs them through the real bloat and
 * import, and records log lines for tests to search. The usual path is TkStripped, then TkBloat,
 * then TkImport, each taking the previous result. The log helpers share one static list, which
 * TkLogStart empties, so a test reads it after starting and ends with TkLogStop to remove the
 * sink.
 */
#include "PropsTestKit.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

// A prop's name field is an index into this list, so the order matters: 2 is "gate". The literal's
// own terminator follows the last name's null and leaves an empty string at the end.
const char16_t TK_NAMES[] = u"wall\0plank\0gate\0lamp\0ghost\0";

namespace {

std::vector<std::string> s_log;
void Sink(uint32_t, const char16_t* text) {
    std::string line;
    for (const char16_t* c = text; *c; ++c) line += (char)*c;
    s_log.push_back(line);
}

// Low byte first, and bits above 16 are dropped: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}
void PutF32(std::vector<uint8_t>* out, float v) {
    uint8_t b[4];
    ByteStoreLeF32(b, v);
    out->insert(out->end(), b, b + 4);
}

}  // namespace

std::vector<uint8_t> TkStripped(const TkPropsChunk& chunk) {
    std::vector<uint8_t> out = {0x92, 0x33, 0x58, 0x39, chunk.version, 0};
    Put16(&out, (uint32_t)chunk.props.size());
    for (const TkProp& p : chunk.props) {
        Put16(&out, p.name);
        PutF32(&out, p.x);
        PutF32(&out, p.y);
        PutF32(&out, p.z);
        // The point count is a single byte, so a prop can carry at most 255 points.
        out.insert(out.end(), {p.a, p.b, p.c, p.scale, p.flags, (uint8_t)p.points.size()});
        for (auto [dx, dy] : p.points) {
            // The cast keeps the two's complement bits of negative offsets: -1 is stored as FF FF.
            Put16(&out, (uint16_t)dx);
            Put16(&out, (uint16_t)dy);
        }
    }
    out.push_back(4);
    Put16(&out, (uint32_t)chunk.keys.size());
    for (auto [key, index] : chunk.keys) {
        Put16(&out, key);
        Put16(&out, index);
    }
    if (chunk.textures) {
        out.push_back(6);
        out.push_back(chunk.textureLead);
        Put16(&out, (uint32_t)chunk.texturePairs.size());
        for (auto [index, name] : chunk.texturePairs) {
            Put16(&out, index);
            Put16(&out, name);
        }
    }
    out.push_back(255);
    return out;
}

bool TkBloat(const std::vector<uint8_t>& stripped, const char16_t* names, std::vector<uint8_t>* bloated) {
    Array<uint8_t> out;
    const bool ok = PropsBloat((uint32_t)stripped.size(), stripped.data(), names, nullptr, &out);
    bloated->assign(out.Ptr(), out.Ptr() + out.Count());
    return ok;
}

PropsSet* TkImport(const std::vector<uint8_t>& bloated, const char16_t* names, uint32_t keepOutlines) {
    MapParams params{};
    params.rect = {-6144, -6144, 6144, 6144};
    return PropsImport(&params, (uint32_t)bloated.size(), bloated.data(), names, keepOutlines);
}

void TkLogStart() {
    s_log.clear();
    LogAddSink(Sink);
}
void TkLogStop() { LogRemoveSink(Sink); }
bool TkLogged(const std::string& text) {
    for (const std::string& line : s_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}
