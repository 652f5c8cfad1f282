// Sound creation: the file kind, codec probing in registration order, the samples of each
// subsound, and loading their data.
#include <cstring>

#include "Base/Rtl/Str.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixFileNet.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixStream.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
const uint32_t SOUND_ROLLOFF_BITS = MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF;
// In SoundCreate, any one of these bits switches MIX_MODE_3D on, unless MIX_MODE_2D has stripped
// them first.
const uint32_t SOUND_3D_BITS = MIX_MODE_3D_HEAD_RELATIVE | MIX_MODE_3D_WORLD_RELATIVE | SOUND_ROLLOFF_BITS;

// "http:", "https:" or "mms:" followed by two slashes or backslashes, any case.
template <class Char>
bool SoundIsNetworkName(const Char* name) {
    // Keep these in lower case: just the name's letters are folded before the compare.
    static const char* const s_schemes[] = {"http:", "https:", "mms:"};
    for (const char* scheme : s_schemes) {
        uint32_t i = 0;
        for (; scheme[i]; ++i) {
            Char c = name[i];
            if (c >= 'A' && c <= 'Z') c = (Char)(c + 32);
            // A name shorter than the scheme stops here, because its terminator differs from the
            // scheme's character; nothing past its end is read.
            if (c != (Char)scheme[i]) break;
        }
        if (scheme[i]) continue;
        auto slash = [](Char c) { return c == '/' || c == '\\'; };
        if (slash(name[i]) && slash(name[i + 1])) return true;
    }
    return false;
}

// Tells whether the name given to SoundCreate may be read as a path. For a memory image it points
// at audio data, which SoundFillName must not scan for slashes.
bool SoundUsesPath(const MixFile* file) {
    return dynamic_cast<const MixFileDisk*>(file) || dynamic_cast<const MixFileCallbacks*>(file);
}

// An empty name takes the title tag, else the file name of the path.
void SoundFillName(SoundI* sound, const void* path, bool unicode, bool fromPath) {
    // The name is null under MIX_MODE_NO_NAME, and one already taken from the codec's format is
    // kept.
    if (!sound->m_name || sound->m_name[0]) return;
    MixTag tag;
    for (const char* name : {"TITLE", "TT2"}) {
        // Reading it for the name does not count as the caller having seen it.
        if (sound->m_codec && sound->m_codec->m_tags && sound->m_codec->m_tags->Get(name, 0, &tag, false) == MIX_OK &&
            (tag.m_dataType == MIX_TAGDATA_STRING || tag.m_dataType == MIX_TAGDATA_STRING_UTF8)) {
            MixStrCatN(sound->m_name, (const char*)tag.m_data, 255);
            return;
        }
    }
    if (!fromPath || !path) return;
    if (unicode) {
        const char16_t* p = (const char16_t*)path;
        const char16_t* base = p;
        // Both kinds of slash separate, so "music\a/b.ogg" leaves "b.ogg".
        for (; *p; ++p)
            if (*p == u'/' || *p == u'\\') base = p + 1;
        // The zeroed extra element keeps the part terminated when a long file name is cut at 128
        // units.
        char16_t part[129] = {};
        uint32_t n = 0;
        while (n < 128 && base[n]) {
            part[n] = base[n];
            ++n;
        }
        StrUnicodeToUtf8(sound->m_name, part, 256);
    } else {
        const char* p = (const char*)path;
        const char* base = p;
        for (; *p; ++p)
            if (*p == '/' || *p == '\\') base = p + 1;
        MixStrCatN(sound->m_name, base, 255);
    }
}

// The zeroed block makes an empty string, which SoundFillName takes as leave to fill it. Without a
// name wanted, m_name stays null and that counts as success.
MIX_RESULT SoundNewName(SoundI* sound, uint32_t mode) {
    if (mode & MIX_MODE_NO_NAME) return MIX_OK;
    sound->m_name = (char*)MIX_CALLOC(256);
    return sound->m_name ? MIX_OK : MIX_ERR_NO_MEMORY;
}

