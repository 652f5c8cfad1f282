// The game clients between the inputs of the targets that drive a game server's messages
// through them: each input starts from the state a fresh connection finds.
#pragma once

// Every client's per-connection state goes (the mission, cinematic, character, item, party,
// guild, trade and chat clients'), the requests the handlers queued end unanswered as the
// program's shutdown ends them, and the account client's context is made anew (its unlock
// lists, of changing lengths, would pile up). The prop context must hold the account slot.
void FuzzGameClientsReset();
