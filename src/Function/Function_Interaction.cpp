// Registration of the Interaction and Win8 groups and their built-ins.
#include "Function/Function_Interaction.h"

#include <cstdio>
#include <cstring>

#include "Base/Common.h"
#include "Code/Code_Error.h"
#include "Function/Function_Args.h"
#include "Function/Function_DialogRequest.h"
#include "Function/Function_HighScore.h"
#include "Function/Function_Services.h"
#include "Function/Function_String.h"
#include "Function/Linux/InputQueryM.h"
#include "IO/IO_Main.h"
#include "Linux/BrickloomM.h"
#include "Linux/DialogWindowM.h"
#include "Platform/Console.h"
#include "Support/Support_GameData.h"

// Written by the splash_set_* built-ins and by show_image, show_video and show_text; the show
// routines below never read it.
SplashSettings g_SplashSettings;
// Only device_mouse_dbclick_enable writes it, and only when called with a single real.
bool g_MouseDoubleClick = true;

// The splash players and file pickers of this platform: each show reports success without showing
// anything, and no file name is ever picked.
bool Video_Play() { return true; }
bool Image_Show() { return true; }
bool Text_Show() { return true; }
const char* Interaction_GetOpenFilename() { return nullptr; }
const char* Interaction_GetSaveFilename() { return nullptr; }

