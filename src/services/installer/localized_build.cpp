#include "services/installer/localized_build.h"

#include "base/process.h"
#include "base/product.h"
#include "services/components/signed_package.h"
#include "services/suite/package.h"
#include "services/suite/programs.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr LocalizedBuildRow kLocalizedBuilds[] = {
    {"de", "14.04", "/components/de/tolvanei.zip", Server::Components, "/components/de/tolvanemaci.zip",
     "Möchten Sie die deutsche Version von Tolvane herunterladen und installieren?",
     "Auf Deutsch (V %s) herunterladen und installieren", "Installer wird heruntergeladen",
     "Deutscher Installer wird heruntergeladen"},
    {"es", "14.01", "/components/es/tolvanei.zip", Server::FallbackDownload, "/components/es/tolvanepmaci.zip",
     "¿Desea descargar e instalar la versión de Tolvane en Español?", "Descargar e instalar en Español (v %s)",
     "Descargando instalador", "Descargando instalador en Español"},
    {"fr", "14.03", "/components/fr/tolvanei.zip", Server::Components, "/components/fr/tolvanemaci.zip",
     "Souhaitez-vous télécharger et installer la version française de Tolvane?",
     "Télécharger et installer en français (v %s)", "Téléchargement du fichier d'installation",
     "Téléchargement du fichier d'installation version française"},
    {"it", "14.04", "/components/it/tolvanei.zip", Server::FallbackDownload, "/components/it/tolvanepmaci.zip",
     "Si desidera scaricare e installare la versione Italiana di Tolvane?", "Scarica e installa in Italiano (v %s)",
     "Scaricamento file di installazione in corso", "Scaricamento file di installazione in Italiano in corso"},
    {"ja", "14.04", "/components/jp/tolvanei.zip", Server::Components, "/components/jp/tolvanemaci.zip",
     "日本語版のTolvaneをダウンロードしてインストールしますか？", "日本語版をダウンロードしてインストールする (v %s)",
     "インストーラをダウンロード中", "日本語版インストーラをダウンロード中"},
    {"ko", "14.04", "/components/ko/tolvanei.zip", Server::Components, "/components/ko/tolvanemaci.zip",
     "Tolvane 다운로드 및 설치를 한글 버전으로 하시겠습니까?", "다운로드 및 설치를 한글 (v %s)", "설치자 다운로딩",
     "한글 설치자 다운로딩"},
    {"nl", "14.04", "/tolvane/nl/tolvanepmaci.zip", Server::Components, "/components/nl/tolvanepmaci.zip",
     "Wilt u de Nederlandse versie van Tolvane downloaden en installeren?",
     "Downloaden en installeren in het Nederlands (v %s)", "Installatieprogramma downloaden",
     "Nederlands installatieprogramma downloaden"},
};

} // namespace

const LocalizedBuildRow* FindLocalizedBuild(std::string_view languageCode)
{
    const auto build = std::ranges::find(kLocalizedBuilds, languageCode, &LocalizedBuildRow::language);
    return build != std::end(kLocalizedBuilds) && HasServer(Server::Components) && HasSigningKey() ? build : nullptr;
}

TaskResult InstallLocalizedBuild(LTaskContext& task, const LocalizedBuildRow& build)
{
    task.SetStatusText(build.progressStatus);
    LStringList urls;
    for (const auto& url : {BuildServerUrl(Server::Components, build.package),
                            BuildServerUrl(build.fallbackServer, build.fallbackPackage)}) {
        if (url)
            urls.push_back(*url);
    }

    const std::string folder = FormatString("%s-%s", GetProgramFolder(kProductName), build.language);
    const HttpResponse install = InstallPackage(task, urls, kProductName, folder);
    const TaskResult result = install.result;
    if (result == TaskResult::Failed)
        return task.ErrorF("%s.", DescribeDownloadFailure("The installer could not be downloaded", install));
    if (result == TaskResult::Done && !LaunchProgramNoWait({FindProgramInPackage(folder, kProductName)}))
        return task.ErrorF("%s could not be started.", kProductName);
    return result;
}

} // namespace tolvane
