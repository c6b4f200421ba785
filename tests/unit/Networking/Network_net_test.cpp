// The network layer on real loopback sockets: the server's handshake, the
// framing of what arrives (split, merged, oversized and garbage frames from
// a test peer), the client's connect with its deadline, UDP, the slot limit,
// and what event code may do to the socket whose event runs.  Events are
// recorded from their map and buffer as game code would read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "NetworkTestPeer.h"
#include "Networking/Network_Server.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_Data_Structures.h"
#include "TestSupport.h"

namespace {

// One event as game code would read it: keys counts the map's entries, hasSocket and hasBuffer
// tell whether those keys exist, and bytes copies the buffer while it still exists.
struct Event {
  int32_t map = -1;
  int32_t keys = 0;
  double type = -1, id = -1, socket = -99, size = -1;
  std::string ip;
  bool hasSocket = false, hasBuffer = false;
  std::vector<uint8_t> bytes;
};

std::vector<Event> g_Events;
// Runs inside the dispatch, after the event is recorded, so a test can act as event code while its
// event is running.
std::function<void(const Event&)> g_OnEvent;

// The dispatch hook: reads every key of the event's map, and copies the payload while the event
// runs, since the buffer is gone afterwards.
void Record(int32_t mapIndex) {
  Event e;
  e.map = mapIndex;
  CDS_Map* map = g_DsMaps.Get(mapIndex);
  ASSERT_NE(map, nullptr);
  e.keys = map->Size();
  auto get = [map](const char* key, bool* found = nullptr) {
    CValue k, v;
    k.SetString(key);
    k.kind = VALUE_STRING;
    const CDS_MapElement* element = map->Find(&k);
    if (found != nullptr) *found = element != nullptr;
    if (element != nullptr) element->GetValue(&v);
    return v;
  };
  e.type = get("type").val;
  e.id = get("id").val;
  e.socket = get("socket", &e.hasSocket).val;
  e.ip = get("ip").Text();
  const CValue buffer = get("buffer", &e.hasBuffer);
  e.size = get("size").val;
  if (e.hasBuffer) {
    IBuffer* b = Buffer_Get(static_cast<int32_t>(buffer.val));
    EXPECT_NE(b, nullptr);
    if (b != nullptr) {
      // The buffer must be exactly as long as the map's size key.
      EXPECT_EQ(b->size, static_cast<int32_t>(e.size)) << "the buffer holds exactly the payload";
      e.bytes.assign(b->data, b->data + b->size);
    }
  }
  g_Events.push_back(e);
  // The callback gets the stored copy, so what it reads is also what the test checks later.
  if (g_OnEvent) g_OnEvent(g_Events.back());
}

// Frames a payload the way a packet is sent: three 32-bit words (the data word, 12 as the header's
// own byte length, and the payload length), then the payload.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  AppendWords(&out, {kNetworkDataWord, 12, static_cast<uint32_t>(payload.size())});
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The four-word, 16-byte answer a client sends after the greeting; its third word is that length.
std::vector<uint8_t> Answer() {
  std::vector<uint8_t> out;
  AppendWords(&out, {kNetworkAnswerA, kNetworkAnswerB, 16, 0});
  return out;
}

class Network : public ::testing::Test {
 protected:
  // Shuts the network down first, so sockets left by an earlier test cannot send events into this
  // one.
  void SetUp() override {
    Network_Shutdown();
    DS_Free();
    Buffer_FreeAll();
    g_Events.clear();
    g_OnEvent = nullptr;
    g_NetworkDispatchEvent = Record;
    g_NetworkSettings = NetworkSettings{};
  }
  void TearDown() override {
    Network_Shutdown();
    g_NetworkDispatchEvent = nullptr;
    g_OnEvent = nullptr;
    g_NetworkSettings = NetworkSettings{};
    // Restores the broadcast address that ABroadcastOpensItsHandleOnceAndCarriesNoHeader changes.
    g_NetworkBroadcastAddress = htonl(INADDR_BROADCAST);
    Buffer_FreeAll();
    DS_Free();
  }

  // A server in a slot of its own on a free port (TCP or UDP).
  int32_t MakeServer(int32_t type = eNetworkSocket_TCP) {
    // Port 0 lets the system pick a free port on loopback; the slot is set only after Start
    // succeeded.
    const int32_t slot = Network_AllocSlot();
    auto* server = new CNetworkServer();
    g_NetworkSlots[slot].server = server;
    EXPECT_EQ(server->Start(type, 0, false, htonl(INADDR_LOOPBACK)), 0);
    server->SetSlot(slot);
    return slot;
  }
  static CNetworkServer* Server(int32_t slot) { return g_NetworkSlots[slot].server; }
  static int PortOf(int32_t slot) { return TestPeer::PortOf(Server(slot)->listenSocket->mainHandle); }

