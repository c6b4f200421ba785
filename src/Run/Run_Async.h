// Asynchronous results reach game code as a ds map whose index async_load
// gives during the asynchronous event.  These are the entry points with which
// services build such maps (and the queues of the queued script callbacks),
// and the completion pass of the step.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"
#include "Support/Support_Data_Structures.h"

// The index of the map of the asynchronous event being dispatched, -1
// outside one.
extern int32_t g_AsyncLoad;

// Adds a string key with a real or string value to an existing map: 1 when
// added, 0 when the key was present or the map does not exist (reported as
// the ds built-ins report a bad index).
int32_t DsMapAddReal(int32_t map, const char* key, double value);
int32_t DsMapAddString(int32_t map, const char* key, const char* value);

// Runs the queued script callbacks, first in the completion pass; installed
// by the platform-services group when its code starts.
extern void (*g_AsyncScriptCallbacks)();

// The completion pass of the step: queued script callbacks, the HTTP poll,
// then every finished asynchronous request: its callback builds the map,
// the asynchronous event runs, the map is destroyed, the request deleted.
void Run_AsyncCompletions();
