#include "addin/dialogs/PublishDialog.h"

#include "NotKept.h"
#include "Pictures.h"
#include "addin/converter/OutputFile.h"
#include "addin/language/LanguageManager.h"
#include "addin/settings/Settings.h"
#include "addin/shell/ShellServices.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "base/movie/MovieLimits.h"
#include "genswf/movie/Movie.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/PresentationUtils.h"
#include "genswf/utils/Utils.h"
#include "ui/DialogHost.h"

#include <algorithm>
#include <cstdlib>

using namespace genswf;

namespace addin {

namespace {

constexpr unsigned kMakerPage = 10137;
constexpr unsigned kBannerBitmap = 203;

}  // namespace

const std::vector<int>& CPublishDialog::LongFormControls() {
    static const std::vector<int> controls = {206, 207, 208, 209, 210, 211, 225, 216, 217,
                                              219, 220, 221, 222, 223, 226, 227, 228};
    return controls;
}

std::wstring SlideListText(std::vector<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::wstring text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        if (!text.empty()) text += L",";
        text += IntToWString(numbers[i]);
        if (last > i) text += (last == i + 1 ? L"," : L"-") + IntToWString(numbers[last]);
        i = last + 1;
    }
    return text;
}

std::wstring ShortSlideList(const std::wstring& list, std::size_t maxChars) {
    if (list.size() <= maxChars) return list;
    const std::size_t comma = list.rfind(L',', maxChars);
    return comma == std::wstring::npos || comma == 0 ? list : list.substr(0, comma) + L",\u2026";
}

int SloganIndex(int randomValue, int count) {
    if (count <= 0) return 0;
    // Scaled over the generator's whole range; rand() * count would overflow where RAND_MAX is
    // large.
    const long long index =
        static_cast<long long>(randomValue < 0 ? 0 : randomValue) * count / (static_cast<long long>(RAND_MAX) + 1);
    return static_cast<int>(index < count ? index : count - 1);
}

CPublishDialog::CPublishDialog(PowerPoint::_Presentation* presentation, PowerPoint::SlideRange* slideRange,
                               CSettings* settings)
    : CDialogModel(IDD), settings(settings), slideRange(slideRange), presentation(presentation) {
    if (!presentation) THROW_PPT_EXCEPTION();
    presentationName = GetPresentationBaseName(presentation);
    outputFilePath = IncludeTrailingBackslash(settings->OutputFolder) + presentationName + L".swf";
    exportMode = settings->ExportMode;
    // "Selected slides" are the given range; without one the choice would convert every slide.
    std::vector<int> numbers;
    if (slideRange) {
        std::vector<CComPtr<PowerPoint::_Slide>> slides;
        CollectSlidesInIndexOrder(slideRange, slides);
        for (const auto& slide : slides) {
            LONG index = 0;
            if (slide->get_SlideIndex(&index) >= 0) numbers.push_back(static_cast<int>(index));
        }
    }
    selectedSlidesText = SlideListText(numbers);
    if (selectedSlidesText.empty() && exportMode == 1) exportMode = 0;
    int width = 0;
    int height = 0;
    if (GetPresentationSlideSize(presentation, width, height)) {
        settings->MovieWidth = width;
        settings->MovieHeight = height;
    }
}

CPublishDialog::~CPublishDialog() = default;

void CPublishDialog::OnInitDialog() {
    automaticSlideTransition = settings->AutomaticSlideTransition;
    CheckItem(IDC_AUTO_TRANSITION, automaticSlideTransition);

    clientRect = GetClientRect();
    publishRect = GetItemRect(ui::IDOK);
    transitionGroupRect = GetItemRect(IDC_TRANSITION_GROUP);

    SetupBanner();

    SetItemText(IDC_FILE_NAME, base::encodings::ShownName(outputFilePath));
    Control(IDC_FILE_NAME).enabled = true;
    EnableItem(IDC_SELECTED_SLIDES, !selectedSlidesText.empty());
    if (!selectedSlidesText.empty())
        SetItemText(IDC_SELECTED_SLIDES, GetItemText(IDC_SELECTED_SLIDES) + L": " +
                                             ShortSlideList(selectedSlidesText, kShownSlideListChars));
    const int radios[] = {IDC_ALL_SLIDES, IDC_SELECTED_SLIDES, IDC_CURRENT_SLIDE};
    if (exportMode >= 0 && exportMode <= 2) CheckRadioButton(IDC_ALL_SLIDES, IDC_CURRENT_SLIDE, radios[exportMode]);

    RefreshDimensions();
    automaticSlideTransitionDelay = settings->AutomaticSlideTransitionDelay;
    SetItemText(IDC_DURATION, IntToWString(automaticSlideTransitionDelay));
    EnableDurationControls();
    SetForm(settings->PublishDialogShrinked);
}

