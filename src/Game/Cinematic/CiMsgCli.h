// The cinematic client's message handlers, which the cinematic protocol's stubs call with
// the decoded fields. Defined by the cinematic client (Game/Cinematic/Cli), which sits above
// the protocol. A message that cannot apply is logged and dropped (they return true); false
// would fail the connection.
#pragma once

#include <cstdint>

struct CiCliContext;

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
