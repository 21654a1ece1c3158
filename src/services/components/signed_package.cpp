/*
 * Downloads a package with its detached signature and keeps the file only if the two match. The
 * check maps the package's name and content as one stretch of memory and hands it to the Ed25519
 * verification with the key from the settings. Verification can also be called alone, for a file
 * that is already on disk.
 */
#include "services/components/signed_package.h"

#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/http.h"
#include "base/path.h"
#include "base/settings.h"
#include "platform/signature.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr TextSetting kSigningKey{"Servers", "SigningKey"};
constexpr size_t kSignatureBytes = 64;

// The signed message, a heading followed by a whole file, in one piece of memory that holds no copy of the file: the
// file is mapped just after the pages that hold the heading.
class SignedMessage {
public:
    SignedMessage(std::string_view heading, const std::string& path)
    {
        const Descriptor file = OpenForReading(path);
        struct stat info = {};
        if (!file || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
            return;
        const auto page = size_t(sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages, as a file can only be mapped at a page boundary. With pages of
        // 4096 bytes, a heading of 15 bytes gets 4096, and its text starts at offset 4081, right
        // before the file.
        const size_t headingSpace = (heading.size() + page - 1) / page * page;
        const auto fileSize = size_t(info.st_size);
        m_size = headingSpace + fileSize;
        // Reserves the room for both parts at once, so that the fixed mapping below replaces only
        // pages that are ours.
        m_start = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_start == MAP_FAILED)
            return;
        auto* const fileStart = static_cast<uint8_t*>(m_start) + headingSpace;
        // An empty file is not mapped, since a length of 0 is an error; the message is then the
        // heading alone. The mapping stays valid after the descriptor closes.
        if (fileSize > 0 && mmap(fileStart, fileSize, PROT_READ, MAP_PRIVATE | MAP_FIXED, file.Get(), 0) == MAP_FAILED)
            return;
        madvise(fileStart, fileSize, MADV_SEQUENTIAL);
        std::ranges::copy(heading, fileStart - heading.size());
        m_message = {fileStart - heading.size(), heading.size() + fileSize};
    }

    SignedMessage(const SignedMessage&) = delete;
    SignedMessage& operator=(const SignedMessage&) = delete;

    ~SignedMessage()
    {
        // One call releases the heading's pages and the file's, also when mapping the file failed.
        if (m_start != MAP_FAILED)
            munmap(m_start, m_size);
    }

    // Empty when the file could not be mapped.
    std::optional<ByteSpan> Bytes() const { return m_message.data() ? std::optional(m_message) : std::nullopt; }

private:
    void* m_start = MAP_FAILED;
    size_t m_size = 0;
    ByteSpan m_message;
};

} // namespace

bool HasSigningKey()
{
    return kSigningKey.Exists();
}

HttpResponse DownloadSignedPackage(LTaskContext& task, const std::string& url, const std::string& path,
                                   HttpLimits limits)
{
    if (!HasSigningKey())
        return {.failure = "no signing key has been set up to check it with"};
    if (HttpResponse package = HttpGetToFile(task, url, path, limits); package.result != TaskResult::Done)
        return package;

    HttpResponse signature = HttpGetToBuffer(task, url + ".sig", kSignatureBytes);
    // The signed name is the last part of the URL, decoded, and not the name of the local file.
    if (VerifyPackage(UrlDecode(GetFileName(url)), path, AsBytes(signature.body)))
        return {.result = TaskResult::Done, .status = signature.status};
    DeleteFile(path);
    if (signature.result == TaskResult::Done)
        return {.status = signature.status, .failure = "its signature does not match it"};
    if (signature.result == TaskResult::Failed)
        signature.failure = "its signature could not be fetched: " + signature.failure;
    return signature;
}

bool VerifyPackage(std::string_view packageName, const std::string& path, ByteSpan signature)
{
    const std::optional<LByteBuffer> key = Base64Decode(kSigningKey.Get());
    // The line feed ends the name, so the signer must have put it there too.
    const SignedMessage message(std::string(packageName) + '\n', path);
    return key && message.Bytes() && VerifyEd25519(*key, *message.Bytes(), signature);
}

} // namespace tolvane
