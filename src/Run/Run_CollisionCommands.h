// The game's questions about which instance is where: the collision family,
// instance_position, instance_nearest and instance_furthest, instance_place,
// place_meeting, place_empty, place_free and position_meeting.  Shared by
// the built-in functions, the drag-and-drop actions and motion planning.
//
// The object argument obj chooses the candidates: -3 the room's active list
// from its head, an object index the object's list of instances of it or a
// descendant (other negative values find nothing), 100000 and above the one
// instance with that id.  Destroyed and deactivated instances are never
// candidates; the first candidate in walk order that passes the test is the
// answer.
#pragma once

#include <cstdint>

class CInstance;

// With notme the caller is never a candidate, and an obj equal to its own
// id answers none at once.
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t obj, bool precise, bool notme);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t obj,
                                      bool precise, bool notme);
// The ellipse inscribed in the rectangle (collision_circle passes its
// bounding square).
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t obj,
                                    bool precise, bool notme);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t obj, bool precise,
                                 bool notme);
// The first candidate whose mask covers the point (precise test).
CInstance* Command_InstancePosition(float x, float y, int32_t obj);
bool Command_PositionMeeting(float x, float y, int32_t obj);
// By the squared distance of the candidates' positions: the nearest below
// 10^8, or the furthest; an instance id finds none.
CInstance* Command_InstanceNearest(float x, float y, int32_t obj);
CInstance* Command_InstanceFurthest(float x, float y, int32_t obj);
// The caller moved to (x, y) for the test and back afterwards.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t obj);
bool Command_PlaceMeeting(CInstance* self, int32_t obj, float x, float y);
// No instance of the active list (place_free: no solid one) meets the caller
// moved to (x, y).
bool Command_PlaceEmpty(CInstance* self, float x, float y);
bool Command_PlaceFree(CInstance* self, float x, float y);
// The free test of the motion commands at the caller's current position:
// no instance (solid only, unless all) of the active list meets it.
bool Command_FreeHere(CInstance* self, bool all);
