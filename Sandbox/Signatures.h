#pragma once

#include <string>

#include "Sandbox/Wire.h"

namespace sandbox {

// The signatures the two services expect, recomputed from what arrived. The "signature"
// parameter itself never takes part.

// Game backend: "k=v" pairs sorted by key and joined by "&" ("file" left out), then the key;
// lower-case hex SHA-1. In a query, values of keys naming a picture travel with "&" as "%26"
// and are signed that way.
std::string BackendSignature(const Params& params, const std::string& authKey, bool isGet);
// The encrypted envelope: "encrypted=E&timestamp=T" then the key; lower-case hex SHA-1.
std::string EnvelopeSignature(const std::string& encrypted, const std::string& timestamp,
                              const std::string& authKey);
// Pay center: Base64(key) Base64(value) "&" for every pair sorted by key, then the secret;
// lower-case hex MD5.
std::string PayCenterSignature(const Params& params, const std::string& appSecret);

// Compares two signatures in time that does not depend on where they differ.
bool SameSignature(const std::string& expected, const std::string& received);

}  // namespace sandbox
