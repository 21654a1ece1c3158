// Checking Ed25519 signatures (RFC 8032).
#pragma once

#include "base/bytes.h"

namespace tolvane {

// The key has 32 bytes and the signature 64; any other size does not verify.
bool VerifyEd25519(ByteSpan publicKey, ByteSpan message, ByteSpan signature);

} // namespace tolvane
