#pragma once
// The About box: a picture with four link areas (maker, product, compiler, support mail).

#include "ui/DialogModel.h"

#include <memory>
#include <string>
#include <vector>

namespace addin {

struct CAboutLink {
    int left, top, right, bottom;  // client pixels; right and bottom exclusive
    std::wstring url;
    std::wstring tooltip;
};

class CAboutDialog : public ui::CDialogModel {
public:
    static constexpr int IDD = 104;

    // Loads the picture (bitmap 205 of the current language, else US English).
    CAboutDialog();

    void OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    // Index of the first link area holding the point; -1 when none.
    int HitTest(int x, int y) const;
    // Over a link area the pointer is a hand and the link's tooltip shows.
    void OnMouseMove(int x, int y) override;
    // A click: opens the link under the point; false when there is none.
    bool OnLButtonDown(int x, int y) override;

    const std::vector<CAboutLink>& GetLinks() const { return links; }

private:
    std::vector<CAboutLink> links;
    std::shared_ptr<const ui::CPicture> picture;
};

}  // namespace addin
