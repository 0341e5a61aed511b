#include "SoundFile.h"

#include "genswf/movie/Movie.h"
#include "genswf/ppt/PptSoundFormat.h"
#include "genswf/shapes/MediaProbe.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

namespace genswf {

std::wstring PlayableSoundFile(CMovie& movie, CPptSoundFormat& sound) {
    std::wstring path = sound.GetSourceFullName();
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
