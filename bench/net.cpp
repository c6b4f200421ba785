// Times the exchange of framed packets over loopback through the network
// built-ins: one server game and 32 client connections, packets of 64 bytes
// and of 16 KiB.  The server creates its server with network_create_server
// and, in each data event, reads async_load with ds_map_find_value and
// echoes the packet with network_send_packet from the buffer it was given;
// the clients (a second process, also through the built-ins) each keep a
// window of packets in flight, sending a new one for every echo.  Event
// code is native here (the built-ins are called through the function table
// as the virtual machine calls them), so the figures are those of the
// network layer, not of the scripting language.
//
//   bench_net [--seconds S] [--window N] [--repeat N] [--payload N] [--paced]
//
// For each size it prints the packets the server received per second and
// their bytes per second, and the time of the server's network poll per
// step (processor time of the server's thread, waiting excluded), beside the
// same exchange in plain C over poll() (net_reference.c, the physical limit
// of this machine's loopback), with the ratio of the packet rates.  Both
// sides wait in poll() for bytes between steps, so neither takes the
// processor from the other when the run is pinned to one (taskset -c N).  --paced also runs the server game at 60 steps a second,
// as a game does, and prints its poll time per step with 32 busy
// connections.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Code/Code_Function.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Data_Structures.h"
#include "Networking/Network_Server.h"
#include "Networking/Networking_Services.h"
#include "Platform/Console.h"
#include "Run/Run_Async.h"
#include "Support/Support_Buffer.h"
#include "net_reference.h"

