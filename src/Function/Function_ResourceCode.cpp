// Script, path and timeline resource built-ins.  script_execute calls a
// script chosen at run time; the path rows edit and query paths through the
// path table; timelines can be deleted and lose moments, but none can be
// made at run time.
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/VM.h"
#include "Function/Function_Resource.h"
#include "Path/Path_Class.h"
#include "Platform/Console.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

// The messages of the rows shared with the other families.
constexpr char kPathDuplicateMissing[] = "Trying to duplicate non-existing path.";
// These messages are passed to the shared templates in Function_Resource.h as non-type template
// arguments, which is why they are named char arrays; a string literal cannot be a template
// argument.
constexpr char kPathAssignFailed[] = "Error assigning a path.";
constexpr char kPathDeleteMissing[] = "Trying to delete non-existing path.";
constexpr char kTimelineDeleteMissing[] = "Trying to delete non-existing timeline.";

// --- Scripts ----------------------------------------------------------------------

void F_ScriptGetText(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // An index without a script, where Script_Get answers null, gives the empty text and reports no
  // error.
  const CScript* script = Script_Get(ArgInt(argc, args, 0));
  result.SetString(script != nullptr ? script->GetText() : "");
}

// (ind, then up to fifteen argument values; more are dropped).  A call
// without any argument names no script and reports as a missing one.
void F_ScriptExecute(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  // The argc < 1 test sits beside Script_Exists, so a call with no arguments takes the same
  // missing-script report as a bad index.
  const int32_t index = ArgInt(argc, args, 0);
  if (argc < 1 || !Script_Exists(index)) {
    Error_ReportRunTime("Trying to execute non-existing script.", false);
    return;
  }
  // The values after the index are copied with CValue::Copy into a local array of kArgumentSlots
  // entries, with count capped at kArgumentSlots - 1. For example, a call with argc = 3 passes
  // count = 2, arguments[0] = args[1] and arguments[1] = args[2]; a call with more values than the
  // cap passes only the first kArgumentSlots - 1 of them.
  CValue arguments[kArgumentSlots];
  int32_t count = argc - 1;
  if (count > kArgumentSlots - 1) count = kArgumentSlots - 1;
  for (int32_t i = 0; i < count; ++i) arguments[i].Copy(args[i + 1]);
  // g_VMArgCount is set to the capped count for the nested script and restored afterwards, so the
  // calling code sees its own argument count again once the script returns.
  const int32_t savedCount = g_VMArgCount;
  g_VMArgCount = count;
  CValue value;
  const bool ok = Script_Perform(index, self, other, count, &value, arguments);
  g_VMArgCount = savedCount;
  // A failed run reports the last error text, or the empty text when there is none, and then
  // clears the error latch.
  if (!ok) {
    Error_ReportRunTime(g_LastError != nullptr ? g_LastError : "", false);
    Error_ClearLatch();
  }
  // The value is moved out whether or not the script succeeded, so a failed run answers whatever
  // Script_Perform left in value.
  result.Move(value);
}

// --- Paths ------------------------------------------------------------------------

CPath* PathArg(int argc, const CValue* args) { return Path_Get(ArgInt(argc, args, 0)); }

// The query rows: a reading of the path, -1 without a path.
template <double (*Read)(const CPath&, int, const CValue*)>
void F_PathQuery(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // PathArg never calls Path_Exists; a missing path relies on Path_Get answering null, which gives
  // -1 here.
  const CPath* path = PathArg(argc, args);
  result.SetReal(path != nullptr ? Read(*path, argc, args) : -1.0);
}
// All the reading helpers share one signature so any of them can be the template argument of
// F_PathQuery. Those that need no arguments leave the parameters unnamed.
double Length(const CPath& p, int, const CValue*) { return p.GetLength(); }
double Kind(const CPath& p, int, const CValue*) { return p.GetKind(); }
double Closed(const CPath& p, int, const CValue*) { return p.GetClosed() ? 1.0 : 0.0; }
double Precision(const CPath& p, int, const CValue*) { return p.GetPrecision(); }
double Number(const CPath& p, int, const CValue*) { return p.GetNumber(); }
// For the point rows, argument 1 is the index of a point in the path's point list.
double PointX(const CPath& p, int argc, const CValue* args) { return p.GetPoint(ArgInt(argc, args, 1))->x; }
double PointY(const CPath& p, int argc, const CValue* args) { return p.GetPoint(ArgInt(argc, args, 1))->y; }
double PointSpeed(const CPath& p, int argc, const CValue* args) { return p.GetPoint(ArgInt(argc, args, 1))->speed; }
// For path_get_x, path_get_y and path_get_speed, argument 1 is read as a float position along the
// path, not as a point index.
double X(const CPath& p, int argc, const CValue* args) { return p.GetX(ArgFloat(argc, args, 1)); }
double Y(const CPath& p, int argc, const CValue* args) { return p.GetY(ArgFloat(argc, args, 1)); }
double Speed(const CPath& p, int argc, const CValue* args) { return p.GetSpeed(ArgFloat(argc, args, 1)); }

