/*
 * Checks an Ed25519 signature over a whole message with OpenSSL.
 */
#include "platform/signature.h"

#include "base/c_handle.h"

#include <openssl/evp.h>

namespace tolvane {

bool VerifyEd25519(ByteSpan publicKey, ByteSpan message, ByteSpan signature)
{
    const CHandle<EVP_PKEY, EVP_PKEY_free> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    const CHandle<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing. Only 1 means success; OpenSSL can
    // also report errors as negative values, which would pass as true.
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

} // namespace tolvane
