// "QMix Tag Reader Codec": runs first on every file, reads its ID3v1 and ID3v2 tags into the
// tag list, moves the file's start offset past the tags at its front, and then always
// declines the data so the next codec is tried.
#include <cstdio>
#include <cstring>

#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixMem.h"

namespace IMixer {

namespace {
// Frames of 1 MiB or more are not read: no tag text needs them.
constexpr uint32_t TAG_FRAME_LIMIT = 0x100000;

MIX_RESULT TagRead(MixCodecState* s, void* buffer, uint32_t bytes) {
    uint32_t got = 0;
    MIX_RESULT r = s->m_fileRead(s, buffer, bytes, &got);
    if (r != MIX_OK && r != MIX_ERR_FILE_END) return r;
    return got == bytes ? MIX_OK : MIX_ERR_FILE_BAD;
}

uint32_t TagTell(MixCodecState* s) {
    uint32_t at = 0;
    s->m_file->Tell(&at);
    return at;
}

void TagAddText(MixCodecState* s, const char* name, const char* field, uint32_t size) {
    uint32_t n = 0;
    while (n < size && field[n]) ++n;
    if (n) s->m_addTag(s, MIX_TAG_ID3V1, name, field, n, MIX_TAGDATA_STRING, false);
}

void TagAddNumber(MixCodecState* s, const char* name, uint8_t value) {
    char text[4];
    int n = snprintf(text, sizeof text, "%u", (unsigned)value);
    s->m_addTag(s, MIX_TAG_ID3V1, name, text, (uint32_t)n, MIX_TAGDATA_STRING, false);
}

// Positioned after "TAG".
MIX_RESULT TagReadId3v1(MixCodecState* s) {
    char title[30], artist[30], album[30], year[4], comment[30];
    uint8_t genre;
    struct Field {
        void* data;
        uint32_t size;
    } fields[] = {{title, 30}, {artist, 30}, {album, 30}, {year, 4}, {comment, 30}, {&genre, 1}};
    for (const Field& f : fields) {
        MIX_RESULT r = TagRead(s, f.data, f.size);
        if (r != MIX_OK) return r;
    }
    TagAddText(s, "TITLE", title, 30);
    TagAddText(s, "ARTIST", artist, 30);
    TagAddText(s, "ALBUM", album, 30);
    TagAddText(s, "YEAR", year, 4);
    TagAddText(s, "COMMENT", comment, 30);
    if (comment[28] == 0 && comment[29] != 0) TagAddNumber(s, "TRACK", (uint8_t)comment[29]);
    TagAddNumber(s, "GENRE", genre);
    return MIX_OK;
}

uint32_t TagSyncSafe(const uint8_t* b) {
    return (uint32_t)(b[0] & 0x7F) << 21 | (uint32_t)(b[1] & 0x7F) << 14 | (uint32_t)(b[2] & 0x7F) << 7 | (b[3] & 0x7F);
}

// Positioned after "ID3": the header's rest, then the frames, then the position after the
// tag (unless a frame's data ran short, which ends the walk where it stopped).
MIX_RESULT TagReadId3v2(MixCodecState* s) {
    uint32_t start = TagTell(s);
    uint8_t head[7];
    MIX_RESULT r = TagRead(s, head, 7);
    if (r != MIX_OK) return r;
    uint32_t size = TagSyncSafe(head + 3);
    if (head[2] & 0x10) size += 10;
    uint64_t end = (uint64_t)start + size + 7;
    bool wide = head[0] > 2;
    for (uint32_t walked = 10; walked < size;) {
        uint8_t frame[10];
        uint32_t headBytes = wide ? 10 : 6;
        r = TagRead(s, frame, headBytes);
        if (r != MIX_OK) return r;
        uint32_t idBytes = wide ? 4 : 3;
        uint32_t frameSize = wide ? (uint32_t)frame[4] << 24 | (uint32_t)frame[5] << 16 | (uint32_t)frame[6] << 8 | frame[7]
                                  : (uint32_t)frame[3] << 16 | (uint32_t)frame[4] << 8 | frame[5];
        bool idOk = true;
        for (uint32_t i = 0; i < idBytes; ++i) idOk &= frame[i] == 0 || (frame[i] >= 32 && frame[i] <= 127);
        if (idOk && frameSize > 0 && frameSize < TAG_FRAME_LIMIT) {
            uint8_t* data = (uint8_t*)MIX_ALLOC(frameSize);
            if (!data) {
                s->m_fileSeek(s, end > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)end);
                return MIX_ERR_NO_MEMORY;
            }
            uint32_t got = 0;
            r = s->m_fileRead(s, data, frameSize, &got);
            if (got < frameSize) {
                MIX_FREE(data);
                return r == MIX_OK || r == MIX_ERR_FILE_END ? MIX_OK : r;
            }
            char id[5] = {};
            memcpy(id, frame, idBytes);
            const uint8_t* text = data;
            uint32_t length = frameSize;
            int32_t dataType = MIX_TAGDATA_BINARY;
            if (id[0] == 'T') {
                static const int32_t s_types[4] = {MIX_TAGDATA_STRING, MIX_TAGDATA_STRING_UTF16,
                                                   MIX_TAGDATA_STRING_UTF16BE, MIX_TAGDATA_STRING_UTF8};
                if (data[0] < 4) dataType = s_types[data[0]];
                ++text;
                --length;
            }
            r = s->m_addTag(s, MIX_TAG_ID3V2, id, text, length, dataType, false);
            MIX_FREE(data);
            if (r != MIX_OK) return r;
        }
        uint64_t next = (uint64_t)walked + headBytes + frameSize;
        walked = next > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)next;
    }
    return s->m_fileSeek(s, end > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)end);
}

