/*
 * Reads a manifest in two passes: the first fills the catalog, the second hands each entry to the
 * encoder for its kind and appends the resulting streams to one CntContent. That object doubles as
 * working state, since a model looks up textures already in its stream list and earlier models in
 * its model map. Forward references by name therefore resolve through the catalog, while anything
 * that needs another file's built data depends on manifest order. The finished catalog can then be
 * turned into a header of id constants.
 */
#include "CntContent.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "CntCinematic.h"
#include "CntComposite.h"
#include "CntFont.h"
#include "CntSummary.h"
#include "TvStrWriter.h"

// The driver: the manifest's names first (sources may name files listed after them), then
// every file's streams in manifest order, so the same sources give the same bytes.

void CntCatalog::Add(const std::string& kind, const std::string& name, uint32_t id, const std::string& where) {
    // CntIdPath subtracts one from the id, so 0 would wrap around.
    if (!id) throw CntSourceError(where + ": file id 0 is not an archive file id");
    // Names are unique across kinds as well, because Id looks them up without a kind.
    for (const Entry& e : m_entries)
        if (e.name == name || e.id == id) throw CntSourceError(where + ": '" + name + "' or its id is listed twice");
    m_entries.push_back({kind, name, id});
}

uint32_t CntCatalog::Id(const std::string& name, const std::string& where) const {
    for (const Entry& e : m_entries)
        if (e.name == name) return e.id;
    throw CntSourceError(where + ": no file named '" + name + "' in the manifest");
}

// Id 0x12345 less one is 0x12344, which gives 0x2444 + 0x100 = 0x2544 and then 1 + 0x100 = 0x101.
// Neither of these characters is zero or below 0x100.
std::u16string CntIdPath(uint32_t fileId) {
    // Two characters of at least 0x100: the id less one, in base 0xFF00.
    return {(char16_t)((fileId - 1) % 0xFF00 + 0x100), (char16_t)((fileId - 1) / 0xFF00 + 0x100)};
}

std::u16string CntCatalog::IdPath(const std::string& name, const std::string& where) const {
    return CntIdPath(Id(name, where));
}

