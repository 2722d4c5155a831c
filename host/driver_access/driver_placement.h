// The module loads the serial driver from its one fixed path, so the
// reference host puts the simulated driver, built beside it, there first.
#pragma once

#include <string>
#include <vector>

struct DriverPlacement {
    std::string path;  // the driver's fixed path as this process reaches it
    // What was done; empty when the simulated driver was there already.
    std::string note;
};

// The file a command writes: the folders to it made when missing, then
// written with the safe writer (fileio::ReplaceFileSafely), never over one
// of `inputs`, the files the command reads. Throws fileio::FileWriteError,
// or a HostError when a folder cannot be made.
void WriteOutputFile(const std::string& target, const std::string& bytes, const std::vector<std::string>& inputs);

// The driver's fixed path as this process reaches it.
std::string InstalledDriverPath();
// The rack that the simulated driver there answers for on its own.
std::string InstalledRackPath();

// Puts the simulated driver at the fixed path when the file is missing or
// is an older build of the simulated driver. A file that is some other
// driver is left alone: that throws a HostError; a failed copy throws
// fileio::FileWriteError.
DriverPlacement PlaceSimulatedDriver();

// Loads the rack in the file `rackPath` into the simulated driver of this
// process; a rack that cannot be read or is not valid throws a HostError
// (exit status 3).
void LoadRackIntoSimulator(const std::string& rackPath);

// For a command that uses the driver at the fixed path as it is: notes on
// standard error that there is none, or that it is the simulated driver
// with no rack of its own beside it, and where it looked for one.
void NoteInstalledDriver();

// PlaceSimulatedDriver, with what was done noted on standard error.
void PlaceSimulatedDriverAndNote();

// Makes the simulated driver at the fixed path answer for the rack in the
// file `rackPath` on its own, in any program that loads it: the driver as
// PlaceSimulatedDriver puts it, the simulated hardware library beside it,
// and the rack's text beside it as the driver's rack file. A rack that
// cannot be read or is not valid throws a HostError (exit status 3) before
// anything is placed; a driver that is not the simulated one is left alone
// as PlaceSimulatedDriver does. Returns what was done, a line each.
std::vector<std::string> InstallSimulatedDriver(const std::string& rackPath);