  // A client socket in a slot of its own.
  static int32_t MakeSocket(int32_t type = eNetworkSocket_TCP) {
    // A UDP socket opens its handle at once, while a TCP socket opens nothing until it connects.
    const int32_t slot = Network_AllocSlot();
    auto* socket = new CSocket(type);
    socket->slotId = slot;
    if (type == eNetworkSocket_UDP) socket->OpenDatagram();
    g_NetworkSlots[slot].socket = socket;
    return slot;
  }
  static CSocket* Socket(int32_t slot) { return g_NetworkSlots[slot].socket; }

  // Polls as the steps do until the condition holds.
  static bool PollUntil(const std::function<bool()>& done) { return WaitUntil(done, Network_Poll, 500); }
  static bool EventsReach(size_t n) {
    return PollUntil([n] { return g_Events.size() >= n; });
  }
  // A few polls more, to see that nothing else arrives.
  static void Settle() {
    // Twenty polls 1 ms apart give anything still on its way a chance to arrive.
    for (int i = 0; i < 20; ++i) {
      Network_Poll();
      usleep(1000);
    }
  }

  // A peer through the whole handshake with a server; the connect event
  // consumed.
  void Handshake(TestPeer* peer, int32_t server) {
    // Runs the server's side of the handshake from a peer: wait until it accepted, read the
    // 18-byte greeting, send the answer, wait for the connect event, then read the 12-byte reply.
    ASSERT_TRUE(peer->Connect(PortOf(server)));
    const size_t before = g_Events.size();
    ASSERT_TRUE(PollUntil([&] { return Server(server)->clientCount > 0; }));
    std::vector<uint8_t> greeting = peer->Receive(18);
    ASSERT_EQ(greeting.size(), 18u);
    // The greeting is compared up to its first zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(greeting.data())), kNetworkGreeting);
    ASSERT_TRUE(peer->Send(Answer()));
    ASSERT_TRUE(EventsReach(before + 1));
    std::vector<uint8_t> reply = peer->Receive(12);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(WordOf(reply, 0), kNetworkReplyC);
    EXPECT_EQ(WordOf(reply, 4), kNetworkReplyD);
    EXPECT_EQ(WordOf(reply, 8), 12u);
    // Removes only the connect event, so a test's events begin with its data.
    g_Events.erase(g_Events.begin() + static_cast<long>(before));
  }

