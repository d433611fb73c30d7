/*
 * Converts between rows of text and the model's images, masks and selections. The size comes from
 * the first row and the number of rows, so there must be at least one row and none may be shorter
 * than the first. Going back to text, 0 is written as '.', so expected rows need '.' and not '0'
 * to compare equal.
 */
#pragma once
// Small pictures and masks written as rows of text, one hexadecimal digit per pixel ('.' is 0),
// so fixtures and expected results read like the picture itself.
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"

#include <string>
#include <vector>

namespace orvik::test {

using TPictureRows = std::vector<std::string>;

inline std::uint8_t PictureDigit(char c)
{
    // Only lower-case letters count as digits: 'a' gives 10, while 'A' gives 0 like '.'.
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

inline TPixelImage ImageFromRows(const TPictureRows& ARows, int AMaxPixelValue = 15)
{
    TPixelImage image(static_cast<std::int32_t>(ARows.at(0).size()), static_cast<std::int32_t>(ARows.size()));
    // The maximum is set before the pixels because SetPixel clamps to it, and a new image starts
    // at 3.
    image.SetMaxPixelValue(AMaxPixelValue);
    for (std::int32_t y = 0; y < image.Height(); ++y)
        for (std::int32_t x = 0; x < image.Width(); ++x)
            image.SetPixel(x, y, PictureDigit(ARows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    return image;
}

inline TPictureRows RowsOfImage(const TPixelImage& AImage)
{
    TPictureRows rows;
    for (std::int32_t y = 0; y < AImage.Height(); ++y) {
        std::string row;
        // The pixel value is the position in the string, so 0 gives '.' and 10 gives 'a'.
        for (std::int32_t x = 0; x < AImage.Width(); ++x) row += ".123456789abcdef"[AImage.GetPixel(x, y)];
        rows.push_back(row);
    }
    return rows;
}

inline TMaskLayer MaskFromRows(const TPictureRows& ARows)
{
    TMaskLayer mask(static_cast<std::int32_t>(ARows.at(0).size()), static_cast<std::int32_t>(ARows.size()));
    for (std::int32_t y = 0; y < mask.Height(); ++y)
        for (std::int32_t x = 0; x < mask.Width(); ++x)
            mask.SetBit(x, y, ARows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1');
    return mask;
}

inline TPictureRows RowsOfMask(const TMaskLayer& AMask)
{
    TPictureRows rows;
    for (std::int32_t y = 0; y < AMask.Height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < AMask.Width(); ++x) row += AMask.GetBit(x, y) ? '1' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A mask-kind selection of the '1' cells.
inline TSelectionRegion RegionFromRows(const TPictureRows& ARows)
{
    const auto w = static_cast<std::int32_t>(ARows.at(0).size());
    const auto h = static_cast<std::int32_t>(ARows.size());
    // The cells are joined into one run without row breaks, so each row must be exactly w long or
    // the later rows shift.
    std::vector<std::uint8_t> bits;
    for (const auto& row : ARows)
        for (char c : row) bits.push_back(c == '1' ? 1 : 0);
    return TSelectionRegion::Mask(TRect{0, 0, w, h}, bits);
}

} // namespace orvik::test
