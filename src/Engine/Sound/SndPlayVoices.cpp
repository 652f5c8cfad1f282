// The per-update passes over the sounds: the completion check of one-shots, the voice
// pass that hands voices to the nearest looping 3-D sounds of each category, and the
// envelope steps.

#include <algorithm>
#include <cmath>

#include "Engine/Sound/SndPlayGlobals.h"
#include "Engine/Sound/Snd.h"

using namespace ISndPlay;

void SndCheckCompletion() {
    // One alive sound per update ends the check: the list is a ring walked a step a frame.
    while (!s_checkSnd.empty()) {
        CSoundImp* sound = s_checkSnd.front();
        // A sound with SND_FLAG_TIMEOUT is judged by the clock alone. The unsigned difference
        // stays right when the millisecond counter wraps: a start at 0xFFFFFFF0 and a now of 0x10
        // give 32.
        bool alive = (sound->m_info.flags & SND_FLAG_TIMEOUT) ? SndGetNow() - sound->m_startTime < sound->m_info.timeoutMs
                                                              : sound->IsPlaying() != 0;
        if (!alive) {
            // The loop reads the front again after this, so the destruction has to take the sound
            // off s_checkSnd.
            SndSoundDestroy(sound);
            continue;
        }
        s_checkSnd.splice(s_checkSnd.end(), s_checkSnd, s_checkSnd.begin());
        break;
    }
}

void SndUpdateVoices() {
    std::vector<CSoundImp*> candidates;
    for (CSoundImp* sound : s_3dLoop) {
        // SndInRange also records m_audibleDist, which the sort below needs, so it runs for each
        // sound before any voice is handed out.
        if (SndInRange(sound)) candidates.push_back(sound);
        else if (!sound->m_virtual) SndMakeVirtual(sound);
    }
    // Groups the sounds by category, nearest first. Being stable, it keeps equally distant sounds
    // in their s_3dLoop order, so they do not trade voices between updates.
    std::stable_sort(candidates.begin(), candidates.end(), [](const CSoundImp* a, const CSoundImp* b) {
        if (a->m_info.categoryId != b->m_info.categoryId) return a->m_info.categoryId < b->m_info.categoryId;
        return a->m_audibleDist < b->m_audibleDist;
    });
    uint32_t category = 0;
    int32_t count = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        CSoundImp* sound = candidates[i];
        if (i == 0 || sound->m_info.categoryId != category) {
            category = sound->m_info.categoryId;
            count = 0;
        }
        // With a limit of 2 and squared distances 100, 400 and 900, the third sound finds count at
        // 2 and goes virtual. Sounds that already have a voice count too, so a nearer newcomer
        // displaces the farthest.
        if (count >= sound->m_category->GetLimit()) {
            if (!sound->m_virtual) SndMakeVirtual(sound);
            continue;
        }
        ++count;
        if (!sound->m_virtual) continue;
        sound->m_virtual = false;
        SndQueueInsert(sound);
        if (sound->m_buffer) {
            // A stream kept its buffer while virtual and plays on.
            SndGetDevice()->IsPlaying(sound->m_buffer);
            continue;
        }
        // Without a buffer now it stays silent until it is next made virtual.
        sound->m_buffer = sound->m_source->CreateBuffer();
        if (sound->m_buffer) SndPlayOnDevice(sound);
    }
}

void SndUpdateEnvelopes() {
    std::vector<CSoundImp*> sounds(s_envList);  // sounds leave the list as their envelopes end
    uint32_t now = SndGetNow();
    for (CSoundImp* sound : sounds) {
        // The filter keeps its own clock and is not held back by the fader step that paces the
        // envelopes below.
        if ((sound->m_info.flags & SND_FLAG_FILTER) && sound->m_buffer && sound->IsPlaying()) {
            uint32_t dt = now - sound->m_filterTime;
            sound->m_filterTime = now;
            sound->m_source->StepFilter(dt ? dt : 1);
        }
        // m_envTime moves only when a step is taken, so skipped time is not lost: with a fader
        // step of 50 ms and updates 20 ms apart, the third update advances by 60.
        if (now - sound->m_envTime < SndGetFaderStep() || !sound->m_buffer) continue;
        uint32_t dt = now - sound->m_envTime;
        sound->m_envTime = now;
        CSndDevice* device = SndGetDevice();
        SndPlayInfo& info = sound->m_info;
        if (info.flags & SND_FLAG_VOLUME_ENVELOPE) {
            int32_t value = (int32_t)SndEnvelopeAdvance(&sound->m_env.volume, dt);
            if (value != info.volumeValue) {
                info.volumeValue = value;
                sound->ApplyVolume();
            }
            if (SndEnvelopeFinished(&sound->m_env.volume)) info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
        }
        if (info.flags & SND_FLAG_FREQUENCY_ENVELOPE) {
            float ratio = SndEnvelopeAdvance(&sound->m_env.frequency, dt);
            if (ratio != info.frequencyRatio) {
                info.frequencyRatio = ratio;
                // The ratio scales the source's own rate: 44100 Hz at 0.5 gives 22050.
                device->SetFrequency(sound->m_buffer, (uint32_t)((float)sound->m_source->m_format.nSamplesPerSec * ratio));
            }
            if (SndEnvelopeFinished(&sound->m_env.frequency)) info.flags &= ~SND_FLAG_FREQUENCY_ENVELOPE;
        }
        if (info.flags & SND_FLAG_PAN_ENVELOPE) {
            float pan = SndEnvelopeAdvance(&sound->m_env.pan, dt);
            if (pan != info.pan) {
                info.pan = pan;
                device->SetPan(sound->m_buffer, pan);
            }
            if (SndEnvelopeFinished(&sound->m_env.pan)) info.flags &= ~SND_FLAG_PAN_ENVELOPE;
        }
        uint32_t left = SND_FLAG_VOLUME_ENVELOPE | SND_FLAG_FREQUENCY_ENVELOPE | SND_FLAG_PAN_ENVELOPE | SND_FLAG_FILTER;
        // SND_FLAG_FILTER is not cleared here, so a filtered sound stays listed after its
        // envelopes end. The erase touches s_envList while the loop walks the copy.
        if (!(info.flags & left)) {
            sound->m_inEnv = false;
            s_envList.erase(std::find(s_envList.begin(), s_envList.end(), sound));
        }
    }
}
