// The instance lifecycle commands shared by the built-in functions and the
// drag-and-drop actions: create, destroy, change, sprite, count, and the
// point-based destroy and change.
#pragma once

#include <cstdint>

class CInstance;

CInstance* Command_InstanceCreate(int32_t object, float x, float y);
void Command_InstanceDestroy(CInstance* self);
void Command_InstanceChange(CInstance* self, int32_t object, bool perform);
void Command_InstanceSprite(CInstance* self, int32_t sprite);
int32_t Command_InstanceNumber(int32_t value);
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t object, bool perform);
