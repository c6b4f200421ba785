// Timelines in the game description and the TMLN chunk: each timeline with
// its moments (a step and a code file), whose code is compiled into the
// CODE chunk or stored as text.  Timeline names are constants in all code.
#include <json-c/json.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// The anonymous namespace gives this pointer internal linkage, so its name does not collide with
// the same name in the sound file.
const PackGame* g_NamingGame = nullptr;
// Returns the index of the first timeline with exactly this name, or -1 before installation or for
// a null name.
int32_t FindTimeLineByName(const char* name) {
  if (g_NamingGame == nullptr || name == nullptr) return -1;
  for (size_t i = 0; i < g_NamingGame->timelines.size(); i++)
    if (g_NamingGame->timelines[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// "time" must be a JSON integer from 0 to INT32_MAX. The moment's code comes from
// Pack_ReadEventCode, and its error is prefixed, as in "a moment ...".
bool ReadMoment(json_object* entry, const std::string& folder, PackMoment* moment, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_is_type(entry, json_type_object)) return Pack_Fail(error, "a moment must be an object");
  if (!json_object_object_get_ex(entry, "time", &member) || !json_object_is_type(member, json_type_int))
    return Pack_Fail(error, "a moment needs an integer \"time\"");
  const int64_t time = json_object_get_int64(member);
  if (time < 0 || time > INT32_MAX) return Pack_Fail(error, "a moment's \"time\" is out of range");
  moment->time = static_cast<int32_t>(time);
  if (!Pack_ReadEventCode(entry, folder, &moment->file, &moment->text, error))
    return Pack_Fail(error, "a moment " + *error);
  return true;
}

}  // namespace

// Stops at the first bad timeline or moment. Timelines already read stay in game. Timeline names
// are neither checked for emptiness nor for duplicates, and a missing "moments" gives a timeline
// with none.
bool Pack_ReadTimeLines(json_object* timelines, const std::string& folder, PackGame* game, std::string* error) {
  if (!json_object_is_type(timelines, json_type_array)) return Pack_Fail(error, "\"timelines\" must be an array");
  for (size_t i = 0; i < json_object_array_length(timelines); i++) {
    json_object* entry = json_object_array_get_idx(timelines, i);
    json_object* member = nullptr;
    PackTimeLine line;
    if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
        !json_object_is_type(member, json_type_string))
      return Pack_Fail(error, "a timeline must be an object with \"name\"");
    line.name = json_object_get_string(member);
    if (json_object_object_get_ex(entry, "moments", &member)) {
      if (!json_object_is_type(member, json_type_array)) return Pack_Fail(error, "\"moments\" must be an array");
      for (size_t m = 0; m < json_object_array_length(member); m++) {
        PackMoment moment;
        if (!ReadMoment(json_object_array_get_idx(member, m), folder, &moment, error)) return false;
        line.moments.push_back(moment);
      }
    }
    // The runner expects the moments in increasing order of time.
    std::stable_sort(line.moments.begin(), line.moments.end(),
                     [](const PackMoment& a, const PackMoment& b) { return a.time < b.time; });
    // Equal times sit next to each other after the stable sort. Times 5, 0, 5 become 0, 5, 5 and
    // fail with "has two moments at step 5".
    for (size_t m = 1; m < line.moments.size(); m++)
      if (line.moments[m].time == line.moments[m - 1].time)
        return Pack_Fail(error, "timeline " + line.name + " has two moments at step " +
                               std::to_string(line.moments[m].time));
    game->timelines.push_back(line);
  }
  return true;
}

void Pack_InstallTimeLineNames(const PackGame& game) {
  g_NamingGame = &game;
  g_ConstantResourceFinders[eCRK_TimeLine] = FindTimeLineByName;
}

// Visits timelines, then their moments, in exactly the order Pack_WriteTimeLines numbers code from
// firstCode, so pieces and indices line up. Names look like "Timeline.intro.30". The walk stops at
// the first false.
bool Pack_ForEachTimeLineCode(const PackGame& game,
                              bool (*piece)(void* context, const std::string& name, const std::string& text),
                              void* context) {
  for (const PackTimeLine& line : game.timelines)
    for (const PackMoment& moment : line.moments)
      if (!piece(context, "Timeline." + line.name + "." + std::to_string(moment.time), moment.text)) return false;
  return true;
}

// When compile is set, code indices run consecutively from firstCode, one per moment across all
// timelines. firstCode must therefore be the index given to the first piece of
// Pack_ForEachTimeLineCode.
void Pack_WriteTimeLines(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w) {
  w.BeginChunk("TMLN");
  const std::vector<int> records = w.OffsetList(game.timelines.size());
  int32_t code = firstCode;
  for (size_t i = 0; i < game.timelines.size(); i++) {
    const PackTimeLine& line = game.timelines[i];
    w.Place(records[i]);
    w.Name(line.name);
    w.I32(static_cast<int32_t>(line.moments.size()));
    // All (time, offset) pairs come first, and the event records they point to follow after the
    // whole list.
    std::vector<int> events;
    for (const PackMoment& moment : line.moments) {
      w.I32(moment.time);
      events.push_back(w.NewLabel());
      w.Offset(events.back());
    }
    // Each moment: its event record {0, action}, then the action record
    // with the code index at 32 and the code text at 60.
    for (size_t m = 0; m < line.moments.size(); m++) {
      w.Place(events[m]);
      w.I32(0);
      const int action = w.NewLabel();
      w.Offset(action);
      w.Place(action);
      w.Zeros(32);
      w.I32(compile ? code++ : -1);
      w.Zeros(24);
      // Without compilation the code index is -1 and the moment's text is stored here. With
      // compilation a 0 takes the text's place.
      if (compile) w.I32(0); else w.Name(line.moments[m].text);
    }
  }
  w.EndChunk();
}