  ConsoleCapture console_;
};

TEST_F(Network, AClientThatAnswersTheGreetingIsAnnouncedAndItsEndIsTooWithOneMap) {
  const int32_t server = MakeServer();
  TestPeer peer;
  ASSERT_TRUE(peer.Connect(PortOf(server)));
  ASSERT_TRUE(PollUntil([&] { return Server(server)->clientCount == 1; }));
  ASSERT_EQ(peer.Receive(18).size(), 18u);
  // A client that has not answered yet is counted by the server, but it has raised no event.
  EXPECT_TRUE(g_Events.empty()) << "no event before the answer";
  ASSERT_TRUE(peer.Send(Answer()));
  ASSERT_TRUE(EventsReach(1));
  const Event connected = g_Events[0];
  EXPECT_EQ(connected.type, 1);
  EXPECT_EQ(connected.id, server);
  ASSERT_TRUE(connected.hasSocket);
  // The connect event names the server in id and gives the accepted client its own slot in socket.
  const int32_t client = static_cast<int32_t>(connected.socket);
  EXPECT_NE(client, server);
  ASSERT_NE(Socket(client), nullptr);
  EXPECT_EQ(connected.ip, "127.0.0.1");
  // A connect event has 4 keys; its socket key is what data events lack.
  EXPECT_EQ(connected.keys, 4);
  EXPECT_NE(console_.Text().find("Client(" + std::to_string(client) + ") Conected: 127.0.0.1\n"), std::string::npos);

  // Closing the peer raises type 2 with an empty ip, on the same map index, and frees the client's
  // slot.
  peer.Close();
  ASSERT_TRUE(EventsReach(2));
  const Event gone = g_Events[1];
  EXPECT_EQ(gone.type, 2);
  EXPECT_EQ(gone.id, server);
  EXPECT_EQ(gone.socket, client);
  EXPECT_EQ(gone.ip, "");
  EXPECT_EQ(gone.map, connected.map) << "every network event uses the same map";
  EXPECT_FALSE(g_NetworkSlots[client].inUse) << "the client's slot is free again";
  EXPECT_EQ(Server(server)->clientCount, 0);
  EXPECT_NE(console_.Text().find("Client(" + std::to_string(client) + ") Disconnected: 127.0.0.1\n"),
            std::string::npos);
}

TEST_F(Network, AWrongAnswerDropsTheClientWithoutAnyEvent) {
  const int32_t server = MakeServer();
  TestPeer peer;
  ASSERT_TRUE(peer.Connect(PortOf(server)));
  ASSERT_TRUE(PollUntil([&] { return Server(server)->clientCount == 1; }));
  ASSERT_EQ(peer.Receive(18).size(), 18u);
  std::vector<uint8_t> wrong;
  // Only the second word differs from a right answer; the server drops the peer without any event.
  AppendWords(&wrong, {kNetworkAnswerA, 0x12345678u, 16, 0});
  ASSERT_TRUE(peer.Send(wrong));
  ASSERT_TRUE(PollUntil([&] { return Server(server)->clientCount == 0; }));
  EXPECT_TRUE(peer.SeesEnd());
  Settle();
  EXPECT_TRUE(g_Events.empty());
  int32_t inUse = 0;
  for (const NetworkSlot& slot : g_NetworkSlots) inUse += slot.inUse;
  EXPECT_EQ(inUse, 1) << "only the server's slot";
}

TEST_F(Network, AnAnswerSplitOverSeveralReadsStillConnects) {
  const int32_t server = MakeServer();
  TestPeer peer;
  ASSERT_TRUE(peer.Connect(PortOf(server)));
  ASSERT_TRUE(PollUntil([&] { return Server(server)->clientCount == 1; }));
  ASSERT_EQ(peer.Receive(18).size(), 18u);
  const std::vector<uint8_t> answer = Answer();
  // Each byte is sent alone with polls between them, so the server has to collect the answer
  // across many reads.
  for (uint8_t byte : answer) {
    ASSERT_TRUE(peer.Send(&byte, 1));
    Settle();
  }
  ASSERT_TRUE(EventsReach(1));
  EXPECT_EQ(g_Events[0].type, 1);
}

// What a peer sends, in the pieces it sends them, and the payloads that must
// arrive, one data event each.
struct FramingCase {
  const char* name;
  std::vector<std::vector<uint8_t>> pieces;
  std::vector<std::vector<uint8_t>> delivered;
};

std::vector<FramingCase> FramingCases() {
  const std::vector<uint8_t> a = Bytes("first packet"), b = Bytes("second"), c = Bytes("and a third one");
  std::vector<uint8_t> merged = Frame(a);
  for (const auto& f : {Frame(b), Frame(c)}) merged.insert(merged.end(), f.begin(), f.end());
  std::vector<uint8_t> big(100000);
  // The pattern makes the bytes vary, so a shifted or misplaced chunk would not compare equal.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::vector<uint8_t> bigFrame = Frame(big);

  std::vector<FramingCase> cases;
  cases.push_back({"one packet", {Frame(a)}, {a}});
  cases.push_back({"three packets in one write", {merged}, {a, b, c}});
  // Split inside the header, then inside the payload.
  std::vector<uint8_t> f = Frame(c);
  // Frame(c) has a 12-byte header: 0 to 5 ends inside it, 5 to 14 finishes it and takes two
  // payload bytes, and the rest carries the remainder.
  cases.push_back({"split inside the header and the payload",
                   {std::vector<uint8_t>(f.begin(), f.begin() + 5), std::vector<uint8_t>(f.begin() + 5, f.begin() + 14),
                    std::vector<uint8_t>(f.begin() + 14, f.end())},
                   {c}});
  // Byte by byte.
  std::vector<std::vector<uint8_t>> single;
  for (uint8_t byte : Frame(b)) single.push_back({byte});
  cases.push_back({"byte by byte", single, {b}});
  // The end of one packet and the whole next in one write.
  std::vector<uint8_t> two = Frame(a);
  const std::vector<uint8_t> fb = Frame(b);
  two.insert(two.end(), fb.begin(), fb.end());
  // Frame(a) is 24 bytes (12 of header, 12 of "first packet"), so a cut at 20 leaves a's last 4
  // bytes and all of Frame(b) for the second write.
  cases.push_back({"packets straddling writes",
                   {std::vector<uint8_t>(two.begin(), two.begin() + 20), std::vector<uint8_t>(two.begin() + 20, two.end())},
                   {a, b}});
  // Bytes that do not start with the data word come through as they are, in one event.
  cases.push_back({"raw bytes arrive as they are", {Bytes("no header here")}, {Bytes("no header here")}});
  // A packet without payload is no event.
  std::vector<uint8_t> empty = Frame({});
  empty.insert(empty.end(), fb.begin(), fb.end());
  cases.push_back({"an empty packet is skipped", {empty}, {b}});
  // The first cut falls inside the header at 7 bytes, the second in the middle of the payload.
  cases.push_back({"a packet of 100,000 bytes in pieces",
                   {std::vector<uint8_t>(bigFrame.begin(), bigFrame.begin() + 7),
                    std::vector<uint8_t>(bigFrame.begin() + 7, bigFrame.begin() + 50000),
                    std::vector<uint8_t>(bigFrame.begin() + 50000, bigFrame.end())},
                   {big}});
  return cases;
}

TEST_F(Network, FramesArriveWholeOneEventPerPacketWhateverTheReadsLookLike) {
  const int32_t server = MakeServer();
  // Every case uses a fresh peer on the same server and waits until the server has dropped it, so
  // the cases do not mix their bytes.
  for (const FramingCase& test : FramingCases()) {
    SCOPED_TRACE(test.name);
    g_Events.clear();
    TestPeer peer;
    Handshake(&peer, server);
    for (const auto& piece : test.pieces) {
      ASSERT_TRUE(peer.Send(piece));
      // Polling between pieces makes the server read each piece separately.
      for (int i = 0; i < 3; ++i) {
        Network_Poll();
        usleep(500);
      }
    }
    ASSERT_TRUE(EventsReach(test.delivered.size()));
    Settle();
    ASSERT_EQ(g_Events.size(), test.delivered.size());
    for (size_t i = 0; i < test.delivered.size(); ++i) {
      // Data events are type 3 with five keys and no socket key.
      EXPECT_EQ(g_Events[i].type, 3);
      EXPECT_FALSE(g_Events[i].hasSocket);
      EXPECT_EQ(g_Events[i].ip, "127.0.0.1");
      EXPECT_EQ(g_Events[i].keys, 5);
      EXPECT_TRUE(g_Events[i].bytes == test.delivered[i]) << "packet " << i;
    }
    peer.Close();
    ASSERT_TRUE(PollUntil([&] { return Server(server)->clientCount == 0; }));
    g_Events.clear();
  }
}

TEST_F(Network, TheBufferOfADataEventIsGoneAfterTheEvent) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  int32_t seenBuffer = -1;
  g_OnEvent = [&](const Event&) {
    CValue k, v;
    k.SetString("buffer");
    k.kind = VALUE_STRING;
    // Reads the buffer index from the live map during the event, since Record has already copied
    // its bytes.
    g_DsMaps.Get(Network_EventMap())->Find(&k)->GetValue(&v);
    seenBuffer = static_cast<int32_t>(v.val);
  };
  ASSERT_TRUE(peer.Send(Frame(Bytes("x"))));
  ASSERT_TRUE(EventsReach(1));
  ASSERT_GE(seenBuffer, 0);
  // Once the event is over, the buffer index names no buffer.
  EXPECT_EQ(Buffer_Get(seenBuffer), nullptr);
}

