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
    std::string_view defaultPort; // for a bare host name
};

constexpr ServerInfo kServers[] = {
    {Server::Components, "Components"},
    {Server::FallbackDownload, "FallbackDownload"},
    {Server::Templates, "Templates"},
    {Server::CrashReports, "CrashReports", ":120"},
    {Server::WebSite, "WebSite"},
    {Server::SecondWebSite, "SecondWebSite"},
    {Server::Help, "Help"},
    {Server::Forum, "Forum"},
    {Server::SecureWebSite, "SecureWebSite"},
    {Server::Search, "Search"},
    {Server::Reports, "Reports"},
    {Server::Facebook, "Facebook"},
    {Server::Twitter, "Twitter"},
    {Server::LinkedIn, "LinkedIn"},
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
    // Plain http only where the setting asks for it.
    std::string scheme = "https";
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
