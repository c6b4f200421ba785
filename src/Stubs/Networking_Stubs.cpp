// Stand-ins for the network layer and the HTTP client until they are built.
#include "Networking/Networking_Services.h"

void InitNetworkingFunctions() {}  // stand-in until the network layer is built
void Network_Poll() {}             // stand-in until the network layer is built
void Network_Shutdown() {}         // stand-in until the network layer is built
void HttpPoll() {}                 // stand-in until the HTTP client is built
void HttpShutdown() {}             // stand-in until the HTTP client is built
