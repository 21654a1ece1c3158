#include "app/mainwindow/command_line.h"
#include "app/mainwindow/main_dialog.h"
#include "app/startup/application.h"
#include "base/process.h"

int main(int argumentCount, char** argumentValues)
{
    using namespace tolvane;

    const LStringList arguments = InitProcess(argumentCount, argumentValues);
    return RunApplication({
        .arguments = arguments,
        .absoluteArguments = MakePathsAbsolute(arguments),
        .hidden = IsHiddenRun(arguments),
        .makeWindow = [] { return std::make_unique<MainDialog>(); },
    });
}
