/* The reference side of bench_net: the same exchange as the network
 * built-ins make, written plainly in C over poll(), with the same framing
 * (a 12-byte header: the data word, 12, the payload length). */
#ifndef BRICKLOOM_BENCH_NET_REFERENCE_H
#define BRICKLOOM_BENCH_NET_REFERENCE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The data word of the framing, the same as the runtime's. */
#define NET_REF_DATA_WORD 0xE8D1B7FAu

struct net_ref_figures {
  long long packets;    /* packets the server received (and echoed) */
  long long bytes;      /* their payload bytes */
  double seconds;       /* from the first packet to the last */
  double poll_ms_mean;  /* time per round of the server's poll loop, waiting excluded */
  double poll_ms_max;
  long long rounds;
};

/* A listening socket on 127.0.0.1 at a port the system picks. */
int net_ref_listen(int* port);
/* Accepts `clients` connections and echoes every framed packet to the
 * connection it came from until all of them have closed. */
void net_ref_server(int listen_fd, int clients, struct net_ref_figures* out);
/* Opens `clients` connections to 127.0.0.1:port; each keeps `window`
 * packets of `payload` bytes in flight, sending a new one for every echo,
 * for `seconds`; then waits for the echoes still on their way and closes.
 * Answers the echoes received. */
long long net_ref_client(int port, int clients, int payload, int window, double seconds);

#ifdef __cplusplus
}
#endif

#endif
