// The network built-ins as game code calls them: their registration, the
// checks of their arguments, the slot rules, and sends and connects over
// loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Function/BuiltinTest.h"
#include "NetworkTestPeer.h"
#include "Networking/Network_Server.h"
#include "Networking/Networking_Services.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_Data_Structures.h"

namespace {

// The map index of every dispatched event, in order.
std::vector<int32_t> g_Maps;
void RecordMap(int32_t map) { g_Maps.push_back(map); }

class NetworkBuiltins : public BuiltinTest {
 protected:
  // Registers the networking built-ins and routes each event's map to RecordMap instead of game
  // code.
  void SetUp() override {
    BuiltinTest::SetUp();
    Buffer_FreeAll();
    DS_Free();
    InitNetworkingFunctions();
    g_NetworkDispatchEvent = RecordMap;
    g_Maps.clear();
  }
  // All sockets are shut before the buffers and maps go, and the settings return to their
  // defaults.
  void TearDown() override {
    Network_Shutdown();
    g_NetworkDispatchEvent = nullptr;
    g_NetworkSettings = NetworkSettings{};
    Buffer_FreeAll();
    DS_Free();
    BuiltinTest::TearDown();
  }
  // The port the slot's server listens on, read from its listening handle.
  int PortOfServer(double id) {
    return TestPeer::PortOf(g_NetworkSlots[static_cast<int>(id)].server->listenSocket->mainHandle);
  }
  // Polls as the steps do until that many events came, and a little longer
  // to see that no more come.
  static void PollFor(size_t events) {
    // After the count is reached, ten more polls 0.5 ms apart give a surplus event time to show up
    // in the count.
    WaitUntil([events] { return g_Maps.size() >= events; }, Network_Poll);
    for (int i = 0; i < 10; ++i) {
      Network_Poll();
      usleep(500);
    }
  }
};

TEST_F(NetworkBuiltins, TwelveBuiltinsAreRegisteredInOrder) {
  // Each row pairs a built-in's name with its argument count, in the order they were registered.
  ExpectRows({{"network_create_socket", 1},
              {"network_create_server", 3},
              {"network_connect", 3},
              {"network_connect_raw", 3},
              {"network_send_packet", 3},
              {"network_send_raw", 3},
              {"network_send_broadcast", 4},
              {"network_send_udp", 5},
              {"network_resolve", 1},
              {"network_receive_packet", 3},
              {"network_destroy", 1},
              {"network_set_timeout", 3}});
}

// Every case reports its message and returns a real; the default is -1 for some built-ins and 0
// for others.
TEST_F(NetworkBuiltins, ArgumentsAreCheckedBeforeAnythingIsDone) {
  struct Case {
    const char* name;
    std::vector<CValue> args;
    const char* message;
    double result;
  };
  const std::vector<Case> cases = {
      {"network_create_socket", {}, "Illegal argument count", -1},
      {"network_create_socket", {S("0")}, "Illegal argument type", -1},
      {"network_create_server", {R(0), R(0)}, "Illegal argument count", -1},
      {"network_create_server", {R(0), S("80"), R(4)}, "Illegal argument type", -1},
      {"network_create_server", {R(0), R(0), R(1024)}, "Illegal number of clients for server", -1},
      {"network_connect", {R(0), R(0), R(80)}, "Illegal argument type", 0},
      {"network_connect_raw", {R(0), S("localhost")}, "Illegal argument count", 0},
      {"network_send_packet", {R(0), R(0), S("4")}, "Illegal argument type", -1},
      {"network_send_raw", {R(0), R(0)}, "Illegal argument count", -1},
      {"network_send_broadcast", {R(0), R(80), R(99), R(4)}, "Illegal Buffer ID", 0},
      {"network_send_udp", {R(0), R(1), R(80), R(0), R(4)}, "Illegal argument type", -1},
      {"network_receive_packet", {R(0), R(99), R(4)}, "Illegal Buffer ID", 0},
      {"network_destroy", {S("0")}, "Illegal argument type", -1},
      {"network_set_timeout", {R(0), R(1)}, "Illegal argument count", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CValue result = CallWith(c.name, c.args);
    EXPECT_EQ(Reported(), c.message);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, c.result);
  }
  // No failed call left a slot taken.
  for (const NetworkSlot& slot : g_NetworkSlots) EXPECT_FALSE(slot.inUse) << "nothing was made";

  // network_resolve answers an empty string rather than a real when its argument has the wrong
  // type.
  const CValue resolved = CallWith("network_resolve", {R(1)});
  EXPECT_EQ(Reported(), "Illegal argument type");
  EXPECT_EQ(resolved.kind, VALUE_STRING);
  EXPECT_STREQ(resolved.Text(), "");
}

TEST_F(NetworkBuiltins, IdsThatNameNoSlotAnswerTheDefaultsSilently) {
  const int32_t buffer = Buffer_Create(8, eBuffer_Fixed, 1);
  // -1 and 64 lie outside the 64 slots, and 5 is a free slot. All three answer the same defaults
  // and report nothing.
  for (double id : {-1.0, 64.0, 5.0}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Real("network_send_packet", {R(id), R(buffer), R(8)}), -1);
    EXPECT_EQ(Real("network_send_raw", {R(id), R(buffer), R(8)}), -1);
    EXPECT_EQ(Real("network_send_udp", {R(id), S("127.0.0.1"), R(9), R(buffer), R(8)}), -1);
    EXPECT_EQ(Real("network_send_broadcast", {R(id), R(9), R(buffer), R(8)}), 0);
    EXPECT_EQ(Real("network_set_timeout", {R(id), R(1), R(1)}), 0);
    EXPECT_EQ(Real("network_destroy", {R(id)}), -1);
    EXPECT_EQ(Real("network_receive_packet", {R(id), R(buffer), R(8)}), 0);
    // A connect that names no socket touches nothing and fails.
    EXPECT_EQ(Real("network_connect", {R(id), S("127.0.0.1"), R(9)}), -1);
    EXPECT_EQ(Real("network_connect_raw", {R(id), S("127.0.0.1"), R(9)}), -1);
    EXPECT_EQ(Reported(), "");
  }
  // A server's slot has no socket to connect or to send a packet with.
  const double server = Real("network_create_server", {R(0), R(0), R(1023)});
  ASSERT_GE(server, 0);
  EXPECT_EQ(Real("network_connect", {R(server), S("127.0.0.1"), R(9)}), -1);
  EXPECT_EQ(Real("network_send_packet", {R(server), R(buffer), R(8)}), -1);
  // set_timeout on a server's slot answers 0, the same as for a slot that does not exist.
  EXPECT_EQ(Real("network_set_timeout", {R(server), R(50), R(50)}), 0);
}

