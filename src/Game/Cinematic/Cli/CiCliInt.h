// Inside the cinematic client.
#pragma once

// Registers the cinematic actors' agent definition with the agent engine.
void CiCliAgentRegister();
