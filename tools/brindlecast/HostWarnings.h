#pragma once
// What reading the presentation skipped, and what drawing its shapes could not show as they are,
// reach the user with the export's own warnings, each with the place it was found at: the same
// for the command line and for --gui.

#include "addin/control/BrindlecastFree.h"
#include "powerpoint/loader/PptLoader.h"

#include <vector>

class CHostWarnings {
public:
    // Hands the loader's warnings to the control and passes the drawing's on while it lives.
    CHostWarnings(addin::IBrindlecastScript* script, const std::vector<PowerPoint::Loader::LoadWarning>& loaded);
    ~CHostWarnings();
    CHostWarnings(const CHostWarnings&) = delete;
    CHostWarnings& operator=(const CHostWarnings&) = delete;
};