TEST_F(Network, AnOversizedHeaderClosesTheConnectionWithADisconnectEvent) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  // The newest entry in the server's watched list is the peer that just finished the handshake.
  const int32_t client = static_cast<int32_t>(Server(server)->watched.back()->slotId);
  std::vector<uint8_t> bad;
  // One byte past kNetworkMaxPacket ends the connection with a type 2 event for that client, and
  // none of the 100 trailing bytes is delivered.
  AppendWords(&bad, {kNetworkDataWord, 12, kNetworkMaxPacket + 1u});
  bad.resize(bad.size() + 100, 'z');
  ASSERT_TRUE(peer.Send(bad));
  ASSERT_TRUE(EventsReach(1));
  EXPECT_EQ(g_Events[0].type, 2);
  EXPECT_EQ(g_Events[0].socket, client);
  EXPECT_TRUE(peer.SeesEnd());
  Settle();
  EXPECT_EQ(g_Events.size(), 1u) << "nothing of the garbage became an event";
}

TEST_F(Network, ALengthStillOnItsWayWaitsAndNothingIsDeliveredPastWhatArrived) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  std::vector<uint8_t> partial;
  // The header announces 5000 bytes but only 100 follow, so nothing is delivered until the other
  // 4900 arrive and one 5000-byte event completes it.
  AppendWords(&partial, {kNetworkDataWord, 12, 5000});
  partial.resize(partial.size() + 100, 'q');
  ASSERT_TRUE(peer.Send(partial));
  Settle();
  EXPECT_TRUE(g_Events.empty()) << "a header announcing more than arrived waits";
  std::vector<uint8_t> rest(4900, 'r');
  ASSERT_TRUE(peer.Send(rest));
  ASSERT_TRUE(EventsReach(1));
  EXPECT_EQ(g_Events[0].bytes.size(), 5000u);
}

