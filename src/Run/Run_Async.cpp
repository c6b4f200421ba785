// Event maps of asynchronous results, the queue entry points of the queued
// script callbacks, and the completion pass of the step.
#include "Run/Run_Async.h"

#include "Code/Code_Error.h"
#include "Networking/Networking_Services.h"
#include "Run/Run_Step.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

int32_t g_AsyncLoad = -1;
void (*g_AsyncScriptCallbacks)() = nullptr;

namespace {

constexpr const char* kNoStructure = "Data structure with index does not exist.";

void StringKey(CValue* key, const char* text) {
  key->SetString(text);
  key->kind = VALUE_STRING;  // a null key is a string key without text
}

}  // namespace

namespace {

int32_t MapAdd(int32_t index, const char* keyText, const CValue& value) {
  CDS_Map* map = g_DsMaps.Get(index);
  if (map == nullptr) {
    Error_ReportRunTime(kNoStructure, false);
    return 0;
  }
  CValue key;
  StringKey(&key, keyText);
  return map->Add(&key, &value) != 0 ? 1 : 0;
}

}  // namespace

int32_t DsMapAddReal(int32_t map, const char* key, double value) { return MapAdd(map, key, CValue(value)); }

int32_t DsMapAddString(int32_t map, const char* key, const char* value) {
  CValue v;
  v.SetString(value);
  v.kind = VALUE_STRING;
  return MapAdd(map, key, v);
}

void Run_AsyncCompletions() {
  if (g_AsyncScriptCallbacks != nullptr) g_AsyncScriptCallbacks();
  HttpPoll();
  for (;;) {
    // From the head every time: event code may start or finish requests.
    HTTP_REQ_CONTEXT* request = g_HttpRequests;
    while (request != nullptr && !(request->active && request->state == HTTP_REQ_STATE_COMPLETE))
      request = request->next;
    if (request == nullptr) break;
    HttpRequest_Unlink(request);

    g_AsyncLoad = -1;
    if (request->process != nullptr) {
      const int32_t number = request->process(request, request->userData, &g_AsyncLoad);
      // The map the callback made, remembered by its store stamp: game code
      // may destroy it during the event and make another at the same index,
      // which then belongs to the game and stays.
      const int32_t index = g_AsyncLoad;
      const uint64_t stamp = g_DsMaps.Get(index) != nullptr ? g_DsMaps.Stamp(index) : 0;
      if (number > 59) Run_AsyncEvent(number);
      // Destroying the map destroys the containers nested in it as well.
      if (stamp != 0 && g_DsMaps.Get(index) != nullptr && g_DsMaps.Stamp(index) == stamp) g_DsMaps.Destroy(index);
    }
    g_AsyncLoad = -1;
    if (request->cleanup != nullptr) request->cleanup(request);
    delete request;
  }
}
