/*
 * Gathers what a launch needs and passes it to RunApplication, whose result becomes the exit
 * status. The arguments go in as given and with absolute paths, the window as a callback that
 * makes it.
 */
#include "app/mainwindow/command_line.h"
#include "app/mainwindow/main_dialog.h"
#include "app/startup/application.h"
#include "base/process.h"

int main(int argumentCount, char** argumentValues)
{
    using namespace tolvane;

    ListCopies lists; // until the line has run, here or in a running instance
    const LStringList arguments = lists.Take(InitProcess(argumentCount, argumentValues));
    return RunApplication({
        .arguments = arguments,
        .absoluteArguments = MakePathsAbsolute(arguments),
        .hidden = IsHiddenRun(arguments),
        .makeWindow = [] { return std::make_unique<MainDialog>(); },
    });
}
