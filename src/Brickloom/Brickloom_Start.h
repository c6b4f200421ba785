// Start-up and shutdown of the runner: the one-time initialisation of every
// area, the start-up stages that load the game, the registration of the
// built-in functions in their fixed order, and the shutdown order.
#pragma once

// One-time initialisation of every area's tables; always true.
bool InitRunner();
// The start-up stages, each announced on the console.  True when the game
// reached its start; false when a stage failed (the failure has been
// reported), after which the program shuts down and exits with status 1.
bool StartRunner();
// Every area registers its built-in functions; the order fixes their ids.
void InitBLSFunctions();
// Frees every area in the fixed shutdown order.
void ShutdownRunner();
