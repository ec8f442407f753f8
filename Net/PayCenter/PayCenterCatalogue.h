#pragma once

// The pay-center catalogue as a whole: the request classes a script may send by name.
struct PayCenterCatalogue {
    static void RegisterRequests();
};
