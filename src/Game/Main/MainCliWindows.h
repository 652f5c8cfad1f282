// The game view's windows whose modules sit above the view's own, which cannot name them.
// The program's start gives them to the view, and so does every harness that builds the game
// view the way the program does, so both show the same windows. Game thread, before the view
// is made; calling it again gives the same procedures again.
#pragma once

void MainCliGiveGameWindows();
