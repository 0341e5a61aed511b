// The control: settings for its lifetime, the Export road (Publish, progress, opening the
// result), the language lookups and the About and Options boxes.
#include "addin/control/BrindlecastFree.h"

#include "addin/dialogs/AboutDialog.h"
#include "addin/dialogs/ConsoleView.h"
#include "addin/dialogs/ErrorReportDialog.h"
#include "addin/dialogs/OptionsDialog.h"
#include "addin/dialogs/ProgressDialog.h"
#include "addin/dialogs/PublishDialog.h"
#include "addin/dialogs/WindowView.h"
#include "addin/language/LanguageManager.h"
#include "addin/settings/Settings.h"
#include "base/movie/MovieLimits.h"
#include "com/ComPtr.h"
#include "com/ComServer.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/ModuleVersionInfo.h"
#include "genswf/utils/Utils.h"
#include "powerpoint/model/PowerPoint.h"
#include "ui/ScriptedAnswers.h"
#include "ui/WindowSystem.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace genswf;

namespace addin {

namespace {

std::atomic<LONG> g_objects{0};

// The folder part of the output path: the text before the last separator, or the whole path.
std::wstring OutputFolderOf(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L"\\/");
    return last == std::wstring::npos ? path : path.substr(0, last);
}

template <class T>
T* Query(IUnknown* object) {
    if (!object) return nullptr;
    void* p = nullptr;
    if (FAILED(object->QueryInterface(UuidOf<T>(), &p))) return nullptr;
    return static_cast<T*>(p);
}

class CBrindlecastFree : public com::CComObjectImpl<IBrindlecastFree, IBrindlecastScript> {
public:
    CBrindlecastFree() {
        ++g_objects;
        std::srand(genswf::GetTickCount());
        settings.Load();
        // Not registered (a program holding the control itself): the language files are found
        // beside the module, as an installation lays them out.
        if (settings.InstallationFolder.empty()) {
            const CModuleVersionInfo module(reinterpret_cast<const void*>(&CreateBrindlecastFree));
            if (!module.GetModulePath().empty())
                settings.InstallationFolder = GetFolderOfPath(GetFolderOfPath(module.GetModulePath()));
        }
        ReloadLanguages();
    }
    ~CBrindlecastFree() override { --g_objects; }

    HRESULT get_HasMessage(BSTR messageName, LONG* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = GetLanguageManager()->HasMessage(WStringFromBstr(messageName)) ? 1 : 0;
        return S_OK;
    }

    HRESULT get_Message(BSTR messageName, BSTR* pVal) override {
        if (!pVal) return E_POINTER;
        std::wstring text;
        if (!GetLanguageManager()->GetMessage(WStringFromBstr(messageName), text)) return E_FAIL;
        BSTR result = BstrFromWString(text);
        if (!result) return E_OUTOFMEMORY;
        *pVal = result;
        return S_OK;
    }

    HRESULT Export(IUnknown* presentationObject, IUnknown* slideRangeObject) override {
        // The host's warnings belong to this export only.
        struct ClearHostWarnings {
            std::vector<HostWarning>& warnings;
            ~ClearHostWarnings() { warnings.clear(); }
        } clearHostWarnings{hostWarnings};
        outcome = kOutcomeNone;
        lastOutputFile.clear();
        view.ClearLastError();
        CComPtr<PowerPoint::_Presentation> presentation;
        presentation.Attach(Query<PowerPoint::_Presentation>(presentationObject));
        CComPtr<PowerPoint::SlideRange> slideRange;
        slideRange.Attach(Query<PowerPoint::SlideRange>(slideRangeObject));
        try {
            ExportRoad(presentation, slideRange);
        } catch (...) {
            outcome = kOutcomeFailed;
            ReportCurrentError();
        }
        return S_OK;
    }

    // Neither box changes how the last export ended; a failure is reported as an export's is.
    HRESULT About() override {
        view.ClearLastError();
        try {
            CAboutDialog dialog;
            View().RunAbout(dialog);
        } catch (...) {
            ReportCurrentError();
        }
        return S_OK;
    }

    // Choices the Options window could not keep are its failure: told, and kept as the last
    // error.
    HRESULT Options() override {
        view.ClearLastError();
        try {
            COptionsDialog dialog(&settings);
            View().RunOptions(dialog);
            if (!dialog.GetSaveError().empty()) {
                View().ReportNotKept(dialog.GetSaveError());
                view.RecordFailure(dialog.GetSaveError(), L"");
            }
        } catch (...) {
            ReportCurrentError();
        }
        return S_OK;
    }

