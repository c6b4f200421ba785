// One step, phase by phase: the order of every event kind, the creation
// stamp rule, alarms, the early end on a pending room change, and the
// motion, other and collision phases.
#include <algorithm>

#include "RunFixture.h"
#include "Code/VM_Stack.h"
#include "Code/VM_Translate.h"
#include "Function/Function_Action.h"
#include "Function/Function_Event.h"
#include "Run/Run_InstanceCommands.h"

namespace run_test {
namespace {

int32_t CompleteWithMap(HTTP_REQ_CONTEXT*, void*, int32_t* map) {
  *map = CreateDsMap({{"id", 7, nullptr}, {"result", 0, "done"}});
  return 62;
}

TEST_F(RunTest, OneStepRunsEveryEventKindInPhaseOrder) {
  const int32_t a = AddSolidShape("a");
  const int32_t b = AddSolidShape("b");
  const int32_t c = AddObject("c");
  SetEvent(a, ev_other, 7, "log('animation end')");
  SetEvent(a, ev_step, 1, "log('begin step')");
  SetEvent(a, ev_alarm, 0, "log('alarm 0')");
  SetEvent(a, ev_keyboard, 65, "log('key A')");
  SetEvent(a, ev_keypress, 65, "log('press A')");
  SetEvent(a, ev_keyboard, 1, "log('any key')");
  SetEvent(a, ev_keyrelease, 0, "log('no release')");
  SetEvent(a, ev_mouse, 50, "log('global left')");
  SetEvent(a, ev_mouse, 53, "log('global left pressed')");
  SetEvent(a, ev_step, 0, "log('step')");
  SetEvent(c, ev_other, 0, "log('outside room')");
  SetEvent(a, ev_other, 62, "log('http', ds_map_find_value(async_load, 'id'), ds_map_find_value(async_load, 'result'))");
  SetEvent(a, ev_collision, b, "log('collision', other.object_index)");
  SetEvent(a, ev_step, 2, "log('end step')");
  Object_BuildEventLists();

  CInstance* ia = Add(a, 100, 100);
  Add(b, 105, 105);
  Add(c, -50, 10);
  ia->i_imagespeed = 0.0f;  // one frame: no animation end
  ia->SetAlarm(0, 1);
  Platform_KeyDown('a', 0, 'a');
  Platform_MouseDown(1, 0, 0);
  HTTP_REQ_CONTEXT* request = new HTTP_REQ_CONTEXT("u", 0, CompleteWithMap, nullptr, nullptr);
  HttpRequest_Complete(request->id, 200, nullptr, 0);

  Run_Step();

  EXPECT_EQ(log,
            "begin step;alarm 0;key A;press A;any key;no release;global left;global left pressed;step;"
            "outside room;http,7,done;collision,1;end step;");
  EXPECT_EQ(g_StepCount, 1);
  EXPECT_EQ(g_AsyncLoad, -1);
  EXPECT_EQ(g_DsMaps.Get(0), nullptr);  // the event's map is gone
}

TEST_F(RunTest, InstancesMadeDuringAPhaseWaitForTheNextPhase) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_step, 0, "log('step', id); if (instance_number(object_index) < 2) instance_create(0, 0, object_index)");
  SetEvent(a, ev_step, 2, "log('end', id)");
  Object_BuildEventLists();
  Add(a, 0, 0);
  Run_Step();
  EXPECT_EQ(log, "step,100001;end,100001;end,100002;");
}

TEST_F(RunTest, AnInstanceChangedDuringAPhaseRunsItsNewObjectsEvent) {
  // An instance changed to another object by an earlier instance's event
  // runs the other object's handler in the same phase; the next one, left
  // as it was, runs its own again.
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  SetEvent(a, ev_step, 0, "log('a', id); if (id == 100001) with (100002) instance_change(1, false)");
  SetEvent(b, ev_step, 0, "log('b', id)");
  Object_BuildEventLists();
  Add(a, 0, 0);
  Add(a, 0, 0);
  Add(a, 0, 0);
  Add(b, 0, 0);
  Run_Step();
  EXPECT_EQ(log, "a,100001;b,100002;a,100003;b,100004;");
}

