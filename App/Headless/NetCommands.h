#pragma once

class ScriptRunner;

// The script commands of the backend clients: `send CLASS [ARG...]` builds a request of either
// catalogue by class name and prints its reply, `settle [S]` runs frames until nothing
// network-bound is under way.
void AddNetCommands(ScriptRunner& runner);
