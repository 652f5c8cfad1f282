// Text kept for reuse: a text model's pages (their places in the glyph sheets and their
// quads) under everything that decides them, so that building the same text again (an
// interface rebuilding an unchanged label, which drops the old model first) reuses the page
// textures instead of rendering and placing the glyphs anew. An entry holds a reference to
// its pages until a whole frame passes without the text being built, so a label gone from
// the screen gives its sheet space back one frame later; without frames, the oldest entries
// go beyond a bound.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrTexInternal.h"

namespace {

// Entries beyond this make room by dropping the least recently built.
constexpr size_t TEXT_CACHE_LIMIT = 2048;

struct TextEntry {
    uint64_t lastFrame = 0;  // the frame it was last built in
    uint64_t lastUse = 0;    // the order of the last builds
    std::vector<CIGrTexture*> textures;  // one reference each
    std::vector<ImgRect> rects;
    std::vector<Coord2u> pageDims;
    std::vector<FntVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> pageEnds;
};

struct TextCache {
    uint64_t frame = 0;
    uint64_t uses = 0;
    std::unordered_map<std::u16string, TextEntry> entries;
};

TextCache* s_text;

void Drop(std::unordered_map<std::u16string, TextEntry>::iterator entry) {
    for (CIGrTexture* texture : entry->second.textures) texture->Release();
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

void PutWord(std::u16string* key, uint32_t value) {
    key->push_back((char16_t)(value & 0xFFFF));
    key->push_back((char16_t)(value >> 16));
}

void PutFloat(std::u16string* key, float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));  // the exact value: -0 and +0 may place differently
    PutWord(key, bits);
}

// The font as it draws now, the text up to its end or a zero character, and every input of
// the layout and the colour.
std::u16string MakeKey(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                       const float origin[3], const float clip[4], uint32_t color, uint32_t flags) {
    std::u16string key;
    PutWord(&key, font->m_serial);
    PutWord(&key, font->m_generation);
    PutWord(&key, FntColorEncoderGeneration());
    PutFloat(&key, height);
    for (int i = 0; i < 3; ++i) PutFloat(&key, origin[i]);
    for (int i = 0; i < 4; ++i) PutFloat(&key, clip[i]);
    PutWord(&key, color);
    PutWord(&key, flags);
    for (const char16_t* c = text; c < end && *c; ++c) key.push_back(*c);
    return key;
}

}  // namespace

bool IGrTextCacheFind(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                      const float origin[3], const float clip[4], uint32_t color, uint32_t flags, GrTextPages* out) {
    if (!s_text || font->m_dirty) return false;
    auto it = s_text->entries.find(MakeKey(font, text, end, height, origin, clip, color, flags));
    if (it == s_text->entries.end()) return false;
    TextEntry& entry = it->second;
    entry.lastFrame = s_text->frame;
    entry.lastUse = ++s_text->uses;
    out->textures = entry.textures;
    for (CIGrTexture* texture : out->textures) texture->AddRef();
    out->rects = entry.rects;
    out->pageDims = entry.pageDims;
    out->vertices.SetCount(0);
    out->vertices.AddN(entry.vertices.data(), (uint32_t)entry.vertices.size());
    out->indices.SetCount(0);
    out->indices.AddN(entry.indices.data(), (uint32_t)entry.indices.size());
    out->pageEnds.SetCount(0);
    out->pageEnds.AddN(entry.pageEnds.data(), (uint32_t)entry.pageEnds.size());
    return true;
}

void IGrTextCacheKeep(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                      const float origin[3], const float clip[4], uint32_t color, uint32_t flags,
                      const GrTextPages& pages) {
    // Text without pages costs little to build, and nothing would ever drop its entry.
    if (pages.textures.empty() || font->m_dirty) return;
    if (!s_text) s_text = new TextCache;
    MakeRoom();
    auto placed = s_text->entries.try_emplace(MakeKey(font, text, end, height, origin, clip, color, flags));
    if (!placed.second) return;  // kept already (its pages are alive)
    TextEntry& entry = placed.first->second;
    entry.lastFrame = s_text->frame;
    entry.lastUse = ++s_text->uses;
    entry.textures = pages.textures;
    for (CIGrTexture* texture : entry.textures) texture->AddRef();
    entry.rects = pages.rects;
    entry.pageDims = pages.pageDims;
    entry.vertices.assign(pages.vertices.Ptr(), pages.vertices.Ptr() + pages.vertices.Count());
    entry.indices.assign(pages.indices.Ptr(), pages.indices.Ptr() + pages.indices.Count());
    entry.pageEnds.assign(pages.pageEnds.Ptr(), pages.pageEnds.Ptr() + pages.pageEnds.Count());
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
    for (auto& entry : s_text->entries)
        for (CIGrTexture* texture : entry.second.textures) texture->Release();
    delete s_text;
    s_text = nullptr;
}

uint32_t IGrTextCacheCount() { return s_text ? (uint32_t)s_text->entries.size() : 0; }
