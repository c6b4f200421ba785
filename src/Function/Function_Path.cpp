// Path and motion-planning built-ins: the calling instance on a path, grids
// with their search, and linear and potential-field steps and paths.  The
// forms that write a path check it first.
#include "Code/Code_Error.h"
#include "Function/Function_Motion.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Path/Path_Class.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"

using namespace MotionArgs;

namespace {

// Turns the planner's bool into the real 1 or 0.
void GiveFlag(CValue& result, bool flag) { result.SetReal(flag ? 1.0 : 0.0); }

// The path a planning built-in writes into, or null after the message.
CPath* TargetPath(const CValue& arg) {
  // The index is rounded first. A missing path reports the run-time message and gives null, so the
  // caller keeps its result of 0.
  const int32_t index = Rounded(arg);
  if (!Path_Exists(index)) {
    Error_ReportRunTime("Trying to assign to a non-existing path.", false);
    return nullptr;
  }
  return Path_Get(index);
}

}  // namespace

void F_PathStart(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  // Argument 3 is inverted before it reaches StartPath, and argument 2 is rounded and passed last.
  // The 1.0f and 0.0f are fixed for every call.
  self->StartPath(Rounded(args[0]), F32(args[1]), 1.0f, 0.0f, !Flag(args[3]), Rounded(args[2]));
}

void F_PathEnd(CValue& result, CInstance* self, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  // Ends the path by starting path -1 with zero speed.
  if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// --- Grids ------------------------------------------------------------------------

void F_MpGridCreate(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  // The six arguments are rounded, and whatever Motion_Grid_Create returns becomes the result.
  result.SetReal(Motion_Grid_Create(Rounded(args[0]), Rounded(args[1]), Rounded(args[2]), Rounded(args[3]),
                                    Rounded(args[4]), Rounded(args[5])));
}

void F_MpGridDestroy(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_Destroy(Rounded(args[0]));
}

void F_MpGridClearAll(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_ClearAll(Rounded(args[0]));
}

void F_MpGridClearCell(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_ClearCell(Rounded(args[0]), Rounded(args[1]), Rounded(args[2]));
}

void F_MpGridAddCell(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_AddCell(Rounded(args[0]), Rounded(args[1]), Rounded(args[2]));
}

void F_MpGridClearRectangle(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_ClearRectangle(Rounded(args[0]), Rounded(args[1]), Rounded(args[2]), Rounded(args[3]),
                             Rounded(args[4]));
}

void F_MpGridAddRectangle(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_AddRectangle(Rounded(args[0]), Rounded(args[1]), Rounded(args[2]), Rounded(args[3]),
                           Rounded(args[4]));
}

void F_MpGridAddInstances(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  result.SetReal(0.0);
  // The grid id is truncated while the selector is rounded, so 2.7 names grid 2.
  const int32_t id = Truncated(args[0]);
  const int32_t value = Rounded(args[1]);
  const bool precise = Flag(args[2]);
  // -1 adds the calling instance and -2 adds the other instance, each as given.
  if (value == -1 || value == -2) {
    Motion_Grid_AddInstance(id, value == -1 ? self : other, precise);
  } else if (value == -3) {
    // Every instance of the active list, whatever its state.
    if (g_CurrentRoom != nullptr)
      for (CInstance* i = g_CurrentRoom->activeHead; i != nullptr; i = i->i_next)
        Motion_Grid_AddInstance(id, i, precise);
  } else if (value >= 100000) {
    // An id at 100000 or above is looked up as an instance. It is skipped if it is marked or
    // deactivated.
    CInstance* instance = g_InstanceIdHash.Find(value);
    if (instance != nullptr && !instance->i_marked && !instance->i_deactivated)
      Motion_Grid_AddInstance(id, instance, precise);
  } else if (CObject* object = Object_Get(value)) {
    // Any other value is an object index. Every instance on its descendant list is added, so
    // instances of child objects are included.
    for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next)
      Motion_Grid_AddInstance(id, n->instance, precise);
  }
}

void F_MpGridPath(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  // The path is checked before the grid, so a missing path reports and leaves 0 without any
  // search.
  CPath* path = TargetPath(args[1]);
  if (path == nullptr) return;
  // The result is 1 only when Motion_Grid_Path returns true.
  GiveFlag(result, Motion_Grid_Path(Rounded(args[0]), path, Rounded(args[2]), Rounded(args[3]), Rounded(args[4]),
                                    Rounded(args[5]), Flag(args[6])));
}

void F_MpGridDraw(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Motion_Grid_Draw(Rounded(args[0]));
}

// --- Linear and potential-field planning -------------------------------------

void F_MpLinearStep(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  // The plain forms pass -3 in the object slot and take their flag from argument 3. The Object
  // forms pass the caller's rounded object and always true.
  GiveFlag(result, Motion_LinearStep(self, F32(args[0]), F32(args[1]), F32(args[2]), -3, Flag(args[3])));
}

void F_MpLinearStepObject(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  GiveFlag(result, Motion_LinearStep(self, F32(args[0]), F32(args[1]), F32(args[2]), Rounded(args[3]), true));
}

void F_MpLinearPath(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  CPath* path = TargetPath(args[0]);
  // The path is checked before self, so a missing path reports its message even with no calling
  // instance.
  if (path == nullptr || self == nullptr) return;
  GiveFlag(result, Motion_LinearPath(self, path, F32(args[1]), F32(args[2]), F32(args[3]), -3, Flag(args[4])));
}

void F_MpLinearPathObject(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  CPath* path = TargetPath(args[0]);
  if (path == nullptr || self == nullptr) return;
  GiveFlag(result, Motion_LinearPath(self, path, F32(args[1]), F32(args[2]), F32(args[3]), Rounded(args[4]), true));
}

void F_MpPotentialSettings(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  // Passes three floats and one flag; the result is always 0.
  Motion_PotentialSettings(F32(args[0]), F32(args[1]), F32(args[2]), Flag(args[3]));
}

void F_MpPotentialStep(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  GiveFlag(result, Motion_PotentialStep(self, F32(args[0]), F32(args[1]), F32(args[2]), -3, Flag(args[3])));
}

void F_MpPotentialStepObject(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  GiveFlag(result, Motion_PotentialStep(self, F32(args[0]), F32(args[1]), F32(args[2]), Rounded(args[3]), true));
}

void F_MpPotentialPath(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  CPath* path = TargetPath(args[0]);
  if (path == nullptr || self == nullptr) return;
  // Potential paths take four floats after the path, one more than linear paths. The object
  // argument then moves to argument 5.
  GiveFlag(result, Motion_PotentialPath(self, path, F32(args[1]), F32(args[2]), F32(args[3]), F32(args[4]), -3,
                                        Flag(args[5])));
}

void F_MpPotentialPathObject(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  CPath* path = TargetPath(args[0]);
  if (path == nullptr || self == nullptr) return;
  GiveFlag(result, Motion_PotentialPath(self, path, F32(args[1]), F32(args[2]), F32(args[3]), F32(args[4]),
                                        Rounded(args[5]), true));
}
