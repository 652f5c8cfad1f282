// Text kept for reuse: a text model's parts (its pages' materials, which hold their places in
// the glyph sheets, and its quads' geosets) under everything that decides them, so that
// building the same text again (an interface rebuilding an unchanged label, which drops the
// old model first) makes only the model, instead of rendering and placing the glyphs and
// making materials and geosets anew. An entry holds a reference to its parts until a whole
// frame passes without the text being built, so a label gone from the screen gives its sheet
// space back one frame later; without frames, the oldest entries go beyond a bound.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Entries beyond this make room by dropping the least recently built.
constexpr size_t TEXT_CACHE_LIMIT = 2048;

struct TextEntry {
    uint64_t lastFrame = 0;  // the frame it was last built in
    uint64_t lastUse = 0;    // the order of the last builds
    GrTextParts parts;  // one reference each
};

struct TextCache {
    uint64_t frame = 0;
    uint64_t uses = 0;
    std::unordered_map<std::u16string, TextEntry> entries;
    std::u16string key;  // the key being looked up
};

TextCache* s_text;

void Drop(std::unordered_map<std::u16string, TextEntry>::iterator entry) {
    s_text->entries.erase(entry);
}

void MakeRoom() {
    if (s_text->entries.size() < TEXT_CACHE_LIMIT) return;
    std::vector<uint64_t> uses;
    uses.reserve(s_text->entries.size());
    for (const auto& entry : s_text->entries) uses.push_back(entry.second.lastUse);
    // Down to three quarters: the scan is paid once per quarter of the bound.
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 4, uses.end());
    uint64_t cut = uses[uses.size() / 4];
    for (auto it = s_text->entries.begin(); it != s_text->entries.end();) {
        auto next = std::next(it);
        if (it->second.lastUse <= cut) Drop(it);
        it = next;
    }
}

uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));  // the exact value: -0 and +0 may place differently
    return bits;
}

// The font as it draws now, every input of the layout and the colour (each word as two
// characters, low half first), then the text up to its end or a zero character; into the
// cache's own key buffer (a look-up per text build allocates nothing).
const std::u16string& MakeKey(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                              const float origin[3], const float clip[4], uint32_t color, uint32_t flags) {
    const uint32_t words[] = {font->m_serial,  font->m_generation, FntColorEncoderGeneration(),
                              Bits(height),    Bits(origin[0]),    Bits(origin[1]),
                              Bits(origin[2]), Bits(clip[0]),      Bits(clip[1]),
                              Bits(clip[2]),   Bits(clip[3]),      color,
                              flags};
    char16_t head[2 * std::size(words)];
    for (size_t i = 0; i < std::size(words); ++i) {
        head[2 * i] = (char16_t)(words[i] & 0xFFFF);
        head[2 * i + 1] = (char16_t)(words[i] >> 16);
    }
    const char16_t* stop = text;
    while (stop < end && *stop) ++stop;
    std::u16string& key = s_text->key;
    key.assign(head, std::size(head));
    key.append(text, (size_t)(stop - text));
    return key;
}

}  // namespace

const GrTextParts* IGrTextCacheFind(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                                    const float origin[3], const float clip[4], uint32_t color, uint32_t flags) {
    if (!s_text || font->m_dirty) return nullptr;
    auto it = s_text->entries.find(MakeKey(font, text, end, height, origin, clip, color, flags));
    if (it == s_text->entries.end()) return nullptr;
    TextEntry& entry = it->second;
    entry.lastFrame = s_text->frame;
    entry.lastUse = ++s_text->uses;
    return &entry.parts;
}

void IGrTextCacheKeep(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                      const float origin[3], const float clip[4], uint32_t color, uint32_t flags,
                      const GrTextParts& parts) {
    // Text without pages costs little to build, and nothing would ever drop its entry.
    if (parts.geosets.empty() || font->m_dirty) return;
    if (!s_text) s_text = new TextCache;
    MakeRoom();
    auto placed = s_text->entries.try_emplace(MakeKey(font, text, end, height, origin, clip, color, flags));
    if (!placed.second) return;  // kept already (its pages are alive)
    TextEntry& entry = placed.first->second;
    entry.lastFrame = s_text->frame;
    entry.lastUse = ++s_text->uses;
    entry.parts.materials = parts.materials;
    entry.parts.geosets = parts.geosets;
    for (GrMaterial* material : entry.parts.materials) GrMaterialAddRef(material);
    for (GrIdObject* geoset : entry.parts.geosets) geoset->AddRef();
}

void IGrTextCacheAge() {
    if (!s_text) return;
    ++s_text->frame;
    for (auto it = s_text->entries.begin(); it != s_text->entries.end();) {
        auto next = std::next(it);
        if (it->second.lastFrame + 1 < s_text->frame) Drop(it);
        it = next;
    }
}

void IGrTextCacheClear() {
    if (!s_text) return;
    delete s_text;
    s_text = nullptr;
}

uint32_t IGrTextCacheCount() { return s_text ? (uint32_t)s_text->entries.size() : 0; }