TEST_F(Network, BytesBeyondOnePollsShareWaitForTheNextStepAndNoneIsLost) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  // Raw bytes well past what one poll reads of a connection.
  const size_t total = static_cast<size_t>(kNetworkReadPerPoll) * 3 + 1234;
  std::vector<uint8_t> raw(total);
  for (size_t i = 0; i < total; ++i) raw[i] = static_cast<uint8_t>('a' + i % 26);
  size_t received = 0;
  std::vector<uint8_t> joined;
  g_OnEvent = [&](const Event& e) {
    EXPECT_LE(e.bytes.size(), static_cast<size_t>(kNetworkReadPerPoll));
    joined.insert(joined.end(), e.bytes.begin(), e.bytes.end());
    received += e.bytes.size();
  };
  size_t sent = 0;
  ASSERT_TRUE(PollUntil([&] {
    // Send in the background of the polls, as fast as the system takes it.
    while (sent < total) {
      // A non-blocking send inside the condition keeps feeding bytes between polls; a full send
      // buffer ends the loop until the next poll has drained some of it.
      const ssize_t n = send(peer.Fd(), raw.data() + sent, total - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    return received >= total;
  }));
  // The chunks joined in event order must equal what was sent, so no byte is lost or reordered.
  EXPECT_TRUE(joined == raw);
  EXPECT_GE(g_Events.size(), 4u);
}

TEST_F(Network, AClientConnectsToAServerOfTheSameGameAndPacketsGoBothWays) {
  const int32_t server = MakeServer();
  const int32_t client = MakeSocket();
  // ConnectWithHandshake polls while it waits, so the server's connect event is already recorded
  // when it returns, and addressText holds the resolved address.
  EXPECT_EQ(Socket(client)->ConnectWithHandshake("localhost", PortOf(server)), 0);
  EXPECT_STREQ(Socket(client)->addressText, "127.0.0.1");
  // The server's connect event came while the client waited.
  ASSERT_EQ(g_Events.size(), 1u);
  EXPECT_EQ(g_Events[0].type, 1);
  const int32_t accepted = static_cast<int32_t>(g_Events[0].socket);

  const std::vector<uint8_t> hello = Bytes("hello server");
  // 24 is the 12-byte header plus "hello server".
  EXPECT_EQ(Socket(client)->SendPacket(hello.data(), static_cast<int>(hello.size())), 12 + 12);
  ASSERT_TRUE(EventsReach(2));
  // A data event on an accepted socket names that socket's slot in id, not the server's.
  EXPECT_EQ(g_Events[1].id, accepted);
  EXPECT_TRUE(g_Events[1].bytes == hello);

  const std::vector<uint8_t> back = Bytes("hello client");
  EXPECT_EQ(Socket(accepted)->SendPacket(back.data(), static_cast<int>(back.size())), 24);
  ASSERT_TRUE(EventsReach(3));
  EXPECT_EQ(g_Events[2].id, client);
  EXPECT_EQ(g_Events[2].ip, "127.0.0.1");
  EXPECT_TRUE(g_Events[2].bytes == back);
}

TEST_F(Network, APacketSentAtOnceAfterTheReplyIsKeptForTheNextPoll) {
  const int32_t server = MakeServer();
  const int32_t client = MakeSocket();
  // The server greets a new client with a packet in its connect event: it
  // may arrive in one read with the reply.
  g_OnEvent = [&](const Event& e) {
    if (e.type != 1) return;
    const std::vector<uint8_t> welcome = Bytes("welcome");
    Socket(static_cast<int32_t>(e.socket))->SendPacket(welcome.data(), static_cast<int>(welcome.size()));
  };
  ASSERT_EQ(Socket(client)->ConnectWithHandshake("127.0.0.1", PortOf(server)), 0);
  ASSERT_TRUE(EventsReach(2));
  EXPECT_EQ(g_Events[1].id, client);
  EXPECT_TRUE(g_Events[1].bytes == Bytes("welcome"));
}

TEST_F(Network, ConnectsEndWithinTheirDeadline) {
  // A 400 ms deadline: a refused port fails well before it, while a listener that never greets is
  // waited out.
  g_NetworkSettings.connectTimeoutMs = 400;
  // A closed port answers at once.
  int port = 0;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = TestPeer::Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    port = TestPeer::PortOf(fd);
    close(fd);
  }
  const int32_t client = MakeSocket();
  OwnTime took;
  // A failed connect leaves mainHandle at -1, and a second plain Connect to the same port fails
  // too.
  EXPECT_EQ(Socket(client)->ConnectWithHandshake("127.0.0.1", port), -1);
  EXPECT_LT(took.Milliseconds(), 300);
  EXPECT_EQ(Socket(client)->mainHandle, -1);
  EXPECT_EQ(Socket(client)->Connect("127.0.0.1", port), -1);

  // A peer that takes the connection but never greets.
  int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = TestPeer::Loopback(0);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  took.Restart();
  EXPECT_EQ(Socket(client)->ConnectWithHandshake("127.0.0.1", TestPeer::PortOf(silent)), -1);
  // It waits out the deadline, and no longer than that of its own.
  EXPECT_GE(took.WallMilliseconds(), 350);
  EXPECT_LT(took.Milliseconds(), 2000);
  EXPECT_EQ(Socket(client)->mainHandle, -1);
  close(silent);

  // A name the lookup cannot resolve opens nothing.
  EXPECT_NE(Socket(client)->Connect("", 80), 0);
  EXPECT_EQ(Socket(client)->mainHandle, -1);
  EXPECT_EQ(Network_ResolveToText(""), nullptr);
}

