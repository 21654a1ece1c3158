#include "platform/desktop.h"

#include "base/encoding.h"
#include "base/path.h"
#include "base/process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

namespace tolvane {

void OpenUrl(const std::string& url)
{
    // A leading dash would read as an option.
    if (!url.empty())
        LaunchProgramNoWait({"xdg-open", url.starts_with('-') ? GetAbsolutePath(url) : url});
}

void ExploreToFile(const std::string& path)
{
    constexpr int kTimeoutMs = 3000;
    const QString service = "org.freedesktop.FileManager1";
    auto call = QDBusMessage::createMethodCall(service, "/org/freedesktop/FileManager1", service, "ShowItems");
    call << QStringList{QString::fromStdString(MakeFileUrl(path))} << QString();
    if (QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs).type() != QDBusMessage::ReplyMessage)
        OpenUrl(GetFolderPath(GetAbsolutePath(path)));
}

std::string MakeFileUrl(const std::string& path)
{
    return "file://" + ReplaceAll(UrlEncode(GetAbsolutePath(path)), "%2F", "/");
}

} // namespace tolvane