namespace {

// A real as a message or prompt shows it, made in a 64-byte buffer.
std::string RealText(double value) { return String_FromReal(value).substr(0, 63); }

// A prompt is used as it is; a real prompt shows as a message would.
std::string PromptText(int argc, const CValue* args, int i) {
  // A real at index i becomes its message text; a string or missing argument goes to ArgText, and
  // a null text becomes empty.
  if (i < argc && args[i].kind != VALUE_STRING) return RealText(args[i].val);
  const char* text = ArgText(argc, args, i);
  return text != nullptr ? text : "";
}

// The default answer of an input box: false for a string value without
// text (the built-in then does nothing).  Reals print with the given
// format, "%d" rounding them first.
bool DefaultText(int argc, const CValue* args, bool decimals, std::string* text) {
  // A string default without text makes the caller return with the result it preset.
  if (ArgIsString(argc, args, 1)) {
    const char* t = ArgText(argc, args, 1);
    if (t == nullptr) return false;
    *text = t;
    return true;
  }
  char buffer[64];
  // With decimals 3 prints as "3.00", without it as "3"; the 64-byte buffer holds any such number.
  if (decimals)
    std::snprintf(buffer, sizeof buffer, "%.2f", ArgReal(argc, args, 1));
  else
    std::snprintf(buffer, sizeof buffer, "%d", ArgInt(argc, args, 1));
  *text = buffer;
  return true;
}

// A null text result, the starting answer of get_string, the pickers and get_directory.
void SetNoText(CValue& result) { result.SetString(nullptr); }

// Flags are on only for integers above 0, so -1 counts as off.
bool Flag(int argc, const CValue* args, int i) { return ArgInt(argc, args, i) > 0; }

// Each unsupported built-in writes its one line to the debug console and does nothing else.
void NotImplemented(const char* line) { g_DebugConsole->Output("%s", line); }

// --- Splash screens ------------------------------------------------------------------

void F_SplashSetCaption(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const char* text = ArgText(argc, args, 0);
  // A missing or null text leaves an empty caption.
  g_SplashSettings.caption = text != nullptr ? text : "";
}
void F_SplashSetFullscreen(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.fullscreen = Flag(argc, args, 0);
}
void F_SplashSetBorder(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.border = Flag(argc, args, 0);
}
void F_SplashSetSize(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Argument 0 is the width, argument 1 the height.
  g_SplashSettings.width = ArgInt(argc, args, 0);
  g_SplashSettings.height = ArgInt(argc, args, 1);
}
void F_SplashSetAdapt(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.adapt = Flag(argc, args, 0);
}
void F_SplashSetTop(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.top = Flag(argc, args, 0);
}
void F_SplashSetColor(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.colour = ArgInt(argc, args, 0);
}
void F_SplashSetMain(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.showInMain = Flag(argc, args, 0);
}
void F_SplashSetScale(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.scale = ArgReal(argc, args, 0);
}
void F_SplashSetCursor(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.cursor = Flag(argc, args, 0);
}
void F_SplashSetInterrupt(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.interrupt = Flag(argc, args, 0);
}
void F_SplashSetStopKey(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.stopOnKey = Flag(argc, args, 0);
}
void F_SplashSetStopMouse(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_SplashSettings.stopOnMouse = Flag(argc, args, 0);
}

// A false from the player is reported as a non-fatal error; input state is cleared in every case,
// shown or not.
void ShowSplash(bool (*show)(), const char* failure) {
  if (!show()) Error_ReportRunTime(failure, false);
  IO_Clear();
}
void F_SplashShowVideo(CValue&, CInstance*, CInstance*, int, CValue*) {
  ShowSplash(Video_Play, "Video file not found (or name too long).");
}
void F_SplashShowImage(CValue&, CInstance*, CInstance*, int, CValue*) {
  ShowSplash(Image_Show, "Image file not found.");
}
void F_SplashShowText(CValue&, CInstance*, CInstance*, int, CValue*) {
  ShowSplash(Text_Show, "Text file not found.");
}

// show_image, show_video and show_text: the second argument chooses full
// screen or the main window.
void SetSplashWindow(int argc, const CValue* args) {
  // A true second argument means full screen; showInMain is always set to its opposite.
  g_SplashSettings.fullscreen = Flag(argc, args, 1);
  g_SplashSettings.showInMain = !g_SplashSettings.fullscreen;
}
void F_ShowImage(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  SetSplashWindow(argc, args);
  F_SplashShowImage(result, self, other, argc, args);
}
void F_ShowVideo(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  SetSplashWindow(argc, args);
  F_SplashShowVideo(result, self, other, argc, args);
}
void F_ShowText(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  SetSplashWindow(argc, args);
  // show_text also reads argument 2 into the splash colour before showing.
  g_SplashSettings.colour = ArgInt(argc, args, 2);
  F_SplashShowText(result, self, other, argc, args);
}

// --- Messages and questions --------------------------------------------------------

void F_ShowMessage(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // 1 is the answer even when nothing is shown; a string argument without text shows nothing and
  // skips the clear.
  result.SetReal(1.0);
  std::string text;
  if (argc < 1 || !Interaction_MessageText(args[0], &text)) return;
  ShowErrorDialog(text.c_str());
  IO_Clear();
}

void F_ShowQuestion(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const std::string text = PromptText(argc, args, 0);
  // Any nonzero reply from the question box counts as yes and answers 1.
  result.SetReal(InputQuery_Question(g_DialogCaption, text.c_str()) != 0 ? 1.0 : 0.0);
  IO_Clear();
}

void F_ShowMessageAsync(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(1.0);
  std::string text;
  if (argc < 1 || !Interaction_MessageText(args[0], &text)) return;
  // The async form answers what DialogRequest_ShowMessage returns, or 1 when there is nothing to
  // show.
  result.SetReal(DialogRequest_ShowMessage(g_DialogCaption, text.c_str()));
  IO_Clear();
}

void F_ShowQuestionAsync(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const std::string text = PromptText(argc, args, 0);
  result.SetReal(DialogRequest_ShowQuestion(g_DialogCaption, text.c_str()));
  IO_Clear();
}

void F_ShowError(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const char* text = ArgText(argc, args, 0);
  // A null text reports an empty message; the second argument, read as true or false by
  // Value_RealIsTrue, is passed as the error's flag.
  Error_ReportRunTime(text != nullptr ? text : "", Value_RealIsTrue(ArgReal(argc, args, 1)));
}

void F_ShowInfo(CValue&, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("show_info(str) not supported\n");
  IO_Clear();
}

void F_LoadInfo(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("load_info(str) not supported\n");
  result.SetReal(0.0);
}

void F_ShowMessageExt(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("show_message_ext(str,but1,but2,but3) not impleneted\n");
  result.SetReal(1.0);
  IO_Clear();
}

// The message_* settings of other platforms: one console line each.
#define MESSAGE_SETTING(handler, line) \
  void handler(CValue&, CInstance*, CInstance*, int, CValue*) { NotImplemented(line); }
// Each line expands to a handler that writes only its console line and leaves the result
// untouched.
MESSAGE_SETTING(F_MessageBackground, "message_background(back) not impleneted\n")
MESSAGE_SETTING(F_MessageButton, "message_button(spr) not impleneted\n")
MESSAGE_SETTING(F_MessageAlpha, "message_alpha(alpha) not impleneted\n")
MESSAGE_SETTING(F_MessageTextFont, "message_text_font(name,size,color,style) not impleneted\n")
MESSAGE_SETTING(F_MessageButtonFont, "message_button_font(name,size,color,style) not impleneted\n")
MESSAGE_SETTING(F_MessageInputFont, "message_input_font(name,size,color,style) not impleneted\n")
MESSAGE_SETTING(F_MessageMouseColor, "message_mouse_color(col) not impleneted\n")
MESSAGE_SETTING(F_MessageInputColor, "message_input_color(col) not impleneted\n")
MESSAGE_SETTING(F_MessagePosition, "message_position(x,y) not impleneted\n")
MESSAGE_SETTING(F_MessageSize, "message_size(w,h)not impleneted\n")
MESSAGE_SETTING(F_MessageCaption, "message_caption(show,str) not impleneted\n")
#undef MESSAGE_SETTING

void F_ShowMenu(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("show_menu(str,default) not implemented.\n");
  result.SetReal(0.0);
  IO_Clear();
}

void F_ShowMenuPos(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("show_menu_pos(X,Y,str,default) not implemented.\n");
  result.SetReal(0.0);
  IO_Clear();
}

// --- Input boxes -------------------------------------------------------------------

void F_GetInteger(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The default, as a number, is the answer if the built-in returns early; otherwise the reply is
  // parsed as a real, and a real default is offered rounded to a whole number.
  result.SetReal(ArgInt(argc, args, 1));
  std::string def;
  if (!DefaultText(argc, args, false, &def)) return;
  const std::string prompt = PromptText(argc, args, 0);
  std::string answer;
  InputQuery_String(g_DialogCaption, prompt.c_str(), def.c_str(), &answer);
  result.SetReal(String_ParseRealC(answer.c_str(), nullptr));
  IO_Clear();
}

void F_GetString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // get_string starts from null text and offers a real default with two decimals, so 5 is shown as
  // "5.00".
  SetNoText(result);
  std::string def;
  if (!DefaultText(argc, args, true, &def)) return;
  const std::string prompt = PromptText(argc, args, 0);
  std::string answer;
  InputQuery_String(g_DialogCaption, prompt.c_str(), def.c_str(), &answer);
  result.SetString(answer.c_str());
  IO_Clear();
}