TEST_F(NetworkBuiltins, SlotsRunOutAtSixtyFour) {
  // A Bluetooth socket reports an error and yet takes slot 0, so the loop below fills slots 1 to
  // 63, alternating types 0 and 1.
  const double bluetooth = Real("network_create_socket", {R(2)});
  EXPECT_EQ(Reported(), "Error: Bluetooth not yet implemented");
  EXPECT_EQ(bluetooth, 0);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(Real("network_create_socket", {R(i % 2)}), i);
  EXPECT_EQ(Real("network_create_socket", {R(0)}), -1);
  EXPECT_EQ(Real("network_create_server", {R(0), R(0), R(4)}), -1);
  // destroy answers -1 even when it frees the slot, as the next line shows.
  EXPECT_EQ(Real("network_destroy", {R(10)}), -1);
  EXPECT_FALSE(g_NetworkSlots[10].inUse);
  EXPECT_EQ(Real("network_create_server", {R(1), R(0), R(4)}), 10) << "the lowest free slot";
  EXPECT_EQ(Reported(), "");
}

TEST_F(NetworkBuiltins, AServerThatCannotStartLeavesItsSlotFree) {
  // Port 0 makes the first server pick a free port; a second server on that same port fails and
  // leaves slot 1 unused.
  const double first = Real("network_create_server", {R(0), R(0), R(8)});
  ASSERT_EQ(first, 0);
  const int port = PortOfServer(first);
  EXPECT_EQ(Real("network_create_server", {R(0), R(port), R(8)}), -1);
  EXPECT_FALSE(g_NetworkSlots[1].inUse);
  EXPECT_EQ(Real("network_create_server", {R(2), R(0), R(8)}), -1) << "Bluetooth servers do not start";
  EXPECT_EQ(Reported(), "Error: Bluetooth not yet implemented");
  EXPECT_FALSE(g_NetworkSlots[1].inUse);
}

TEST_F(NetworkBuiltins, ResolveAnswersDottedText) {
  // A name is resolved to dotted text, dotted text comes back as it is, and an empty name gives an
  // empty string.
  EXPECT_EQ(Text("network_resolve", {S("localhost")}), "127.0.0.1");
  EXPECT_EQ(Text("network_resolve", {S("10.1.2.3")}), "10.1.2.3");
  EXPECT_EQ(Text("network_resolve", {S("")}), "");
}

