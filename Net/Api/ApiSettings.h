#pragma once

#include <string>

// The deployment settings the game-backend client reads, from the payment configuration. Empty
// (and encryption off) while no configuration exists.
struct ApiSettings {
    static std::string BaseUrl();
    static std::string AuthKey();
    static bool IsOpenMessageEncrypt();
    static std::string MessageEncryptKey();
};