// The editing rows: nothing, silently, without a path.
template <void (*Edit)(CPath&, int, const CValue*)>
void F_PathEdit(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // An edit row never sets result, and a missing path is skipped without any report.
  if (CPath* path = PathArg(argc, args)) Edit(*path, argc, args);
}
// Each editing helper reads its values from argument 1 onwards, because argument 0 is always the
// path index.
void SetKind(CPath& p, int argc, const CValue* args) { p.SetKind(ArgInt(argc, args, 1)); }
void SetClosed(CPath& p, int argc, const CValue* args) { p.SetClosed(ArgFlag(argc, args, 1)); }
void SetPrecision(CPath& p, int argc, const CValue* args) { p.SetPrecision(ArgInt(argc, args, 1)); }
void AddPoint(CPath& p, int argc, const CValue* args) {
  p.AddPoint(ArgFloat(argc, args, 1), ArgFloat(argc, args, 2), ArgFloat(argc, args, 3));
}
void InsertPoint(CPath& p, int argc, const CValue* args) {
  p.InsertPoint(ArgInt(argc, args, 1), ArgFloat(argc, args, 2), ArgFloat(argc, args, 3), ArgFloat(argc, args, 4));
}
void ChangePoint(CPath& p, int argc, const CValue* args) {
  p.ChangePoint(ArgInt(argc, args, 1), ArgFloat(argc, args, 2), ArgFloat(argc, args, 3), ArgFloat(argc, args, 4));
}
void DeletePoint(CPath& p, int argc, const CValue* args) { p.DeletePoint(ArgInt(argc, args, 1)); }
// Clearing is the only edit here that calls Rebuild itself, right after Clear.
void ClearPoints(CPath& p, int, const CValue*) {
  p.Clear();
  p.Rebuild();
}
// Reverse, Mirror and Flip take nothing beyond the path.
void Reverse(CPath& p, int, const CValue*) { p.Reverse(); }
void Mirror(CPath& p, int, const CValue*) { p.Mirror(); }
void Flip(CPath& p, int, const CValue*) { p.Flip(); }
void Rotate(CPath& p, int argc, const CValue* args) { p.Rotate(ArgFloat(argc, args, 1)); }
void Rescale(CPath& p, int argc, const CValue* args) { p.Rescale(ArgFloat(argc, args, 1), ArgFloat(argc, args, 2)); }
void Shift(CPath& p, int argc, const CValue* args) { p.Shift(ArgFloat(argc, args, 1), ArgFloat(argc, args, 2)); }

// The arguments are ignored, and the result is the index that Path_Add answers.
void F_PathAdd(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Path_Add()); }

// The target path is checked before the source, each with its own message, so a call where both
// are missing reports only the target.
void F_PathAppend(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CPath* path = Path_Get(ArgInt(argc, args, 0));
  if (path == nullptr) {
    Error_ReportRunTime("Appending to non-existing path.", false);
    return;
  }
  const CPath* other = Path_Get(ArgInt(argc, args, 1));
  if (other == nullptr) {
    Error_ReportRunTime("Appending a non-existing path.", false);
    return;
  }
  path->Append(other);
}

// --- Timelines --------------------------------------------------------------------

void F_TimelineAdd(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(TimeLine_Add()); }

