// The X11 game window with its GLX context, and the window and display
// back-ends of the built-ins: fullscreen, caption, position, size, cursors
// and the mapping of mouse positions through the room's views.
#pragma once

#include <cstdint>

#include "Graphics_API/GL_Api.h"

// The window record.
extern Display* g_XDisplay;
extern unsigned long g_XWindow;        // X Window id
extern unsigned long g_XDialogWindow;
extern GLXContext g_GLXContext;
extern bool g_WindowDoubleBuffered;
extern bool g_WindowHasFocus;
extern unsigned long g_WMDeleteWindow;  // X Atom
extern float g_DisplayDpiX, g_DisplayDpiY;

// What the platform layer above keeps on the game window: the text input of
// the event loop (opened on the new window, closed before it goes), the
// dialog box (started on the dialog window, freed before it goes) and the
// dialogs' title (the window's caption).  Each is installed by its owner
// when its code starts; an unset one is left out.
struct WindowCompanions {
  bool (*openTextInput)(Display* display, unsigned long window) = nullptr;
  void (*closeTextInput)() = nullptr;
  void (*startDialog)(Display* display, unsigned long dialogWindow, int width, int height) = nullptr;
  void (*freeDialog)() = nullptr;
  void (*setDialogCaption)(const char* text) = nullptr;
};
extern WindowCompanions g_WindowCompanions;

// Values of the loaded game and the run loop that the window reads (owned by
// the game data loader, options.ini reader and the run loop).
extern int32_t g_NewRoom;
extern uint32_t g_GameOptionFlags;
extern const char* g_DisplayName;
extern char* g_OptionsDisplayName;

// Creation and vertical sync.  Creation fails (after a console line) when
// the X display cannot be opened or offers no OpenGL visual: the game then
// has nowhere to show and the start ends.
bool Window_Create(int width, int height);
void Window_SetVSync(bool flag);
// Closes the display (end of the program).
void Window_Close();
// Waits (at most timeoutMs) until the game window is mapped.
bool Window_WaitMapped(int timeoutMs);

// Window back-ends.
void Window_SetFullscreen(bool flag);
bool Window_GetFullscreen();
void Window_SetCaption(const char* text);
const char* Window_GetCaption();
void Window_Center();
void Window_SetRectangle(int x, int y, int w, int h);
void Window_SetPosition(int x, int y);
void Window_SetSize(int w, int h);
void Window_Reset();
int Window_GetX();
int Window_GetY();
int Window_GetWidth();
int Window_GetHeight();
int Window_MouseX();
int Window_MouseY();
int Window_ViewMouseX(int view);
int Window_ViewMouseY(int view);
int Window_ViewsMouseX(int device);
int Window_ViewsMouseY(int device);
void Window_MouseToRoom(int x, int y, int* outX, int* outY);
void Window_SetCursor(int code);
int Window_GetCursor();
uint32_t Window_GetColor();
void Window_SetColor(uint32_t colour);
void Window_MouseSet(int x, int y);
void Window_CreateBlankCursor();
void Window_FreeBlankCursor();
// Called by the main loop when the window's next configure event arrives or
// the fullscreen request has waited too long.
void Window_FullscreenSwitchDone();
// Called once per frame by the main loop: a fullscreen switch that no window
// manager answers stops blanking the picture after a while.
void Window_PollFullscreenTimeout();

// A room view as the mouse mapping reads it.
struct WindowView {
  bool exists, visible;
  int32_t xview, yview, wview, hview, xport, yport, wport, hport;
  float angle;
};
// The running room as the layers below the world see it (the window, the
// read-back, the overlay, particles and sound fades): its size and speed,
// whether its views are on, and its eight views (every view of a room
// exists).  The room layer
// installs the source when its code starts (Room/Room_Main.cpp); it
// answers false when no room runs, as does the window layer without one.
struct WindowRoom {
  int32_t width, height, speed;
  bool viewsEnabled;
  WindowView views[8];
};
extern bool (*g_WindowCurrentRoom)(WindowRoom* out);
// The room views the mouse mapping uses: by default the current room's own
// views (none without a room); a list set here takes their place until it is
// set back to null.  The window scale is kept by the room drawing.
void Window_SetRoomViews(const WindowView* views /* 8 entries or null */);
void Window_SetScale(float sx, float sy);
bool View_WindowToRoom(const WindowView& view, int x, int y, int* outX, int* outY);
// The other way: a room position to a position of the view's port; false
// for a view of no size.
bool View_RoomToWindow(const WindowView& view, double x, double y, double* outX, double* outY);
// A room position to a pixel of the screen target: through the
// highest-numbered visible view whose area holds it when the room has views
// enabled, then scaled as the room is drawn onto the screen.
void Window_RoomToScreen(float x, float y, int* outX, int* outY);

// Display back-ends.  Without a display or window the pointer queries
// answer 0, the sizes those of the screen target, and the changes do
// nothing.
void Display_SetVSync(bool flag);
int Display_MouseX();
int Display_MouseY();
// Warps the pointer, only while the window has the input focus.
void Display_SetMouse(int x, int y);
void Display_QueryPointer(int* x, int* y);
void Display_Reset();
// The display's size in pixels.
int32_t Display_GetWidth();
int32_t Display_GetHeight();
int Display_GetOrientation();
int Display_GetFrequency();
int Display_GetColorDepth();
int Display_TestAll(int w, int h, int freq, int depth);
int Display_SetAll(int w, int h, int freq, int depth);
int Display_SetSize(int w, int h);
int Display_SetFrequency(int freq);
int Display_SetColorDepth(int depth);
int Platform_ShellExecute(const char* document);
int Platform_ExecuteProgram(const char* program, const char* args, bool wait);

// Empty platform hooks of the run loop.
int Platform_GameStart();
void Platform_RunStop();
void Platform_GameEnd();
void DebugForm_Update();
void Platform_BeforeModalDialog();

// Mouse positions per device in screen-target pixels (filled by the input
// poll) and device 0's as g_MouseWindowX/Y.
extern int32_t g_MouseWindowX, g_MouseWindowY;
extern int32_t g_MouseDeviceX[5], g_MouseDeviceY[5];
