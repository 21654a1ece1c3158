#include "base/http.h"

#include "base/c_handle.h"
#include "base/file.h"
#include "base/product.h"
#include "base/text.h"

#include <functional>

#include <curl/curl.h>

namespace tolvane {
namespace {

constexpr long kMaxRedirects = 10;
constexpr size_t kMaxReplyBytes = 1024 * 1024;
constexpr int kCancelCheckMs = 30;

// One request.
class Transfer {
public:
    // Returning false ends the transfer as a failure.
    using Sink = std::function<bool(std::string_view)>;

    Transfer(const std::string& url, int timeoutMs)
    {
        Set(CURLOPT_URL, url.c_str());
        Set(CURLOPT_USERAGENT, FormatString("%s/%s", kProductName, kProductVersion).c_str());
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url, "https:") ? "https" : "http,https");
        Set(CURLOPT_FOLLOWLOCATION, 1L);
        Set(CURLOPT_MAXREDIRS, kMaxRedirects);
        Set(CURLOPT_FAILONERROR, 1L);
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2});
        Set(CURLOPT_CONNECTTIMEOUT_MS, long{timeoutMs});
        Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        Set(CURLOPT_LOW_SPEED_TIME, long{std::max(timeoutMs / 1000, 1)});
    }

    CURL* Handle() const { return m_curl.get(); }

    template <typename T>
    void Set(CURLoption option, T value)
    {
        curl_easy_setopt(Handle(), option, value);
    }

    HttpResponse Run(LTaskContext& task, Sink sink)
    {
        Set(CURLOPT_WRITEDATA, &sink);
        Set(
            CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* target) {
                return (*static_cast<Sink*>(target))({data, size}) ? size : 0;
            });

        const CHandle<CURLM, curl_multi_cleanup> multi(curl_multi_init());
        curl_multi_add_handle(multi.get(), Handle());
        const TaskResult result = Pump(task, multi.get());
        curl_multi_remove_handle(multi.get(), Handle());

        const int status = int(Info<long>(CURLINFO_RESPONSE_CODE));
        return {result == TaskResult::Done && status / 100 != 2 ? TaskResult::Failed : result, status};
    }

    HttpResponse RunIntoBuffer(LTaskContext& task, size_t maxBytes)
    {
        std::string body;
        HttpResponse response = Run(task, [&](std::string_view data) { return body.append(data).size() <= maxBytes; });
        if (response.result == TaskResult::Done)
            response.body = std::move(body);
        return response;
    }

private:
    template <typename T>
    T Info(CURLINFO info) const
    {
        T value{};
        curl_easy_getinfo(Handle(), info, &value);
        return value;
    }

    TaskResult Pump(LTaskContext& task, CURLM* multi) const
    {
        while (!task.IsCancelled()) {
            int count = 0;
            if (curl_multi_perform(multi, &count) != CURLM_OK)
                return TaskResult::Failed;
            if (const auto total = Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T); total > 0)
                task.SetProgress(double(Info<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T)) / double(total));
            if (count == 0) {
                const CURLMsg* outcome = curl_multi_info_read(multi, &count);
                return outcome && outcome->data.result == CURLE_OK ? TaskResult::Done : TaskResult::Failed;
            }
            curl_multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr);
        }
        return TaskResult::Cancelled;
    }

    CHandle<CURL, curl_easy_cleanup> m_curl{curl_easy_init()};
};

} // namespace

TaskResult HttpGetToFile(LTaskContext& task, const std::string& url, const std::string& path)
{
    FileWriter file(path, FileWriter::Mode::Replace);
    if (!file.Ok())
        return TaskResult::Failed;
    const auto write = [&](std::string_view data) { return file.Write(data); };
    if (const TaskResult result = Transfer(url, kHttpTimeoutMs).Run(task, write).result; result != TaskResult::Done)
        return result;
    return file.Close() ? TaskResult::Done : TaskResult::Failed;
}

HttpResponse HttpGetToBuffer(LTaskContext& task, const std::string& url, size_t maxBytes, int timeoutMs)
{
    return Transfer(url, timeoutMs).RunIntoBuffer(task, maxBytes);
}

HttpResponse HttpPostForm(LTaskContext& task, const std::string& url, const std::string& form, int timeoutMs)
{
    Transfer transfer(url, timeoutMs);
    transfer.Set(CURLOPT_POSTFIELDS, form.c_str());
    return transfer.RunIntoBuffer(task, kMaxReplyBytes);
}

HttpResponse HttpPostMultipartFile(LTaskContext& task, const std::string& url, const std::string& path,
                                   const std::string& fileName, const std::string& contentType, int timeoutMs)
{
    Transfer transfer(url, timeoutMs);
    const CHandle<curl_mime, curl_mime_free> form(curl_mime_init(transfer.Handle()));
    curl_mimepart* part = curl_mime_addpart(form.get());
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
        return {};
    curl_mime_name(part, "file");
    curl_mime_filename(part, fileName.c_str());
    curl_mime_type(part, contentType.c_str());
    transfer.Set(CURLOPT_MIMEPOST, form.get());
    return transfer.RunIntoBuffer(task, kMaxReplyBytes);
}

} // namespace tolvane