void CPublishDialog::SetupBanner() {
    // The banner's slogan.
    static const wchar_t* const kSlogans[] = {L"IDS_SLOGAN0", L"IDS_SLOGAN1", L"IDS_SLOGAN2",  L"IDS_SLOGAN3",
                                              L"IDS_SLOGAN4", L"IDS_SLOGAN5", L"IDS_SLOGAN6",  L"IDS_SLOGAN7",
                                              L"IDS_SLOGAN8", L"IDS_SLOGAN9", L"IDS_SLOGAN10", L"IDS_SLOGAN11"};
    static_assert(sizeof kSlogans / sizeof kSlogans[0] == kSloganCount, "one name per slogan");
    const int slogan = SloganIndex(std::rand(), kSloganCount);
    const std::wstring text = GetLanguageManager()->GetMessageString(kSlogans[slogan]);
    bannerLines.clear();
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\n') {
            bannerLines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    bannerLines.push_back(line);

    // The banner bitmap at the control's size with the slogan over it; the mouse over it is a
    // hand, and a click asks the dialog to open the maker's page. Only a view that shows the
    // banner gives it a size.
    const ui::CRect area = GetItemRect(IDC_BANNER);
    if (area.Width() <= 0 || area.Height() <= 0) return;
    CBannerCtrl banner(area.Width(), area.Height(), LoadBitmapResource(kBannerBitmap));
    banner.DrawSlogan(bannerLines);
    ui::CControlState& control = Control(IDC_BANNER);
    control.picture = banner.GetPicture();
    control.cursor = ui::Cursor::Hand;
    control.clickNotify = kBannerClick;
}

void CPublishDialog::RefreshDimensions() {
    const long long scale = settings->Scale;
    SetItemText(IDC_SCALE, IntToWString(settings->Scale));
    SetItemText(IDC_HEIGHT, IntToWString(static_cast<int>(settings->MovieHeight * scale / 100)));
    SetItemText(IDC_WIDTH, IntToWString(static_cast<int>(settings->MovieWidth * scale / 100)));
}

void CPublishDialog::EnableDurationControls() {
    EnableItem(IDC_DURATION, automaticSlideTransition);
    EnableItem(IDC_DURATION_LABEL, automaticSlideTransition);
    EnableItem(IDC_SECONDS_LABEL, automaticSlideTransition);
}

void CPublishDialog::SetForm(int newForm) {
    if (newForm == 0 || newForm == 1) {
        shrinked = newForm;
        for (int id : LongFormControls()) ShowItem(id, newForm == 0);
        // The short form ends below the buttons with the margin the long one has below its
        // last group.
        if (clientRect.Height() > 0) {
            const int cut = newForm == 1 ? transitionGroupRect.bottom - publishRect.bottom : 0;
            SetClientSize(clientRect.Width(), clientRect.Height() - cut);
        }
        ShowItem(IDC_MORE, newForm == 1);
        ShowItem(IDC_LESS, newForm == 0);
    }
    SetFocusItem(ui::IDOK);
}

void CPublishDialog::OnBrowseResult(const std::wstring& path) {
    if (path.empty()) return;
    outputFilePath = path;
    SetItemText(IDC_FILE_NAME, base::encodings::ShownName(path));
}

bool CPublishDialog::MayWriteOutput() {
    ui::IDialogHost* host = GetHost();
    if (!host) return true;  // a host without windows decides itself (the command line's --yes)
    const COutputTarget target = ResolveOutputTarget(base::files::NativePath(outputFilePath));
    const bool exists = target.kind == COutputTarget::kRegularFile;
    // The save dialog asked already for the name it gave; any other name is asked here.
    if (exists && outputFilePath != replaceConfirmed && !host->ConfirmReplace(outputFilePath)) return false;
    // A file that appears there during the export is kept.
    settings->ReplaceExistingOutput = exists;
    return true;
}

