// The room: the stage of the game.  The same record serves as a room
// definition (kept in the room table) and as a running room made from one.
// It holds the two instance lists (active, ordered by depth, and inactive,
// in order of deactivation), the size, speed and settings, the eight
// background layers and views, the tiles, the creation code, the
// definition record and the physics world.
#pragma once

#include <cstdint>

#include "Room/Room_Types.h"

class CInstance;
class CPhysicsWorld;
class GameImage;
class IBuffer;

class CRoom {
 public:
  CRoom() = default;
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // The instance lists are the run's to change (Run/Run_RoomInstances.cpp, with
  // the saved-game record in Run/Run_RoomState.cpp): only the run and what
  // lies above it call these and WriteState and ReadState.
  //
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
  uint32_t sweptMarks = 0;  // g_InstanceMarks at the last RemoveDestroyedInstances
  CInstance* inactiveHead = nullptr;
  CInstance* inactiveTail = nullptr;
  int32_t inactiveCount = 0;

  CPhysicsWorld* physicsWorld = nullptr;

  // --- Definition and running-copy state -----------------------------------
  // Resets settings, layers and views to their defaults, empties both
  // instance lists and the tiles.  Leaves the physics fields, the creation
  // code, the physics world and the name.
  void Clear();
  // Fills a definition from its record in the game data file.  False, after
  // a console line, when the record or one of its lists is malformed.
  bool LoadFromChunk(uint32_t record, const GameImage& image);
  // Gives a definition made at run time its own empty record.
  void CreateEmptyEntry();
  // Makes this room a copy of source; with createFromRecords the instances
  // and tiles come from the source's records, else the tiles are the
  // source's tiles.  The source's own instances are copied in both cases.
  void CopyFrom(const CRoom* source, bool createFromRecords);

  // Instance and tile records of a definition.  A definition that shares
  // its record (with a duplicate, or the room it was assigned from) gets a
  // copy of its own before the first change, so a change never shows in
  // another definition; running rooms keep the record they were built from.
  int32_t AddInstanceRecord(int32_t x, int32_t y, int32_t object);
  void ClearInstanceRecords();
  int32_t AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x,
                        int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
  void ClearTileRecords();

  // Tiles of a running room.
  int32_t TileCount() const { return static_cast<int32_t>(tiles.size()); }
  int32_t AddTile(const RoomTile& tile);
  void ClearTiles();
  int32_t FindTileById(int32_t id);
  int32_t FindTileAt(int32_t x, int32_t y, bool foreground);
  void DeleteTilesAt(int32_t x, int32_t y, bool foreground);
  void DeleteTile(int32_t index);
  void SortTilesByDepth();
  void HideTileLayer(float depth);
  void ShowTileLayer(float depth);
  void DeleteTileLayer(float depth);
  void ShiftTileLayer(float depth, float dx, float dy);
  int32_t FindTileInLayer(float depth, float x, float y);
  void DeleteTileLayerAt(float depth, float x, float y);
  void SetTileLayerDepth(float depth, float newDepth);

  void ScrollBackgrounds();
  // Makes the definition record this room's own (see above).
  void OwnEntry();
  void WriteState(IBuffer* buffer);
  void ReadState(IBuffer* buffer);

  int32_t lastTileIndex = -1;
  std::optional<std::string> caption;
  uint32_t colour = 0xC0C0C0;
  bool showColour = true;
  RoomBackground backgrounds[kRoomLayers];
  bool viewsEnabled = false;
  RoomView views[kRoomViews];
  std::optional<std::string> creationCodeText;
  RoomCodeRef creationCode;  // shared by a definition and its running copies
  bool physics = false;
  int32_t gravityX = 0;
  int32_t gravityY = 0;
  float pixelToMetres = 0.0f;
  RoomEntryRef entry;  // shared by a definition and its running copies
  std::vector<RoomTile> tiles;
  int32_t tileCapacity = 0;
  std::optional<std::string> name;
  // Owns physicsWorld.
  std::unique_ptr<CPhysicsWorld, RoomPhysicsWorldDeleter> ownedPhysicsWorld;
};

extern CRoom* g_CurrentRoom;

// What rooms leave to the run, which makes and deletes instances: deleting
// the instances of both of a room's lists (when the room is deleted or
// cleared, and when a definition drops the instances its copy built), and
// making the instances of a copy of a room (see CopyFrom).  The run
// installs them when its code starts; unset, rooms hold no instances (only
// the run makes them).
struct RoomInstanceHooks {
  void (*deleteAll)(CRoom* room) = nullptr;
  void (*copy)(CRoom* room, const CRoom* source, bool createFromRecords) = nullptr;
};
extern RoomInstanceHooks g_RoomInstanceHooks;
