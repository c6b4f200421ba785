// The built-in room, background and view variables: getters (GV_) and
// setters (SV_) over the running room.  The calling instance plays no part.
// Array variables take their index as an unsigned element number; 8 or more
// (and any negative index) means element 0.
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Support/Code_Value.h"
#include "Variable/Variable_Main.h"

// Starts at 0, the value read outside the draw.
int32_t g_ViewCurrent = 0;

namespace {

// Narrows the script's double to the float the layer and view fields hold.
float F32(const CValue* v) { return static_cast<float>(v->val); }
int32_t Int(const CValue* v) { return Num::RoundToInt32(v->val); }
// The value is rounded to an integer first, so a rounded result of 1 or more is true and 0 or any
// negative is false.
bool FlagOne(const CValue* v) { return Num::RoundToInt32(v->val) > 0.5; }

// Releases whatever the output held before making it a real; every getter returns true through it.
bool Give(CValue* out, double v) {
  out->Free();
  out->kind = VALUE_REAL;
  out->val = v;
  return true;
}

// The unsigned cast folds negatives into the out-of-range case: -1 becomes 4294967295, which is 8
// or more, so it yields element 0, as does 8, while 7 stays 7.
size_t Element(int32_t index) { return static_cast<uint32_t>(index) >= 8u ? 0 : static_cast<size_t>(index); }

// Null only when no room is running; any index reaches a valid element.
RoomBackground* Layer(int32_t index) {
  return g_CurrentRoom != nullptr ? &g_CurrentRoom->backgrounds[Element(index)] : nullptr;
}
RoomView* View(int32_t index) { return g_CurrentRoom != nullptr ? &g_CurrentRoom->views[Element(index)] : nullptr; }

}  // namespace

// Room fields: without a running room getters read 0 and setters do nothing.
#define ROOM_GETTER(Name, expr)                                                         \
  bool GV_##Name(CInstance*, int32_t, CValue* out) {                                    \
    CRoom* room = g_CurrentRoom;                                                        \
    return Give(out, room != nullptr ? static_cast<double>(expr) : 0.0);                \
  }
// The setter always reports success, so writing with no running room is silently ignored.
#define ROOM_SETTER(Name, statement)                          \
  bool SV_##Name(CInstance*, int32_t, const CValue* value) {  \
    CRoom* room = g_CurrentRoom;                              \
    if (room != nullptr) statement;                           \
    return true;                                              \
  }
// The field argument is pasted after layer->, so it may be an expression that begins with a
// member, such as visible ? 1 : 0, turning a bool into 0 or 1.
#define LAYER_GETTER(Name, field)                                        \
  bool GV_##Name(CInstance*, int32_t index, CValue* out) {               \
    RoomBackground* layer = Layer(index);                                \
    return Give(out, layer != nullptr ? static_cast<double>(layer->field) : 0.0); \
  }
// The conversion is one of F32, Int or FlagOne, applied to the incoming value before the store.
#define LAYER_SETTER(Name, field, conversion)                        \
  bool SV_##Name(CInstance*, int32_t index, const CValue* value) {   \
    RoomBackground* layer = Layer(index);                            \
    if (layer != nullptr) layer->field = conversion(value);          \
    return true;                                                     \
  }
// Same pattern as LAYER_GETTER, over the views.
#define VIEW_GETTER(Name, field)                                        \
  bool GV_##Name(CInstance*, int32_t index, CValue* out) {              \
    RoomView* view = View(index);                                       \
    return Give(out, view != nullptr ? static_cast<double>(view->field) : 0.0); \
  }
// Same pattern as LAYER_SETTER, over the views.
#define VIEW_SETTER(Name, field, conversion)                        \
  bool SV_##Name(CInstance*, int32_t index, const CValue* value) {  \
    RoomView* view = View(index);                                   \
    if (view != nullptr) view->field = conversion(value);           \
    return true;                                                    \
  }

// Width and height get only getters here; their table rows carry a null setter.
ROOM_GETTER(RoomWidth, room->width)
ROOM_GETTER(RoomHeight, room->height)
ROOM_GETTER(RoomSpeed, room->speed)
ROOM_GETTER(RoomPersistent, room->persistent ? 1 : 0)
ROOM_SETTER(RoomPersistent, room->persistent = FlagOne(value))
ROOM_GETTER(BackgroundColor, room->colour)
ROOM_SETTER(BackgroundColor, room->colour = static_cast<uint32_t>(Int(value)))
ROOM_GETTER(BackgroundShowcolor, room->showColour ? 1 : 0)
ROOM_SETTER(BackgroundShowcolor, room->showColour = FlagOne(value))
ROOM_GETTER(ViewEnabled, room->viewsEnabled ? 1 : 0)
ROOM_SETTER(ViewEnabled, room->viewsEnabled = FlagOne(value))

