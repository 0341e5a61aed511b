// The length units the files and the movie count in, named once. Slides are laid out in points;
// presentation records measure in master units, drawing properties in EMUs, and the movie in
// twips, twenty to the pixel (one movie pixel per slide point).
#pragma once

namespace base::units {

constexpr int kPointsPerInch = 72;
constexpr int kMasterUnitsPerInch = 576;
constexpr int kMasterUnitsPerPoint = kMasterUnitsPerInch / kPointsPerInch;
constexpr int kEmuPerInch = 914400;
constexpr int kEmuPerPoint = kEmuPerInch / kPointsPerInch;
constexpr int kTwipsPerPixel = 20;

// In double precision; a caller that keeps single precision rounds once, afterwards.
constexpr double MasterUnitsToPoints(double masterUnits) { return masterUnits / kMasterUnitsPerPoint; }
constexpr double EmuToPoints(double emu) { return emu / kEmuPerPoint; }

}  // namespace base::units