// get_string_async and get_integer_async: the answer map carries both the
// text and its number.
void F_GetStringAsync(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // get_integer_async is registered with this handler too, so both offer a real default as a whole
  // number and answer the request from DialogRequest_GetString.
  result.SetReal(0.0);
  std::string def;
  if (!DefaultText(argc, args, false, &def)) return;
  const std::string prompt = PromptText(argc, args, 0);
  result.SetReal(DialogRequest_GetString(g_DialogCaption, prompt.c_str(), def.c_str()));
}

void F_GetLoginAsync(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Anything but exactly two strings leaves the result as it was.
  if (argc != 2 || !ArgIsString(argc, args, 0) || !ArgIsString(argc, args, 1)) return;
  result.SetReal(DialogRequest_GetLogin(args[0].Text(), args[1].Text()));
}

void F_GetColor(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("get_color(def) is not implemented\n");
  result.SetReal(0.0);
  IO_Clear();
}

// The file pickers: only with `count` string arguments is the platform
// asked; no name comes back on this platform.
void PickFile(CValue& result, int argc, const CValue* args, int count, const char* (*pick)()) {
  SetNoText(result);
  // The count must match exactly: get_open_filename_ext with four strings asks the picker, with
  // three, or with a real among them, it does not.
  bool allStrings = argc == count;
  for (int i = 0; i < argc && allStrings; ++i) allStrings = args[i].kind == VALUE_STRING;
  if (allStrings) {
    const char* name = pick();
    // A null name keeps the null text answer.
    if (name != nullptr) result.SetString(name);
  }
  IO_Clear();
}
void F_GetOpenFilename(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  PickFile(result, argc, args, 2, Interaction_GetOpenFilename);
}
void F_GetSaveFilename(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  PickFile(result, argc, args, 2, Interaction_GetSaveFilename);
}
void F_GetOpenFilenameExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  PickFile(result, argc, args, 4, Interaction_GetOpenFilename);
}
void F_GetSaveFilenameExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  PickFile(result, argc, args, 4, Interaction_GetSaveFilename);
}

void F_GetDirectory(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("get_directory(dname) not implemented.\n");
  SetNoText(result);
  IO_Clear();
}

