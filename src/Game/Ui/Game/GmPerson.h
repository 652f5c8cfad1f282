// The person notices: friends and guild members coming online and going offline, shown a
// little later in the chat. Until they are built this is the module's least body: its
// context's life alone, made, cleared and freed with the game UI context. Interactive thread
// only.
#pragma once

// Create when none exists ("!Person::s_context"); the others need it ("Person::s_context").
void PersonCreate();
void PersonDestroy();
void PersonClear();