TEST_F(RunTest, AlarmsCountDownAndFireAtZero) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_alarm, 0, "log('alarm 0')");
  SetEvent(a, ev_alarm, 1, "log('alarm 1')");
  Object_BuildEventLists();
  CInstance* instance = Add(a, 0, 0);
  struct Case {
    int32_t start;
    int32_t after;
    const char* log;
  };
  for (const Case& k : {Case{1, 0, "alarm 0;"}, Case{2, 1, ""}, Case{0, -1, ""}, Case{-1, -1, ""}}) {
    log.clear();
    instance->i_timer[0] = k.start;
    instance->i_timer[1] = -1;
    Run_AlarmEvents();
    EXPECT_EQ(instance->i_timer[0], k.after) << k.start;
    EXPECT_EQ(log, k.log) << k.start;
  }
}

TEST_F(RunTest, APendingRoomChangeEndsTheStepAfterThatPhase) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_step, 1, "log('begin'); game_end()");
  SetEvent(a, ev_step, 0, "log('step')");
  SetEvent(a, ev_step, 2, "log('end')");
  Object_BuildEventLists();
  Add(a, 0, 0);
  g_Running = 1;
  Run_FrameWork();
  EXPECT_EQ(log, "begin;");
  EXPECT_EQ(g_NewRoom, kNewRoomEndGame);
  EXPECT_EQ(g_StepCount, 0);
  EXPECT_EQ(g_Running, 0);  // game_end stops the loop after the frame
}

// The frame acts on the pending change after the step: a room index ends
// the room and starts that one, -200 ends and starts the game again.
TEST_F(RunTest, TheFrameActsOnRoomChangesAndRestarts) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_create, 0, "log('create', room); score += 1");
  SetEvent(a, ev_other, 2, "log('game start')");
  SetEvent(a, ev_other, 5, "log('room end')");
  Object_BuildEventLists();
  g_Rooms = {new CRoom(), new CRoom()};
  for (CRoom* definition : g_Rooms) definition->AddInstanceRecord(0, 0, a);
  g_RoomOrder = {0, 1};
  g_RunRooms.clear();
  delete room;
  room = nullptr;

  StartGame();
  EXPECT_EQ(log, "create,0;game start;");
  log.clear();
  g_NewRoom = 1;
  Run_FrameWork();
  EXPECT_EQ(log, "room end;create,1;");
  EXPECT_EQ(g_CurrentRoomIndex, 1);
  EXPECT_EQ(g_Score, 2);
  log.clear();
  CInstance self(0, 0, 0, 0, false);
  Run("game_restart()", &self);
  Run_FrameWork();
  EXPECT_EQ(log, "room end;create,0;game start;");
  EXPECT_EQ(g_CurrentRoomIndex, 0);
  EXPECT_EQ(g_Score, 1);  // the game values start again
  EXPECT_EQ(g_NewRoom, -1);

  EndGame();
  for (CRoom*& definition : g_Rooms) delete definition;
  g_Rooms.clear();
  g_RoomOrder.clear();
  room = new CRoom();
  g_CurrentRoom = room;
}

TEST_F(RunTest, APausedGameRunsNoStep) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_step, 0, "log('step')");
  Object_BuildEventLists();
  Add(a, 0, 0);
  g_DebugPaused = 1;
  Run_FrameWork();
  g_DebugPaused = 0;
  EXPECT_EQ(log, "");
  EXPECT_EQ(g_StepCount, 0);
  Run_FrameWork();
  EXPECT_EQ(log, "step;");
}

TEST_F(RunTest, AFatalErrorEndsTheRunAfterTheFrame) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_step, 1, "log('begin')");
  Object_BuildEventLists();
  Add(a, 0, 0);
  g_Running = 1;
  Error_ReportRunTime("boom", true);
  EXPECT_EQ(g_NewRoom, kNewRoomFatal);
  Run_FrameWork();
  EXPECT_EQ(log, "");  // no event runs while the change is pending
  EXPECT_EQ(g_Running, 0);
}

TEST_F(RunTest, RoomAndGameRequestsSetThePendingChange) {
  g_Rooms.assign(3, nullptr);
  for (CRoom*& r : g_Rooms) r = new CRoom();
  g_RoomOrder = {0, 1, 2};
  struct Case {
    const char* code;
    int32_t current;
    int32_t pending;
  };
  for (const Case& k : {Case{"room_goto(2)", 0, 2}, Case{"room_goto_next()", 1, 2}, Case{"room_goto_previous()", 1, 0},
                        Case{"room_restart()", 1, 1}, Case{"game_restart()", 1, kNewRoomRestart},
                        Case{"room_goto(7)", 0, kNewRoomFatal}, Case{"room_goto_next()", 2, kNewRoomFatal},
                        Case{"room = 1", 0, 1}}) {
    g_NewRoom = -1;
    g_CurrentRoomIndex = k.current;
    CInstance self(0, 0, 0, 0, false);
    Run(k.code, &self);
    EXPECT_EQ(g_NewRoom, k.pending) << k.code;
  }
  CInstance self(0, 0, 0, 0, false);
  g_NewRoom = -1;
  Run("log(room_next(2), room_next(999), room_previous(1), room_previous(0))", &self);
  EXPECT_EQ(log, "-1,-1,0,-1;");
  for (CRoom*& r : g_Rooms) delete r;
  g_Rooms.clear();
  g_RoomOrder.clear();
}