namespace {

// A model's streams: stored, and expanded with its collision file when its reduction factors
// are 0; "reduction A B" after the path stores the same model with factors, and a type 5
// model takes its UI images from textures built before it.
void BuildModel(const CntNode& entry, const std::string& folder, CntContent* content) {
    // Value 0 of the entry is its name, 1 the archive id and 2 the source path.
    const uint32_t id = entry.U32(1);
    CntModel model = CntModelFromSource(CntSourceLoad(folder + "/" + entry.Str(2)), content->catalog);
    // "reduction A B" after the path: the same model stored with reduction factors,
    // which only the client's expansion can expand.
    if (entry.Count() >= 6 && entry.Str(3) == "reduction") {
        model.geometry.reduction[0] = entry.F32(4);
        model.geometry.reduction[1] = entry.F32(5);
    }
    // A type 5 model's UI images: a 16-byte header {1, 0, 1, 16}, then a texture file of
    // the manifest (built before the model).
    for (const CntNode* image : entry.All("ui_image")) {
        const uint32_t textureId = content->catalog.Id(image->Str(0), image->where);
        CntBytes chunk;
        for (uint32_t word : {1u, 0u, 1u, 16u}) chunk.U32(word);
        // Searches what has been built so far and takes stream 0, the stored form of the texture.
        for (const CntStream& s : content->streams)
            if (s.fileId == textureId && s.stream == 0) chunk.Bytes(s.bytes);
        // Still only the four header words, so the name is in the catalog but its stream hasn't
        // been built yet.
        if (chunk.Size() == 16) image->Fail("names a texture listed after the model");
        // The first image goes to slot 0 and the next to slot 1, so the order of the lines
        // matters.
        const size_t slot = model.uiImages[0].empty() ? 0 : 1;
        model.uiImages[slot] = chunk.Data();
    }
    if (model.type == 5 && (model.uiImages[0].empty() || model.uiImages[1].empty()))
        entry.Fail("is a type 5 model and needs two ui_image lines");

    content->streams.push_back({id, 0, CntModelStored(model).Write()});
    // A model without geometry has nothing to reduce and counts as having zero factors. With other
    // factors just stream 0 is written, and borrowed animation names aren't looked up here.
    const bool factorsZero = !model.hasGeometry || (model.geometry.reduction[0] == 0 && model.geometry.reduction[1] == 0);
    if (factorsZero) {
        std::vector<const CntModel*> animFiles;
        for (const std::string& name : model.animFileNames) {
            auto found = content->models.find(name);
            if (found == content->models.end()) entry.Fail("borrows '" + name + "', which is not a model listed before it");
            // Pointers into the std::map stay valid because its nodes don't move, and nothing is
            // inserted until the expansion is done.
            animFiles.push_back(&found->second);
        }
        const CntModelExpanded expanded = CntModelExpand(model, animFiles);
        content->streams.push_back({id, 2, expanded.expanded.Write()});
        content->streams.push_back({id, 11, expanded.collision.Write()});
    }
    // Registered last, so a model can't borrow from itself. The copy includes the reduction
    // factors and UI images set above.
    content->models[entry.Str(0)] = model;
}

// A profile file (forms, settings) as the client reads it: UTF-16LE behind its byte-order
// mark, from a UTF-8 source of characters in the basic plane.
std::vector<uint8_t> CntProfileFromText(const std::string& path, const CntNode& entry) {
    // Binary mode keeps line ends as they are in the source.
    std::ifstream in(path, std::ios::binary);
    if (!in) entry.Fail("names a profile source that cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        uint32_t unit;
        size_t length;
        // Example: the bytes C3 A9 give 3 << 6 | 0x29 = 0xE9, written as E9 00. The length tests
        // keep a sequence cut off at the end of the text from reading past it; that case, a stray
        // continuation byte and a four-byte lead all fall through to Fail, which must not return
        // because unit and length are unset there.
        if (c < 0x80) unit = c, length = 1;
        else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) unit = (c & 0x1Fu) << 6 | (uint8_t(text[i + 1]) & 0x3Fu), length = 2;
        else if ((c & 0xF0) == 0xE0 && i + 2 < text.size())
            unit = (c & 0x0Fu) << 12 | (uint8_t(text[i + 1]) & 0x3Fu) << 6 | (uint8_t(text[i + 2]) & 0x3Fu), length = 3;
        else entry.Fail("holds text that is not UTF-8 of the basic plane");
        // Low byte first, to agree with the FF FE mark at the start.
        out.push_back(uint8_t(unit));
        out.push_back(uint8_t(unit >> 8));
        i += length;
    }
    return out;
}

// A string file of the text engine from tvstr's readable source (tools/tvstr/TvStrWriter.h).
std::vector<uint8_t> CntStringsFromText(const std::string& path, const CntNode& entry) {
    std::ifstream in(path, std::ios::binary);
    if (!in) entry.Fail("names a string source that cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TvStrSource source;
    std::vector<uint8_t> out;
    std::string error;
    // Writing is attempted only after parsing succeeds, and both steps report through the same
    // error string.
    if (!TvStrParse(text, &source, &error) || !TvStrWrite(source, &out, &error)) entry.Fail("holds strings tvstr refuses: " + error);
    return out;
}

}  // namespace

