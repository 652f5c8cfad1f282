// The game view's windows whose modules sit above the view's own, given to the view as the
// program's start gives them (MainCli.cpp), for GameWindowsFuzz.
#pragma once

void GameWindowsFuzzGiveProcs();
