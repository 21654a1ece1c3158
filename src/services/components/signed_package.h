// Downloaded packages hold code, so each must be signed by the key in the setting "Servers"/"SigningKey" (the 32 bytes
// of an Ed25519 public key, in Base64). "<package>.sig" holds the 64 bytes of a signature over the package's file
// name, a line feed and its content: the name keeps a server from passing one signed package off as another.
#pragma once

#include "base/http.h"

#include <string>

namespace tolvane {

bool HasSigningKey();

// Fetches a package and its signature. The file is there afterwards only when they match; without a key nothing is
// fetched. A failure says why.
HttpResponse DownloadSignedPackage(LTaskContext& task, const std::string& url, const std::string& path,
                                   HttpLimits limits);

bool VerifyPackage(std::string_view packageName, const std::string& path, ByteSpan signature);

} // namespace tolvane
