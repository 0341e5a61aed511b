// The ids of the drawing properties a shape's property table holds, by the format's own names:
// the ones the loader, the parser and the renderer read.
#pragma once

#include <cstdint>

namespace base::drawing {

enum PropertyId : std::uint16_t {
    kRotation = 0x0004,  // 16.16 degrees

    // Text.
    kDxTextLeft = 0x0081,  // margins, EMUs
    kDyTextTop = 0x0082,
    kDxTextRight = 0x0083,
    kDyTextBottom = 0x0084,
    kWrapText = 0x0085,
    kScaleText = 0x0086,
    kAnchorText = 0x0087,
    kTxflTextFlow = 0x0088,
    kCdirFont = 0x0089,
    kTextBooleanProperties = 0x00BF,

    // Text effects: the text, its alignment, size (16.16 points) and font.
    kGtextUnicode = 0x00C0,
    kGtextAlign = 0x00C2,
    kGtextSize = 0x00C3,
    kGtextFont = 0x00C5,
    kGeometryTextBooleanProperties = 0x00FF,

    // Picture.
    kCropFromTop = 0x0100,  // 16.16 fractions of the picture
    kCropFromBottom = 0x0101,
    kCropFromLeft = 0x0102,
    kCropFromRight = 0x0103,
    kPib = 0x0104,  // the picture's number among the file's pictures, from 1
    kPictureTransparent = 0x0107,
    kPictureContrast = 0x0108,
    kPictureBrightness = 0x0109,
    kBlipBooleanProperties = 0x013F,

    // Geometry.
    kGeoLeft = 0x0140,
    kGeoTop = 0x0141,
    kGeoRight = 0x0142,
    kGeoBottom = 0x0143,
    kPVertices = 0x0145,
    kPSegmentInfo = 0x0146,
    kAdjustValue = 0x0147,  // the first of ten adjustments
    kAdjust10Value = 0x0150,
    kPGuides = 0x0156,
    kPInscribe = 0x0157,  // the text rectangles

    // Fill.
    kFillType = 0x0180,
    kFillColor = 0x0181,
    kFillOpacity = 0x0182,
    kFillBackColor = 0x0183,
    kFillBackOpacity = 0x0184,
    kFillBlip = 0x0186,
    kFillAngle = 0x018B,
    kFillFocus = 0x018C,
    kFillToLeft = 0x018D,
    kFillToTop = 0x018E,
    kFillToRight = 0x018F,
    kFillToBottom = 0x0190,
    kFillShadeColors = 0x0197,
    kFillOriginX = 0x0198,
    kFillOriginY = 0x0199,
    kFillShapeOriginX = 0x019A,
    kFillShapeOriginY = 0x019B,
    kFillStyleBooleanProperties = 0x01BF,

    // Line.
    kLineColor = 0x01C0,
    kLineOpacity = 0x01C1,
    kLineBackColor = 0x01C2,
    kLineWidth = 0x01CB,  // EMUs
    kLineStyle = 0x01CD,
    kLineDashing = 0x01CE,
    kLineStartArrowhead = 0x01D0,
    kLineEndArrowhead = 0x01D1,
    kLineStartArrowWidth = 0x01D2,
    kLineStartArrowLength = 0x01D3,
    kLineEndArrowWidth = 0x01D4,
    kLineEndArrowLength = 0x01D5,
    kLineEndCapStyle = 0x01D7,  // round, square, flat (the default)
    kLineStyleBooleanProperties = 0x01FF,

    // Shadow.
    kShadowColor = 0x0201,
    kShadowOpacity = 0x0204,
    kShadowOffsetX = 0x0205,  // EMUs
    kShadowOffsetY = 0x0206,
    kShadowStyleBooleanProperties = 0x023F,

    // Shape.
    kHspMaster = 0x0301,
    kWzName = 0x0380,
    kMetroBlob = 0x03A9,  // the shape's XML copy, a zip package kept by later versions
    kGroupShapeBooleanProperties = 0x03BF,

    // Not stored: what a geometry guide names the line's width in pixels by.
    kPixelLineWidth = 0x04F7,
};

}  // namespace base::drawing