void F_GetDirectoryAlt(CValue& result, CInstance*, CInstance*, int, CValue*) {
  NotImplemented("get_directory_alt(capt,root) not implemented.\n");
  SetNoText(result);
  IO_Clear();
}

// --- Keyboard and mouse ------------------------------------------------------------

// Built-ins with nothing to do on this platform: the result stays as it is.
void F_Nothing(CValue&, CInstance*, CInstance*, int, CValue*) {}

void F_KeyboardSetMap(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  IO_SetKeyMap(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}
void F_KeyboardGetMap(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(IO_MapKey(ArgInt(argc, args, 0)));
}
void F_KeyboardUnsetMap(CValue&, CInstance*, CInstance*, int, CValue*) { IO_ResetKeyMap(); }

// Key 0 is no key (1 when no key's byte is set), key 1 any key; keys 2..255
// read their own byte; any other key is 0.
void KeyCheck(CValue& result, int argc, const CValue* args, bool (*byte)(int)) {
  result.SetReal(0.0);
  // k = 0 gives 1 when no key's byte is set and 0 when one is; k = 1 gives the reverse. The scan
  // covers bytes 0 to 255 and stops at the first set one.
  const int32_t k = ArgInt(argc, args, 0);
  if (k == 0 || k == 1) {
    bool any = false;
    for (int key = 0; key < 256 && !any; ++key) any = byte(key);
    result.SetReal((k == 1) == any ? 1.0 : 0.0);
  } else if (k >= 2 && k <= 255) {
    result.SetReal(byte(k) ? 1.0 : 0.0);
  }
}
void F_KeyboardCheck(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  KeyCheck(result, argc, args, IO_KeyDown);
}
void F_KeyboardCheckPressed(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  KeyCheck(result, argc, args, IO_KeyPressed);
}
void F_KeyboardCheckReleased(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  KeyCheck(result, argc, args, IO_KeyReleased);
}

void F_MouseCheckButton(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Mouse_CheckButton(result, ArgInt(argc, args, 0), 0);
}
void F_MouseCheckButtonPressed(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Mouse_CheckButtonPressed(result, ArgInt(argc, args, 0), 0);
}
void F_MouseCheckButtonReleased(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Mouse_CheckButtonReleased(result, ArgInt(argc, args, 0), 0);
}
void F_MouseWheelUp(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(IO_MouseWheelUp(0) ? 1.0 : 0.0);
}
void F_MouseWheelDown(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(IO_MouseWheelDown(0) ? 1.0 : 0.0);
}

void F_KeyboardClear(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  ProcessMessages();
  IO_ClearKey(ArgInt(argc, args, 0));
}
void F_MouseClear(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  ProcessMessages();
  IO_ClearMouseButton(ArgInt(argc, args, 0), 0);
}
void F_IoClear(CValue&, CInstance*, CInstance*, int, CValue*) {
  ProcessMessages();
  IO_Clear();
}
void F_IoHandle(CValue&, CInstance*, CInstance*, int, CValue*) { ProcessMessages(); }

// Registered without arguments, so game code cannot reach the flag; only a
// single real more than 0.5 sets it.
void F_DeviceMouseDbclickEnable(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // 0.5 turns double clicks off and 0.6 turns them on.
  if (argc == 1 && args[0].kind == VALUE_REAL) g_MouseDoubleClick = args[0].val > 0.5;
}

// Button 0 gives 1 when none of buttons 1 to 3 is set, -1 gives 1 when any is, buttons 1 to 3 read
// their own byte, and any other button answers 0.
void ButtonCheck(CValue& result, int32_t button, int32_t device, bool (*byte)(int, int)) {
  result.SetReal(0.0);
  if (button == 0 || button == -1) {
    bool any = false;
    for (int b = 1; b <= 3 && !any; ++b) any = byte(b, device);
    result.SetReal((button == -1) == any ? 1.0 : 0.0);
  } else if (button >= 1 && button <= 3) {
    result.SetReal(byte(button, device) ? 1.0 : 0.0);
  }
}

// Every win8_* built-in shares this handler: it answers 0 and writes one console line.
void F_Win8NotSupported(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  g_DebugConsole->Output("Windows8 functionality not supported\n");
}

// One registration: the built-in's name, its handler and the argument count handed to
// Code_Function_Add.
struct Row {
  const char* name;
  FunctionHandler handler;
  int32_t argc;
};

void AddRows(const Row* rows, size_t count) {
  // Rows are registered in table order.
  for (size_t i = 0; i < count; ++i) Code_Function_Add(rows[i].name, rows[i].handler, rows[i].argc);
}

}  // namespace

