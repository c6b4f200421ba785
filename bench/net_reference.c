/* The reference of bench_net: the exchange of framed packets over loopback
 * in plain C, one thread per process, handles watched with poll().  Received
 * bytes are collected per connection and split into packets as the runtime
 * does; each packet goes out again with one sendmsg() of header and payload.
 * Built into bench_net (which runs it beside the built-ins) and on its own
 * as bench_net_reference:
 *
 *   bench_net_reference [--payload N] [--clients N] [--window N] [--seconds S]
 */
#define _GNU_SOURCE
#include "net_reference.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Echoes length-framed packets over loopback TCP between two processes of one thread each, using
   only sockets and poll(). net_ref_listen opens the listener before the fork; net_ref_server then
   accepts the connections and echoes every whole packet back, while net_ref_client keeps a window
   of packets in flight per connection and answers each echo with a new packet until its deadline.
   Each conn holds a growable receive buffer: read_some appends to it, and walk consumes the whole
   packets and keeps any partial tail. The server sums the thread processor time of each poll
   round, so time spent waiting is left out. */
struct conn {
  int fd;
  unsigned char* buf;
  size_t size, cap;
  int outstanding;
};

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The processor time of this thread: what a round costs the server. */
static double thread_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Reads a little-endian word, so the bytes 0C 00 00 00 give 12. */
static uint32_t word_at(const unsigned char* b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

/* Writes three words little-endian, back to back, into 12 bytes. */
static void put_words(unsigned char* out, uint32_t a, uint32_t b, uint32_t c) {
  uint32_t w[3] = {a, b, c};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = (unsigned char)(w[i] >> (8 * k));
}

static int send_packet(int fd, const unsigned char* payload, uint32_t size) {
  unsigned char header[12];
  /* The header holds the data word, the header length 12 and the payload size; walk only accepts a
     packet whose first two words match. */
  put_words(header, NET_REF_DATA_WORD, 12, size);
  struct iovec parts[2] = {{header, 12}, {(void*)payload, size}};
  struct msghdr m;
  memset(&m, 0, sizeof m);
  m.msg_iov = parts;
  m.msg_iovlen = 2;
  /* MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE; every
     caller ignores the result. */
  return (int)sendmsg(fd, &m, MSG_NOSIGNAL);
}

/* Reads what waits (at most 1 MiB a round, as the runtime's poll); 0 when
 * the peer closed. */
static int read_some(struct conn* c) {
  size_t got = 0;
  while (got < 1024 * 1024) {
    /* Keeps room for a full 64 KiB recv: capacity goes 0 → 65536 → 196608 as the space left drops
       below 65536. */
    if (c->cap - c->size < 65536) {
      c->cap = c->cap * 2 + 65536;
      c->buf = realloc(c->buf, c->cap);
    }
    ssize_t n = recv(c->fd, c->buf + c->size, 65536, MSG_DONTWAIT);
    if (n > 0) {
      c->size += (size_t)n;
      got += (size_t)n;
      /* A short read means the socket is drained for now, so the round ends early. */
      if (n < 65536) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    /* A zero return is end of stream; any other error also ends here. If bytes were already read
       this round it still returns 1, so those bytes are walked first and the close is seen on the
       next round. */
    return got > 0 ? 1 : 0;
  }
  return 1;
}

/* Calls on_packet for every whole packet collected, keeping a partial one. */
static void walk(struct conn* c, void (*on_packet)(struct conn*, const unsigned char*, uint32_t, void*), void* data) {
  size_t at = 0;
  /* For 64-byte payloads each packet takes 76 bytes; with 100 bytes collected, one packet is
     handed on and 24 bytes wait for more. */
  while (c->size - at >= 12 && word_at(c->buf + at) == NET_REF_DATA_WORD && word_at(c->buf + at + 4) == 12) {
    uint32_t length = word_at(c->buf + at + 8);
    if (c->size - at - 12 < length) break;
    on_packet(c, c->buf + at + 12, length, data);
    at += 12 + length;
  }
  /* Moves the partial tail to the front so the next read appends right after it. */
  memmove(c->buf, c->buf + at, c->size - at);
  c->size -= at;
}

int net_ref_listen(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  /* The same options as the runtime's: its servers' connections send at
   * once (no-delay, taken over from the listening socket), its clients'
   * keep the system's defaults. */
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  /* The port is 0 after the memset, so the system picks one, and getsockname reads it back. */
  if (bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, (struct sockaddr*)&a, &length) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

struct server_state {
  long long packets, bytes;
  double first, last;
};

static void echo_packet(struct conn* c, const unsigned char* payload, uint32_t size, void* data) {
  struct server_state* s = data;
  double t = now_seconds();
  if (s->packets == 0) s->first = t;
  s->last = t;
  s->packets += 1;
  s->bytes += size;
  send_packet(c->fd, payload, size);
}

void net_ref_server(int listen_fd, int clients, struct net_ref_figures* out) {
  struct conn* conns = calloc((size_t)clients, sizeof *conns);
  struct pollfd* fds = calloc((size_t)clients, sizeof *fds);
  /* Blocks until exactly `clients` connections have arrived, before the first poll. */
  for (int i = 0; i < clients; ++i) conns[i].fd = accept4(listen_fd, NULL, NULL, SOCK_CLOEXEC);
  struct server_state state = {0, 0, 0, 0};
  int open = clients;
  double total = 0, longest = 0;
  long long rounds = 0;
  while (open > 0) {
    for (int i = 0; i < clients; ++i) {
      fds[i].fd = conns[i].fd;
      fds[i].events = POLLIN;
      fds[i].revents = 0;
    }
    /* Timeouts and errors are not timed, so idle waiting never counts as a round. */
    if (poll(fds, (nfds_t)clients, 1000) <= 0) continue;
    double start = thread_seconds();
    for (int i = 0; i < clients; ++i) {
      /* A closed connection keeps fd -1, which poll ignores, so its revents stays 0. */
      if (conns[i].fd < 0 || fds[i].revents == 0) continue;
      if (!read_some(&conns[i])) {
        close(conns[i].fd);
        conns[i].fd = -1;
        --open;
        continue;
      }
      walk(&conns[i], echo_packet, &state);
    }
    double spent = (thread_seconds() - start) * 1e3;
    total += spent;
    if (spent > longest) longest = spent;
    ++rounds;
  }
  for (int i = 0; i < clients; ++i) free(conns[i].buf);
  free(conns);
  free(fds);
  out->packets = state.packets;
  out->bytes = state.bytes;
  /* The span runs from the first echoed packet to the last, so connecting and the final drain are
     left out. */
  out->seconds = state.last - state.first;
  out->poll_ms_mean = rounds > 0 ? total / (double)rounds : 0;
  out->poll_ms_max = longest;
  out->rounds = rounds;
}

struct client_state {
  const unsigned char* payload;
  uint32_t size;
  double deadline;
  long long echoes;
};

static void count_echo(struct conn* c, const unsigned char* payload, uint32_t size, void* data) {
  struct client_state* s = data;
  (void)payload;
  (void)size;
  s->echoes += 1;
  /* Each echo frees one slot of the window; after the deadline no new packet is sent, so
     outstanding falls to zero. */
  c->outstanding -= 1;
  if (now_seconds() < s->deadline) {
    send_packet(c->fd, s->payload, s->size);
    c->outstanding += 1;
  }
}

long long net_ref_client(int port, int clients, int payload, int window, double seconds) {
  struct conn* conns = calloc((size_t)clients, sizeof *conns);
  struct pollfd* fds = calloc((size_t)clients, sizeof *fds);
  unsigned char* bytes = calloc(1, (size_t)payload + 1);
  for (int i = 0; i < payload; ++i) bytes[i] = (unsigned char)i;
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)port);
  for (int i = 0; i < clients; ++i) {
    conns[i].fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(conns[i].fd, (struct sockaddr*)&a, sizeof a) != 0) return -1;
  }
  struct client_state state = {bytes, (uint32_t)payload, now_seconds() + seconds, 0};
  for (int i = 0; i < clients; ++i)
    for (int k = 0; k < window; ++k) {
      send_packet(conns[i].fd, bytes, (uint32_t)payload);
      conns[i].outstanding += 1;
    }
  for (;;) {
    int waiting = 0;
    for (int i = 0; i < clients; ++i) waiting += conns[i].outstanding;
    /* The run ends only when every connection's window has fully drained. */
    if (waiting == 0) break;
    for (int i = 0; i < clients; ++i) {
      fds[i].fd = conns[i].fd;
      fds[i].events = POLLIN;
      fds[i].revents = 0;
    }
    if (poll(fds, (nfds_t)clients, 1000) <= 0) continue;
    for (int i = 0; i < clients; ++i) {
      if (fds[i].revents == 0) continue;
      /* A peer that closes while echoes are still awaited makes the whole run fail with -1. */
      if (!read_some(&conns[i])) return -1;
      walk(&conns[i], count_echo, &state);
    }
  }
  for (int i = 0; i < clients; ++i) {
    close(conns[i].fd);
    free(conns[i].buf);
  }
  free(conns);
  free(fds);
  free(bytes);
  /* The count of echoes received; main treats any count above zero as success. */
  return state.echoes;
}

#ifdef NET_REFERENCE_MAIN
int main(int argc, char** argv) {
  int payload = 64, clients = 32, window = 4;
  double seconds = 2;
  /* Options are read in flag-value pairs, so an unknown flag also skips the word after it. */
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--payload") == 0) payload = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--clients") == 0) clients = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--window") == 0) window = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--seconds") == 0) seconds = atof(argv[i + 1]);
  }
  int port = 0;
  int listener = net_ref_listen(&port);
  if (listener < 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    /* The child drops its copy of the listener; only the parent accepts on it. */
    close(listener);
    _exit(net_ref_client(port, clients, payload, window, seconds) > 0 ? 0 : 1);
  }
  struct net_ref_figures f;
  net_ref_server(listener, clients, &f);
  waitpid(child, NULL, 0);
  printf("%d connections, %d-byte packets, window %d: %.0f packets/s, %.1f MB/s, %.4f ms per poll round\n", clients,
         payload, window, f.seconds > 0 ? (double)f.packets / f.seconds : 0,
         f.seconds > 0 ? (double)f.bytes / f.seconds / 1e6 : 0, f.poll_ms_mean);
  return 0;
}
#endif