void CPublishDialog::OnBrowse() {
    ui::IDialogHost* host = GetHost();
    if (!host) return;
    ui::CFileDialogRequest request;
    request.filter = L"Flash movies (*.swf)|*.swf||";
    request.defaultExtension = L"swf";
    request.initialPath = outputFilePath;
    request.overwritePrompt = true;
    std::wstring path;
    if (!host->GetSaveFileName(request, path)) return;
    OnBrowseResult(path);
    if (ResolveOutputTarget(base::files::NativePath(path)).kind == COutputTarget::kRegularFile) replaceConfirmed = path;
}

void CPublishDialog::OnBannerClick() { ShellOpen(GetLanguageManager()->LoadString(kMakerPage)); }

bool CPublishDialog::OnNotify(int id, int code) {
    if (id != IDC_BANNER || code != kBannerClick) return false;
    OnBannerClick();
    return true;
}

bool CPublishDialog::OnCommand(int id, int notifyCode) {
    switch (id) {
    case ui::IDOK:
        OnPublish();
        return true;
    case ui::IDCANCEL:
        EndDialog(ui::IDCANCEL);
        return true;
    case IDC_MORE:
        SetForm(0);
        return true;
    case IDC_LESS:
        SetForm(1);
        return true;
    case IDC_BROWSE:
        OnBrowse();
        return true;
    case IDC_AUTO_TRANSITION:
        automaticSlideTransition = !automaticSlideTransition;
        CheckItem(IDC_AUTO_TRANSITION, automaticSlideTransition);
        EnableDurationControls();
        return true;
    case IDC_SELECTED_SLIDES:
        if (selectedSlidesText.empty()) return true;
        [[fallthrough]];
    case IDC_ALL_SLIDES:
    case IDC_CURRENT_SLIDE:
        exportMode = id == IDC_ALL_SLIDES ? 0 : id == IDC_SELECTED_SLIDES ? 1 : 2;
        CheckRadioButton(IDC_ALL_SLIDES, IDC_CURRENT_SLIDE, id);
        return true;
    case IDC_DURATION:
        if (notifyCode != ui::EN_CHANGE) return false;
        automaticSlideTransitionDelay = WStringToInt(GetItemText(IDC_DURATION));
        return true;
    case kBannerClick:
        OnBannerClick();
        return true;
    default:
        return false;
    }
}

void CPublishDialog::OnPublish() {
    // A movie cannot be written without a name, and an automatic transition of 0 (or of a
    // negative or unreadable delay) would never let the slides move on as asked.
    validationError.clear();
    const bool delayValid = base::movie::TransitionDelayAllowed(automaticSlideTransitionDelay);
    if (Trim(outputFilePath).empty())
        validationError = L"No output file is given.";
    else if (automaticSlideTransition && !delayValid)
        validationError = L"The slide duration must be a whole number of seconds from " +
                          IntToWString(base::movie::kMinTransitionDelay) + L" to " +
                          IntToWString(base::movie::kMaxTransitionDelay) + L".";
    if (!validationError.empty()) {
        // In windows the user learns why Publish did nothing; other hosts read the error.
        if (ui::IDialogHost* host = GetHost()) host->ShowMessage(GetTitle(), validationError);
        return;
    }
    if (!MayWriteOutput()) return;
    settings->ExportMode = exportMode;
    settings->PublishDialogShrinked = shrinked;
    // An unused, unreadable delay keeps the one saved before.
    if (delayValid) settings->AutomaticSlideTransitionDelay = automaticSlideTransitionDelay;
    settings->AutomaticSlideTransition = automaticSlideTransition;
    settings->OutputFilePath = outputFilePath;
    settings->OutputFolder = GetFolderOfPath(outputFilePath);
    settings->PresentationName = presentationName;
    // The export starts now: it takes the Options window's choices as they are kept now, which
    // another program may have changed while this window was open.
    settings->LoadOptions();
    if (saveOnPublish) SaveChoices();
    EndDialog(ui::IDOK);
}

bool CPublishDialog::SaveChoices() {
    saveError.clear();
    if (settings->SavePublishChoices()) return true;
    saveError = NotKeptMessage(L"ERR_CANNOT_SAVE_PUBLISH_CHOICES", settings->GetSaveFailure());
    return false;
}

}  // namespace addin
