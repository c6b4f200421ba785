// The records a room is made of: its background layers, views and tiles,
// its creation code, and its definition record from the game data file
// (size, settings, instance and tile records) in native form.
//
// A definition and the running copies made from it share the definition
// record and the compiled creation codes.  Both are reference counted, so
// replacing a definition (room_assign) never frees what a kept persistent
// running room still refers to.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCode;
class CPhysicsWorld;

constexpr int32_t kRoomLayers = 8;
constexpr int32_t kRoomViews = 8;

// One background or foreground layer.
struct RoomBackground {
  bool visible = false;
  bool foreground = false;
  int32_t index = -1;
  float x = 0.0f;
  float y = 0.0f;
  bool htiled = true;
  bool vtiled = true;
  float hspeed = 0.0f;
  float vspeed = 0.0f;
  float xscale = 1.0f;
  float yscale = 1.0f;
  int32_t blend = 0xFFFFFF;
  float alpha = 1.0f;
};

// One view: the region of the room shown and where it is shown.
struct RoomView {
  bool visible = false;
  int32_t xview = 0, yview = 0, wview = 640, hview = 480;
  int32_t xport = 0, yport = 0, wport = 640, hport = 480;
  float angle = 0.0f;
  int32_t hborder = 32, vborder = 32;
  int32_t hspeed = -1, vspeed = -1;
  int32_t object = -1;
  int32_t surface = -1;
};

// One tile of a running room.
struct RoomTile {
  float x = 0.0f;
  float y = 0.0f;
  int32_t background = -1;
  int32_t left = 0, top = 0, width = 0, height = 0;
  float depth = 0.0f;
  int32_t id = 0;
  float xscale = 1.0f;
  float yscale = 1.0f;
  int32_t blend = 0xFFFFFF;
  float alpha = 1.0f;
  bool visible = true;
};

// A piece of creation code: its text (which the compiled code refers to)
// and the compiled code.  Shared by a definition, its records and every
// running copy; freed with the last of them.
struct RoomCode {
  RoomCode() = default;
  ~RoomCode();
  RoomCode(const RoomCode&) = delete;
  RoomCode& operator=(const RoomCode&) = delete;

  std::string text;
  CCode* code = nullptr;  // owned
};
using RoomCodeRef = std::shared_ptr<RoomCode>;

// An instance placed by the definition.
struct RoomInstanceRecord {
  int32_t x = 0;
  int32_t y = 0;
  int32_t object = -1;  // negative: skipped
  int32_t id = 0;
  RoomCodeRef creationCode;  // none when the record has no code
  float xscale = 1.0f;
  float yscale = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;  // blend in the low 24 bits, alpha 0..255 on top
  float rotation = 0.0f;
};

// A tile placed by the definition.
struct RoomTileRecord {
  int32_t x = 0;
  int32_t y = 0;
  int32_t background = -1;
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t depth = 0;
  int32_t id = 0;
  float xscale = 1.0f;
  float yscale = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
};

// The definition record of a room: what the game data file gives (or what
// room_add makes), shared by the definition and its running copies.
struct RoomChunkEntry {
  std::string name;
  std::string caption;
  int32_t width = 0;
  int32_t height = 0;
  int32_t speed = 0;
  bool hasInstanceList = true;  // cleared by room_instance_clear
  std::vector<RoomInstanceRecord> instances;
  bool hasTileList = true;
  std::vector<RoomTileRecord> tiles;
};
using RoomEntryRef = std::shared_ptr<RoomChunkEntry>;

// Deletes a room's physics world (kept out of line so that the room header
// needs no physics declarations).
struct RoomPhysicsWorldDeleter {
  void operator()(CPhysicsWorld* world) const;
};