TEST_F(Network, APeerThatDoesNotGreetLeavesARawConnectionAndItsBytesAreDelivered) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = TestPeer::Loopback(0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const int32_t client = MakeSocket();
  // The peer speaks first, but not the greeting.
  TestPeer raw;
  const int port = TestPeer::PortOf(listener);
  // The peer runs on a thread because ConnectWithHandshake blocks until the greeting or something
  // else arrives; bytes that are not the greeting leave the connection raw, and they are delivered
  // as data.
  std::thread peerThread([&] {
    int fd = accept(listener, nullptr, nullptr);
    raw.Adopt(fd);
    raw.Send(Bytes("HELLO THERE"));
  });
  EXPECT_EQ(Socket(client)->ConnectWithHandshake("127.0.0.1", port), 0);
  peerThread.join();
  ASSERT_TRUE(EventsReach(1));
  EXPECT_TRUE(g_Events[0].bytes == Bytes("HELLO THERE"));
  close(listener);
}

TEST_F(Network, ConnectingAgainOnASlotClosesItsOldConnection) {
  const int32_t server = MakeServer();
  const int32_t client = MakeSocket();
  ASSERT_EQ(Socket(client)->ConnectWithHandshake("127.0.0.1", PortOf(server)), 0);
  ASSERT_EQ(Server(server)->clientCount, 1);
  // A second Connect on the same slot closes the first connection, so the server raises a type 2
  // event for it.
  ASSERT_EQ(Socket(client)->Connect("127.0.0.1", PortOf(server)), 0);
  ASSERT_TRUE(PollUntil([&] {
    return std::any_of(g_Events.begin(), g_Events.end(), [](const Event& e) { return e.type == 2; });
  })) << "the first connection ended";
}

TEST_F(Network, EventCodeMayDestroyTheSocketWhoseEventRunsOrSendOnIt) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  const int32_t client = Server(server)->watched.back()->slotId;

  // Each packet is echoed from inside its own event, from the bytes being
  // delivered; the third packet's event destroys the socket.
  int events = 0;
  // Each event sends its own bytes back on the socket, and the third event frees the slot while
  // the rest of the burst is still buffered.
  g_OnEvent = [&](const Event& e) {
    ++events;
    CSocket* socket = Socket(client);
    ASSERT_NE(socket, nullptr);
    socket->SendPacket(e.bytes.data(), static_cast<int>(e.bytes.size()));
    if (events == 3) Network_FreeSlot(client);
  };
  std::vector<uint8_t> burst;
  // All five frames go out in one write, so the last two are already read when the slot is freed.
  for (const char* text : {"one", "two", "three", "four", "five"}) {
    const std::vector<uint8_t> f = Frame(Bytes(text));
    burst.insert(burst.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(peer.Send(burst));
  ASSERT_TRUE(EventsReach(3));
  Settle();
  EXPECT_EQ(events, 3) << "nothing is delivered for a socket after it was destroyed";
  EXPECT_FALSE(g_NetworkSlots[client].inUse);
  EXPECT_EQ(Server(server)->clientCount, 0);
  for (const char* text : {"one", "two", "three"}) {
    // Each echo is a 12-byte header followed by the text.
    const std::vector<uint8_t> echoed = peer.Receive(12 + std::strlen(text));
    ASSERT_FALSE(echoed.empty());
    EXPECT_EQ(std::string(echoed.begin() + 12, echoed.end()), text);
  }
  EXPECT_TRUE(peer.SeesEnd());
}

TEST_F(Network, EventCodeMayDestroyTheServerWhoseEventRuns) {
  const int32_t server = MakeServer();
  TestPeer first, second;
  Handshake(&first, server);
  const int32_t client = Server(server)->watched.back()->slotId;
  ASSERT_TRUE(second.Connect(PortOf(server)));
  // The first data event frees the server while the event is still running; the second peer has
  // connected but never answered.
  g_OnEvent = [&](const Event&) { Network_FreeSlot(server); };
  ASSERT_TRUE(first.Send(Frame(Bytes("bye"))));
  ASSERT_TRUE(EventsReach(1));
  Settle();
  EXPECT_FALSE(g_NetworkSlots[server].inUse);
  // The accepted client keeps its slot and goes on as a socket of its own.
  ASSERT_NE(Socket(client), nullptr);
  // The accepted client keeps its slot with no server pointer and goes on raising data events
  // under its own id.
  EXPECT_EQ(Socket(client)->server, nullptr);
  g_OnEvent = nullptr;
  ASSERT_TRUE(first.Send(Frame(Bytes("still here"))));
  ASSERT_TRUE(EventsReach(2));
  EXPECT_EQ(g_Events[1].id, client);
  EXPECT_TRUE(g_Events[1].bytes == Bytes("still here"));
}

TEST_F(Network, TheEventMapIsMadeAgainWhenGameCodeDestroyedIt) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  g_OnEvent = [&](const Event& e) {
    // Destroys the event map during the first event.
    if (g_Events.size() == 1) g_DsMaps.Destroy(e.map);
  };
  ASSERT_TRUE(peer.Send(Frame(Bytes("a"))));
  ASSERT_TRUE(EventsReach(1));
  // Game code's own map now takes the freed index.
  const int32_t mine = g_DsMaps.NewIndex();
  g_DsMaps.Set(mine, new CDS_Map());
  ASSERT_TRUE(peer.Send(Frame(Bytes("b"))));
  ASSERT_TRUE(EventsReach(2));
  EXPECT_NE(g_Events[1].map, mine);
  EXPECT_EQ(g_DsMaps.Get(mine)->Size(), 0) << "game code's map is left alone";
  EXPECT_EQ(g_Events[1].keys, 5);
}

