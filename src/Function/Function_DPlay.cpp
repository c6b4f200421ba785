// The DPlay group: the session-based multiplayer built-ins (mplay_*).  Each
// converts its arguments, hands them to its back-end operation and turns the
// answer into the result.
#include "Function/Function_Platform.h"
#include "Function/Function_Services.h"

namespace {

// A missing argument reads as 0; a present one is converted from its val field by Value_RealToInt
// whatever the argument's kind.
int32_t Int(int argc, const CValue* args, int i) { return i < argc ? Value_RealToInt(args[i].val) : 0; }
// True only when the converted integer is above 0, so 0 and negatives are false.
bool Flag(int argc, const CValue* args, int i) { return Int(argc, args, i) > 0; }
// A missing argument reads as the empty text.
const char* Text(int argc, const CValue* args, int i) { return i < argc ? args[i].Text() : ""; }
const CValue& Value(int argc, const CValue* args, int i) {
  // One default-constructed value shared by every call, handed out by reference when the argument
  // is missing.
  static const CValue kNone;
  return i < argc ? args[i] : kNone;
}

// Back-end answers become the real 1 or 0.
void SetTruth(CValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }

// The player of a message built-in: a string names it, a real is its id.
bool ByName(int argc, const CValue* args) { return argc >= 1 && args[0].kind == VALUE_STRING; }

// The handlers are internal to this file and are reached only through the table registered below.
void F_MplayInitIpx(CValue& result, CInstance*, CInstance*, int, CValue*) { SetTruth(result, DPlay_InitIPX()); }
// The one text argument goes to the TCP/IP initialiser as given.
void F_MplayInitTcpip(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  SetTruth(result, DPlay_InitTCPIP(Text(argc, args, 0)));
}
void F_MplayInitModem(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  SetTruth(result, DPlay_InitModem(Text(argc, args, 0), Text(argc, args, 1)));
}
void F_MplayInitSerial(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // All five serial arguments are converted to integers, missing ones becoming 0.
  SetTruth(result, DPlay_InitSerial(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2), Int(argc, args, 3),
                                    Int(argc, args, 4)));
}
// The back-end status is answered as a plain real.
void F_MplayConnectStatus(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(DPlay_ConnectStatus());
}
void F_MplayEnd(CValue& result, CInstance*, CInstance*, int, CValue*) {
  // Procedures without an answer preset the result to 0 before calling the back-end.
  result.SetReal(0.0);
  DPlay_End();
}
void F_MplaySessionMode(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // Only a value above 0 sets the mode.
  DPlay_SetSessionMode(Flag(argc, args, 0));
}
void F_MplaySessionCreate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Arguments 0 and 2 are texts, argument 1 an integer.
  SetTruth(result, DPlay_CreateSession(Text(argc, args, 0), Int(argc, args, 1), Text(argc, args, 2)));
}
void F_MplaySessionFind(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(DPlay_FindSessions()); }
void F_MplaySessionName(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The session is chosen by its integer index; the back-end's text becomes a string result.
  result.SetString(DPlay_GetSessionName(Int(argc, args, 0)));
}
void F_MplaySessionJoin(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Joins by session index with the player name as text.
  SetTruth(result, DPlay_JoinSession(Int(argc, args, 0), Text(argc, args, 1)));
}
void F_MplaySessionStatus(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(DPlay_SessionStatus());
}
void F_MplaySessionEnd(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  DPlay_EndSession();
}
void F_MplayPlayerFind(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(DPlay_FindPlayers()); }
void F_MplayPlayerName(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(DPlay_GetPlayerName(Int(argc, args, 0)));
}
void F_MplayPlayerId(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The player's index is converted, and the back-end's id answered as a real.
  result.SetReal(DPlay_GetPlayerId(Int(argc, args, 0)));
}
void F_MplayDataWrite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The value is passed whole, whether a string or a real.
  SetTruth(result, DPlay_WriteData(Int(argc, args, 0), Value(argc, args, 1)));
}
void F_MplayDataRead(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // The back-end writes the read value into the result, which starts as 0.
  DPlay_ReadData(Int(argc, args, 0), &result);
}
void F_MplayDataMode(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  DPlay_SetDataMode(Flag(argc, args, 0));
}
void F_MplayMessageSend(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The message id and value are read first, since both send routes need them.
  const int32_t id = Int(argc, args, 1);
  const CValue& value = Value(argc, args, 2);
  // A string first argument sends to the player of that name; otherwise the argument is rounded
  // and used as the player id.
  SetTruth(result, ByName(argc, args) ? DPlay_SendToName(args[0].Text(), id, value)
                                      : DPlay_SendToId(Int(argc, args, 0), id, value));
}
void F_MplayMessageSendGuaranteed(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t id = Int(argc, args, 1);
  const CValue& value = Value(argc, args, 2);
  // The same choice of route as mplay_message_send, through the back-end's guaranteed operations.
  SetTruth(result, ByName(argc, args) ? DPlay_SendGuaranteedToName(args[0].Text(), id, value)
                                      : DPlay_SendGuaranteedToId(Int(argc, args, 0), id, value));
}
void F_MplayMessageReceive(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // A name or an id selects whose message is received, as in the send built-ins.
  SetTruth(result, ByName(argc, args) ? DPlay_ReceiveFromName(args[0].Text())
                                      : DPlay_ReceiveFromId(Int(argc, args, 0)));
}
void F_MplayMessageId(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(DPlay_GetMessageId()); }
void F_MplayMessageValue(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  // The back-end writes the message value into the result, preset to 0.
  DPlay_GetMessageValue(&result);
}
void F_MplayMessagePlayer(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(DPlay_GetMessagePlayer());
}
void F_MplayMessageName(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetString(DPlay_GetMessageName());
}
void F_MplayMessageCount(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The count is asked for the converted first argument.
  result.SetReal(DPlay_GetMessageCount(Int(argc, args, 0)));
}
void F_MplayMessageClear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // The first argument, converted to an integer, is handed to the back-end's clear operation.
  DPlay_ClearMessages(Int(argc, args, 0));
}
void F_MplayIpaddress(CValue& result, CInstance*, CInstance*, int, CValue*) {
  // Starts null; the back-end is expected to point it at the address text, which then becomes the
  // result string.
  char* text = nullptr;
  DPlay_GetIPAddress(&text);
  result.SetString(text);
}

}  // namespace

