#pragma once

#include "Net/RequestRegistry.h"

// The pay-center catalogue as a whole: the request classes a script may send by name.
struct PayCenterCatalogue {
    // Adds the request classes of this catalogue to the script registry's table.
    static void AddRequests(RequestRegistry::Table& table);
};
