// Entry points of the network layer and the HTTP client that the step,
// start-up and shutdown call.
#pragma once

// Registers the network_* built-ins.
void InitNetworkingFunctions();
// Per-step network poll; traffic arrives as asynchronous events.
void Network_Poll();
// Closes and deletes every socket and server.
void Network_Shutdown();
// Polls the HTTP transfer once per step.
void HttpPoll();
// Ends the HTTP layer at exit (nothing when it never started).
void HttpShutdown();
