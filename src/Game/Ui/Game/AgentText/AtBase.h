// The texts over agents (floating texts, speech bubbles, name tags, party markers): their
// module's start, end and per-frame placement. Until they are built these are least bodies
// that keep nothing. Interactive thread only.
#pragma once

void AtInitialize();
void AtShutdown();
// Once a frame from the game view, after the camera moved.
void AtUpdate();