TEST_F(Network, WhatEventCodeDidToTheMapIsGoneByTheNextEvent) {
  const int32_t server = MakeServer();
  TestPeer peer;
  Handshake(&peer, server);
  g_OnEvent = [&](const Event& e) {
    CDS_Map* map = g_DsMaps.Get(e.map);
    CValue key, value;
    // The first event adds an "extra" key, and the later ones overwrite id with text; every event
    // still arrives with five keys and a real id on the same map index.
    key.SetString(g_Events.size() == 1 ? "extra" : "id");
    key.kind = VALUE_STRING;
    value.SetString("changed");
    map->Replace(&key, &value);
  };
  for (const char* text : {"a", "b", "c"}) {
    ASSERT_TRUE(peer.Send(Frame(Bytes(text))));
    ASSERT_TRUE(EventsReach(g_Events.size() + 1));
  }
  for (const Event& e : g_Events) {
    EXPECT_EQ(e.keys, 5);
    EXPECT_EQ(e.id, Server(server)->watched.back()->slotId) << "a real again, not the text left behind";
    EXPECT_EQ(e.map, g_Events[0].map);
  }
}

TEST_F(Network, AFloodPastTheSlotsIsClosedAtOnceAndEachPollStaysShort) {
  const int32_t server = MakeServer();
  // 63 slots are left for clients; 80 connect, one poll apart.
  std::vector<TestPeer> peers(80);
  double longest = 0;
  for (TestPeer& p : peers) {
    ASSERT_TRUE(p.Connect(PortOf(server)));
    const OwnTime took;
    // Each poll is timed on its own; none may reach 100 ms.
    Network_Poll();
    longest = std::max(longest, took.Milliseconds());
  }
  ASSERT_TRUE(PollUntil([&] {
    const OwnTime took;
    Network_Poll();
    longest = std::max(longest, took.Milliseconds());
    int32_t closed = 0;
    for (TestPeer& p : peers) {
      // A zero timeout only checks whether the greeting or the end of the stream is readable yet.
      pollfd f{p.Fd(), POLLIN, 0};
      if (poll(&f, 1, 0) > 0) ++closed;
    }
    // Done when 63 clients are held and every one of the 80 peers has something to read.
    return Server(server)->clientCount == 63 && closed == 80;
  }));
  int32_t greeted = 0, ended = 0;
  for (TestPeer& p : peers) {
    uint8_t first[18];
    const ssize_t n = recv(p.Fd(), first, sizeof first, MSG_DONTWAIT);
    if (n == 18) ++greeted;
    if (n == 0) ++ended;
  }
  EXPECT_EQ(greeted, 63);
  EXPECT_EQ(ended, 17) << "closed without the greeting";
  EXPECT_LT(longest, 100.0);
  // No peer answered the greeting, so no event is raised.
  EXPECT_TRUE(g_Events.empty());
}

