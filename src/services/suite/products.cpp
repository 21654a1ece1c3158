#include "services/suite/products.h"

#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/xml.h"
#include "services/servers.h"

#include <algorithm>

namespace tolvane {
namespace {

struct Products {
    std::vector<SuiteProgramRow> programs;
    std::vector<SuiteTaskRow> tasks;
};

SuiteProgramRow ReadProgram(const LXmlNode& node)
{
    const std::string name = node.GetAttribute("name");
    const std::string application = node.GetAttribute("application", name);
    return {.name = name,
            .title = node.GetAttribute("title", name),
            .page = node.GetAttribute("page"),
            .description = node.GetAttribute("description"),
            .applicationName = application,
            .downloadFolder = node.GetAttribute("folder", StrToLower(application)),
            .packageId = node.GetAttribute("package", StrToLower(application))};
}

Products ReadProducts()
{
    const LXmlNode root =
        LoadXmlFile(PathCombine(GetResourcesFolder(), "suite/products.xml")).root.value_or(LXmlNode());
    Products products;
    for (const LXmlNode* node : root.Children("Program"))
        products.programs.push_back(ReadProgram(*node));
    for (const LXmlNode* node : root.Children("Task"))
        products.tasks.push_back(
            {node->GetAttribute("tab"), node->GetAttribute("program"), node->GetAttribute("text")});
    return products;
}

const Products& GetProducts()
{
    static const Products products = ReadProducts();
    return products;
}

using Column = std::string SuiteProgramRow::*;

std::string LookUp(Column key, std::string_view value, Column wanted, std::string_view fallback)
{
    const auto row = std::ranges::find(GetSuitePrograms(), value, key);
    return row == GetSuitePrograms().end() ? std::string(fallback) : (*row).*wanted;
}

Server ServerOf(const SuiteProgramRow& program)
{
    return program.page.starts_with('+') ? Server::SecondWebSite : Server::WebSite;
}

} // namespace

const std::vector<SuiteProgramRow>& GetSuitePrograms()
{
    return GetProducts().programs;
}

const std::vector<SuiteTaskRow>& GetSuiteTasks()
{
    return GetProducts().tasks;
}

const SuiteProgramRow* FindSuiteProgram(std::string_view name)
{
    for (const SuiteProgramRow& program : GetSuitePrograms()) {
        if (EqualsNoCase(program.name, name))
            return &program;
    }
    return nullptr;
}

std::string GetProductAppName(std::string_view name)
{
    return LookUp(&SuiteProgramRow::name, name, &SuiteProgramRow::applicationName, name);
}

std::string GetProductDownloadFolder(std::string_view applicationName)
{
    return LookUp(&SuiteProgramRow::applicationName, applicationName, &SuiteProgramRow::downloadFolder,
                  StrToLower(applicationName));
}

std::string GetProductPackageId(std::string_view applicationName)
{
    return LookUp(&SuiteProgramRow::applicationName, applicationName, &SuiteProgramRow::packageId,
                  StrToLower(applicationName));
}

bool HasProductPage(const SuiteProgramRow& program)
{
    return HasServer(ServerOf(program));
}

void OpenProductPage(const SuiteProgramRow& program, std::string_view suffix)
{
    const std::string folder = program.page.substr(program.page.starts_with('+') ? 1 : 0);
    OpenServerPage(ServerOf(program), FormatString("/%U%s", folder, suffix));
}

} // namespace tolvane
