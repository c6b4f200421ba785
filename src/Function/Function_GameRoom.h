// The room, game and transition built-ins of the game group.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

void F_RoomGoto(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RoomGotoPrevious(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RoomGotoNext(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RoomPrevious(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RoomNext(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RoomRestart(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_GameEnd(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_GameRestart(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_GameLoad(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_GameSave(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_GameSaveBuffer(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_GameLoadBuffer(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_TransitionDefine(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_TransitionExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sleep(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// Room transitions: kinds, the table of user transitions bound to scripts,
// and the step count.  Nothing draws them.
bool TransFunctionExists(int32_t kind);
bool GR_Transition_Define(int32_t kind, const char* name);
// The user table (ids -1 where nothing is bound) and its capacity.
int32_t GR_Transition_Capacity();
int32_t GR_Transition_UserId(int32_t kind);
void GR_Transition_FreeAll();
