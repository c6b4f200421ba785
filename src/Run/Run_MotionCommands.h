// The commands that move an instance against others step by step (contact,
// outside, bounce), snap, wrap and aim it, and the screenshot of the
// snapshot action.  Shared by the built-in functions and the drag-and-drop
// actions; the free test is that of Command_FreeHere (with all: no instance
// at all, else no solid instance meets the instance).
#pragma once

#include <cstdint>

class CInstance;

// Moves in unit steps along the direction while the next spot is free, up
// to maxdist steps (1000 when maxdist is 0 or less); nothing from a spot
// that is not free.
void Command_MoveContact(CInstance* self, float direction, float maxdist, bool all);
// Moves in unit steps along the direction until the spot is free, up to
// maxdist steps; nothing from a free spot.
void Command_MoveOutside(CInstance* self, float direction, float maxdist, bool all);
void Command_MoveBounce(CInstance* self, bool advanced, bool all);
void Command_MoveSnap(CInstance* self, float hsnap, float vsnap);
// Wraps in the direction of motion with the sprite's scaled size as margin.
void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical);
void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed);
void Command_ScreenSave(const char* name);
