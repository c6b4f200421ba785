// The queue of script callbacks: platform code that learns of something
// outside the step queues a call of a game script with its arguments, and
// the asynchronous phase of every step runs the queued calls, oldest first
// (TobuFunctions_ProcessCallbacks, Function_Services.h).  The queue is a ds
// queue made at the first queued call; each call is a run of values in it:
// the script index, the argument count, then the arguments.  The mutex
// "comsblscallbacks" guards it.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

// Queues a call of script `script` with argc arguments (a negative count
// queues none).
void TobuFunctions_QueueCallback(int32_t script, int32_t argc, const CValue* args);

// The ds queue's index, -1 before the first queued call.
extern int32_t g_CallbackQueue;