bool GV_RoomCaption(CInstance*, int32_t, CValue* out) {
  // With no running room or no caption the result is an empty string.
  const CRoom* room = g_CurrentRoom;
  out->Free();
  out->val = 0.0;
  out->SetString(room != nullptr && room->caption.has_value() ? room->caption->c_str() : "");
  return true;
}

// A non-string value clears the caption rather than converting it, so the getter then reads an
// empty string.
bool SV_RoomCaption(CInstance*, int32_t, const CValue* value) {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return true;
  if (value->kind == VALUE_STRING)
    room->caption = std::string(value->str != nullptr ? value->str : "");
  else
    room->caption.reset();
  return true;
}

// The speed is checked before the running room, so a speed below 1 is reported and fails even when
// no room runs.
bool SV_RoomSpeed(CInstance*, int32_t, const CValue* value) {
  const int32_t speed = Int(value);
  if (speed < 1) {
    Error_ReportRunTime("Trying to set the room speed to a value <= 0.", false);
    return false;
  }
  if (g_CurrentRoom != nullptr) g_CurrentRoom->speed = speed;
  return true;
}

// Read-only: its row has no setter.
bool GV_ViewCurrent(CInstance*, int32_t, CValue* out) { return Give(out, g_ViewCurrent); }

LAYER_GETTER(BackgroundVisible, visible ? 1 : 0)
LAYER_SETTER(BackgroundVisible, visible, FlagOne)
LAYER_GETTER(BackgroundForeground, foreground ? 1 : 0)
LAYER_SETTER(BackgroundForeground, foreground, FlagOne)
LAYER_GETTER(BackgroundIndex, index)
LAYER_SETTER(BackgroundIndex, index, Int)
LAYER_GETTER(BackgroundX, x)
LAYER_SETTER(BackgroundX, x, F32)
LAYER_GETTER(BackgroundY, y)
LAYER_SETTER(BackgroundY, y, F32)
LAYER_GETTER(BackgroundHtiled, htiled ? 1 : 0)
LAYER_SETTER(BackgroundHtiled, htiled, FlagOne)
LAYER_GETTER(BackgroundVtiled, vtiled ? 1 : 0)
LAYER_SETTER(BackgroundVtiled, vtiled, FlagOne)
LAYER_GETTER(BackgroundXscale, xscale)
LAYER_SETTER(BackgroundXscale, xscale, F32)
LAYER_GETTER(BackgroundYscale, yscale)
LAYER_SETTER(BackgroundYscale, yscale, F32)
LAYER_GETTER(BackgroundHspeed, hspeed)
LAYER_SETTER(BackgroundHspeed, hspeed, F32)
LAYER_GETTER(BackgroundVspeed, vspeed)
LAYER_SETTER(BackgroundVspeed, vspeed, F32)
LAYER_GETTER(BackgroundBlend, blend)
LAYER_SETTER(BackgroundBlend, blend, Int)
LAYER_GETTER(BackgroundAlpha, alpha)
LAYER_SETTER(BackgroundAlpha, alpha, F32)

// The size of the layer's background resource; 0 when it does not exist.
bool GV_BackgroundWidth(CInstance*, int32_t index, CValue* out) {
  // On failure w is set to 0 again, whatever Background_GetSize may have left in it.
  const RoomBackground* layer = Layer(index);
  int32_t w = 0, h = 0;
  if (layer == nullptr || !Background_GetSize(layer->index, &w, &h)) w = 0;
  return Give(out, w);
}

// Same as the width getter, keeping the height.
bool GV_BackgroundHeight(CInstance*, int32_t index, CValue* out) {
  const RoomBackground* layer = Layer(index);
  int32_t w = 0, h = 0;
  if (layer == nullptr || !Background_GetSize(layer->index, &w, &h)) h = 0;
  return Give(out, h);
}

