#pragma once

namespace httplib {
class Server;
}

namespace sandbox {

class FaultList;
class OrderStore;

// The hooks tests drive the sandbox by, loopback callers only: POST /_sandbox/faults adds fault
// rules (one per line, or a JSON array of them), GET lists them, DELETE clears them;
// GET /_sandbox/orders lists the orders as JSON.
void AddTestHooks(httplib::Server& server, FaultList& faults, OrderStore& orders);

}  // namespace sandbox
