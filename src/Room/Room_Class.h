// The room: the stage of the game.  This header holds what the instance
// world needs of it: the two instance lists (active, ordered by depth, and
// inactive, in order of deactivation), the size and speed, the physics world
// and the instance operations over the lists.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;

class CRoom {
 public:
  CRoom() = default;
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // A new instance with the next id (g_LastInstanceId + 1), linked by depth
  // and entered in the id table; no event runs.
  CInstance* AddInstance(float x, float y, int32_t object);
  // Depth-ordered insertion plus the id-table entry.
  void LinkInstance(CInstance* instance);
  // Depth-ordered insertion only: before the first instance whose list
  // depth is greater than the instance's depth, else at the tail.
  void InsertByDepth(CInstance* instance);
  void UnlinkActive(CInstance* instance);
  void AppendInactive(CInstance* instance);
  void UnlinkInactive(CInstance* instance);

  void DeleteActiveInstances();
  void DeleteInactiveInstances();
  void RemoveDestroyedInstances();
  void UpdateActivation();

  int32_t width = 640;
  int32_t height = 480;
  int32_t speed = 30;
  bool persistent = false;

  CInstance* activeHead = nullptr;
  CInstance* activeTail = nullptr;
  int32_t activeCount = 0;
  CInstance* inactiveHead = nullptr;
  CInstance* inactiveTail = nullptr;
  int32_t inactiveCount = 0;

  CPhysicsWorld* physicsWorld = nullptr;
};

extern CRoom* g_CurrentRoom;
