#include "services/servers.h"

#include "base/format.h"
#include "base/settings.h"
#include "platform/desktop.h"

#include <algorithm>

namespace tolvane {
namespace {

struct ServerInfo {
    Server server;
    std::string_view key;
    std::string_view defaultScheme;
    std::string_view defaultPort; // for a bare host name
};

constexpr ServerInfo kServers[] = {
    {Server::Components, "Components", "http"},
    {Server::FallbackDownload, "FallbackDownload", "http"},
    {Server::Templates, "Templates", "http"},
    {Server::CrashReports, "CrashReports", "http", ":120"},
    {Server::WebSite, "WebSite", "https"},
    {Server::SecondWebSite, "SecondWebSite", "https"},
    {Server::Help, "Help", "http"},
    {Server::Forum, "Forum", "https"},
    {Server::SecureWebSite, "SecureWebSite", "https"},
    {Server::Search, "Search", "http"},
    {Server::Reports, "Reports", "http"},
    {Server::Facebook, "Facebook", "https"},
    {Server::Twitter, "Twitter", "https"},
    {Server::LinkedIn, "LinkedIn", "http"},
};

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
    const bool isBareName = setting.find(':') == std::string::npos;
    return FormatString("%s://%s%s%s", scheme, host, isBareName ? info.defaultPort : "", path);
}

std::string GetServerName(Server server)
{
    return std::string(SkipPast(BuildServerUrl(server, "").value_or("://"), "://"));
}

bool OpenServerPage(Server server, std::string_view path)
{
    const std::optional<std::string> url = BuildServerUrl(server, path);
    if (url)
        OpenUrl(*url);
    return url.has_value();
}

bool IsWebAddress(std::string_view url)
{
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

} // namespace tolvane