TEST_F(NetworkBuiltins, ReceivePacketChangesNothing) {
  // receive_packet answers 0 and leaves both the buffer's bytes and its position as they were.
  const int32_t buffer = Buffer_Create(4, eBuffer_Fixed, 1);
  Buffer_Get(buffer)->data[0] = 42;
  const double socket = Real("network_create_socket", {R(0)});
  EXPECT_EQ(Real("network_receive_packet", {R(socket), R(buffer), R(4)}), 0);
  EXPECT_EQ(Buffer_Get(buffer)->data[0], 42);
  EXPECT_EQ(Buffer_Get(buffer)->position, 0);
  EXPECT_EQ(Reported(), "");
}

TEST_F(NetworkBuiltins, TwoGamesTalkThroughTheBuiltins) {
  const double server = Real("network_create_server", {R(0), R(0), R(8)});
  const double client = Real("network_create_socket", {R(0)});
  // The connect returns only after the server's connect event was dispatched, so one map is
  // already recorded.
  EXPECT_EQ(Real("network_connect", {R(client), S("127.0.0.1"), R(PortOfServer(server))}), 0);
  ASSERT_EQ(g_Maps.size(), 1u) << "the server's connect event";

  const int32_t buffer = Buffer_Create(16, eBuffer_Fixed, 1);
  std::memcpy(Buffer_Get(buffer)->data, "0123456789abcdef", 16);
  // 22 is the 12-byte header plus the 10 payload bytes.
  EXPECT_EQ(Real("network_send_packet", {R(client), R(buffer), R(10)}), 22);
  // A size past the buffer sends the buffer and no more.
  EXPECT_EQ(Real("network_send_raw", {R(client), R(buffer), R(1000)}), 16);
  // A negative size sends nothing.
  EXPECT_EQ(Real("network_send_raw", {R(client), R(buffer), R(-5)}), 0);
  // (The client's handle keeps the system's send coalescing: the second
  // send may wait for the first one's acknowledgement.)
  PollFor(3);
  EXPECT_EQ(g_Maps.size(), 3u);
  // Both events came through the same map index.
  EXPECT_EQ(g_Maps[1], g_Maps[0]);

  // destroy answers -1 after closing, and the server then sees the client leave as a fourth event.
  EXPECT_EQ(Real("network_destroy", {R(client)}), -1);
  PollFor(4);
  EXPECT_EQ(g_Maps.size(), 4u) << "the server saw the client go";
  EXPECT_EQ(Real("network_destroy", {R(server)}), -1);
  for (const NetworkSlot& slot : g_NetworkSlots) EXPECT_FALSE(slot.inUse);
}

TEST_F(NetworkBuiltins, UdpAndRawConnectsThroughTheBuiltins) {
  // Type 1 is UDP here: the send to localhost answers 0, and the send to an empty name fails, so
  // exactly one datagram arrives.
  const double server = Real("network_create_server", {R(1), R(0), R(8)});
  const double socket = Real("network_create_socket", {R(1)});
  const int32_t buffer = Buffer_Create(5, eBuffer_Fixed, 1);
  std::memcpy(Buffer_Get(buffer)->data, "hello", 5);
  EXPECT_EQ(Real("network_send_udp", {R(socket), S("localhost"), R(PortOfServer(server)), R(buffer), R(5)}), 0);
  EXPECT_NE(Real("network_send_udp", {R(socket), S(""), R(PortOfServer(server)), R(buffer), R(5)}), 0);
  PollFor(1);
  EXPECT_EQ(g_Maps.size(), 1u);

  // A raw connect does no handshake: the server's greeting arrives as data.
  const double tcp = Real("network_create_server", {R(0), R(0), R(8)});
  const double raw = Real("network_create_socket", {R(0)});
  // A raw connect answers 0 right away, and the server's greeting becomes the second event.
  EXPECT_EQ(Real("network_connect_raw", {R(raw), S("localhost"), R(PortOfServer(tcp))}), 0);
  PollFor(2);
  EXPECT_EQ(g_Maps.size(), 2u);
  // A negative first time is refused with -1.
  EXPECT_EQ(Real("network_set_timeout", {R(raw), R(100), R(100)}), 0);
  EXPECT_EQ(Real("network_set_timeout", {R(raw), R(-1), R(100)}), -1);
}

}  // namespace