    HRESULT SetAnswer(BSTR nameText, BSTR valueText) override {
        const std::wstring name = WStringFromBstr(nameText);
        const std::wstring value = WStringFromBstr(valueText);
        int number = 0;
        if (name == L"width" || name == L"height") {
            if (!ui::ParseWholeNumber(value, number) || !base::movie::MovieSideAllowed(number)) return E_INVALIDARG;
        } else if (name == L"auto-advance") {
            if (!ui::ParseWholeNumber(value, number) || !base::movie::TransitionDelayAllowed(number))
                return E_INVALIDARG;
        } else if (name == L"no-auto-advance") {
            if (value != L"0" && value != L"1") return E_INVALIDARG;
        } else if (name == L"slides") {
            if (value != L"all" && value != L"selected" && value != L"current") return E_INVALIDARG;
        } else if (name == L"lang") {
            if (!ui::ParseWholeNumber(value, number) || number < 0 || number > 0xFFFF) return E_INVALIDARG;
            // The language of this run only: the saved choice stays. An id no installed language
            // has is refused with those there are, rather than quietly showing another one.
            CSettings wanted = settings;
            wanted.SetSavedToRegistry(false);
            wanted.LanguageId = static_cast<LANGID>(number);
            CRefPtr<CLanguageManager> manager(new CLanguageManager(&wanted));
            manager->LoadLanguages();
            std::wstring installed;
            bool found = false;
            for (const CRefPtr<CLanguage>& language : manager->GetLanguages()) {
                found = found || language->SupportsLanguageId(static_cast<LANGID>(number));
                installed += (installed.empty() ? L"" : L"; ") + language->GetLanguageName();
                std::wstring ids;
                for (LANGID id : language->GetLanguageIds()) ids += (ids.empty() ? L" " : L", ") + std::to_wstring(id);
                installed += ids;
            }
            if (!found) {
                view.RecordFailure(L"no language " + std::to_wstring(number) + L" is installed",
                                   installed.empty() ? L"none is" : L"installed are " + installed);
                return E_INVALIDARG;
            }
            view.ClearLastError();
            languageSettings = wanted;
            ReloadLanguages(&languageSettings);
        } else if (name == L"view") {
            // "window": the dialogs in windows (E_FAIL where none can be shown); "terminal".
            if (value == L"terminal") {
                windowView.reset();
                return S_OK;
            }
            if (value != L"window") return E_INVALIDARG;
            ui::IWindowSystem* windows =
                ui::OpenWindowSystem(IncludeTrailingBackslash(settings.InstallationFolder) + L"lib");
            if (!windows) return E_FAIL;
            windowView = std::make_unique<CWindowView>(*windows);
            return S_OK;
        } else if (name == L"image-quality") {
            if (!ui::ParseWholeNumber(value, number) || number < 1 || number > 100) return E_INVALIDARG;
        } else if (name == L"terminal") {
            view.Output().SetTerminal(value != L"0");
        } else if (name != L"output" && name != L"debug" && name != L"yes" && name != L"open" && name != L"quiet" &&
                   name != L"send-report" && name != L"keep-image-quality") {
            return E_INVALIDARG;
        }
        // The last of the two ways for the automatic transition wins.
        if (name == L"auto-advance") view.Answers().Remove(L"no-auto-advance");
        if (name == L"no-auto-advance") view.Answers().Remove(L"auto-advance");
        view.Answers().Set(name, value);
        return S_OK;
    }

    HRESULT get_LastOutcome(LONG* value) override {
        if (!value) return E_POINTER;
        *value = outcome;
        return S_OK;
    }

    HRESULT get_LastErrorText(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = BstrFromWString(view.GetLastError());
        return S_OK;
    }

    HRESULT get_LastOutputFile(BSTR* path) override {
        if (!path) return E_POINTER;
        *path = BstrFromWString(lastOutputFile);
        return S_OK;
    }

