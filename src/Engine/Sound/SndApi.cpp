#include "Engine/Sound/Snd.h"

// The settings are kept; nothing plays until a device exists.

static uint32_t s_deviceKind;
static bool s_foreground;

void SndSetDeviceKind(uint32_t kind) { s_deviceKind = kind; }
void SndSetValue(uint32_t, uint32_t) {}
void SndInitialize(uint32_t) {}
void SndSetForeground(bool active) { s_foreground = active; }
void SndShutdown() {}