void InitDPlayFunctions() {
  // One registration entry: script name, handler and the fixed argument count the compiler is
  // told.
  struct Row {
    const char* name;
    FunctionHandler handler;
    int32_t argc;
  };
  // Each row fixes the registered count; the handlers still check argc themselves through Int,
  // Text and Value.
  static const Row kRows[] = {
      {"mplay_init_ipx", F_MplayInitIpx, 0},
      {"mplay_init_tcpip", F_MplayInitTcpip, 1},
      {"mplay_init_modem", F_MplayInitModem, 2},
      {"mplay_init_serial", F_MplayInitSerial, 5},
      {"mplay_connect_status", F_MplayConnectStatus, 0},
      {"mplay_end", F_MplayEnd, 0},
      {"mplay_session_mode", F_MplaySessionMode, 1},
      {"mplay_session_create", F_MplaySessionCreate, 3},
      {"mplay_session_find", F_MplaySessionFind, 0},
      {"mplay_session_name", F_MplaySessionName, 1},
      {"mplay_session_join", F_MplaySessionJoin, 2},
      {"mplay_session_status", F_MplaySessionStatus, 0},
      {"mplay_session_end", F_MplaySessionEnd, 0},
      {"mplay_player_find", F_MplayPlayerFind, 0},
      {"mplay_player_name", F_MplayPlayerName, 1},
      {"mplay_player_id", F_MplayPlayerId, 1},
      {"mplay_data_write", F_MplayDataWrite, 2},
      {"mplay_data_read", F_MplayDataRead, 1},
      {"mplay_data_mode", F_MplayDataMode, 1},
      {"mplay_message_send", F_MplayMessageSend, 3},
      {"mplay_message_send_guaranteed", F_MplayMessageSendGuaranteed, 3},
      {"mplay_message_receive", F_MplayMessageReceive, 1},
      {"mplay_message_id", F_MplayMessageId, 0},
      {"mplay_message_value", F_MplayMessageValue, 0},
      {"mplay_message_player", F_MplayMessagePlayer, 0},
      {"mplay_message_name", F_MplayMessageName, 0},
      {"mplay_message_count", F_MplayMessageCount, 1},
      {"mplay_message_clear", F_MplayMessageClear, 1},
      {"mplay_ipaddress", F_MplayIpaddress, 0},
  };
  // Every row is registered in table order through Code_Function_Add.
  for (const Row& row : kRows) Code_Function_Add(row.name, row.handler, row.argc);
}
