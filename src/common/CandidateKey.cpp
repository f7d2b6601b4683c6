/*
 * Derives one candidate's database key and puts it on a freshly unpacked template. The template is
 * opened with its own password first, since a database can be rekeyed only once it is open under
 * its old key.
 */
#include "common/CandidateKey.h"

#include "common/Settings.h"
#include "platform/db/Database.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace quarnel {

// The length 27 takes in the literal's closing zero byte, which parts the 26-character label from
// zkh.
std::string CandidateDatabaseKey(const std::string& secret, const std::string& zkh) {
    // The label keeps this key apart from any other use of the same secret.
    const std::string message = std::string("quarnel candidate database", 27) + zkh;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &size))
        throw std::runtime_error("the candidate database key cannot be derived");
    static const char kHex[] = "0123456789abcdef";
    std::string key;
    for (unsigned int i = 0; i < size; ++i) {
        key += kHex[mac[i] >> 4];
        key += kHex[mac[i] & 0xF];
    }
    return key;
}

void KeyCandidateDatabase(const Settings& s, const std::string& ksPath) {
    db::Connection t;
    t.SetConnectionText(s.CandidateTemplateConnectionText(ksPath));
    t.Connect();
    // Taken from the connection text itself, so the new key is exactly the password that text
    // carries.
    const std::string key = db::ConnectionParams::Parse(s.CandidateConnectionText(ksPath)).Password;
    t.Execute("pragma rekey = '" + key + "'");  // hex digits only
    t.Disconnect();
}

}  // namespace quarnel
