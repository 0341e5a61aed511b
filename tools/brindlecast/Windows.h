#pragma once
// The command line's ways into the add-in's windows: --gui [FILE.ppt], --options, --about.

// When the command line asks for one of them, runs it to its end, sets the exit status and
// returns true; otherwise returns false and the export from the command line runs.
bool RunWindowsCommand(int argc, char** argv, int& status);