TEST_F(RunTest, MotionAppliesSpeedsAndOtherEventsTestTheRoom) {
  const int32_t a = AddObject("a");
  SetEvent(a, ev_other, 0, "log('outside', x)");
  SetEvent(a, ev_other, 1, "log('boundary', x)");
  Object_BuildEventLists();
  room->width = 100;
  CInstance* instance = Add(a, 95, 50);
  instance->SetHSpeed(10);
  EXPECT_FALSE(Run_MoveInstances(false));
  EXPECT_FLOAT_EQ(instance->i_x, 105);
  Run_OtherEvents();
  Run_OtherEvents();  // every step while outside
  EXPECT_EQ(log, "outside,105;boundary,105;outside,105;boundary,105;");
}

TEST_F(RunTest, SolidCollisionsPutBothBackAroundTheirEvents) {
  const int32_t a = AddSolidShape("a");
  SetEvent(a, ev_collision, a, "log('hit', id, x)");
  Object_BuildEventLists();
  CInstance* p = Add(a, 0, 0);
  CInstance* q = Add(a, 30, 0);
  p->i_solid = 1;
  p->SetHSpeed(25);  // moves into q and would stay inside it
  p->i_xprevious = p->i_x;
  q->i_xprevious = q->i_x;
  Run_MoveInstances(false);
  EXPECT_FLOAT_EQ(p->i_x, 25);
  Run_CollisionEvents();
  // Both put back before the events and again after moving into the
  // overlap once more; the reverse pair then no longer overlaps.
  EXPECT_EQ(log, "hit,100001,0;hit,100002,30;");
  EXPECT_FLOAT_EQ(p->i_x, 0);
  EXPECT_FLOAT_EQ(q->i_x, 30);
}

// The walks of the step follow the lists as they are, whatever order the
// walks of earlier steps met: instances destroyed during a step and
// destroyed, made and moved to another object between steps.
TEST_F(RunTest, StepsFollowTheListsAsTheyChangeBetweenSteps) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  SetEvent(a, ev_step, 0, "log(id)");
  SetEvent(b, ev_step, 0, "log('b', id)");
  // During the walk: an instance ahead of the one running is destroyed.
  SetEvent(a, ev_step, 2, "if (id == 100005) with (100009) instance_destroy()");
  Object_BuildEventLists();
  std::vector<CInstance*> made;
  for (int i = 0; i < 30; ++i) {
    CInstance* instance = Add(a, float(i), 0);
    instance->SetHSpeed(1);
    made.push_back(instance);
  }
  auto expect = [&](const std::string& want) {
    log.clear();
    Run_Step();
    EXPECT_EQ(log, want);
  };
  auto ids = [](int from, int to, std::initializer_list<int> skip = {}) {
    std::string out;
    for (int id = from; id <= to; ++id)
      if (std::find(skip.begin(), skip.end(), id) == skip.end()) out += std::to_string(id) + ";";
    return out;
  };
  expect(ids(100001, 100030));
  expect(ids(100001, 100030, {100009}));
  // Destroyed and made between steps.
  Command_InstanceDestroy(made[0]);
  Command_InstanceDestroy(made[14]);
  CInstance* late = Add(a, 0, 0);
  late->SetHSpeed(1);
  expect(ids(100002, 100030, {100009, 100015}) + "100031;");
  // One changed to the other object, and made again afterwards.
  Command_InstanceChange(made[1], b, false);
  Run_FlushPendingChanges();
  expect(ids(100003, 100030, {100009, 100015}) + "100031;b,100002;");
  EXPECT_FLOAT_EQ(late->i_x, 2);
  EXPECT_FLOAT_EQ(made[29]->i_x, 29 + 4);
}

