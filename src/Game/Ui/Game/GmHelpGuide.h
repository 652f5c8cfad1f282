// The help guide: the lists of missions and skills the player met, which its window shows.
// Until the guide's window is built this is its least body: the context's life alone, made,
// emptied and freed with the game UI context. Interactive thread only.
#pragma once

// Create when none exists ("!HelpGuide::s_context"); the others need it ("HelpGuide::s_context").
void HelpGuideCreate();
void HelpGuideDestroy();
void HelpGuideReset();
