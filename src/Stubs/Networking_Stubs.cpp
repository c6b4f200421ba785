// Stand-ins for the network layer until it is built.
#include "Networking/Networking_Services.h"

void InitNetworkingFunctions() {}  // stand-in until the network layer is built
void Network_Poll() {}             // stand-in until the network layer is built
void Network_Shutdown() {}         // stand-in until the network layer is built
