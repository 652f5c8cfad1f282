// The loading screen: the full-screen child 0 of the game root while the client changes
// maps. It shows the region's picture (or a snapshot of the view when the same map
// reloads), the map's name, the download tracker's progress and status lines and the game
// server's address, caps presents at 60 a second while it is up, and fades out when the
// game root tells it the world is ready. One at a time; interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"

// LdFrameProc and its close message (LD_FRAME_MSG_MAP_READY) are the game root's, in
// Game/Ui/UiScreens.h. The create parameter is the map-load notification's three words.
struct LdFrameParam {
    uint32_t mapId;      // the map being entered (a mission id)
    uint32_t keepView;   // 1: the same map reloads, so the current view is the background
    uint32_t trackFlag;  // the download tracker waits for the map's requests
};

// Child 8's procedure: the loading screen's bar art across the foot of the screen.
void LdFrameBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The snapshot background: reads width x height of the back buffer, stretches it into a
// texture whose sides are the next powers of two (at most 1024) and returns that texture
// (one level), or null when the device cannot read back. The caller closes it.
HGrTexture LdFrameSnapshot(HGrDevice device, uint32_t width, uint32_t height);

// --- The rules, exposed for the tables of the tests ------------------------------------------

// The archive file of a loading picture: indices 1 to 26 their own, anything else picture 0.
uint32_t LdFramePictureFile(uint32_t index);
// A snapshot texture's side for a back-buffer side: the next power of two, at most 1024.
uint32_t LdFrameSnapshotSide(uint32_t side);
// The status line for a tracker state: its text and number parameters (count of them).
struct LdFrameStatus {
    uint32_t text;
    uint32_t count;
    uint32_t numbers[3];
};
LdFrameStatus LdFrameStatusFor(uint32_t state, uint32_t bytes, uint32_t rate);

// Texts of the screen (coded text ids of the string files).
constexpr uint32_t LD_TEXT_NONE = 1;      // shown wherever nothing is to be shown
constexpr uint32_t LD_TEXT_STRING = 8;    // its one string parameter unchanged
constexpr uint32_t LD_TEXT_CONNECTING = 680;
constexpr uint32_t LD_TEXT_KILOBYTES = 681;  // {kilobytes, kilobytes a second}
constexpr uint32_t LD_TEXT_MEGABYTES = 682;  // {megabytes, tenths, kilobytes a second}
constexpr uint32_t LD_TEXT_DECOMPRESSING = 683;
constexpr uint32_t LD_TEXT_LOADING = 684;
constexpr uint32_t LD_TEXT_FAILED = 685;
constexpr uint32_t LD_TEXT_FILES_LEFT = 686;  // {files}

// Child codes of the loading frame.
enum : uint32_t {
    LD_CHILD_BAND = 0,
    LD_CHILD_SERVER = 1,
    LD_CHILD_PROGRESS = 2,
    LD_CHILD_MAP_NAME = 3,
    LD_CHILD_STATUS = 4,
    LD_CHILD_FILES_LEFT = 5,
    LD_CHILD_BACKGROUND = 6,
    LD_CHILD_BAR = 8,
};

constexpr uint32_t LD_CAP_READ_BACK = 0x100000;  // GR_METRIC_CAPS: the back buffer can be read
constexpr uint32_t LD_NO_PICTURE_MAP = 855;  // always shows its picture, never a snapshot
constexpr uint32_t LD_PRESENT_RATE = 60;     // presents a second while the screen is up
constexpr uint32_t LD_TEXT_UPDATE_MS = 100;  // the status texts change at most this often
constexpr float LD_FADE_SECONDS = 1.5f;
