#include "Stubs/Stubs_Log.h"

std::vector<std::string>& Stubs_CallLog() {
  static std::vector<std::string> log;
  return log;
}

void Stubs_ClearCallLog() { Stubs_CallLog().clear(); }

void Stubs_Record(const std::string& line) { Stubs_CallLog().push_back(line); }

