#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Game/Download/DnInternal.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"

// The progress tracker: turns the file client's counters into one value that only ever
// rises, a transfer rate, a state and a file count, for the splash and the loading screen.
// Process-wide, game thread.

namespace {

constexpr uint32_t TRACK_WAITING = 1;         // the value stays frozen until a commit
constexpr uint32_t TRACK_LOADING_SCREEN = 2;  // no low-priority requests meanwhile
constexpr uint32_t TRACK_SAMPLES = 8;
constexpr uint32_t TRACK_FLUSH_MS = 5000;  // the archive's table is written at least this often
// What a file weighs before any has arrived: a guess at an average file.
constexpr int64_t TRACK_FILE_GUESS = 0x3C00;
constexpr int64_t TRACK_FILE_GUESS_FILES = 32;  // files after which the measured size wins
// Room kept for the request lists and headers of files not yet started.
constexpr int64_t TRACK_PENDING_EXTRA = 0x20000;

struct Sample {
    uint32_t bytes;
    uint32_t time;
};

struct Tracker {
    uint32_t flags = 0;
    FileCliProgress start{};
    uint32_t lastBloatIndex = 0;
    uint32_t lastTime = 0;
    uint32_t correction = 0;
    int64_t accounted = 0;
    uint32_t value = 0;
    uint32_t flushTime = 0;
    Sample ring[TRACK_SAMPLES]{};
    uint32_t used = 0;
    uint32_t newest = TRACK_SAMPLES - 1;
    uint32_t next = 0;
};

}  // namespace

static Tracker s_track;

bool ITrackIsLoadingScreenActive() { return (s_track.flags & TRACK_LOADING_SCREEN) != 0; }

bool DownloadIsLoadingScreen() { return ITrackIsLoadingScreenActive(); }

void DownloadTrackCommit() { s_track.flags &= ~TRACK_WAITING; }

void DownloadTrackBegin(bool waitForRequests, bool loadingScreen) {
    uint32_t now = TimeGetMs();
    bool running = DownloadIsEnabled() && IDownload::FileCliRunning();
    if (running) DownloadArchiveSetDeferredWrite(true);
    s_track = Tracker{};
    s_track.flags = (waitForRequests ? TRACK_WAITING : 0) | (loadingScreen ? TRACK_LOADING_SCREEN : 0);
    if (running) {
        FileCliUpdate();
        FileCliGetProgress(&s_track.start);
    }
    s_track.lastBloatIndex = s_track.start.bloatIndex;
    s_track.lastTime = now;
    s_track.flushTime = now;
}

void DownloadTrackEnd() {
    if (DownloadIsEnabled() && IDownload::FileCliRunning()) DownloadArchiveSetDeferredWrite(false);
    s_track.flags = 0;
}

// Bytes received since tracking began.
static int64_t ITrackBytes(const FileCliProgress& progress) {
    return (int64_t)progress.totalBytes - (int64_t)s_track.start.totalBytes;
}

static uint32_t ITrackValue(const FileCliProgress& p, uint32_t now) {
    Tracker& t = s_track;
    if ((t.flags & TRACK_WAITING) || p.busy) return t.value;
    if (p.bloatIndex == p.totalFileCount) {
        t.value = DOWNLOAD_TRACK_MAX;
        return t.value;
    }
    int64_t bytes = ITrackBytes(p);
    int64_t files =
        ((int64_t)p.downloadIndex - p.skippedCount) - ((int64_t)t.start.downloadIndex - t.start.skippedCount);
    int64_t current = p.currentBytes;
    int64_t perFile = TRACK_FILE_GUESS;
    if (files > 0) {
        int64_t done = bytes - current;
        perFile = (done > 0 ? done : 0) / files;
    }
    if (files >= 0 && files < TRACK_FILE_GUESS_FILES)
        perFile = (perFile * files + TRACK_FILE_GUESS * (TRACK_FILE_GUESS_FILES - files)) / TRACK_FILE_GUESS_FILES;

    uint32_t downloading = (p.downloadIndex != p.totalFileCount && (p.currentTotal || p.currentBytes)) ? 1 : 0;
    ASSERT_TEXT(p.downloadIndex + downloading <= p.totalFileCount,
                "progress.downloadIndex + downloadingFile <= progress.totalFileCount");
    int64_t notStarted = (int64_t)p.totalFileCount - downloading - p.downloadIndex;

    // Files converted faster than 100 a second came out of the store, not the network: they
    // must not make the value leap, so their excess is held back.
    uint32_t allowed = (now - t.lastTime) / 10;
    uint32_t rise = p.bloatIndex - t.lastBloatIndex;
    if (p.bloatIndex > t.lastBloatIndex && rise > allowed) t.correction += rise - allowed;
    t.lastBloatIndex = p.bloatIndex;
    t.lastTime = now;

    int64_t done = (int64_t)p.bloatIndex - t.correction - t.start.bloatIndex;
    if (done < 0) done = 0;
    int64_t span = done + (int64_t)p.totalFileCount - p.bloatIndex;
    int64_t target = span > 0 ? ((done + 1) * DOWNLOAD_TRACK_MAX + span / 2) / span : DOWNLOAD_TRACK_MAX;

    while (t.value < DOWNLOAD_TRACK_MAX - 1 && (int64_t)t.value < target) {
        int64_t remaining = (bytes - t.accounted - t.value) + notStarted * perFile +
                            (notStarted > 0 ? TRACK_PENDING_EXTRA : 0) - current + p.currentTotal +
                            (DOWNLOAD_TRACK_MAX - 2);
        int64_t step = remaining / (int64_t)(DOWNLOAD_TRACK_MAX - 1 - t.value);
        if (step > bytes - t.accounted) break;
        t.accounted += step;
        ++t.value;
    }
    return t.value;
}

