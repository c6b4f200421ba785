/*
 * Checks the multiplayer built-in group in two ways. After InitDPlayFunctions, the registered rows
 * must match the listed names and argument counts in order. Since no connection is ever made,
 * every numeric call must also give a real zero, and each name query must give a fixed string,
 * with nothing reported.
 */
#include <vector>

#include "BuiltinTest.h"
#include "Function/Function_Services.h"

namespace {

using DPlayGroup = BuiltinTest;

// Each pair gives a built-in's name and the argument count it is registered with, so adding or
// moving a registration means changing this list.
TEST_F(DPlayGroup, RegistersTheGroupInOrder) {
  InitDPlayFunctions();
  ExpectRows({
      {"mplay_init_ipx", 0},         {"mplay_init_tcpip", 1},        {"mplay_init_modem", 2},
      {"mplay_init_serial", 5},      {"mplay_connect_status", 0},    {"mplay_end", 0},
      {"mplay_session_mode", 1},     {"mplay_session_create", 3},    {"mplay_session_find", 0},
      {"mplay_session_name", 1},     {"mplay_session_join", 2},      {"mplay_session_status", 0},
      {"mplay_session_end", 0},      {"mplay_player_find", 0},       {"mplay_player_name", 1},
      {"mplay_player_id", 1},        {"mplay_data_write", 2},        {"mplay_data_read", 1},
      {"mplay_data_mode", 1},        {"mplay_message_send", 3},      {"mplay_message_send_guaranteed", 3},
      {"mplay_message_receive", 1},  {"mplay_message_id", 0},        {"mplay_message_value", 0},
      {"mplay_message_player", 0},   {"mplay_message_name", 0},      {"mplay_message_count", 1},
      {"mplay_message_clear", 1},    {"mplay_ipaddress", 0},
  });
}

TEST_F(DPlayGroup, NoConnectionEverComesUp) {
  InitDPlayFunctions();
  struct Case {
    const char* name;
    std::vector<CValue> args;
  };
  // mplay_message_send and mplay_message_receive each appear twice, once with a string player and
  // once with a real player, so both argument kinds must give 0.
  const std::vector<Case> zeros = {
      {"mplay_init_ipx", {}},
      {"mplay_init_tcpip", {S("127.0.0.1")}},
      {"mplay_init_modem", {S("ATZ"), S("555")}},
      {"mplay_init_serial", {R(1), R(9600), R(1), R(0), R(0)}},
      {"mplay_connect_status", {}},
      {"mplay_end", {}},
      {"mplay_session_mode", {R(1)}},
      {"mplay_session_create", {S("s"), R(4), S("p")}},
      {"mplay_session_find", {}},
      {"mplay_session_join", {R(0), S("p")}},
      {"mplay_session_status", {}},
      {"mplay_session_end", {}},
      {"mplay_player_find", {}},
      {"mplay_player_id", {R(0)}},
      {"mplay_data_write", {R(0), S("v")}},
      {"mplay_data_read", {R(0)}},
      {"mplay_data_mode", {R(1)}},
      {"mplay_message_send", {S("bob"), R(1), R(5)}},
      {"mplay_message_send", {R(2), R(1), R(5)}},
      {"mplay_message_send_guaranteed", {S("bob"), R(1), S("x")}},
      {"mplay_message_receive", {S("bob")}},
      {"mplay_message_receive", {R(2)}},
      {"mplay_message_id", {}},
      {"mplay_message_value", {}},
      {"mplay_message_player", {}},
      {"mplay_message_count", {R(0)}},
      {"mplay_message_clear", {R(0)}},
  };
  // The built-in name streamed after each expectation tells which row failed, since the loop body
  // is shared.
  for (const Case& c : zeros) {
    CValue v = CallWith(c.name, c.args);
    EXPECT_EQ(v.kind, VALUE_REAL) << c.name;
    EXPECT_EQ(v.val, 0) << c.name;
  }
  // The text queries do not agree: the message name falls back to "Unknown", while the player
  // name, session name and address give an empty string.
  EXPECT_EQ(Text("mplay_message_name", {}), "Unknown");
  EXPECT_EQ(Text("mplay_player_name", {R(0)}), "");
  EXPECT_EQ(Text("mplay_session_name", {R(0)}), "");
  EXPECT_EQ(Text("mplay_ipaddress", {}), "");
  // An empty Reported() shows that none of these calls raised an error, even with no connection.
  EXPECT_EQ(Reported(), "");
}

}  // namespace
