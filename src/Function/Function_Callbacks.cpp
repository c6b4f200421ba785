#include "Function/Function_Callbacks.h"

#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Services.h"
#include "Object/Object_Instance.h"
#include "Platform/Numbers.h"
#include "Run/Run_Async.h"
#include "Script/Script_Main.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Mutex.h"

int32_t g_CallbackQueue = -1;

namespace {

// The store stamp of the queue made: game code that destroys it (and
// perhaps makes a structure of its own at that index) does not make its
// own values callbacks.
uint64_t g_CallbackQueueStamp = 0;

bool QueueIsOurs() {
  return g_DsQueues.Get(g_CallbackQueue) != nullptr && g_DsQueues.Stamp(g_CallbackQueue) == g_CallbackQueueStamp;
}

CMutex* CallbackMutex() {
  static CMutex* mutex = Mutex_Create("comsblscallbacks");
  return mutex;
}

// A queued value as its queue entry: a string as its text, a real as its real.
DsQueueEntry Entry(const CValue& value) {
  return value.kind == VALUE_STRING ? DsQueueEntry{0.0, value.Text()} : DsQueueEntry{value.val, nullptr};
}

}  // namespace

void TobuFunctions_QueueCallback(int32_t script, int32_t argc, const CValue* args) {
  CMutex* mutex = CallbackMutex();
  Mutex_Lock(mutex);
  if (g_CallbackQueue != -1 && !QueueIsOurs()) g_CallbackQueue = -1;
  if (g_CallbackQueue == -1) {
    g_CallbackQueue = DsQueueCreate();
    g_CallbackQueueStamp = g_DsQueues.Stamp(g_CallbackQueue);
  }
  if (argc < 0) argc = 0;
  std::vector<DsQueueEntry> entries;
  entries.reserve(static_cast<size_t>(argc) + 2);
  entries.push_back({static_cast<double>(script), nullptr});
  entries.push_back({static_cast<double>(argc), nullptr});
  for (int32_t i = 0; i < argc; ++i) entries.push_back(Entry(args[i]));
  DsQueueEnqueue(g_CallbackQueue, static_cast<int32_t>(entries.size()), entries.data());
  Mutex_Unlock(mutex);
}

namespace {

// The step's completion pass runs the queued script callbacks first.
struct CallbacksInstaller {
  CallbacksInstaller() { g_AsyncScriptCallbacks = TobuFunctions_ProcessCallbacks; }
} s_CallbacksInstaller;

}  // namespace

void TobuFunctions_ProcessCallbacks() {
  CMutex* mutex = CallbackMutex();
  Mutex_Lock(mutex);
  if (g_CallbackQueue == -1) {
    Mutex_Unlock(mutex);
    return;
  }
  if (!QueueIsOurs()) {
    // Game code destroyed it: the next queued call makes a new one.
    g_CallbackQueue = -1;
    Mutex_Unlock(mutex);
    return;
  }
  // The queue is a ds queue that game code could reach, so whatever lies in
  // it is taken as it comes: a value that cannot be a script index is
  // dropped alone; a count larger than what is queued takes what is there
  // (the missing arguments are real 0) and a negative one takes none;
  // arguments beyond the sixteen slots are taken off and dropped.
  int32_t available;
  while (QueueIsOurs() && (available = DsQueueSize(g_CallbackQueue)) > 0) {
    CValue script;
    DsQueueDequeue(g_CallbackQueue, &script);
    if (script.kind == VALUE_STRING || script.val < 0.0) continue;
    CValue count;
    DsQueueDequeue(g_CallbackQueue, &count);
    int32_t n = Num::TruncToInt32(count.val);
    if (n < 0) n = 0;
    CValue args[kArgumentSlots];
    const int32_t queued = available - 2;
    for (int32_t i = 0; i < n && i < queued; ++i) {
      if (i < kArgumentSlots) {
        DsQueueDequeue(g_CallbackQueue, &args[i]);
      } else {
        CValue dropped;
        DsQueueDequeue(g_CallbackQueue, &dropped);
      }
    }
    // The script runs for a temporary instance (at 0, 0, id 0, object 0,
    // outside every list), as the packages' initialisation functions do:
    // without one, the tree interpreter refuses to run code at all and the
    // virtual machine stops the game at the first instance variable.
    CInstance* temporary = new CInstance(0.0f, 0.0f, 0, 0, false);
    CValue result;
    Error_ClearLatch();
    Script_Perform(Num::TruncToInt32(script.val), temporary, temporary, n < kArgumentSlots ? n : kArgumentSlots,
                   &result, args);
    delete temporary;
    if (g_ErrorLatch) {
      Error_ReportRunTime(g_LastError != nullptr ? g_LastError : "", false);
      Error_ClearLatch();
    }
  }
  Mutex_Unlock(mutex);
}
