/*
 * Hands out one empty CMutex per name from a process-wide map, while locking and unlocking do
 * nothing. The map is created at first use and never destroyed, so the pointers stay valid until
 * exit; a null name shares the slot of the empty name.
 */
#include "Support/Support_Mutex.h"

#include <map>
#include <memory>
#include <string>

class CMutex {};

namespace {

std::map<std::string, std::unique_ptr<CMutex>>& Mutexes() {
  // Allocated once and never freed, so the map outlives every caller, including ones that run
  // during static destruction.
  static auto* mutexes = new std::map<std::string, std::unique_ptr<CMutex>>();
  return *mutexes;
}

}  // namespace

CMutex* Mutex_Create(const char* name) {
  std::unique_ptr<CMutex>& slot = Mutexes()[name != nullptr ? name : ""];
  if (slot == nullptr) slot = std::make_unique<CMutex>();
  return slot.get();
}

void Mutex_Lock(CMutex*) {}

void Mutex_Unlock(CMutex*) {}
