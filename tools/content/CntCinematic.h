// Cinematic scripts from readable text, in the compiled form the server sends (written from
// the cinematic statement table: a header byte, then statements of code, key byte when the
// header asks for one, track, time in ms and their fields). The source's lines:
//
//   keys 0|1                         (first; 1: every statement carries a key byte)
//   truncate N                       (leaves the last N bytes out: a script cut short)
//   NAME [KEY] TRACK MS VALUE...     (a statement by its name; KEY only with keys 1)
//   PositionDefine TOKEN X Y Z       (no key, track or time)
//   PositionDefineOnGround TOKEN X Y
//
// Values follow in the statement's field order; texts are quoted strings, numbers may be
// negative where the field is a signed angle or coordinate. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntSource.h"

std::vector<uint8_t> CntCinematicFromSource(const CntNode& root);
