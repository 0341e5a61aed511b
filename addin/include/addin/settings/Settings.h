#pragma once
// The user's choices for an export and the installation's location. The control owns one for
// its lifetime; the dialogs edit it and the converter reads it.

#include <string>

namespace addin {

class CSettings {
public:
    // The automatic transition's delay in seconds; a stored value outside the range of
    // base/movie/MovieLimits.h loads as the default.
    static constexpr int kDefaultTransitionDelay = 5;
    // Picture quality 1 to 100; a stored value outside loads as the default.
    static constexpr int kDefaultImageQuality = 75;

    CSettings() = default;
    virtual ~CSettings() = default;

    // Why a save did not keep everything: the registry file (bytes kept as WidePath keeps them)
    // and the system's reason.
    struct SaveFailure {
        std::wstring file;
        std::wstring reason;
    };

    void Load();
    // Everything below, as each window saves its own part of it. Each save returns false when a
    // choice was not kept (GetSaveFailure says why); what was kept before stays as it was.
    bool Save();
    // What the Publish window chooses: the output folder, which slides, its short or long form,
    // the automatic transition and its delay.
    bool SavePublishChoices();
    // What the Options window chooses: the image quality, "Keep original" and the language.
    bool SaveOptions();
    // Why the last save that returned false failed.
    const SaveFailure& GetSaveFailure() const { return saveFailure; }
    // Reads the Options window's choices again: another window or program may have kept new ones
    // since Load, and an export takes them as they are when it starts.
    void LoadOptions();
    void SaveLanguageId();
    // "<installation folder>/lng" and "<installation folder>/res"; empty without an
    // installation folder.
    std::wstring GetLanguageFolder() const;
    std::wstring GetResourceFolder() const;
    // The documents folder + "/Presentations".
    static std::wstring GetDefaultOutputFolder();

    std::wstring OutputFilePath;
    std::wstring OutputFolder;
    std::wstring InstallationFolder;
    std::wstring PresentationName;
    int ExportMode = 0;  // 0 all slides, 1 the given range, 2 the current slide
    int Scale = 100;
    int MovieWidth = 720;
    int MovieHeight = 540;
    int FrameRate = 24;
    bool AutomaticSlideTransition = false;
    bool DebugMode = false;
    int AutomaticSlideTransitionDelay = kDefaultTransitionDelay;
    int PublishDialogShrinked = 1;
    bool KeepOriginalImageQuality = false;
    int ImageQuality = kDefaultImageQuality;
    int LanguageId = 0;
    // Whether an existing file at OutputFilePath may be replaced (the save dialog asked, or the
    // command line said so); when not, a file found there at the end of the export is kept and
    // the export fails. Not stored.
    bool ReplaceExistingOutput = true;

    // Off for choices that hold for one run only (a command line's answers): Save and
    // SaveLanguageId then write nothing.
    void SetSavedToRegistry(bool saved) { savedToRegistry = saved; }
    bool IsSavedToRegistry() const { return savedToRegistry; }

private:
    // Records why the registry did not take a change; always false.
    bool SaveFailed();

    bool savedToRegistry = true;
    SaveFailure saveFailure;
};

}  // namespace addin