// An event's code that names no local runs without a locals list; each
// shape of event gives what it gives when every instruction is decoded
// one by one (as while breakpoints are written into code), where a list
// is always taken: locals in the event or only in the one it calls,
// nested both ways, a with-loop, an exit, a string local, and the same
// instances run again.
TEST_F(RunTest, EventsWithAndWithoutLocalsGiveWhatTheDecodedCodeGives) {
  struct Shape {
    const char* step;
    const char* user;  // user event 0, or null
  } shapes[] = {
      {"x += 1; if (x > 1) x -= 3; log(x)", nullptr},
      {"var k; k = x * 2 + 1; log(k); x = k", nullptr},
      {"var i, n; n = 0; for (i = 0; i < 4; i += 1) n += i; log(n)", nullptr},
      {"event_user(0); log('back', x)", "var u; u = 5; log('user', u); x += u"},
      {"var p; p = 7; event_user(0); log('kept', p)", "x += 2; log('user', x)"},
      {"var p; p = 7; event_user(0); log('kept', p)", "var p; p = 1; log('inner', p)"},
      {"with (all) x += 1; log(x)", nullptr},
      {"log('in'); exit; log('not')", nullptr},
      {"var t; t = 'at '; t += 'x'; log(t, x); x += 1", nullptr},
  };
  Code_Function_Add("event_user", F_EventUser, 1);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.step);
    const int32_t a = AddObject("mover");
    SetEvent(a, ev_step, 0, shape.step);
    if (shape.user != nullptr) SetEvent(a, ev_other, 10, shape.user);
    Object_BuildEventLists();
    std::string outcome[2];
    for (int decoded = 0; decoded < 2; ++decoded) {
      CInstance* first = Add(a, 1, 0);
      CInstance* second = Add(a, 4, 0);
      log.clear();
      g_VMBreakpointsArmed = static_cast<uint8_t>(decoded);
      Run_StepEvents(0);
      Run_StepEvents(0);
      g_VMBreakpointsArmed = 0;
      outcome[decoded] = log + "|" + std::to_string(first->i_x) + "," + std::to_string(second->i_x) + "|" +
                         std::to_string(g_VMLocalsDepth);
      Command_InstanceDestroy(first);
      Command_InstanceDestroy(second);
      room->RemoveDestroyedInstances();
    }
    EXPECT_EQ(outcome[0], outcome[1]);
    EXPECT_NE(log, "");
  }
}

// The step's events run their code straight in the virtual machine; each
// shape gives what running the handler through its general entry gives, in
// the same order: a value or a string left by the code (thrown away, not
// kept alive), the relative flag (cleared for the code, set inside, back as
// it was after), a nested event, a with-loop and an exit.
TEST_F(RunTest, StepEventsGiveWhatTheGeneralEntryGives) {
  const char* const steps[] = {
      "var t; t = 'left '; x += 1; log(x); return t + 'x'",
      "x *= 2; log(x); return x + 1",
      "action_set_relative(1); log(argument_relative); x += 1",
      "event_user(0); log('back', x, argument_relative)",
      "with (all) x += 1; log(x); exit",
  };
  Code_Function_Add("event_user", F_EventUser, 1);
  Code_Function_Add("action_set_relative", F_ActionSetRelative, 1);
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    const int32_t a = AddObject("mover");
    SetEvent(a, ev_step, 0, step);
    SetEvent(a, ev_other, 10, "log('user', argument_relative); x += 3");
    Object_BuildEventLists();
    std::string outcome[2];
    for (int general = 0; general < 2; ++general) {
      CInstance* first = Add(a, 1, 0);
      CInstance* second = Add(a, 4, 0);
      log.clear();
      const int32_t strings = VMStrings::LiveCount();
      g_ArgumentRelative = 1;  // as set by an action around the walk
      for (int step = 0; step < 2; ++step) {
        if (general == 0) {
          Run_StepEvents(0);
          continue;
        }
        CEvent* event = FindEventHandler(a, ev_step, 0, nullptr);
        ASSERT_NE(event, nullptr);
        g_EventObject = a;
        g_EventType = ev_step;
        g_EventNumber = 0;
        for (CInstance* instance : {first, second}) {
          ++g_EventDepth;
          event->Execute(instance, instance);
          --g_EventDepth;
        }
      }
      outcome[general] = log + "|" + std::to_string(first->i_x) + "," + std::to_string(second->i_x) + "|" +
                         std::to_string(VMStrings::LiveCount() - strings) + "|" +
                         std::to_string(g_ArgumentRelative);
      Command_InstanceDestroy(first);
      Command_InstanceDestroy(second);
      room->RemoveDestroyedInstances();
    }
    EXPECT_EQ(outcome[0], outcome[1]);
    EXPECT_NE(log, "");
  }
}

}  // namespace
}  // namespace run_test
