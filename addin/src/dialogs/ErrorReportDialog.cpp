#include "addin/dialogs/ErrorReportDialog.h"

#include "BcVersion.h"
#include "addin/language/LanguageManager.h"
#include "addin/shell/ShellServices.h"
#include "base/encodings/TextEncoding.h"
#include "com/ComError.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/ModuleVersionInfo.h"
#include "genswf/utils/Utils.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>
#include <vector>

using namespace genswf;

namespace addin {

namespace {

constexpr unsigned kReportTemplate = 211;
constexpr unsigned kSupportAddress = 10142;
constexpr unsigned kMailLinkTemplate = 10144;

// UrlEscape, and also the characters that would end the link's quoted text or cut it short
// in a mail program: '#' starts a fragment, '+' reads as a blank, '"' closes the quotes. A name
// that is not UTF-8 is written as its bytes show.
std::wstring MailLinkEscape(const std::wstring& text) {
    std::wstring result;
    for (wchar_t c : UrlEscape(base::encodings::ShownText(text))) {
        if (c == L'#')
            result += L"%23";
        else if (c == L'+')
            result += L"%2b";
        else if (c == L'"')
            result += L"%22";
        else
            result += c;
    }
    return result;
}

}  // namespace

void DescribeCurrentFailure(std::wstring& caption, std::wstring& description) {
    CLanguageManager* languages = GetLanguageManager();
    description.clear();
    try {
        throw;
    } catch (const CPPTException& e) {
        caption = languages->GetMessageString(L"ERR_POWERPOINT_EXCEPTION");
        description = e.GetMessage();
    } catch (const CBaseException& e) {
        caption = languages->GetMessageString(L"ERR_BASE_EXCEPTION");
        description = e.GetMessage();
    } catch (const CComError& e) {
        // The compiler's own words say why it refused the movie; an empty report would not.
        caption = languages->GetMessageString(L"ERR_INTERNAL_ERROR");
        description = e.ErrorMessage();
    } catch (const std::bad_alloc&) {
        caption = languages->GetMessageString(L"ERR_INTERNAL_ERROR");
        description = L"Out of memory.";
    } catch (const std::exception& e) {
        caption = languages->GetMessageString(L"ERR_INTERNAL_ERROR");
        description = base::encodings::WideFromUtf8(e.what());
    } catch (...) {
        caption = languages->GetMessageString(L"ERR_INTERNAL_ERROR");
    }
}

CErrorReportDialog::CErrorReportDialog(const std::wstring& message, const std::wstring& description)
    : CDialogModel(IDD), message(message), description(description) {}

void CErrorReportDialog::OnInitDialog() {
    SetItemText(IDC_MESSAGE, message);
    SetItemText(IDC_DETAILS, description);
    clientRect = GetClientRect();
    detailsRect = GetItemRect(IDC_DETAILS);
    moreRect = GetItemRect(IDC_MORE);
    // The visible line holds the caption only; a cause that fits the details box is shown
    // with it at once, a long one waits behind More.
    ShowDetails(IsShortDescription(description));
}

bool CErrorReportDialog::IsShortDescription(const std::wstring& text) {
    if (text.empty() || text.size() > kShortDescriptionChars) return false;
    return std::count(text.begin(), text.end(), L'\n') < kShortDescriptionLines;
}

void CErrorReportDialog::ShowDetails(bool shown) {
    detailsShown = shown;
    ShowItem(IDC_DETAILS, shown);
    if (clientRect.Height() > 0) {
        const int cut = shown ? 0 : detailsRect.bottom - moreRect.bottom;
        SetClientSize(clientRect.Width(), clientRect.Height() - cut);
    }
    SetItemText(IDC_MORE, GetLanguageManager()->GetMessageString(shown ? L"IDC_LESS" : L"IDC_MORE"));
}

bool CErrorReportDialog::OnCommand(int id, int) {
    switch (id) {
    case ui::IDCANCEL:
        EndDialog(ui::IDCANCEL);
        return true;
    case IDC_MORE:
        ShowDetails(!detailsShown);
        return true;
    case IDC_SEND_REPORT:
        ShellOpen(BuildMailLink());
        EndDialog(IDC_SEND_REPORT);
        return true;
    default:
        return false;
    }
}

std::wstring CErrorReportDialog::BuildReport() const {
    std::vector<std::uint8_t> bytes;
    GetLanguageManager()->LoadResource(RT_RCDATA, kReportTemplate, bytes);
    const std::wstring text = MultiByteToWide(std::string(bytes.begin(), bytes.end()), CP_ACP);
    const CModuleVersionInfo version(reinterpret_cast<const void*>(&kReportTemplate));
    std::wstring productVersion = version.GetProductVersion();
    if (productVersion.empty()) productVersion = base::encodings::WideFromUtf8(BC_VERSION_STRING);
    return ReplacePlaceholdersOnce(
        text,
        {{L"{ERR_MESSAGE}", message}, {L"{ERR_DESCRIPTION}", description}, {L"{BRINDLECAST_VERSION}", productVersion}});
}

std::wstring CErrorReportDialog::BuildMailLink() const {
    const CLanguageManager* languages = GetLanguageManager();
    const std::wstring address = languages->LoadString(kSupportAddress);
    const std::wstring link = languages->LoadString(kMailLinkTemplate);
    return ReplacePlaceholdersOnce(link, {{L"{EMAIL}", address},
                                          {L"{SUBJ}", MailLinkEscape(message) + L"[Error Report Roru]"},
                                          {L"{BODY}", MailLinkEscape(BuildReport())}});
}

}  // namespace addin