// A missing timeline is skipped without any report. Argument 1 names the moment to clear.
void F_TimelineMomentClear(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (CTimeLine* line = TimeLine_Get(ArgInt(argc, args, 0))) line->ClearMoment(ArgInt(argc, args, 1));
}

// The three registered arguments are never read and result is not set; the only effect is the
// console line.
void F_TimelineMomentAdd(CValue&, CInstance*, CInstance*, int, CValue*) {
  g_Console.Output("timeline_moment_add :: deprecated function\n");
}

}  // namespace

// Names such as path_name and path_get_name share one handler but each gets its own row, and so
// its own id.
void Resource_AddCodeFunctions() {
  // The -1 for script_execute is the only count in this table that is not fixed, matching its
  // variable argument list.
  static const ResourceRow kRows[] = {
      {"script_exists", F_ResourceExists<Script_Exists>, 1},
      {"script_name", F_ResourceName<Script_GetName>, 1},
      {"script_get_name", F_ResourceName<Script_GetName>, 1},
      {"script_get_text", F_ScriptGetText, 1},
      {"script_execute", F_ScriptExecute, -1},
      {"path_exists", F_ResourceExists<Path_Exists>, 1},
      {"path_name", F_ResourceName<Path_GetName>, 1},
      {"path_get_name", F_ResourceName<Path_GetName>, 1},
      {"path_get_length", F_PathQuery<Length>, 1},
      {"path_get_kind", F_PathQuery<Kind>, 1},
      {"path_get_closed", F_PathQuery<Closed>, 1},
      {"path_get_precision", F_PathQuery<Precision>, 1},
      {"path_get_number", F_PathQuery<Number>, 1},
      {"path_get_point_x", F_PathQuery<PointX>, 2},
      {"path_get_point_y", F_PathQuery<PointY>, 2},
      {"path_get_point_speed", F_PathQuery<PointSpeed>, 2},
      {"path_get_x", F_PathQuery<X>, 2},
      {"path_get_y", F_PathQuery<Y>, 2},
      {"path_get_speed", F_PathQuery<Speed>, 2},
      {"path_set_kind", F_PathEdit<SetKind>, 2},
      {"path_set_closed", F_PathEdit<SetClosed>, 2},
      {"path_set_precision", F_PathEdit<SetPrecision>, 2},
      {"path_add", F_PathAdd, 0},
      {"path_duplicate", F_ResourceDuplicate<Path_Exists, Path_Duplicate, kPathDuplicateMissing>, 1},
      {"path_assign", F_ResourceAssign<Path_Assign, kPathAssignFailed>, 2},
      {"path_append", F_PathAppend, 2},
      {"path_delete", F_ResourceDelete<Path_Exists, Path_Delete, kPathDeleteMissing>, 1},
      {"path_add_point", F_PathEdit<AddPoint>, 4},
      {"path_insert_point", F_PathEdit<InsertPoint>, 5},
      {"path_change_point", F_PathEdit<ChangePoint>, 5},
      {"path_delete_point", F_PathEdit<DeletePoint>, 2},
      {"path_clear_points", F_PathEdit<ClearPoints>, 1},
      {"path_reverse", F_PathEdit<Reverse>, 1},
      {"path_mirror", F_PathEdit<Mirror>, 1},
      {"path_flip", F_PathEdit<Flip>, 1},
      {"path_rotate", F_PathEdit<Rotate>, 2},
      {"path_rescale", F_PathEdit<Rescale>, 3},
      {"path_shift", F_PathEdit<Shift>, 3},
      {"timeline_exists", F_ResourceExists<TimeLine_Exists>, 1},
      {"timeline_name", F_ResourceName<TimeLine_GetName>, 1},
      {"timeline_get_name", F_ResourceName<TimeLine_GetName>, 1},
      {"timeline_add", F_TimelineAdd, 0},
      {"timeline_delete", F_ResourceDelete<TimeLine_Exists, TimeLine_Delete, kTimelineDeleteMissing>, 1},
      {"timeline_moment_clear", F_TimelineMomentClear, 2},
      {"timeline_moment_add", F_TimelineMomentAdd, 3},
  };
  Resource_AddRows(kRows);
}
