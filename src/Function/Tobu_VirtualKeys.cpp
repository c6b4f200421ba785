// Virtual keys: game code adds on-screen buttons to the input layer's table
// and shows or hides them; the input layer hit-tests them every step and
// draws the shown ones after the step.  A handle is the slot number plus one.
#include "Code/Code_Error.h"
#include "Function/Function_Args.h"
#include "Function/Tobu_Functions.h"
#include "IO/IO_Main.h"

namespace {

// The slot of the handle argument, or -1 after the report that fits.
int32_t SlotOf(int argc, const CValue* args) {
  if (!Tobu_CheckCount(argc, 1)) return -1;
  if (args[0].kind == VALUE_STRING) {
    Error_ReportRunTime("Illegal argument", false);
    return -1;
  }
  const int32_t slot = ArgTrunc(argc, args, 0) - 1;
  if (slot < 0 || slot >= kVirtualButtons) {
    Error_ReportRunTime("Illegal virtual key handle", false);
    return -1;
  }
  return slot;
}

constexpr uint16_t kInUse = 1;
constexpr uint16_t kShown = 2;

}  // namespace

TOBU_HANDLER(F_VirtualKeyAdd) {
  result.SetReal(0.0);
  if (!Tobu_CheckCount(argc, 5)) return;
  for (int i = 0; i < 5; ++i) {
    if (args[i].kind != VALUE_REAL) {
      Error_ReportRunTime("Illegal argument type", false);
      return;
    }
  }
  VirtualButton* button = IO_FindFreeVirtualKey();
  if (button == nullptr) return;
  button->x = ArgTrunc(argc, args, 0);
  button->y = ArgTrunc(argc, args, 1);
  button->w = ArgTrunc(argc, args, 2);
  button->h = ArgTrunc(argc, args, 3);
  button->right = Num::Add32(button->x, button->w);
  button->bottom = Num::Add32(button->y, button->h);
  button->key = ArgTrunc(argc, args, 4);
  button->u = button->v = 0;
  button->button = 0;
  button->flags = kInUse;
  result.SetReal(button->slot + 1);
}

TOBU_HANDLER(F_VirtualKeyDelete) {
  result.SetReal(0.0);
  const int32_t slot = SlotOf(argc, args);
  if (slot >= 0) IO_DeleteVirtualKey(slot);
}

// A freed slot stays free: showing it would draw a button that no longer
// takes touches and keep its slot from being handed out again.
TOBU_HANDLER(F_VirtualKeyShow) {
  result.SetReal(0.0);
  const int32_t slot = SlotOf(argc, args);
  if (slot < 0 || g_VirtualButtons == nullptr) return;
  VirtualButton& button = g_VirtualButtons[slot];
  if (button.flags & kInUse) button.flags |= kShown;
}

TOBU_HANDLER(F_VirtualKeyHide) {
  result.SetReal(0.0);
  const int32_t slot = SlotOf(argc, args);
  if (slot < 0 || g_VirtualButtons == nullptr) return;
  g_VirtualButtons[slot].flags &= static_cast<uint16_t>(~kShown);
}
