// What the game windows ask of the agent views beyond the getters of AgentView.h: a sound at an
// agent and whether a character is a henchman. Nothing, or false, for an agent without a view.
// Game thread.
#pragma once

#include <cstdint>

// Plays a sound file at the agent's view (the book's sounds at the controlled agent); the flags
// are the sound layer's play flags of a one-shot, and no handle is kept.
void AvAgentPlaySound(uint32_t agent, const char16_t* file, uint32_t flags);
// Whether the agent's character view stands for a hireable henchman (definition flag 0x10).
bool AvCharIsHenchman(uint32_t agent);
