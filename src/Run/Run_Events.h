// Events run on every instance of the running room, and the library
// initialisation code run once at game start.
#pragma once

#include <cstdint>

// Runs the event on every active instance of the current room that is not
// marked for deletion, taking the next instance before each event; nothing
// while a room change is pending.
void PerformEventAll(int32_t type, int32_t number);

// Library initialisation code: nothing fills it on this platform.
extern char** g_LibraryInitCode;
extern int32_t g_LibraryInitCodeCount;
bool RunLibraryInitCode();
void Event_FreeLibraryCode();
