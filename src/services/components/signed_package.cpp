#include "services/components/signed_package.h"

#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/http.h"
#include "base/path.h"
#include "base/settings.h"
#include "platform/signature.h"

namespace tolvane {
namespace {

constexpr TextSetting kSigningKey{"Servers", "SigningKey"};
constexpr size_t kSignatureBytes = 64;

} // namespace

bool HasSigningKey()
{
    return kSigningKey.Exists();
}

TaskResult DownloadSignedPackage(LTaskContext& task, const std::string& url, const std::string& path)
{
    if (!HasSigningKey())
        return TaskResult::Failed;
    if (const TaskResult result = HttpGetToFile(task, url, path); result != TaskResult::Done)
        return result;

    const HttpResponse signature = HttpGetToBuffer(task, url + ".sig", kSignatureBytes);
    if (VerifyPackage(UrlDecode(GetFileName(url)), path, AsBytes(signature.body)))
        return TaskResult::Done;
    DeleteFile(path);
    return signature.result == TaskResult::Cancelled ? TaskResult::Cancelled : TaskResult::Failed;
}

bool VerifyPackage(std::string_view packageName, const std::string& path, ByteSpan signature)
{
    const std::optional<LByteBuffer> key = Base64Decode(kSigningKey.Get());
    const std::optional<LByteBuffer> content = ReadWholeFile(path);
    if (!key || !content)
        return false;

    ByteWriter message;
    message.Text(packageName);
    message.Text("\n");
    message.Bytes(*content);
    return VerifyEd25519(*key, message.Data(), signature);
}

} // namespace tolvane
