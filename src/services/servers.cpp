#include "services/servers.h"

#include "base/format.h"
#include "base/settings.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

struct ServerInfo {
    Server server;
    std::string_view key;
    std::string_view defaultScheme;
};

constexpr std::array<ServerInfo, 8> kServers = {{
    {Server::Components, "Components", "http"},
    {Server::FallbackDownload, "FallbackDownload", "http"},
    {Server::Templates, "Templates", "http"},
    {Server::CrashReports, "CrashReports", "https"},
    {Server::WebSite, "WebSite", "https"},
    {Server::SecondWebSite, "SecondWebSite", "https"},
    {Server::Help, "Help", "http"},
    {Server::Forum, "Forum", "https"},
}};

} // namespace

bool HasServer(Server server)
{
    return BuildServerUrl(server, "/").has_value();
}

std::optional<std::string> BuildServerUrl(Server server, std::string_view path)
{
    const ServerInfo& info = *std::ranges::find(kServers, server, &ServerInfo::server);
    const std::string setting = GetSetting("Servers", info.key);

    std::string_view host = Trim(setting);
    std::string scheme(info.defaultScheme);
    if (const size_t end = host.find("://"); end != std::string_view::npos) {
        scheme = StrToLower(host.substr(0, end));
        host = SkipPast(host, "://");
    }
    host = host.substr(0, host.find_last_not_of('/') + 1);
    if (host.empty() || (scheme != "http" && scheme != "https"))
        return std::nullopt;
    return FormatString("%s://%s%s", scheme, host, path);
}

} // namespace tolvane
