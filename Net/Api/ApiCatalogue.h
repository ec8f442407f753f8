#pragma once

// The game-backend catalogue as a whole: which record each path's reply is read as, and the
// request classes a script may send by name.
struct ApiCatalogue {
    // One parser entry per path whose reply a caller reads (done when the transport starts).
    static void RegisterParsers();
    // The request classes of this catalogue in the script registry.
    static void RegisterRequests();
};
