// The maker's programs, as "suite/products.xml" in the resources lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct SuiteProgramRow {
    std::string name;
    std::string title;
    std::string page; // for OpenProductPage
    std::string description;
    std::string applicationName;
    std::string downloadFolder;
    std::string packageId;
};

struct SuiteTaskRow {
    std::string tab;
    std::string program;
    std::string text;
};

const std::vector<SuiteProgramRow>& GetSuitePrograms();
const std::vector<SuiteTaskRow>& GetSuiteTasks();

// Without regard to case; null when there is none.
const SuiteProgramRow* FindSuiteProgram(std::string_view name);

// A name that is not listed stands for itself; in the last two, in lower case.
std::string GetProductAppName(std::string_view name);
std::string GetProductDownloadFolder(std::string_view applicationName);
std::string GetProductPackageId(std::string_view applicationName);

// A page that begins with "+" is on the second web site. `suffix` follows it in the address.
bool HasProductPage(const SuiteProgramRow& program);
void OpenProductPage(const SuiteProgramRow& program, std::string_view suffix = {});

} // namespace tolvane
