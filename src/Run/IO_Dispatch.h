// Keyboard and mouse events: the keyboard and mouse phases of the step turn
// the input state into events of the objects that have them.
#pragma once

#include <cstdint>

// Device 0's mouse in room coordinates at this and at the previous mouse
// phase.
extern int32_t g_MouseRoomX, g_MouseRoomY;
extern int32_t g_MouseRoomPrevX, g_MouseRoomPrevY;
// Mouse events are dispatched only while the window is visible.
extern uint8_t g_WindowVisible;

void IO_HandleKeyboard();
void IO_HandleMouse();

void IO_KeyboardEventPass(int32_t key);
void IO_KeyPressEventPass(int32_t key);
void IO_KeyReleaseEventPass(int32_t key);
void IO_GlobalMouseEventPass(int32_t number);
void IO_MouseEventPass(int32_t number);
void IO_MouseEnterLeave();
