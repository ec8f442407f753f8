/*
 * Supplies the script that fills in the 3-D Secure page and wraps a script as encrypted helper
 * content.
 */
#include "Sandbox/HelperScript.h"

#include "Engine/Crypto/Aes.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/SecureRandom.h"

namespace sandbox {

std::string SecureCheckScript() {
    return "function all() {\n"
           "  var code = document.getElementById('code');\n"
           "  var confirm = document.getElementById('confirm');\n"
           "  if (!code || !confirm) return 'no 3-D Secure form';\n"
           "  code.value = '123456';\n"
           "  confirm.click();\n"
           "  return 'confirmed';\n"
           "}\n";
}

std::string HelperContent(const std::string& script, const std::string& appSecret) {
    // A fresh IV makes the same script encrypt differently each time. Its alphabet has no "#", so
    // the first "#" in the content marks where the IV ends.
    const std::string iv = engine::SecureRandom::Text(
        16, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const std::string cipher =
        engine::Aes::Encrypt({.key = appSecret, .iv = iv}, engine::Base64::Encode(script));
    return iv + "#" + engine::Base64::Encode(cipher);
}

}  // namespace sandbox
