#pragma once

namespace sandbox {

// The server's own end of a loopback connection, found by its two ports; -1 when there is none.
int FindConnection(int localPort, int remotePort);
// Ends the connection with a reset at once, as a crashed peer would, without closing the
// descriptor under the server that still holds it.
void ResetConnection(int localPort, int remotePort);
// Shuts every accepted connection of the server on this port, so idle kept-alive connections
// do not hold up its stop.
void ShutdownConnections(int localPort);

}  // namespace sandbox
