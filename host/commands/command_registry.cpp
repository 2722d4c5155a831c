/*
 * Builds the list of subcommands by calling each factory in turn and handing ownership to the
 * caller. The order of the calls is the order in which the commands are listed.
 */
#include "commands.h"

std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(MakeDetectCommand());
    commands.push_back(MakeApplyCommand());
    commands.push_back(MakeImportCommand());
    commands.push_back(MakeFindBoardCommand());
    commands.push_back(MakePortInfoCommand());
    commands.push_back(MakeComparePortsCommand());
    commands.push_back(MakeCompareBoardsCommand());
    commands.push_back(MakeDescribeCommand());
    commands.push_back(MakeInstallDriverCommand());
    commands.push_back(MakeCaptureCommand());
    commands.push_back(MakeDiffCommand());
    commands.push_back(MakeReportCommand());
    return commands;
}
