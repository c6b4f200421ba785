// Call log of the recording stand-ins: services of subsystems that are not
// built yet, whose calls a caller's test needs to see.  Each recording
// stand-in appends one line naming itself and its arguments; tests read and
// clear the log.  The log goes away with the last stand-in that writes it.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& Stubs_CallLog();
void Stubs_ClearCallLog();
void Stubs_Record(const std::string& line);
