// The cinematic client: the scripted cut-scenes the game server sends in pieces and then
// starts, steers and ends. Its context lives in slot 12 of the game's event context; the
// cinematic protocol's stubs call the message handlers below with the decoded fields. Game
// thread only.
//
// A handler returns false when its message cannot apply (it needs a script and none is
// loaded, or the script data outgrows its bound): it logs the operation and values at
// severity Error and changes nothing, and the connection that delivered it fails.
#pragma once

#include <cstdint>

struct CiCliContext;

// The context of slot 12 (also called CiCliCreate and CiCliDestroy): created when the game's
// event context is created (with it current) and freed when it is destroyed. Never null.
CiCliContext* CiCliContextCreate();
void CiCliContextFree(CiCliContext* context);

// --- Message handlers --------------------------------------------------------------------
// By message id, with their other names: 0xfe CiCliRecvFE, 0xff CiCliRecvFF, 0x100 CiCliRecv100,
// 0x101 CiCliRecv101, 0x102 CiCliRecv102, 0x103 CiCliRecv103, 0x104 CiCliRecv104 and 0x105
// CiCliRecv105. 0x100, 0x102, 0x103 and 0x105 need a script.

bool CiCliOnCameraStop();                                                         // 0xfe
bool CiCliOnSkipCount(uint32_t a, uint32_t b);                                    // 0xff
bool CiCliOnPlayTrack(uint32_t track);                                            // 0x100
bool CiCliOnStartBlank(uint32_t noSkip);                                          // 0x101
bool CiCliOnBindCharacter(uint32_t token, uint32_t agent, const char16_t* name);  // 0x102
bool CiCliOnStartScript();                                                        // 0x103
bool CiCliOnScriptData(uint32_t bytes, const uint8_t* data);                      // 0x104
bool CiCliOnEnd();                                                                // 0x105

// 1 while a script exists in the current context.
uint32_t CiCliIsActive();
// Ends a cinematic and drops the received script data (a new instance).
void CiCliReset();

// Script data received in pieces is kept up to this many bytes: a thousand pieces of the
// largest size, far past any cut-scene, so a server cannot grow it without end.
constexpr uint32_t CI_CLI_SCRIPT_MAX_BYTES = 1024 * 1024;
