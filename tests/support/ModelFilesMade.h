// The archive file of every model the program makes from a file, for a test binary linked with
// the model engine's entry wrapped (-Wl,--wrap=_Z19ModelCreateFromFilePKDsPKfjPKP12HGrTexture__):
// a ghost may live only within one frame, so the files of the models made are what a test
// reads. Only the thread that makes models (the game thread) may call it.
#pragma once

#include <cstdint>
#include <vector>

// The files made since the last call, in order; the record starts empty again.
std::vector<uint32_t> ModelFilesMadeTake();
