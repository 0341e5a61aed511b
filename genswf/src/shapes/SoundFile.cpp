#include "SoundFile.h"

#include "genswf/movie/Movie.h"
#include "genswf/ppt/PptSoundFormat.h"
#include "genswf/shapes/MediaProbe.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

namespace genswf {

namespace {

// A sound named without its folder (an embedded sound keeps only its file name, a link may be
// relative) lies beside the presentation, never in whatever folder the converter runs in.
std::wstring BesidePresentation(const CMovie& movie, const std::wstring& path) {
    const bool absolute =
        !path.empty() && (IsPathSeparator(path[0]) || (path.size() > 2 && path[1] == L':' && IsPathSeparator(path[2])));
    if (path.empty() || absolute) return path;
    const std::wstring& folder = movie.GetPresentationPath();
    return folder.empty() ? std::wstring() : IncludeTrailingBackslash(folder) + path;
}

}  // namespace

std::wstring PlayableSoundFile(CMovie& movie, CPptSoundFormat& sound) {
    std::wstring path = BesidePresentation(movie, sound.GetSourceFullName());
    movie.Log(L"Sound path is " + path);
    movie.Log(L"Attempt to load sound path indirectly");

    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!path.empty() && FileExists(path)) {
            movie.Log(L"Opening sound file " + path);
            CMediaProbe probe;
            const bool opened = probe.Open(path);
            if (opened)
                movie.Log(L"Sound file is successfully opened");
            else
                movie.Log(L"Sound opening error. Error code is: " + UIntToWString(probe.GetLastError()));
            probe.Close();
            if (opened) return path;
        }
        if (attempt == 1) break;
        // PowerPoint holds the sound itself; it writes a copy that can be used.
        const wchar_t* extension = sound.GetType() == PowerPoint::ppSoundWAV ? L".wav" : L".mp3";
        path = movie.GetTempFolder() + movie.MakeSoundId() + extension;
        try {
            sound.Export(path);
        } catch (const CPPTException& e) {
            // A linked sound whose file is gone has nothing to write: one sound must not cost the
            // whole movie.
            movie.Log(e.GetMessage());
            return std::wstring();
        }
        movie.Log(L"Attempt to export sound into file " + path);
    }
    // PowerPoint's own copy is no sound either: the compiler would refuse the whole movie for it.
    return std::wstring();
}

}  // namespace genswf
