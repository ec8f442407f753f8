#pragma once

#include "Net/Api/ResponseParser.h"
#include "Net/RequestRegistry.h"

// The game-backend catalogue as a whole: which record each path's reply is read as, and the
// request classes a script may send by name.
struct ApiCatalogue {
    // One entry per path whose reply a caller reads; ResponseParser keeps it from first use on.
    static ResponseParser::Table Parsers();
    // Adds the request classes of this catalogue to the script registry's table.
    static void AddRequests(RequestRegistry::Table& table);
};