    HRESULT AddWarning(BSTR textValue, LONG slide, LONG shape, BSTR shapeName, LONG namedShape) override {
        HostWarning warning;
        warning.text = WStringFromBstr(textValue);
        if (warning.text.empty() || slide < 0 || shape < 0 || namedShape < 0) return E_INVALIDARG;
        try {
            warning.place = WarningPlace{static_cast<int>(slide), static_cast<int>(shape), WStringFromBstr(shapeName)};
            if (namedShape > 0) warning.subject = WarningSubject{L"shape", std::to_wstring(namedShape)};
            if (runningExport)
                runningExport->AddWarning(warning.text, warning.place, warning.subject);
            else if (hostWarnings.size() < CProgressDialog::kMaxWarnings * 10)
                hostWarnings.push_back(warning);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    // The windows when a host asked for them, else the terminal and the answers.
    IAddinView& View() { return windowView ? static_cast<IAddinView&>(*windowView) : view; }

    void ReloadLanguages(CSettings* from = nullptr) {
        CRefPtr<CLanguageManager> manager(new CLanguageManager(from ? from : &settings));
        SetLanguageManager(manager);
        manager->LoadLanguages();
    }

    void Fail(const std::wstring& caption, const std::wstring& description) {
        outcome = kOutcomeFailed;
        Report(caption, description);
    }

    // Shown in the windows when there are any, else written; kept for LastErrorText either way.
    void Report(const std::wstring& caption, const std::wstring& description) {
        if (windowView) {
            windowView->ReportFailure(caption, description);
            view.RecordFailure(caption, description);
        } else {
            view.ReportFailure(caption, description);
        }
    }

    // Reports the exception being handled as the progress dialog does.
    void ReportCurrentError() {
        std::wstring caption;
        std::wstring description;
        DescribeCurrentFailure(caption, description);
        Report(caption, description);
    }

    void ExportRoad(PowerPoint::_Presentation* presentation, PowerPoint::SlideRange* slideRange) {
        if (!presentation) {
            Fail(GetLanguageManager()->GetMessageString(L"ERR_POWERPOINT_EXCEPTION"), L"No presentation to export.");
            return;
        }
        // Answers given for one run work on a copy of the settings that is never saved.
        CSettings oneRun = settings;
        oneRun.SetSavedToRegistry(false);
        // The view that runs the dialogs decides: the windows keep a person's choices, the
        // command line's answers hold for one run.
        CSettings& run = View().SavesChoices() ? settings : oneRun;
        // The choices are kept only for an export that went well: a failed or cancelled run
        // leaves the saved settings, and this control's, as they were.
        const CSettings before = settings;
        CPublishDialog publish(presentation, slideRange, &run);
        publish.SetSaveOnPublish(false);
        if (View().RunPublish(publish) != ui::IDOK) {
            settings = before;
            outcome = kOutcomePublishCancelled;
            return;
        }
        CProgressDialog progress(presentation, slideRange, &run);
        for (const HostWarning& warning : hostWarnings)
            progress.AddWarning(warning.text, warning.place, warning.subject);
        struct Running {
            CProgressDialog*& running;
            ~Running() { running = nullptr; }
        } running{runningExport};
        runningExport = &progress;
        const int result = progress.DoModal(View());
        if (result != CProgressDialog::kSucceeded) {
            settings = before;
            outcome = result == CProgressDialog::kCancelled ? kOutcomeCancelled : kOutcomeFailed;
            return;
        }
        // Only what Publish chose: the Options window's choices are its own to keep. The movie
        // is written all the same when they cannot be kept: that is told, not a failure.
        if (!publish.SaveChoices()) View().ReportNotKept(publish.GetSaveError());
        outcome = kOutcomeSucceeded;
        lastOutputFile = progress.GetOutputFilePath();
        View().OpenOutput(OutputFolderOf(lastOutputFile), lastOutputFile);
    }

    CSettings settings;
    // The settings the language of a "lang" answer was chosen on: this run's, never saved.
    CSettings languageSettings;
    CConsoleView view;
    std::unique_ptr<CWindowView> windowView;
    LONG outcome = kOutcomeNone;
    std::wstring lastOutputFile;
    // The host's warnings waiting for the next export, and the export they go to while it runs.
    struct HostWarning {
        std::wstring text;
        WarningPlace place;
        WarningSubject subject;
    };
    std::vector<HostWarning> hostWarnings;
    CProgressDialog* runningExport = nullptr;
};

}  // namespace

HRESULT CreateBrindlecastFree(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CBrindlecastFree* object = nullptr;
    try {
        object = new CBrindlecastFree();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

LONG BrindlecastFreeObjectCount() { return g_objects.load(); }

}  // namespace addin