static uint32_t ITrackRate(uint32_t bytes, uint32_t now) {
    Tracker& t = s_track;
    if (!t.used || bytes > t.ring[t.newest].bytes) {
        t.ring[t.next] = {bytes, now};
        t.newest = t.next;
        t.next = (t.next + 1) % TRACK_SAMPLES;
        if (t.used < TRACK_SAMPLES) ++t.used;
    }
    if (t.used < 2) return 0;
    const Sample& oldest = t.ring[(t.newest + TRACK_SAMPLES + 1 - t.used) % TRACK_SAMPLES];
    const Sample& newest = t.ring[t.newest];
    uint64_t dB = newest.bytes - oldest.bytes;
    uint64_t dT = newest.time - oldest.time;
    // A transfer that stalled is not still running at its old speed: time since the last
    // sample counts once it exceeds twice the usual gap between samples.
    uint64_t quiet = now - newest.time;
    uint64_t usual2 = 2 * dT / t.used;
    if (quiet > usual2) dT += quiet - usual2;
    if (!dT) return 0;
    return (uint32_t)((dB * 1000 + dT / 2) / dT);
}

void DownloadTrackGetInfo(uint32_t fcState, const FileCliProgress& progress, uint32_t* key, uint32_t* percent,
                          uint32_t* value, uint32_t* state, uint32_t* bytes, uint32_t* rate, uint32_t* filesRemaining) {
    *bytes = 0;
    *rate = 0;
    if (!DownloadIsEnabled()) {
        bool waiting = (s_track.flags & TRACK_WAITING) != 0;
        *percent = waiting ? 0 : 100;
        *value = waiting ? 0 : DOWNLOAD_TRACK_MAX;
        *state = DOWNLOAD_TRACK_LOADING;
        *filesRemaining = 0;
        *key = (uint32_t)(((uint64_t)*percent * 0xC8000) & 0xFE000000u) + (*state << 22);
        return;
    }
    uint32_t now = TimeGetMs();
    if (now - s_track.flushTime >= TRACK_FLUSH_MS && IDownload::FileCliRunning()) {
        s_track.flushTime = now;
        DownloadArchiveSetDeferredWrite(false);  // commits what waits
        DownloadArchiveSetDeferredWrite(true);
    }
    *value = ITrackValue(progress, now);
    *percent = (*value * 100) >> 12;
    int64_t received = ITrackBytes(progress);
    uint32_t b = received > 0 ? (uint32_t)received : 0;
    uint32_t r = ITrackRate(b, now);
    switch (fcState) {
        case FILECLI_STATE_LOOKUP:
        case FILECLI_STATE_CONNECTING: *state = DOWNLOAD_TRACK_CONNECTING; break;
        case FILECLI_STATE_CONNECTED:
        case FILECLI_STATE_COMPLETE:
            if (progress.downloadIndex < progress.totalFileCount) *state = DOWNLOAD_TRACK_DOWNLOADING;
            else if (progress.bloatIndex < progress.totalFileCount) *state = DOWNLOAD_TRACK_DECOMPRESSING;
            else *state = *value == DOWNLOAD_TRACK_MAX ? DOWNLOAD_TRACK_LOADING : DOWNLOAD_TRACK_CONNECTING;
            *bytes = b;
            *rate = r;
            break;
        default: *state = DOWNLOAD_TRACK_FAILED; break;
    }
    if ((s_track.flags & TRACK_WAITING) || progress.busy || progress.bloatIndex > progress.totalFileCount)
        *filesRemaining = (uint32_t)-1;
    else *filesRemaining = progress.totalFileCount - progress.bloatIndex;
    *key = (uint32_t)(((uint64_t)*percent * 0xC8000) & 0xFE000000u) + (*state << 22) + *bytes + *rate + *filesRemaining;
}

void DownloadTrackGetBytes(uint32_t fcState, const FileCliProgress& progress, uint32_t* bytes) {
    int64_t received = ITrackBytes(progress);
    bool linked = fcState == FILECLI_STATE_CONNECTED || fcState == FILECLI_STATE_COMPLETE;
    *bytes = linked && received > 0 ? (uint32_t)received : 0;
}
