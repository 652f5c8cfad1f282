// The frame system's driver. It has no thread or loop of its own: it registers handlers
// with the game's event loop and does all its work in them. Each frame run is a frame tick
// (time smoothing, dead ids recycled, FRAME_MSG_TICK) then an after-frame tick
// (FRAME_MSG_AFTER_TICK, timers, and while the window has a size: layout, FRAME_MSG_PREPARE,
// drawing, FRAME_MSG_DRAWN, the end of the device frame). It also decides when the screen
// metrics are recomputed (window size, DPI, interface scale and size). Interactive thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameTypes.h"
#include "Engine/Gr/Gr.h"

// p1 of FRAME_MSG_UI_SCALE and FRAME_MSG_IME_LANGUAGE.
struct FrameUiScaleMsg {
    uint32_t family;
    uint32_t flag;
};
struct FrameImeLanguageMsg {
    uint32_t oldLanguage;
    uint32_t newLanguage;
};

// Starts the frame system on the device: binds it to the event loop, registers the
// handlers, takes the screen metrics from the event loop's window size and DPI (1024 x 768
// at scale 1 until the window has a size) and creates the root frame (id 1). Fatal when
// started already ("!s_initialized") or without a device ("device").
void FrameSystemStart(HGrDevice device);
// The device FrameSystemStart was given; null while the frame system is stopped.
HGrDevice FrameGetDevice();
// Whether the window has an area to draw on: only then does a frame run draw the frames
// and end the device frame.
bool FrameIsScreenValid();
// Destroys every frame and releases what the frame system holds, its event handlers and
// its binding of the device included. Nothing when not started.
void FrameSystemStop();

// DPI scaling: enable, and a fixed DPI (0: the monitor's). Changing either recomputes the
// screen metrics and relays out every frame.
void FrameSetDpi(uint32_t enable, uint32_t dpi);
// 1 while scaling is off; else the fixed DPI / 96, else the smaller monitor DPI / 96 (96
// when that is 0).
float FrameComputeDpiScale(uint32_t dpiX, uint32_t dpiY);
// A language change: flags bit 0 clear sets the font family (with new metrics and layout);
// always broadcasts FRAME_MSG_UI_SCALE {family, flags bit 1}.
void FrameSetUiScale(uint32_t family, uint32_t flags);
void FrameSetUiSize(int32_t preset);  // the interface size preset: new metrics and layout
void FrameSetTextSize(int32_t step);  // the text size step: new layout, same metrics
float FrameGetScaleFactor();
int32_t FrameGetUiSize();
uint32_t FrameIsUiSizeAutomatic();  // always 0

// Hideable frames (every frame at creation) are left out of drawing while more hides than
// shows were asked for; a frame made not hideable is drawn regardless.
void FrameSetHideable(uint32_t frameId, bool on);
void FrameShowHideable(bool show);
bool FrameAreHideablesShown();

// The event loop's input state. Fatal: a button of 5 or more ("button < BUTTONS"), a key of
// 117 or more ("key < KEYS"); only Caps Lock (5) has a toggle state.
bool FrameIsButtonDown(uint32_t button);
bool FrameIsKeyDown(uint32_t key);
bool FrameIsKeyToggled(uint32_t key);
