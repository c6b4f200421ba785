// The debugger state record: where the running code stands and the built-in
// state of its self instance, written for the remote-debugger link.
#include <cmath>

#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Support/Support_Buffer.h"
#include "Variable/Variable_Main.h"

// An optional hook that fills an instance's physics state and returns true. While it is null,
// every record gets the zeroed physics items.
bool (*g_VMPhysicsDebugState)(CInstance* instance, VMPhysicsDebugState* out) = nullptr;

namespace {

constexpr int32_t kTypeU32 = 5;
constexpr int32_t kTypeF32 = 8;

// Each item goes through CValue as a real, tagged with kTypeU32 or kTypeF32 for the buffer.
void WriteU32(IBuffer* buffer, double v) { buffer->Write(kTypeU32, CValue(v)); }
void WriteF32(IBuffer* buffer, double v) { buffer->Write(kTypeF32, CValue(v)); }

// A built-in variable of an instance through its registry getter; 0 when
// there is no instance, no such row, or the getter fails.
double Builtin(CInstance* instance, const char* name, int32_t arrayIndex = 0) {
  if (instance == nullptr) return 0.0;
  int32_t row = Variable_BuiltIn_Find(name);
  if (row < 0) return 0.0;
  CValue v;
  // A value of any kind but real, such as a string, reads as 0.
  if (!Variable_GetInstance(instance, row, arrayIndex, &v) || v.kind != VALUE_REAL) return 0.0;
  return v.val;
}

}  // namespace

// Writes a fixed sequence of items, and the reader depends on their order and types. With no
// frame, a single all-ones U32 is written and nothing follows it.
void VM_WriteDebugState(IBuffer* buffer) {
  VMFrame* f = g_VMCurrentFrame;
  if (f == nullptr) {
    WriteU32(buffer, 4294967295.0);
    return;
  }
  CInstance* self = f->self;
  // The code address is 0 when the frame has no code buffer.
  WriteU32(buffer, f->codeBuffer != nullptr ? f->codeBuffer->address : 0);
  WriteU32(buffer, f->pc);
  // A missing self or other reads as id 0 through Builtin.
  WriteU32(buffer, Builtin(self, "id"));
  WriteU32(buffer, Builtin(f->other, "id"));
  WriteU32(buffer, Builtin(self, "id"));
  WriteU32(buffer, Builtin(self, "object_index"));
  for (const char* name : {"x", "y", "direction", "friction", "gravity", "gravity_direction", "hspeed", "vspeed",
                           "speed", "xprevious", "yprevious"})
    WriteF32(buffer, Builtin(self, name));
  WriteU32(buffer, Builtin(self, "sprite_index"));
  WriteF32(buffer, Builtin(self, "image_alpha"));
  WriteF32(buffer, Builtin(self, "image_angle"));
  WriteU32(buffer, Builtin(self, "image_blend"));
  WriteF32(buffer, Builtin(self, "image_index"));
  WriteU32(buffer, Builtin(self, "image_number"));
  WriteF32(buffer, Builtin(self, "image_speed"));
  WriteF32(buffer, Builtin(self, "image_xscale"));
  WriteF32(buffer, Builtin(self, "image_yscale"));
  // Twelve alarm slots, at array indices 0 to 11.
  for (int32_t alarm = 0; alarm < 12; ++alarm) WriteU32(buffer, Builtin(self, "alarm", alarm));
  WriteU32(buffer, Builtin(self, "path_index"));
  WriteF32(buffer, Builtin(self, "path_position"));
  WriteF32(buffer, Builtin(self, "path_positionprevious"));
  WriteU32(buffer, Builtin(self, "path_endaction"));
  WriteF32(buffer, Builtin(self, "path_scale"));
  WriteF32(buffer, Builtin(self, "path_speed"));
  WriteF32(buffer, Builtin(self, "path_orientation"));

  VMPhysicsDebugState body{};
  // The body items are written only when there is a self, the hook is set and the hook succeeds.
  if (self != nullptr && g_VMPhysicsDebugState != nullptr && g_VMPhysicsDebugState(self, &body)) {
    WriteU32(buffer, body.active ? 1 : 0);
    WriteU32(buffer, body.fixedRotation ? 1 : 0);
    WriteF32(buffer, body.angularVelocityDegrees);
    for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_position_x", "phy_position_y"})
      WriteF32(buffer, Builtin(self, name));
    WriteF32(buffer, body.angleDegrees);
    WriteU32(buffer, body.bullet ? 1 : 0);
    WriteF32(buffer, Builtin(self, "phy_com_x"));
    WriteF32(buffer, Builtin(self, "phy_com_y"));
    WriteU32(buffer, body.dynamic ? 1 : 0);
    WriteU32(buffer, body.kinematic ? 1 : 0);
    WriteF32(buffer, body.inertia);
    WriteF32(buffer, body.mass);
    WriteU32(buffer, body.asleep ? 1 : 0);
  } else {
    // No body: the eighteen items are zero, each in its own type.
    static const bool kIsReal[18] = {false, false, true, true, true, true, true, true, true,
                                     true,  false, true, true, false, false, true, true, false};
    for (bool real : kIsReal) real ? WriteF32(buffer, 0) : WriteU32(buffer, 0);
  }

  WriteU32(buffer, Builtin(self, "timeline_index"));
  // Written as 0 or 1, whatever nonzero real the variable holds.
  WriteU32(buffer, Builtin(self, "timeline_running") != 0 ? 1 : 0);
  WriteF32(buffer, Builtin(self, "timeline_speed"));
  WriteF32(buffer, Builtin(self, "timeline_position"));
  WriteU32(buffer, Builtin(self, "timeline_loop") != 0 ? 1 : 0);
}
