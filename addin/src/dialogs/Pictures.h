#pragma once
// The dialogs' pictures: bitmap resources (PNG files of the current language, else US
// English) read into pictures views can paint, and the banner drawn over one of them.

#include "ui/DialogModel.h"

#include <memory>
#include <string>
#include <vector>

namespace addin {

// Bounds on a picture resource: it is decoded only within them.
constexpr int kMaxPictureSide = 4096;

// Bitmap resource `name`; null when it is missing or not a PNG picture within the bounds.
std::shared_ptr<ui::CPicture> LoadBitmapResource(unsigned name);
// A PNG file's bytes as a picture; null for anything else.
std::shared_ptr<ui::CPicture> DecodePicture(const std::vector<std::uint8_t>& bytes);

// The Publish dialog's banner: an off-screen picture of the control's size with the banner
// bitmap copied to its top left corner and the slogan written over it.
class CBannerCtrl {
public:
    // width and height: the control's client size.
    CBannerCtrl(int width, int height, const std::shared_ptr<const ui::CPicture>& bitmap);
    // Lines from the top down, bottom-aligned: the last one ends at y = 50, each earlier one
    // 16 pixels higher, all at x = 10.
    void DrawSlogan(const std::vector<std::wstring>& lines);
    std::shared_ptr<const ui::CPicture> GetPicture() const { return m_picture; }

private:
    std::shared_ptr<ui::CPicture> m_picture;
};

}  // namespace addin
