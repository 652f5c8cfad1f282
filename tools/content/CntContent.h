// The content of the test archive: a manifest names every file with its archive file id and
// its readable source, and each source becomes the streams of its file. The manifest's lines:
//   texture NAME ID { png PATH | checker W H CELL ARGB ARGB | gradient W H ARGB ARGB ; format dxt1|dxt3|dxt5
//                     [; bloated] }
//   material NAME ID { pixel PROGRAM ; vertex PROGRAM ; constant NAME REG ; ... }
//   model NAME ID PATH [reduction A B] [{ ui_image TEXTURE ; ui_image TEXTURE }]
//                               (CntModelSource.cpp gives the model source)
//   map NAME ID PATH            (CntMapSource.cpp gives the map source)
//   sound NAME ID { tone LINE GAIN ; frames N ; trim HEAD TAIL }
//   effects NAME ID PATH        (CntEffectsFile.cpp gives the model effects file's source)
//   composites NAME ID PATH     (the composite data file; CntComposite.h)
//   profile NAME ID PATH        (a profile file, such as a form file, from UTF-8 text)
//   summary NAME ID { ... }     (a character summary; CntSummary.h)
//   font NAME ID { ... }        (a font range file; CntFont.h)
// Paths are relative to the manifest's folder; no fixture holds an absolute path. Any thread
// after ImgStartup.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CntModel.h"
#include "CntSource.h"

// One stream of one file of the archive.
struct CntStream {
    uint32_t fileId;
    uint32_t stream;
    std::vector<uint8_t> bytes;
};

// Shader programs the material sources name, assembled at build time: name, tokens.
struct CntProgram {
    const char* name;
    const uint32_t* tokens;
    uint32_t count;
};

// Names of the manifest and the ids they stand for; sources refer to files by name.
class CntCatalog {
public:
    void Add(const std::string& kind, const std::string& name, uint32_t id, const std::string& where);
    // The id of a named file; throws CntSourceError for an unknown name.
    uint32_t Id(const std::string& name, const std::string& where) const;
    // The archive file id path of a named file (two 16-bit characters).
    std::u16string IdPath(const std::string& name, const std::string& where) const;
    struct Entry {
        std::string kind, name;
        uint32_t id;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

struct CntContent {
    CntCatalog catalog;
    std::vector<CntStream> streams;  // in manifest order, each file's streams in stream order
    std::map<std::string, CntModel> models;  // the descriptions, for tests that build variants
};

// Builds everything the manifest names. Throws CntSourceError (or std::invalid_argument from
// an encoder) naming what failed.
CntContent CntContentBuild(const std::string& manifestPath, const std::vector<CntProgram>& programs);

// Pieces the builder uses, for tests and variants.
std::u16string CntIdPath(uint32_t fileId);
CntModel CntModelFromSource(const CntNode& root, const CntCatalog& catalog);
std::vector<uint8_t> CntTextureFromSource(const CntNode& node, const std::string& folder);
std::vector<uint8_t> CntMaterialFromSource(const CntNode& node, const std::vector<CntProgram>& programs);
// The map's stored file (stream 0, Stripped chunks) from its source; a chunk file, so that a
// variant can leave a chunk out before writing it. `fileId` is the map's own id: the stored
// navigation words are keyed by its id path.
CntRiff CntMapFromSource(const CntNode& root, const std::string& folder, const CntCatalog& catalog, uint32_t fileId);
// The 32-bit case-insensitive string hash that keys the map parameters' navigation words.
uint32_t CntStrHashI(const std::u16string& text);
// An MP3 sound of one steady tone (CntSound.cpp): `frames` frames of two granules, each
// holding spectral line `line` alone at magnitude 2^((gain - 210) / 4), which decodes near
// (line + 0.5) x 44100 / 1152 Hz; with `trim`, behind the trim header that asks to drop
// trimHead samples at the start and trimTail at the end. Lines up to 327 fit a frame.
struct CntSoundTone {
    uint32_t line = 0, gain = 0, frames = 0;
    bool trim = false;
    uint32_t trimHead = 0, trimTail = 0;
};
std::vector<uint8_t> CntSoundMp3(const CntSoundTone& tone);
std::vector<uint8_t> CntSoundFromSource(const CntNode& node);
// The model effects file from its source.
std::vector<uint8_t> CntEffectsFileFromSource(const CntNode& root, const CntCatalog& catalog);
// The header the tool writes beside the archive: one constant per file.
std::string CntContentHeader(const CntContent& content);
