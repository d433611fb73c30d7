#pragma once
// What the Atari shows, as a true-colour PNG: the playfield alone, or the full screen with the
// overscan border and the players and missiles, every line in the colours its DLI program gives it.
#include "canvas/EditorRenderer.h"
#include "platform/CanvasSurface.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvik {

class TPixelImage;

// Each image pixel is a block of the mode's pixel width (1 with proportional pixels) by one line.
// Raises Exception without image or palette.
TRgbImage RenderPlayfieldBitmap(const TPixelImage* AImage, const TScreenRenderContext& AScreen);

// The playfield inside its overscan border, players and missiles on top. Raises Exception without
// image or palette, or for a picture too large to hold.
TRgbImage RenderFullScreenBitmap(const TPixelImage* AImage, const TScreenRenderContext& AScreen);

struct TPictureSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
// The sizes of the two pictures above, with their exceptions.
TPictureSize PlayfieldPictureSize(const TPixelImage* AImage, const TScreenRenderContext& AScreen);
TPictureSize FullScreenPictureSize(const TPixelImage* AImage, const TScreenRenderContext& AScreen);
// The same pictures painted onto a surface of that size, the image's colours a band of lines
// at a time, so that no full-size copy of the picture is made.
void PaintPlayfieldPicture(ICanvasSurface& ASurface, const TPixelImage* AImage, const TScreenRenderContext& AScreen);
void PaintFullScreenPicture(ICanvasSurface& ASurface, const TPixelImage* AImage, const TScreenRenderContext& AScreen);

// 8-bit RGB PNG file bytes. Raises Exception for an empty picture.
std::vector<std::uint8_t> EncodePngPicture(const TRgbImage& APicture);
// 8-bit RGBA: the top byte of each pixel is its alpha (255 opaque).
std::vector<std::uint8_t> EncodePngPictureWithAlpha(const TRgbImage& APicture);

// Render, encode and replace the file; the old file survives a failed write.
void SavePlayfieldPng(const std::filesystem::path& AFileName, const TPixelImage* AImage,
                      const TScreenRenderContext& AScreen);
void SaveFullScreenPng(const std::filesystem::path& AFileName, const TPixelImage* AImage,
                       const TScreenRenderContext& AScreen);

} // namespace orvik