// Tries the codecs in registration order; the tag reader's tags pass to the winner.
MIX_RESULT SoundProbe(SystemI* sys, MixFile* file, uint32_t mode, MixCreateSoundInfo* info, Codec** out) {
    PluginFactory* registry = sys->m_registry;
    if (!registry) return MIX_ERR_NOT_INITIALISED;
    int32_t count = 0;
    registry->CountCodecs(&count);
    // Tags collected from tag readers that declined the file. This function owns the list until a
    // winning codec takes it or the search fails.
    MixTagList* kept = nullptr;
    MIX_RESULT result = MIX_ERR_FORMAT;
    for (int32_t i = 0; i < count; ++i) {
        MixCodecDescription* desc = nullptr;
        if (registry->GetCodec(i, &desc) != MIX_OK) continue;
        int32_t kind = desc->m_kind;
        if (mode & MIX_MODE_OPEN_USER) {
            if (kind != MIX_CODEC_USER) continue;
        } else {
            // The conditional covers the whole test: a raw open tries raw codecs alone, any other
            // open skips both raw and user codecs.
            if (mode & MIX_MODE_OPEN_RAW ? kind != MIX_CODEC_RAW : kind == MIX_CODEC_RAW || kind == MIX_CODEC_USER)
                continue;
            int32_t wanted = info ? info->m_codecKind : 0;
            // A wanted kind narrows the search to that kind; kind 13 also lets the tag reader run
            // first, so its tags are still collected.
            if (wanted && kind != wanted && !(wanted == 13 && kind == MIX_CODEC_TAG)) continue;
        }
        Codec* codec = nullptr;
        MIX_RESULT r = registry->CreateCodec(desc, &codec);
        if (r != MIX_OK) {
            result = r;
            break;
        }
        codec->m_file = file;
        codec->m_state.m_file = file;
        // The open callback is handed m_state and not the codec, so file and size have to be there
        // before the call.
        codec->m_state.m_fileSize = file->m_length;
        codec->m_mode = mode;
        codec->m_info = info;
        r = codec->m_desc.m_open(&codec->m_state, mode, info);
        if (r == MIX_OK) {
            if (kept) {
                if (!codec->m_tags) codec->m_tags = kept;
                else {
                    // Both lists end up in the kept one, which then replaces the codec's own; the
                    // winner holds a single list.
                    kept->Merge(codec->m_tags);
                    MIX_DELETE(codec->m_tags);
                    codec->m_tags = kept;
                }
                kept = nullptr;
            }
            *out = codec;
            return MIX_OK;
        }
        // A codec that declines gives the file back untouched.
        codec->m_file = nullptr;
        // The file is still SoundCreate's and goes to the next codec, so both references are
        // cleared before this one is released.
        codec->m_state.m_file = nullptr;
        // These two results mean the data is not this codec's, a file too short for its header
        // included, and the search goes on. Any other error ends it and is returned.
        if (r == MIX_ERR_FORMAT || r == MIX_ERR_FILE_END) {
            if (codec->m_kind == MIX_CODEC_TAG && codec->m_tags) {
                if (!kept) kept = codec->m_tags;
                else {
                    kept->Merge(codec->m_tags);
                    MIX_DELETE(codec->m_tags);
                }
                // The list now belongs to kept or is already deleted, so Release must not find it.
                codec->m_tags = nullptr;
            }
            codec->Release();
            continue;
        }
        codec->Release();
        result = r;
        break;
    }
    if (kept) MIX_DELETE(kept);
    return result;
}
}  // namespace

