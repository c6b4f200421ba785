// The built-in variables of the game as a whole (arguments, room, score,
// lives, health and captions, identity, folders, clocks, event and error
// state) and of the keyboard and mouse.
#pragma once

// Hands their handlers to the variable registry.
void Run_ProvideVariables();