namespace {

constexpr int kClients = 32;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of this thread, in seconds: what the poll costs the
// game, without the time the other process (on the same processor when
// pinned) runs while the poll's sends wake it.
double ThreadTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A built-in through the function table, as the virtual machine calls it.
FunctionHandler Handler(const char* name) {
  int32_t id = -1;
  FunctionHandler handler = nullptr;
  if (Code_Function_Find(name, &id)) Code_Function_Get(id, nullptr, &handler, nullptr);
  if (handler == nullptr) {
    std::fprintf(stderr, "no built-in %s\n", name);
    std::exit(1);
  }
  return handler;
}

struct Builtins {
  FunctionHandler createServer, createSocket, connect, sendPacket, destroy, findValue, bufferCreate;
};
Builtins g_B;

CValue Call(FunctionHandler handler, std::initializer_list<CValue> arguments) {
  std::vector<CValue> args(arguments);
  CValue result;
  handler(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
  return result;
}
CValue Key(const char* text) {
  CValue v;
  v.SetString(text);
  return v;
}
double MapValue(const char* key) { return Call(g_B.findValue, {CValue(static_cast<double>(g_AsyncLoad)), Key(key)}).val; }

void StartBuiltins(void (*onEvent)()) {
  Code_Function_Free();
  InitDSFunctions();
  InitBuffersFunctions();
  InitNetworkingFunctions();
  static void (*handler)() = nullptr;
  handler = onEvent;
  g_NetworkDispatchEvent = [](int32_t map) {
    g_AsyncLoad = map;
    handler();
    g_AsyncLoad = -1;
  };
  g_B = {Handler("network_create_server"), Handler("network_create_socket"), Handler("network_connect"),
         Handler("network_send_packet"), Handler("network_destroy"), Handler("ds_map_find_value"),
         Handler("buffer_create")};
}

// The port of a server slot's listening socket.
int PortOf(int32_t slot) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  getsockname(g_NetworkSlots[slot].server->listenSocket->mainHandle, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.sin_port);
}

// Sleeps in poll() until one of the game's network handles has something.
void WaitForBytes(int milliseconds) {
  std::vector<pollfd> handles;
  for (const NetworkSlot& slot : g_NetworkSlots) {
    if (!slot.inUse) continue;
    if (slot.server != nullptr) slot.server->AppendPollHandles(&handles);
    if (slot.socket != nullptr && slot.socket->server == nullptr && slot.socket->mainHandle >= 0)
      handles.push_back(pollfd{slot.socket->mainHandle, POLLIN, 0});
  }
  poll(handles.data(), handles.size(), milliseconds);
}

// --- The server game -------------------------------------------------------

struct ServerFigures {
  int64_t packets = 0, bytes = 0;
  double first = 0, last = 0;
  double pollTotal = 0, pollLongest = 0;
  int64_t steps = 0;
  int connected = 0, disconnected = 0;
};
ServerFigures g_Server;

void ServerEvent() {
  const double type = MapValue("type");
  if (type == 1) {
    ++g_Server.connected;
  } else if (type == 2) {
    ++g_Server.disconnected;
  } else if (type == 3) {
    const double id = MapValue("id"), buffer = MapValue("buffer"), size = MapValue("size");
    Call(g_B.sendPacket, {CValue(id), CValue(buffer), CValue(size)});
    const double t = Now();
    if (g_Server.packets == 0) g_Server.first = t;
    g_Server.last = t;
    ++g_Server.packets;
    g_Server.bytes += static_cast<int64_t>(size);
  }
}

// Runs server steps until every client has come and gone: each step polls
// the network once (that is what is timed); between steps the game waits
// for bytes, or, paced, for its next step at 60 a second.
ServerFigures RunServer(bool paced) {
  g_Server = ServerFigures{};
  double next = Now();
  while (g_Server.disconnected < kClients) {
    if (paced) {
      next += 1.0 / 60.0;
      const double wait = next - Now();
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    } else {
      WaitForBytes(1000);
    }
    const double start = ThreadTime();
    Network_Poll();
    const double ms = (ThreadTime() - start) * 1e3;
    // Steps before the first packet (the connects) are not the exchange.
    if (g_Server.packets == 0) continue;
    g_Server.pollTotal += ms;
    g_Server.pollLongest = std::max(g_Server.pollLongest, ms);
    ++g_Server.steps;
  }
  return g_Server;
}

// --- The client game -------------------------------------------------------

struct ClientState {
  double deadline = 0;
  double size = 0;
  double buffer = -1;
  int64_t echoes = 0;
  int outstanding[kNetworkSlotCount] = {};
};
ClientState g_Client;

void ClientEvent() {
  if (MapValue("type") != 3) return;
  const int id = static_cast<int>(MapValue("id"));
  ++g_Client.echoes;
  --g_Client.outstanding[id];
  if (Now() < g_Client.deadline) {
    Call(g_B.sendPacket, {CValue(static_cast<double>(id)), CValue(g_Client.buffer), CValue(g_Client.size)});
    ++g_Client.outstanding[id];
  }
}

// The client side, in its own process: 32 connections through the
// built-ins, each with `window` packets in flight for `seconds`.
int RunClients(int port, int payload, int window, double seconds) {
  // The server's slots came along with the fork: their handles are closed
  // here without a shutdown, which would end the parent's listening too.
  for (NetworkSlot& slot : g_NetworkSlots) {
    if (slot.server != nullptr && slot.server->listenSocket != nullptr) {
      close(slot.server->listenSocket->mainHandle);
      slot.server->listenSocket->mainHandle = -1;
    }
    slot = NetworkSlot{};
  }
  StartBuiltins(ClientEvent);
  g_Client = ClientState{};
  g_Client.size = payload;
  g_Client.buffer = Call(g_B.bufferCreate, {CValue(static_cast<double>(payload)), CValue(0.0), CValue(1.0)}).val;
  IBuffer* bytes = Buffer_Get(static_cast<int32_t>(g_Client.buffer));
  for (int i = 0; i < payload; ++i) bytes->data[i] = static_cast<uint8_t>(i);
  std::vector<double> sockets;
  for (int i = 0; i < kClients; ++i) {
    const double socket = Call(g_B.createSocket, {CValue(0.0)}).val;
    if (Call(g_B.connect, {CValue(socket), Key("127.0.0.1"), CValue(static_cast<double>(port))}).val != 0) return 1;
    sockets.push_back(socket);
  }
  g_Client.deadline = Now() + seconds;
  for (double socket : sockets) {
    for (int k = 0; k < window; ++k)
      Call(g_B.sendPacket, {CValue(socket), CValue(g_Client.buffer), CValue(static_cast<double>(payload))});
    g_Client.outstanding[static_cast<int>(socket)] = window;
  }
  for (;;) {
    int waiting = 0;
    for (int n : g_Client.outstanding) waiting += n;
    if (waiting == 0) break;
    WaitForBytes(1000);
    Network_Poll();
  }
  for (double socket : sockets) Call(g_B.destroy, {CValue(socket)});
  return 0;
}

struct Figures {
  double packetsPerSecond = 0, bytesPerSecond = 0, pollMean = 0, pollMax = 0, packetsPerStep = 0;
};

Figures Builtins(int payload, int window, double seconds, bool paced) {
  // The console lines of the connections are not wanted here.
  std::string quiet;
  Console_SetCapture(&quiet);
  StartBuiltins(ServerEvent);
  const double server = Call(g_B.createServer, {CValue(0.0), CValue(0.0), CValue(64.0)}).val;
  const int port = PortOf(static_cast<int32_t>(server));
  const pid_t child = fork();
  if (child == 0) _exit(RunClients(port, payload, window, seconds));
  const ServerFigures s = RunServer(paced);
  int status = 0;
  waitpid(child, &status, 0);
  Call(g_B.destroy, {CValue(server)});
  Console_SetCapture(nullptr);
  Figures f;
  const double span = s.last - s.first;
  if (span > 0) {
    f.packetsPerSecond = static_cast<double>(s.packets) / span;
    f.bytesPerSecond = static_cast<double>(s.bytes) / span;
  }
  f.pollMean = s.steps > 0 ? s.pollTotal / static_cast<double>(s.steps) : 0;
  f.pollMax = s.pollLongest;
  f.packetsPerStep = s.steps > 0 ? static_cast<double>(s.packets) / static_cast<double>(s.steps) : 0;
  return f;
}

Figures Reference(int payload, int window, double seconds) {
  int port = 0;
  const int listener = net_ref_listen(&port);
  if (listener < 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(listener);
    _exit(net_ref_client(port, kClients, payload, window, seconds) > 0 ? 0 : 1);
  }
  net_ref_figures r{};
  net_ref_server(listener, kClients, &r);
  close(listener);
  waitpid(child, nullptr, 0);
  Figures f;
  if (r.seconds > 0) {
    f.packetsPerSecond = static_cast<double>(r.packets) / r.seconds;
    f.bytesPerSecond = static_cast<double>(r.bytes) / r.seconds;
  }
  f.pollMean = r.poll_ms_mean;
  f.pollMax = r.poll_ms_max;
  return f;
}

Figures Best(const std::vector<Figures>& runs) {
  Figures best;
  for (const Figures& f : runs)
    if (f.packetsPerSecond > best.packetsPerSecond) best = f;
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  int window = 4, repeat = 3;
  bool paced = false;
  std::vector<int> payloads = {64, 16384};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    if (arg == "--window" && i + 1 < argc) window = std::max(1, std::atoi(argv[++i]));
    if (arg == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    if (arg == "--paced") paced = true;
    if (arg == "--payload" && i + 1 < argc) payloads = {std::max(1, std::atoi(argv[++i]))};
  }
  std::printf("%d connections over loopback, %d packets in flight each, %.1f s a run, best of %d\n", kClients,
              window, seconds, repeat);
  std::printf("%-34s %14s %12s %14s %14s\n", "", "packets/s", "MB/s", "poll ms/step", "longest ms");
  for (int payload : payloads) {
    std::vector<Figures> ours, reference;
    for (int r = 0; r < repeat; ++r) {
      reference.push_back(Reference(payload, window, seconds));
      ours.push_back(Builtins(payload, window, seconds, false));
    }
    const Figures o = Best(ours), c = Best(reference);
    char label[64];
    std::snprintf(label, sizeof label, "%d-byte packets, built-ins", payload);
    std::printf("%-34s %14.0f %12.1f %14.4f %14.4f\n", label, o.packetsPerSecond, o.bytesPerSecond / 1e6, o.pollMean,
                o.pollMax);
    std::snprintf(label, sizeof label, "%d-byte packets, plain C", payload);
    std::printf("%-34s %14.0f %12.1f %14.4f %14.4f   ratio %.2f\n", label, c.packetsPerSecond, c.bytesPerSecond / 1e6,
                c.pollMean, c.pollMax, c.packetsPerSecond > 0 ? o.packetsPerSecond / c.packetsPerSecond : 0);
  }
  if (paced) {
    std::printf("\nthe server game at 60 steps a second\n");
    for (int payload : payloads) {
      const Figures p = Builtins(payload, window, seconds, true);
      std::printf("%-34s %14.0f %12.1f %14.4f %14.4f   %.0f packets a step\n",
                  (std::to_string(payload) + "-byte packets, paced").c_str(), p.packetsPerSecond,
                  p.bytesPerSecond / 1e6, p.pollMean, p.pollMax, p.packetsPerStep);
    }
  }
  return 0;
}
