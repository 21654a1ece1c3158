#include "app/compilation/project_store.h"
#include "app/mainwindow/command_line.h"
#include "app/startup/single_instance.h"
#include "authoring/menus/menu_template.h"
#include "authoring/menus/template_download.h"
#include "authoring/menus/template_store.h"
#include "authoring/model/chapter_list.h"
#include "authoring/movie_author.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/local_socket.h"
#include "base/main_loop.h"
#include "base/path.h"
#include "base/product.h"
#include "base/settings_file.h"
#include "base/task_context.h"
#include "base/zip.h"
#include "gui/core/toolkit.h"
#include "services/notifications/push_notifications.h"
#include "services/suite/command_block.h"
#include "tests/fuzz/fuzz_target.h"

#include <cerrno>
#include <sys/socket.h>

namespace tolvane::fuzz {
namespace {

class Nobody : public Messages {
public:
    Nobody() { SetHidden(true); }
    void Log(std::string_view) override {}
};

void OpenProject(const std::string& path)
{
    Nobody messages;
    Compilation compilation;
    Adder adder(compilation, messages);
    DiscSwitcher switcher(compilation, adder, messages);
    ProjectStore(compilation, adder, switcher, messages).OpenProject(path);
}

void DrawMenus(ByteSpan input)
{
    std::optional<LXmlNode> root = LXmlNode::Parse(AsText(input)).root;
    if (!root)
        return;
    const MenuTemplate menu(std::move(*root), GetInstalledDataPath("templates/gradient_list"));

    StartToolkit(ToolkitStart::Headless);
    LMovieAuthor author;
    author.Create(input.size() % 2 ? VideoDiscKind::Dvd : VideoDiscKind::BluRay, GetCachesFolder(), "FUZZ",
                  "VideoOutput");
    LMovieManager& disc = *author.GetManager();
    for (int title = 1; title <= 7; ++title)
        disc.GetTitle(title).AddSegment("Title", "title.mp4");
    LImageBuffer picture;
    if (menu.BuildPages(disc) && CountMenuPages(disc) > 0)
        GetMenuPageByIndex(disc, 0)->Render(picture, "VideoOutput");
}

// A template as the server sends it: unpacked as an installed one is, then loaded.
void UnpackTemplate(const std::string& path)
{
    constexpr uint64_t kMostBytes = uint64_t{1} << 20;
    const TemporaryFolder folder(GetCachesFolder(), "template");
    LSilentTaskContext task;
    if (folder && ExtractZipTask(task, path, folder.Path(), kMostBytes) == TaskResult::Done)
        std::ignore = MenuTemplate(folder.Path()).IsLoaded();
}

// A file is read in pieces of 1 MiB. The document starts so near the end of the first that the input's last byte
// decides which of its bytes the second begins with: a blank, as at the end of a file, moves it and keeps the document
// whole. Blanks in front of the root are allowed too.
void ReadAcrossPieces(ByteSpan input)
{
    constexpr size_t kPieceBytes = size_t{1} << 20;
    const size_t inFirst = input.empty() ? 0 : input.back() % input.size();
    std::string file(kPieceBytes - inFirst, ' ');
    file.append(AsText(input));
    const std::string path = PathCombine(GetCachesFolder(), "pieces.xml");
    if (!WriteWholeFile(path, file))
        std::abort();
    for (const XmlKeep keep : {XmlKeep{}, kTemplateReading}) {
        if (const std::optional<LXmlNode> root = LoadXmlFile(path, keep).root)
            std::ignore = root->WriteDocument();
    }
}

void ReadManifest(const std::string& path)
{
    CreateFolderRecursive(GetTemplatesFolder());
    MovePath(path, PathCombine(GetTemplatesFolder(), "templates.xml"));
    ListOfferedTemplates();
}

void ReadNotices(ByteSpan input)
{
    for (const LPushNotificationData& notice : ParsePushNotifications(AsText(input)))
        IsPushNotificationDue(notice, GetCurrentTime());
}

void ReadHandOver(ByteSpan input)
{
    LByteBuffer block(input.begin(), input.end());
    block.resize(kCommandBlockSize, input.empty() ? 0 : input.back());
    ParseCommandLine(DecodeCommandBlock(block));
}

// What a peer sends to the running instance, then hangs up: the instance reads it as it comes, takes the line and
// answers, or drops the peer.
void ReceiveHandOver(ByteSpan input)
{
    static SingleInstance* const first = [] {
        auto* instance = new SingleInstance;
        if (instance->Claim({}) != SingleInstance::Outcome::First)
            std::abort();
        instance->SetReceiver([](const LStringList& arguments, LaunchReply reply) {
            if (reply.Begin())
                ParseCommandLine(arguments);
            reply.Send({.status = 1, .text = "carried out"});
        });
        return instance;
    }();
    (void)first;
    constexpr int kMostMs = 20'000;
    const Descriptor peer = ConnectPipe(kProductName);
    if (!peer)
        std::abort(); // the instance must take every peer, one after another
    LSilentTaskContext task;
    std::ignore = SendAll(task, peer.Get(), input, kMostMs);
    shutdown(peer.Get(), SHUT_WR);
    const bool ended = RunMainLoopUntil(
        [&] {
            uint8_t bytes[4096];
            const ssize_t count = recv(peer.Get(), bytes, sizeof bytes, MSG_DONTWAIT);
            return count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR);
        },
        kMostMs);
    if (!ended)
        std::abort(); // a peer that has hung up is answered or dropped at once
}

void ImportChapters(const std::string& path)
{
    constexpr int64_t kTwoHoursMs = 7'200'000;
    std::ignore = LChapterList().ImportFile(path, kTwoHoursMs);
}

// Writing back prints every name and value that was read.
void ChangeSettings(const std::string& path)
{
    SettingsFile settings(path);
    settings.Read();
    settings.Change([](SettingsFile::Sections& sections) { sections["Fuzz"]["Name"] = "value"; });
}

} // namespace

Targets DocumentTargets()
{
    return {
        {"chapters", FileTarget(".txt", ImportChapters)},
        {"hand-over", ReadHandOver},
        {"hand-over-receiver", ReceiveHandOver},
        {"manifest", FileTarget(".xml", ReadManifest)},
        {"notices", ReadNotices},
        {"project", FileTarget(".tvp", OpenProject)},
        {"settings", FileTarget(".ini", ChangeSettings)},
        {"template", DrawMenus},
        {"template-archive", FileTarget(".zip", UnpackTemplate)},
        {"xml-pieces", ReadAcrossPieces},
    };
}

} // namespace tolvane::fuzz
