// The hosts that the program may talk to: keys of the settings section "Servers", each "[scheme://]host[:port]", where
// the scheme is https unless it is written "http://". None is set by default, and without a host there is no URL, so
// nothing is fetched, sent or opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

enum class Server {
    Components,       // "Components": packages, version files and notices
    FallbackDownload, // "FallbackDownload": packages, when the first has failed
    Templates,        // "Templates": disc-menu templates
    CrashReports,     // "CrashReports"
    WebSite,          // "WebSite"
    SecondWebSite,    // "SecondWebSite"
    Help,             // "Help"
    Forum,            // "Forum"
    SecureWebSite,    // "SecureWebSite": thanks pages for installations that have referral data
    Search,           // "Search"
    Reports,          // "Reports": the survey's comments
    Facebook,         // "Facebook"
    Twitter,          // "Twitter"
    LinkedIn,         // "LinkedIn"
};

bool HasServer(Server server);

// `path` begins with "/" and is encoded already. Empty when the host is not set, or names a scheme but http or https.
std::optional<std::string> BuildServerUrl(Server server, std::string_view path);

// The host alone, for showing; empty when it is not set.
std::string GetServerName(Server server);

// Opens the page in the browser; false, and nothing happens, when the host is not set.
bool OpenServerPage(Server server, std::string_view path);

// Addresses that come from the network must pass this before they are opened.
bool IsWebAddress(std::string_view url);

} // namespace tolvane
