// The test knob of the text-services stand-in: a provider that plays the framework.
// Production code never installs one, so no framework object is ever created there.
#pragma once

#include "Platform/Tsf/TsfTypes.h"

// What the framework's object factory does: a new object of class clsid answering
// interface iid, with one reference for the caller.
struct TsfProvider {
    TSF_RESULT (*CreateInstance)(const TsfGuid& clsid, const TsfGuid& iid, void** out);
};
// Installs the provider (null removes it); objects it made must be released first.
void TsfInstall(const TsfProvider* provider);
