#pragma once
// The command line's ways into the add-in's windows: --gui [FILE.ppt], --options, --about.

// When the command line asks for one of them, runs it to its end, sets the exit status and
// returns true; otherwise returns false and the export from the command line runs.
bool RunWindowsCommand(int argc, char** argv, int& status);

// The exit status of --gui (--options and --about end with 0, or 1 when their box failed).
enum GuiStatus {
    kGuiPublished = 0,
    kGuiFailed = 1,        // the error was shown
    kGuiBadArguments = 2,  // also: no display
    kGuiCancelled = 3,     // the file choice, the Publish window or the running export
};
