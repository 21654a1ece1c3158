// Help pages and the pages of our web sites. A page whose host is not set (services/servers.h) has no URL, and opening
// it does nothing.
#pragma once

#include "services/servers.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// A name that begins with "+" is on the second web site.
std::optional<std::string> BuildMakerPageUrl(std::string_view pageName);
void OpenMakerWebPage(std::string_view pageName);

// Without a web site this is the local help page "kb<number>", or else the contents.
std::optional<std::string> BuildKnowledgeBaseUrl(int article);
void OpenKnowledgeBaseArticle(int article);

// The local page when there is one, else the online help, else the local contents.
std::optional<std::string> ResolveHelpTopicUrl(std::string_view topic);
void OpenHelpTopic(std::string_view topic);

void OpenNewsletterPage();
void OpenUserForum();
void OpenSuggestionPage();

std::optional<std::string> BuildProductPageUrl();

// `network` is Facebook, Twitter or LinkedIn. Sharing needs all three, and a product page to share.
bool CanShare();
void OpenSharePage(Server network);
void OpenMakerSocialPage(Server network);

// The pieces of a query. The first begins with "?"; the others begin with "&" or are empty.
std::string BuildWebQueryString();
std::string BuildUsageQueryParams();
std::string BuildDaysRunsParams(int days);
std::string BuildReferralParam();
std::string ParameterUnlessEmpty(std::string_view name, std::string_view value);

// Keeps a value for BuildUsageQueryParams. An empty value removes the name.
void SetThanksQueryValue(std::string_view name, std::string_view value);

int GetFirstRunActive10sec();

// The user's e-mail address, from the variable EMAIL; empty when it is not known.
std::string GetMailAccount();

} // namespace tolvane
