// One game step and its event phases.
//
// Every phase bumps g_EventStamp before it starts; an instance created after
// that (its creation stamp is later than the value before the bump) takes no
// part in the phase, nor does an instance marked for destruction or
// deactivated.  After each phase the deferred changes are applied, and the
// step ends as soon as a room change is pending.
#pragma once

#include <cstdint>

class CInstance;

// The whole step, phase by phase.
void Run_Step();
// The platform-services group's per-step hook (the input marker of the
// step), run after the input update; installed by that group when its code
// starts.
extern void (*g_StepPlatformServices)();

// Phases.  Step events: 0 normal, 1 begin, 2 end.
void Run_StepEvents(int32_t number);
void Run_AlarmEvents();
void Run_Timelines();
void Run_OtherEvents();
void Run_CollisionEvents();
// Other event `number` (60 to 64 and 67 to 69 only) for every qualifying
// instance of the objects that have it.
void Run_AsyncEvent(int32_t number);
// Friction, gravity, paths and speeds; true when the room's physics world
// did the motion instead.
bool Run_MoveInstances(bool anyOnPath);

// Whether an instance takes part in a phase that began at stamp `before`.
bool Run_InstanceQualifies(const CInstance* instance, uint64_t before);

// The event (type, number) for every qualifying own instance of every object
// listed for it, taking the next node before the event runs.  The caller
// bumps the stamp.
void Run_PerformListedEvent(int32_t type, int32_t number, uint64_t before);

// Whether the instance's sprite or mask is a sprite (its bounding box means
// something).
bool Run_InstanceHasShape(const CInstance* instance);
// Whether the instance's collision sprite exists and has frames (it can
// collide with other instances).
bool Run_InstanceCanCollide(const CInstance* instance);