// Settles the mode bits, picks a file object, and lets SoundProbe find the codec. A stream is then
// handed to StreamCreate; otherwise one sample is made per subsound, under a container if there
// are any, and loaded. Until the probe succeeds a failure frees the file here; in the sample part,
// failures go through `fail`.
MIX_RESULT SoundCreate(SystemI* sys, const void* name, uint32_t mode, MixCreateSoundInfo* info, SoundI** out,
                       SoundI* placeholder) {
    *out = nullptr;
    if (info && info->m_size != MIX_CREATE_SOUND_INFO_SIZE) return MIX_ERR_BAD_PARAM;
    uint32_t note = MixMem().NoteThreadUsage();
    // When several kinds are asked for, stream wins over compressed sample, and that over plain
    // sample.
    if (mode & MIX_MODE_STREAM) mode &= ~(MIX_MODE_SAMPLE | MIX_MODE_COMPRESSED_SAMPLE);
    else if (mode & MIX_MODE_COMPRESSED_SAMPLE) mode &= ~MIX_MODE_SAMPLE;
    // This has to come before the next line: 2D together with head-relative would otherwise turn
    // 3-D on.
    if (mode & MIX_MODE_2D) mode &= ~SOUND_3D_BITS;
    if (mode & SOUND_3D_BITS) mode |= MIX_MODE_3D;
    // Without an explicit software request, a hardware sound needs a non-empty channel pool of its
    // kind (3-D or 2-D); otherwise it falls back to software.
    if (!(mode & MIX_MODE_SOFTWARE)) {
        Output* o = sys->m_output;
        ChannelPool* pool = o ? ((mode & MIX_MODE_3D) ? o->m_pool3d : o->m_pool2d) : nullptr;
        if (!pool || pool->Count() == 0) mode = (mode & ~MIX_MODE_HARDWARE) | MIX_MODE_SOFTWARE;
    }
    // Raw and user data carry no header to take these values from, so the caller has to supply all
    // three.
    if ((mode & (MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_USER)) &&
        (!info || info->m_channels < 1 || info->m_defaultFrequency == 0 || info->m_format == 0))
        return MIX_ERR_BAD_PARAM;

    bool unicode = (mode & MIX_MODE_UNICODE) != 0;
    MixFile* file = nullptr;
    if (mode & (MIX_MODE_OPEN_MEMORY | MIX_MODE_OPEN_MEMORY_POINT)) {
        file = MIX_NEW(MixFileMemory);
    } else if (mode & MIX_MODE_OPEN_USER) {
        file = MIX_NEW(MixFileUserData);
        mode &= ~MIX_MODE_OPEN_RAW;
    } else if (info && info->m_fileOpen && info->m_fileClose && info->m_fileRead && info->m_fileSeek) {
        // All four callbacks are required; with one missing, the name is treated as a network name
        // or disk path.
        file = MIX_NEW(MixFileCallbacks, info->m_fileOpen, info->m_fileClose, info->m_fileRead, info->m_fileSeek);
    } else if (name && (unicode ? SoundIsNetworkName((const char16_t*)name) : SoundIsNetworkName((const char*)name))) {
        file = MIX_NEW(MixFileNet);
    } else {
        file = MIX_NEW(MixFileDisk);
    }
    if (!file) return MIX_ERR_NO_MEMORY;
    file->m_system = sys;
    MIX_RESULT r = file->Open(name, info ? info->m_length : 0, unicode, info ? info->m_fileKey : nullptr);
    if (r != MIX_OK) {
        MIX_DELETE(file);
        return r;
    }
    // Reading starts at the record's offset: codecs seek from there.
    if (info && info->m_fileOffset) file->SetStartOffset(info->m_fileOffset);
    // Noted now because a loaded sample's file is deleted before SoundFillName runs.
    bool fromPath = SoundUsesPath(file);

    Codec* codec = nullptr;
    r = SoundProbe(sys, file, mode, info, &codec);
    if (r != MIX_OK) {
        file->Close();
        MIX_DELETE(file);
        return r;
    }
    // The codec's copy of the mode applies from here on, so a change made to it while opening
    // takes effect.
    mode = codec->m_mode;
    if (mode & MIX_MODE_STREAM) {
        Stream* stream = nullptr;
        // A stream decodes while it plays, so file and codec go along with it and are not closed
        // here. The placeholder is passed on just when it is a stream, which is what makes the
        // cast valid.
        r = StreamCreate(sys, file, codec, mode, info, placeholder && placeholder->IsStream() ? (Stream*)placeholder : nullptr,
                         &stream);
        if (r != MIX_OK) return r;
        SoundFillName(stream, name, unicode, fromPath);
        if (!placeholder) stream->m_openState = MIX_OPENSTATE_READY;  // a placeholder's worker publishes it
        int64_t used = MixMem().UsageSinceNote(note);
        if (used > 0) stream->m_memoryUsed += (uint32_t)used;
        *out = stream;
        return MIX_OK;
    }
    // A count from the caller overrides the codec's. With zero from both, one plain sample is made
    // and no container.
    int32_t subsounds = info && info->m_subsoundCount ? info->m_subsoundCount : codec->m_state.m_subsoundCount;

    SoundI* top = nullptr;
    Sample* held = placeholder && !placeholder->IsStream() ? (Sample*)placeholder : nullptr;
    // Exactly one path frees the codec. Once a new top sound exists, releasing it takes the codec
    // along; before that, or when a placeholder has not taken it yet, it is released directly.
    // Doing both would free it twice.
    auto fail = [&](MIX_RESULT result) {
        // A placeholder keeps the codec it took; its caller's release frees both.
        if (top && top != held) top->Release(true);
        else if (!top || !top->m_codec) codec->Release();
        return result;
    };
    Sample* container = nullptr;
    if (subsounds > 0) {
        container = held ? held : MIX_NEW(Sample);
        if (!container) return fail(MIX_ERR_NO_MEMORY);
        top = container;
        container->m_system = sys;
        container->m_mode = mode;
        container->m_codec = codec;
        container->m_type = codec->m_kind;
        // Zeroed, so the slots of subsounds left out by the inclusion list stay null. The count is
        // set after this succeeds, so a failed allocation does not leave a count without an array.
        container->m_subsounds = (SoundI**)MIX_CALLOC(sizeof(SoundI*) * (size_t)subsounds);
        if (!container->m_subsounds || SoundNewName(container, mode) != MIX_OK) return fail(MIX_ERR_NO_MEMORY);
        container->m_subsoundCount = subsounds;
        // The default range of 1 to 10000 is scaled by the system's distance factor: a factor of 2
        // gives 2 and 20000.
        container->m_minDistance = sys->m_distanceFactor;
        container->m_maxDistance = 10000.0f * sys->m_distanceFactor;
        if (info) {
            container->m_userData = info->m_userData;
            container->m_pcmRead = info->m_pcmRead;
            container->m_pcmSetPosition = info->m_pcmSetPosition;
        }
    }
    for (int32_t i = 0; i < (subsounds > 0 ? subsounds : 1); ++i) {
        if (info && info->m_inclusionList && info->m_inclusionCount > 0) {
            bool listed = false;
            for (int32_t k = 0; k < info->m_inclusionCount && !listed; ++k) listed = info->m_inclusionList[k] == i;
            if (!listed) continue;
        }
        MixWaveFormat format;
        r = codec->GetWaveFormat(i, &format);
        if (r != MIX_OK) return fail(r);
        if (format.m_channels > sys->m_largestInputChannels) return fail(MIX_ERR_TOO_MANY_CHANNELS);
        // The caller's speaker map replaces the codec's mask, and does so before CreateSample sees
        // the format.
        if (info && info->m_speakerMap == 1) format.m_channelMask = SOUND_SPEAKERMAP_MONO;
        if (info && info->m_speakerMap == 2) format.m_channelMask = SOUND_SPEAKERMAP_PAIRS;
        // A copy for this subsound, so that dropping the compressed bit for one does not drop it
        // for those that follow.
        uint32_t m = mode;
        if (format.m_format != 7 && format.m_format != 9 && format.m_format != 10) {
            m &= ~MIX_MODE_COMPRESSED_SAMPLE;
            // A single subsound that cannot stay compressed clears the bit on the container for
            // good.
            if (container) container->m_mode &= ~MIX_MODE_COMPRESSED_SAMPLE;
        }
        // Playing in place needs the codec's consent; there is no silent fall back to copying.
        if ((m & MIX_MODE_OPEN_MEMORY_POINT) &&
            (!codec->m_desc.m_canPoint || codec->m_desc.m_canPoint(&codec->m_state) != MIX_OK))
            return fail(MIX_ERR_CANT_POINT);
        // A placeholder that already serves as the container cannot also be one of its subsounds.
        Sample* sample = container ? nullptr : held;
        // Tells CreateSample that LoadData will write the data, so it need not be cleared first.
        // For pointed or open-only samples no load follows here.
        bool loadFollows = !(m & MIX_MODE_OPEN_MEMORY_POINT) && !(mode & MIX_MODE_OPEN_ONLY);
        r = sys->CreateSample(m, &format, &sample, loadFollows);
        if (r != MIX_OK) return fail(r);
        // Hooked up straight away so that a later failure releases this sample too, through top or
        // its container.
        if (!container) top = sample;
        else container->m_subsounds[i] = sample;
        sample->m_system = sys;
        sample->m_subsoundIndex = i;
        sample->m_parent = container;
        sample->m_type = codec->m_kind;
        // All subsounds share this one codec, which is why it is positioned on subsound i before
        // each load.
        sample->m_codec = codec;
        sample->m_speakerMask = format.m_channelMask;
        sample->m_minDistance = sys->m_distanceFactor;
        sample->m_maxDistance = 10000.0f * sys->m_distanceFactor;
        if (info) sample->m_userData = info->m_userData;
        if (!container && info) {
            sample->m_pcmRead = info->m_pcmRead;
            sample->m_pcmSetPosition = info->m_pcmSetPosition;
        }
        if (container) {
            // The caller's callbacks are stored once, on the container, and its subsounds reach
            // them through this pointer.
            sample->m_callbackSound = container;
            ++container->m_subsoundsFilled;
        }
        // Comes before TakeWaveFormat, which puts the codec's name into this buffer; a name block
        // that is already there is kept.
        if (!sample->m_name && SoundNewName(sample, mode) != MIX_OK) return fail(MIX_ERR_NO_MEMORY);
        sample->TakeWaveFormat(format, mode);
        if (!sample->m_soundGroup) sample->SetSoundGroup(nullptr);
        if (codec->m_desc.m_soundCreated) codec->m_desc.m_soundCreated(&codec->m_state, i, sample);
        bool compressed = (sample->m_mode & MIX_MODE_COMPRESSED_SAMPLE) != 0;
        // Compressed data is loaded undecoded, so its position is given in raw bytes instead of
        // frames.
        MIX_RESULT seek = codec->SetPosition(i, 0, compressed ? MIX_UNIT_RAW_BYTES : MIX_UNIT_PCM);
        // End of file and unsupported are let through, so a codec that cannot seek may still load
        // from where it stands.
        if (seek != MIX_OK && seek != MIX_ERR_FILE_END && seek != MIX_ERR_UNSUPPORTED) return fail(seek);
        // Tells a caller who generates the data to start from frame 0 before the load asks for
        // any.
        if (sample->m_callbackSound->m_pcmSetPosition)
            sample->m_callbackSound->m_pcmSetPosition(sample->m_callbackSound, i, 0, MIX_UNIT_PCM);
        if (m & MIX_MODE_OPEN_MEMORY_POINT) {
            uint32_t start = 0;
            file->GetStartOffset(&start);
            // Here the name is the memory image itself: with a start offset of 100 and a data
            // offset of 44, playing reads from byte 144. The sample refers to that memory, so the
            // caller has to keep it while the sample is in use.
            sample->SetDataPointer((uint8_t*)name + start + codec->m_dataOffset);
        } else if (!(mode & MIX_MODE_OPEN_ONLY)) {
            r = sample->LoadData();
            if (r != MIX_OK && r != MIX_ERR_FILE_END) return fail(r);
            uint32_t arrived = sample->m_readPosition;
            // A loop over the whole sound shrinks to what arrived, so it does not run into the
            // zeroed rest: 44000 frames out of 44100 give a loop of 44000. A loop set to part of
            // the sound stays as it is, and m_length is unchanged.
            if (arrived < sample->m_length && sample->m_loopStart == 0 && sample->m_loopLength == sample->m_length)
                sample->m_loopLength = arrived;
            // Loading moved the read position to the end of the data; reads by the caller start
            // from the beginning.
            sample->m_readPosition = 0;
        }
    }
    // The codec lives on in the sounds, so its file pointers are cleared before the file is
    // deleted. An open-only sound keeps the file, as its data is still to be read through the
    // codec.
    if (!(mode & MIX_MODE_OPEN_ONLY)) {
        codec->m_file = nullptr;
        codec->m_state.m_file = nullptr;
        file->Close();
        MIX_DELETE(file);
    }
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    // A placeholder may be in the list already, and linking it twice would corrupt the list.
    // Subsounds are not linked here; they are reached through their container.
    if (!top->m_link.IsLinked()) sys->m_sounds.PushBack(&top->m_link);
    if (lock) OsCritLeave(lock);
    SoundFillName(top, name, unicode, fromPath);
    if (!placeholder) top->m_openState = MIX_OPENSTATE_READY;  // a placeholder's worker publishes it
    // A plain sample got its group in the loop; this gives a container the default one.
    if (!top->m_soundGroup) top->SetSoundGroup(nullptr);
    int64_t used = MixMem().UsageSinceNote(note);
    // More may have been freed than allocated since the note; a negative value cast to unsigned
    // would add a huge amount.
    if (used > 0) top->m_memoryUsed += (uint32_t)used;
    *out = top;
    return MIX_OK;
}

}  // namespace IMixer