VIEW_GETTER(ViewVisible, visible ? 1 : 0)
VIEW_SETTER(ViewVisible, visible, FlagOne)
VIEW_GETTER(ViewXview, xview)
VIEW_SETTER(ViewXview, xview, Int)
VIEW_GETTER(ViewYview, yview)
VIEW_SETTER(ViewYview, yview, Int)
VIEW_GETTER(ViewWview, wview)
VIEW_SETTER(ViewWview, wview, Int)
VIEW_GETTER(ViewHview, hview)
VIEW_SETTER(ViewHview, hview, Int)
VIEW_GETTER(ViewXport, xport)
VIEW_SETTER(ViewXport, xport, Int)
VIEW_GETTER(ViewYport, yport)
VIEW_SETTER(ViewYport, yport, Int)
VIEW_GETTER(ViewWport, wport)
VIEW_SETTER(ViewWport, wport, Int)
VIEW_GETTER(ViewHport, hport)
VIEW_SETTER(ViewHport, hport, Int)
VIEW_GETTER(ViewAngle, angle)
VIEW_SETTER(ViewAngle, angle, F32)
VIEW_GETTER(ViewHborder, hborder)
VIEW_SETTER(ViewHborder, hborder, Int)
VIEW_GETTER(ViewVborder, vborder)
VIEW_SETTER(ViewVborder, vborder, Int)
VIEW_GETTER(ViewHspeed, hspeed)
VIEW_SETTER(ViewHspeed, hspeed, Int)
VIEW_GETTER(ViewVspeed, vspeed)
VIEW_SETTER(ViewVspeed, vspeed, Int)
VIEW_GETTER(ViewObject, object)
VIEW_SETTER(ViewObject, object, Int)
VIEW_GETTER(ViewSurfaceId, surface)
VIEW_SETTER(ViewSurfaceId, surface, Int)

void Room_ProvideVariables() {
  // A null setter makes the variable read-only.
  struct Row {
    const char* name;
    VariableGetter getter;
    VariableSetter setter;
  };
  static const Row kRows[] = {
      {"room_width", GV_RoomWidth, nullptr},
      {"room_height", GV_RoomHeight, nullptr},
      {"room_caption", GV_RoomCaption, SV_RoomCaption},
      {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
      {"room_persistent", GV_RoomPersistent, SV_RoomPersistent},
      {"background_color", GV_BackgroundColor, SV_BackgroundColor},
      {"background_showcolor", GV_BackgroundShowcolor, SV_BackgroundShowcolor},
      {"background_visible", GV_BackgroundVisible, SV_BackgroundVisible},
      {"background_foreground", GV_BackgroundForeground, SV_BackgroundForeground},
      {"background_index", GV_BackgroundIndex, SV_BackgroundIndex},
      {"background_x", GV_BackgroundX, SV_BackgroundX},
      {"background_y", GV_BackgroundY, SV_BackgroundY},
      {"background_width", GV_BackgroundWidth, nullptr},
      {"background_height", GV_BackgroundHeight, nullptr},
      {"background_htiled", GV_BackgroundHtiled, SV_BackgroundHtiled},
      {"background_vtiled", GV_BackgroundVtiled, SV_BackgroundVtiled},
      {"background_xscale", GV_BackgroundXscale, SV_BackgroundXscale},
      {"background_yscale", GV_BackgroundYscale, SV_BackgroundYscale},
      {"background_hspeed", GV_BackgroundHspeed, SV_BackgroundHspeed},
      {"background_vspeed", GV_BackgroundVspeed, SV_BackgroundVspeed},
      {"background_blend", GV_BackgroundBlend, SV_BackgroundBlend},
      {"background_alpha", GV_BackgroundAlpha, SV_BackgroundAlpha},
      {"view_enabled", GV_ViewEnabled, SV_ViewEnabled},
      {"view_current", GV_ViewCurrent, nullptr},
      {"view_visible", GV_ViewVisible, SV_ViewVisible},
      {"view_xview", GV_ViewXview, SV_ViewXview},
      {"view_yview", GV_ViewYview, SV_ViewYview},
      {"view_wview", GV_ViewWview, SV_ViewWview},
      {"view_hview", GV_ViewHview, SV_ViewHview},
      {"view_xport", GV_ViewXport, SV_ViewXport},
      {"view_yport", GV_ViewYport, SV_ViewYport},
      {"view_wport", GV_ViewWport, SV_ViewWport},
      {"view_hport", GV_ViewHport, SV_ViewHport},
      {"view_angle", GV_ViewAngle, SV_ViewAngle},
      {"view_hborder", GV_ViewHborder, SV_ViewHborder},
      {"view_vborder", GV_ViewVborder, SV_ViewVborder},
      {"view_hspeed", GV_ViewHspeed, SV_ViewHspeed},
      {"view_vspeed", GV_ViewVspeed, SV_ViewVspeed},
      {"view_object", GV_ViewObject, SV_ViewObject},
      {"view_surface_id", GV_ViewSurfaceId, SV_ViewSurfaceId},
  };
  // Registers every row in table order through the variable registry.
  for (const Row& row : kRows) Variable_BuiltIn_Provide(row.name, row.getter, row.setter);
}