CntContent CntContentBuild(const std::string& manifestPath, const std::vector<CntProgram>& programs) {
    const CntNode manifest = CntSourceLoad(manifestPath);
    const size_t slash = manifestPath.find_last_of('/');
    // A bare file name resolves against the current folder. For a manifest directly under the root
    // the folder is empty, and the "/" added later completes the path.
    const std::string folder = slash == std::string::npos ? "." : manifestPath.substr(0, slash);
    CntContent content;
    for (const CntNode& entry : manifest.children) {
        static const char* const KINDS[] = {"texture", "material", "model", "map", "sound", "effects", "composites",
                                             "cinematic", "profile", "summary", "font", "strings"};
        // Unknown kinds are rejected here, which is what allows the last branch of the build loop
        // to assume a map without testing for it.
        if (std::find(std::begin(KINDS), std::end(KINDS), entry.key) == std::end(KINDS))
            entry.Fail("is not a kind of file the manifest knows");
        content.catalog.Add(entry.key, entry.Str(0), entry.U32(1), entry.where);
    }
    for (const CntNode& entry : manifest.children) {
        const uint32_t id = entry.U32(1);
        if (entry.key == "texture") {
            content.streams.push_back({id, 0, CntTextureFromSource(entry, folder)});
        } else if (entry.key == "material") {
            content.streams.push_back({id, 0, CntMaterialFromSource(entry, programs)});
        } else if (entry.key == "model") {
            // Takes the whole content rather than returning bytes, because a model can add up to
            // three streams and reads what earlier entries left behind.
            BuildModel(entry, folder, &content);
        } else if (entry.key == "sound") {
            content.streams.push_back({id, 0, CntSoundFromSource(entry)});
        } else if (entry.key == "composites") {
            content.streams.push_back({id, 0, CntCompositesFromSource(CntSourceLoad(folder + "/" + entry.Str(2)))});
        } else if (entry.key == "cinematic") {
            content.streams.push_back({id, 0, CntCinematicFromSource(CntSourceLoad(folder + "/" + entry.Str(2)))});
        } else if (entry.key == "font") {
            content.streams.push_back({id, 0, CntFontFromSource(entry)});
        } else if (entry.key == "summary") {
            content.streams.push_back({id, 0, CntSummaryFromSource(entry)});
        } else if (entry.key == "profile") {
            content.streams.push_back({id, 0, CntProfileFromText(folder + "/" + entry.Str(2), entry)});
        } else if (entry.key == "strings") {
            content.streams.push_back({id, 0, CntStringsFromText(folder + "/" + entry.Str(2), entry)});
        } else if (entry.key == "effects") {
            content.streams.push_back(
                {id, 0, CntEffectsFileFromSource(CntSourceLoad(folder + "/" + entry.Str(2)), content.catalog)});
        } else {
            const std::string path = folder + "/" + entry.Str(2);
            // A slash is certain to be found, since one was just put after the folder. Files named
            // by a map source are thus given the map's own folder, which may lie below the
            // manifest's.
            const size_t cut = path.find_last_of('/');
            content.streams.push_back(
                {id, 0, CntMapFromSource(CntSourceLoad(path), path.substr(0, cut), content.catalog, id).Write()});
        }
    }
    return content;
}

std::string CntContentHeader(const CntContent& content) {
    std::string out =
        "// Written by tvcontent from tools/content/data/content.txt: the archive file id of every\n"
        "// file of the test archive, named by its kind and name.\n#pragma once\n\n#include <cstdint>\n\n"
        "namespace TvContent {\n\n";
    for (const CntCatalog::Entry& e : content.catalog.Entries()) {
        // The kind becomes a prefix: a texture named grass-1 with id 0x10 yields TEXTURE_GRASS_1 =
        // 0x10.
        std::string name = e.kind + "_" + e.name;
        // The casts matter where char is signed: passing a negative value to isalnum or toupper is
        // undefined.
        for (char& c : name) c = std::isalnum((unsigned char)c) ? (char)std::toupper((unsigned char)c) : '_';
        char line[160];
        snprintf(line, sizeof line, "constexpr uint32_t %s = 0x%X;\n", name.c_str(), e.id);
        out += line;
    }
    out += "\n}  // namespace TvContent\n";
    return out;
}