// A real becomes its text and answers true; a string with null text answers false so callers show
// nothing; any other string is passed through ReplaceHashNewlines in a copy, leaving the
// argument's own text unchanged.
bool Interaction_MessageText(const CValue& value, std::string* text) {
  if (value.kind != VALUE_STRING) {
    *text = RealText(value.val);
    return true;
  }
  if (value.str == nullptr) return false;
  std::string copy = value.str;
  ReplaceHashNewlines(copy.data());
  *text = copy.c_str();
  return true;
}

// The mouse_check_* built-ins always pass device 0.
void Mouse_CheckButton(CValue& result, int32_t button, int32_t device) {
  ButtonCheck(result, button, device, IO_MouseButtonDown);
}
void Mouse_CheckButtonPressed(CValue& result, int32_t button, int32_t device) {
  ButtonCheck(result, button, device, IO_MouseButtonPressed);
}
void Mouse_CheckButtonReleased(CValue& result, int32_t button, int32_t device) {
  ButtonCheck(result, button, device, IO_MouseButtonReleased);
}

void InitInteractionFunctions() {
  // The caption is set from g_DisplayName before any registration, so every question and input box
  // uses the game's display name.
  Dialog_SetCaption(g_DisplayName);
  static const Row kFirstRows[] = {
      {"splash_set_caption", F_SplashSetCaption, 1},
      {"splash_set_fullscreen", F_SplashSetFullscreen, 1},
      {"splash_set_border", F_SplashSetBorder, 1},
      {"splash_set_size", F_SplashSetSize, 2},
      {"splash_set_adapt", F_SplashSetAdapt, 1},
      {"splash_set_top", F_SplashSetTop, 1},
      {"splash_set_color", F_SplashSetColor, 1},
      {"splash_set_main", F_SplashSetMain, 1},
      {"splash_set_scale", F_SplashSetScale, 1},
      {"splash_set_cursor", F_SplashSetCursor, 1},
      {"splash_set_interrupt", F_SplashSetInterrupt, 1},
      {"splash_set_stop_key", F_SplashSetStopKey, 1},
      {"splash_set_stop_mouse", F_SplashSetStopMouse, 1},
      {"splash_show_video", F_SplashShowVideo, 2},
      {"splash_show_image", F_SplashShowImage, 2},
      {"splash_show_text", F_SplashShowText, 2},
      {"show_image", F_ShowImage, 3},
      {"show_video", F_ShowVideo, 3},
      {"show_text", F_ShowText, 4},
      {"show_message", F_ShowMessage, 1},
      {"show_question", F_ShowQuestion, 1},
      {"show_message_async", F_ShowMessageAsync, 1},
      {"show_question_async", F_ShowQuestionAsync, 1},
      {"show_error", F_ShowError, 2},
      {"show_info", F_ShowInfo, 0},
      {"load_info", F_LoadInfo, 1},
  };
  AddRows(kFirstRows, sizeof kFirstRows / sizeof kFirstRows[0]);
  // The high-score built-ins are registered between the two tables, keeping their place in this
  // group's order.
  HighScore_AddFunctions();
  // get_integer_async shares F_GetStringAsync, and device_mouse_dbclick_enable is registered with
  // 0 arguments, which its handler turns into doing nothing.
  static const Row kLastRows[] = {
      {"show_message_ext", F_ShowMessageExt, 4},
      {"message_background", F_MessageBackground, 1},
      {"message_button", F_MessageButton, 1},
      {"message_alpha", F_MessageAlpha, 1},
      {"message_text_font", F_MessageTextFont, 4},
      {"message_button_font", F_MessageButtonFont, 4},
      {"message_input_font", F_MessageInputFont, 4},
      {"message_mouse_color", F_MessageMouseColor, 1},
      {"message_input_color", F_MessageInputColor, 1},
      {"message_position", F_MessagePosition, 2},
      {"message_size", F_MessageSize, 2},
      {"message_caption", F_MessageCaption, 2},
      {"show_menu", F_ShowMenu, 2},
      {"show_menu_pos", F_ShowMenuPos, 4},
      {"get_integer", F_GetInteger, 2},
      {"get_integer_async", F_GetStringAsync, 2},
      {"get_string", F_GetString, 2},
      {"get_string_async", F_GetStringAsync, 2},
      {"get_login_async", F_GetLoginAsync, 2},
      {"get_color", F_GetColor, 1},
      {"get_open_filename", F_GetOpenFilename, 2},
      {"get_save_filename", F_GetSaveFilename, 2},
      {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
      {"get_save_filename_ext", F_GetSaveFilenameExt, 4},
      {"get_directory", F_GetDirectory, 1},
      {"get_directory_alt", F_GetDirectoryAlt, 2},
      {"keyboard_get_numlock", F_Nothing, 0},
      {"keyboard_set_numlock", F_Nothing, 1},
      {"keyboard_key_press", F_Nothing, 1},
      {"keyboard_key_release", F_Nothing, 1},
      {"keyboard_set_map", F_KeyboardSetMap, 2},
      {"keyboard_get_map", F_KeyboardGetMap, 1},
      {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
      {"keyboard_check", F_KeyboardCheck, 1},
      {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
      {"keyboard_check_released", F_KeyboardCheckReleased, 1},
      {"keyboard_check_direct", F_Nothing, 1},
      {"mouse_check_button", F_MouseCheckButton, 1},
      {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
      {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
      {"mouse_wheel_up", F_MouseWheelUp, 0},
      {"mouse_wheel_down", F_MouseWheelDown, 0},
      {"joystick_exists", F_Nothing, 1},
      {"joystick_direction", F_Nothing, 1},
      {"joystick_name", F_Nothing, 1},
      {"joystick_axes", F_Nothing, 1},
      {"joystick_buttons", F_Nothing, 1},
      {"joystick_has_pov", F_Nothing, 1},
      {"joystick_check_button", F_Nothing, 2},
      {"joystick_xpos", F_Nothing, 1},
      {"joystick_ypos", F_Nothing, 1},
      {"joystick_zpos", F_Nothing, 1},
      {"joystick_rpos", F_Nothing, 1},
      {"joystick_upos", F_Nothing, 1},
      {"joystick_vpos", F_Nothing, 1},
      {"joystick_pov", F_Nothing, 1},
      {"keyboard_clear", F_KeyboardClear, 1},
      {"mouse_clear", F_MouseClear, 1},
      {"io_clear", F_IoClear, 0},
      {"io_handle", F_IoHandle, 0},
      {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
      {"keyboard_wait", F_Nothing, 0},
      {"mouse_wait", F_Nothing, 0},
  };
  AddRows(kLastRows, sizeof kLastRows / sizeof kLastRows[0]);
}

// Each win8_* name is registered with the same unsupported handler, each keeping its own argument
// count.
void InitWin8Functions() {
  static const Row kRows[] = {
      {"win8_livetile_tile_notification", F_Win8NotSupported, 4},
      {"win8_livetile_tile_clear", F_Win8NotSupported, 0},
      {"win8_livetile_badge_notification", F_Win8NotSupported, 1},
      {"win8_livetile_badge_clear", F_Win8NotSupported, 0},
      {"win8_livetile_queue_enable", F_Win8NotSupported, 1},
      {"win8_appbar_enable", F_Win8NotSupported, 1},
      {"win8_appbar_add_element", F_Win8NotSupported, 6},
      {"win8_appbar_remove_element", F_Win8NotSupported, 1},
      {"win8_share_image", F_Win8NotSupported, 3},
      {"win8_share_screenshot", F_Win8NotSupported, 2},
      {"win8_share_file", F_Win8NotSupported, 3},
      {"win8_share_url", F_Win8NotSupported, 3},
      {"win8_share_text", F_Win8NotSupported, 3},
      {"win8_settingscharm_add_entry", F_Win8NotSupported, 2},
      {"win8_settingscharm_add_html_entry", F_Win8NotSupported, 3},
      {"win8_settingscharm_remove_entry", F_Win8NotSupported, 1},
      {"win8_search_enable", F_Win8NotSupported, 1},
      {"win8_search_disable", F_Win8NotSupported, 0},
      {"win8_search_add_suggestions", F_Win8NotSupported, 1},
      {"win8_device_touchscreen_available", F_Win8NotSupported, 0},
      {"win8_secondarytile_pin", F_Win8NotSupported, 8},
      {"win8_secondarytile_delete", F_Win8NotSupported, 1},
      {"win8_secondarytile_notification", F_Win8NotSupported, 5},
      {"win8_secondarytile_badge_notification", F_Win8NotSupported, 5},
  };
  AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
