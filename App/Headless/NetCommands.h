#pragma once

class ScriptRunner;

// The script commands of the backend clients: `send CLASS [ARG...]` builds a request of either
// catalogue by class name and prints its reply, `settle [S]` runs frames until nothing
// network-bound is under way (web views included).
void AddNetCommands(ScriptRunner& runner);
