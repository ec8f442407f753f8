#pragma once

#include <string>

namespace sandbox {

// The script the card checkout runs on the 3-D Secure page: it defines all(), which types the
// code into the page and presses its button.
std::string SecureCheckScript();

// A helper's content as the card checkout deciphers it: a 16-character IV, "#", and the Base64
// of the AES-CBC (PKCS#7, key = the app secret) of the Base64 text of the script. The web view
// decodes the script once more itself, hence the inner Base64.
std::string HelperContent(const std::string& script, const std::string& appSecret);

}  // namespace sandbox
