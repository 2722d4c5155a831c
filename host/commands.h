// The reference host's subcommands.
#pragma once

#include <vector>

#include "command_line.h"

struct Command {
    CommandSyntax syntax;
    // Called with the line already parsed against `syntax`, so it may index as many arguments as
    // fewestArguments demands.
    int (*run)(const ParsedCommandLine& line);
};

Command DetectCommand();
Command ApplyCommand();
Command ImportCommand();
Command FindBoardCommand();
Command PortInfoCommand();
Command ComparePortsCommand();
Command CompareBoardsCommand();
Command DescribeCommand();
Command InstallDriverCommand();
Command CaptureCommand();
