// Game start and end, and room switching: which instances survive a room
// change (persistent instances travel, persistent rooms keep their state)
// and the order in which create events, creation codes and the game-start,
// room-start, room-end and game-end events run.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CRoom;
class GameImage;

// Running rooms by room index; a slot is null until its room is entered.
extern std::vector<CRoom*> g_RunRooms;
extern int32_t g_CurrentRoomIndex;
// Copies of persistent instances between the end of a room and the start
// of the next.
extern std::vector<CInstance*> g_PersistentCarry;

// The run state that a game start resets (owned by the run loop).
extern int32_t g_Score;
extern int32_t g_Lives;
extern int32_t g_CursorSprite;
extern int32_t g_StepCount;
extern int32_t g_TransitionKind;
extern uint8_t g_DrawEnabled;

// Set when a game start stopped before its first room (an extension
// package's initialisation failed, with its fatal error shown): the game
// then ends, and the program reports that it could not be started.
extern bool g_GameStartFailed;

void StartGame();
void EndGame();
void StartRoom(int32_t index, bool gameStart);
void EndRoom(bool gameEnd);
// Deletes the instances still carried (at shutdown).
void Run_DeletePersistentInstances();

// What the room switch uses of input, drawing and the window.
void IO_ClearVirtualKeys();
void DrawRoom();
void Room_SetWindowSize(CRoom* room);

// The extension packages, a layer above the world, as the loader, start-up
// and the game's start and end reach them; installed by the packages when
// their code starts.  Unset, there are no packages: the EXTN chunk is
// accepted, preparing succeeds, no init or final function runs.
struct ExtensionHooks {
  void (*free)() = nullptr;
  bool (*load)(uint32_t body, uint32_t size, const GameImage& image) = nullptr;
  bool (*prepare)() = nullptr;
  // False stops the game start before the first room.
  bool (*runInit)() = nullptr;
  // True makes the game end reset the cursor.
  bool (*runFinal)() = nullptr;
};
extern ExtensionHooks g_ExtensionHooks;
