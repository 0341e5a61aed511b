/*
 * Shows a picture with four clickable rectangles over it. OnInitDialog sizes the window to the
 * picture and fills links from a fixed table of areas, each with a loaded tooltip and address.
 * Mouse moves and clicks go through HitTest against those links, so nothing is clickable until
 * OnInitDialog has run. A move switches the cursor and tooltip; a click opens the hit link through
 * the shell.
 */
#include "addin/dialogs/AboutDialog.h"

#include "Pictures.h"
#include "addin/language/LanguageManager.h"
#include "addin/shell/ShellServices.h"
#include "genswf/utils/Utils.h"

using namespace genswf;

namespace addin {

namespace {

constexpr unsigned kAboutBitmap = 205;

}  // namespace

// The picture can be empty, and OnInitDialog then leaves the window at its own size.
CAboutDialog::CAboutDialog() : CDialogModel(IDD), picture(LoadBitmapResource(kAboutBitmap)) {}

void CAboutDialog::OnInitDialog() {
    // The window takes the picture's size; the picture fills it.
    if (picture) {
        SetPicture(picture);
        SetClientSize(picture->width, picture->height);
    }
    const CLanguageManager* languages = GetLanguageManager();
    struct Area {
        int x, y, width, height;
        unsigned url;
        const wchar_t* tooltip;
    };
    // Each area is left, top, width and height in client pixels. A zero url marks the one whose
    // address is built from a mail template.
    const Area areas[] = {
        {285, 99, 113, 13, 10131, L"IDS_COMPANY_URL_TOOLTIP"},
        {285, 30, 133, 13, 10132, L"IDS_PRODUCT_URL_TOOLTIP"},
        {285, 157, 128, 13, 10135, L"IDS_TARNQUILL_URL_TOOLTIP"},
        {285, 203, 120, 13, 0, L"IDS_SUPPORT_TOOLTIP"},
    };
    // Cleared first, so a second initialisation does not double the links.
    links.clear();
    for (const Area& area : areas) {
        // Right and bottom are exclusive: the first area covers x 285 to 397 and y 99 to 111.
        CAboutLink link{area.x,
                        area.y,
                        area.x + area.width,
                        area.y + area.height,
                        std::wstring(),
                        languages->GetMessageString(area.tooltip)};
        if (area.url) {
            link.url = languages->LoadString(area.url);
        } else {
            // The body is converted from the ANSI code page. Subject and body are URL-escaped so
            // their spaces and symbols stay inside the link.
            std::vector<std::uint8_t> body;
            languages->LoadResource(RT_RCDATA, 207, body);
            link.url = ReplacePlaceholders(
                languages->LoadString(10144),
                {{L"{EMAIL}", languages->LoadString(10142)},
                 {L"{SUBJ}", UrlEscape(languages->LoadString(10143))},
                 {L"{BODY}", UrlEscape(MultiByteToWide(std::string(body.begin(), body.end()), CP_ACP))}});
        }
        links.push_back(link);
    }
}

bool CAboutDialog::OnCommand(int id, int) {
    if (id == ui::IDOK || id == ui::IDCANCEL) {
        EndDialog(id);
        return true;
    }
    return false;
}

int CAboutDialog::HitTest(int x, int y) const {
    for (std::size_t i = 0; i < links.size(); ++i) {
        const CAboutLink& l = links[i];
        // The first matching rectangle wins; -1 means no link is under the point.
        if (x >= l.left && x < l.right && y >= l.top && y < l.bottom) return static_cast<int>(i);
    }
    return -1;
}

void CAboutDialog::OnMouseMove(int x, int y) {
    const int index = HitTest(x, y);
    SetCursor(index < 0 ? ui::Cursor::Arrow : ui::Cursor::Hand);
    SetToolTip(index < 0 ? std::wstring() : links[static_cast<std::size_t>(index)].tooltip);
}

bool CAboutDialog::OnLButtonDown(int x, int y) {
    const int index = HitTest(x, y);
    // Returning false leaves a click outside every link to the dialog's default handling.
    if (index < 0) return false;
    SetCursor(ui::Cursor::Hand);
    ShellOpen(links[static_cast<std::size_t>(index)].url);
    return true;
}

}  // namespace addin