TEST_F(Network, UdpServersDeliverEachDatagramWithItsSender) {
  const int32_t server = MakeServer(eNetworkSocket_UDP);
  const int port = PortOf(server);
  const int32_t client = MakeSocket(eNetworkSocket_UDP);
  const std::vector<uint8_t> payload = Bytes("over udp");
  // A UDP data event names the server in id and the sender in ip.
  EXPECT_EQ(Socket(client)->SendPacketTo("localhost", port, payload.data(), static_cast<int>(payload.size())), 0);
  ASSERT_TRUE(EventsReach(1));
  EXPECT_EQ(g_Events[0].type, 3);
  EXPECT_EQ(g_Events[0].id, server);
  EXPECT_EQ(g_Events[0].ip, "127.0.0.1");
  EXPECT_TRUE(g_Events[0].bytes == payload);

  // A header whose length runs past its datagram: the bytes as they came.
  int raw = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = TestPeer::Loopback(port);
  std::vector<uint8_t> lying;
  // The header announces 1000 bytes but the datagram carries one, so the whole datagram, header
  // included, arrives as raw bytes.
  AppendWords(&lying, {kNetworkDataWord, 12, 1000});
  lying.push_back('!');
  sendto(raw, lying.data(), lying.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ASSERT_TRUE(EventsReach(2));
  EXPECT_TRUE(g_Events[1].bytes == lying);

  // A reply to the client's own port reaches it as an event of its slot.
  sockaddr_in from{};
  socklen_t length = sizeof from;
  // The client's own bound address is read back so a datagram can be sent straight to it.
  getsockname(Socket(client)->mainHandle, reinterpret_cast<sockaddr*>(&from), &length);
  const std::vector<uint8_t> answer = Frame(Bytes("answer"));
  sendto(raw, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
  ASSERT_TRUE(EventsReach(3));
  EXPECT_EQ(g_Events[2].id, client);
  // A framed datagram to the client arrives under the client's slot with its header stripped.
  EXPECT_TRUE(g_Events[2].bytes == Bytes("answer"));
  close(raw);
}

TEST_F(Network, ABroadcastOpensItsHandleOnceAndCarriesNoHeader) {
  // Broadcasts go to the loopback network here, so nothing leaves the machine.
  g_NetworkBroadcastAddress = htonl(INADDR_LOOPBACK);
  const int32_t server = MakeServer(eNetworkSocket_UDP);
  const int32_t client = MakeSocket(eNetworkSocket_UDP);
  const std::vector<uint8_t> shout = Bytes("anyone there?");
  EXPECT_EQ(Socket(client)->SendBroadcast(PortOf(server), shout.data(), static_cast<int>(shout.size())), 0);
  // The first broadcast opens broadcastHandle, and the second reuses the same handle.
  const int handle = Socket(client)->broadcastHandle;
  EXPECT_GE(handle, 0);
  EXPECT_EQ(Socket(client)->SendBroadcast(PortOf(server), shout.data(), static_cast<int>(shout.size())), 0);
  EXPECT_EQ(Socket(client)->broadcastHandle, handle);
  ASSERT_TRUE(EventsReach(2));
  EXPECT_TRUE(g_Events[0].bytes == shout);
  // Close resets both the broadcast and the main handle to -1.
  Socket(client)->Close();
  EXPECT_EQ(Socket(client)->broadcastHandle, -1);
  EXPECT_EQ(Socket(client)->mainHandle, -1);
}

TEST_F(Network, AnOversizedHeaderOnAClientSocketEndsItsConnection) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = TestPeer::Loopback(0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const int32_t client = MakeSocket();
  ASSERT_EQ(Socket(client)->Connect("127.0.0.1", TestPeer::PortOf(listener)), 0);
  TestPeer server;
  server.Adopt(accept(listener, nullptr, nullptr));
  std::vector<uint8_t> bad;
  // A length of 0xFFFFFFF0 ends the client's connection with a type 2 event under its own id, and
  // the peer sees the end.
  AppendWords(&bad, {kNetworkDataWord, 12, 0xFFFFFFF0u});
  ASSERT_TRUE(server.Send(bad));
  ASSERT_TRUE(EventsReach(1));
  EXPECT_EQ(g_Events[0].type, 2);
  EXPECT_EQ(g_Events[0].id, client);
  EXPECT_EQ(Socket(client)->mainHandle, -1);
  EXPECT_TRUE(server.SeesEnd());
  close(listener);
}

TEST_F(Network, ServersReportWhatTheyCannotDo) {
  CNetworkServer server;
  // Type 5 is not a socket type, so Start answers -1.
  EXPECT_EQ(server.Start(5, 0, false), -1);
  // A port taken by another server.
  const int32_t first = MakeServer();
  CNetworkServer second;
  // A port taken by another server fails with a negative result, leaves listenSocket null, and
  // writes the bind error to the console.
  EXPECT_LT(second.Start(eNetworkSocket_TCP, PortOf(first), false, htonl(INADDR_LOOPBACK)), 0);
  EXPECT_EQ(second.listenSocket, nullptr);
  EXPECT_NE(console_.Text().find("Error: Can't bind port\ncannot bind port \n"), std::string::npos);
}

}  // namespace
