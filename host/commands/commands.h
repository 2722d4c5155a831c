// The reference host's subcommands, one file each.
#pragma once

#include <memory>
#include <vector>

#include "command.h"

std::unique_ptr<Command> MakeDetectCommand();
std::unique_ptr<Command> MakeApplyCommand();
std::unique_ptr<Command> MakeImportCommand();
std::unique_ptr<Command> MakeFindBoardCommand();
std::unique_ptr<Command> MakePortInfoCommand();
std::unique_ptr<Command> MakeComparePortsCommand();
std::unique_ptr<Command> MakeCompareBoardsCommand();
std::unique_ptr<Command> MakeDescribeCommand();
std::unique_ptr<Command> MakeInstallDriverCommand();
std::unique_ptr<Command> MakeCaptureCommand();
std::unique_ptr<Command> MakeDiffCommand();
std::unique_ptr<Command> MakeReportCommand();

// Every command, in the order the overview lists them.
std::vector<std::unique_ptr<Command>> AllCommands();