// A footer ("3DI") ten bytes before `tagEnd` (a position): the tag whose header its size
// points at is read when that header is there and agrees; anything else is skipped.
// *tagStart gets where the tag began.
bool TagReadThroughFooter(MixCodecState* s, uint32_t tagEnd, uint32_t* tagStart) {
    uint8_t footer[7];
    if (TagRead(s, footer, 7) != MIX_OK) return false;
    uint64_t span = (uint64_t)TagSyncSafe(footer + 3) + 20;
    if (span > tagEnd) return false;
    uint32_t headerAt = tagEnd - (uint32_t)span;
    uint8_t header[10];
    if (s->m_fileSeek(s, headerAt) != MIX_OK || TagRead(s, header, 10) != MIX_OK) return false;
    if (memcmp(header, "ID3", 3) != 0 || TagSyncSafe(header + 6) != TagSyncSafe(footer + 3)) return false;
    if (s->m_fileSeek(s, headerAt + 3) != MIX_OK || TagReadId3v2(s) != MIX_OK) return false;
    *tagStart = headerAt;
    return true;
}

MIX_RESULT TagReadAll(MixCodecState* s) {
    MixFile* file = s->m_file;
    // Tags at the end: ID3v1 blocks of 128 bytes and ID3v2 tags with a footer, from the
    // end backwards.
    uint32_t length = file->m_length;
    uint32_t tagEnd = length;  // where the tags found so far begin
    while (tagEnd >= 128) {
        if (s->m_fileSeek(s, tagEnd - 128) != MIX_OK) break;
        char id[3];
        MIX_RESULT r = TagRead(s, id, 3);
        if (r != MIX_OK) return r;
        if (memcmp(id, "TAG", 3) == 0) {
            r = TagReadId3v1(s);
            if (r != MIX_OK) return r;
            if (TagTell(s) <= 128) break;
            tagEnd -= 128;
            continue;
        }
        if (tagEnd < 10 || s->m_fileSeek(s, tagEnd - 10) != MIX_OK) break;
        r = TagRead(s, id, 3);
        if (r != MIX_OK) return r;
        uint32_t tagStart = 0;
        if (memcmp(id, "3DI", 3) != 0 || !TagReadThroughFooter(s, tagEnd, &tagStart)) break;
        tagEnd = tagStart;
    }
    // Tags at the front: their end becomes the data's start.
    MIX_RESULT r = s->m_fileSeek(s, 0);
    if (r != MIX_OK) return r;
    uint32_t p = TagTell(s);
    for (;;) {
        char head[16];
        r = TagRead(s, head, 16);
        if (r != MIX_OK) return r;
        if (memcmp(head, "ID3", 3) == 0) {
            file->Seek(-13, 1);
            r = TagReadId3v2(s);
        } else if (memcmp(head, "TAG", 3) == 0) {
            file->Seek(-13, 1);
            r = TagReadId3v1(s);
        } else {
            return s->m_fileSeek(s, p);
        }
        if (r != MIX_OK) return r;
        uint32_t reached = TagTell(s);
        if (reached <= p) return s->m_fileSeek(s, p);
        p = reached;
    }
}

MIX_RESULT TagOpen(MixCodecState* s, uint32_t mode, MixCreateSoundInfo*) {
    if (mode & MIX_MODE_IGNORE_TAGS) return MIX_ERR_FORMAT;
    s->m_codec->m_kind = MIX_CODEC_TAG;
    s->m_subsoundCount = 0;
    MIX_RESULT r = s->m_fileSeek(s, 0);
    if (r != MIX_OK) return r;
    if (TagReadAll(s) == MIX_OK) {
        uint32_t start = 0;
        s->m_file->GetStartOffset(&start);
        s->m_file->SetStartOffset(TagTell(s) + start);
    }
    r = s->m_fileSeek(s, 0);
    return r == MIX_OK ? MIX_ERR_FORMAT : r;
}

MIX_RESULT TagNothing(MixCodecState*) { return MIX_OK; }
MIX_RESULT TagNoRead(MixCodecState*, void*, uint32_t, uint32_t* read) {
    if (read) *read = 0;
    return MIX_OK;
}
MIX_RESULT TagNoPosition(MixCodecState*, int32_t, uint32_t, uint32_t) { return MIX_OK; }
}  // namespace

MixCodecDescription* MixCodecDescTag() {
    static MixCodecDescription s_desc;
    s_desc = MixCodecDescription{};
    s_desc.m_name = "QMix Tag Reader Codec";
    s_desc.m_version = 0x00010100;
    s_desc.m_timeUnits = MIX_UNIT_PCM;
    s_desc.m_open = TagOpen;
    s_desc.m_close = TagNothing;
    s_desc.m_read = TagNoRead;
    s_desc.m_setPosition = TagNoPosition;
    s_desc.m_kind = MIX_CODEC_TAG;
    s_desc.m_instanceSize = CodecPluginOffset();
    return &s_desc;
}

}  // namespace IMixer
