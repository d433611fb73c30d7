#pragma once
// The exchange tests use the shared test folder and file helpers, and build payloads and DLI
// programs and read JSON manifests the same way.
#include "exchange/AtariExportPayload.h"
#include "exchange/XexViewerProgram.h"
#include "model/AtariPixelPacking.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik::test {

using TScratchFolder = TTestFolder;

// A new entry on the line that sets one colour register.
inline TDliColorEntry& AddColor(TDliColorProgram& program, int line, TAtariColorRegister reg, std::uint8_t value)
{
    TDliColorEntry& entry = program.Add();
    entry.Line = static_cast<std::uint16_t>(line);
    entry.RegisterMask.Include(reg);
    entry.RegisterValues[reg] = value;
    return entry;
}

// A payload holding a whole packed raster of rowBytes x height bytes, byte (line, column) as
// byteAt gives it, with nine distinct colour registers.
inline TAtariExportPayload BitmapPayload(TAtariGraphicsMode mode, int rowBytes, int height, bool proportional,
                                         const std::function<std::uint8_t(int line, int column)>& byteAt)
{
    TAtariExportPayload p;
    p.GraphicsMode = mode;
    p.ProportionalPixels = proportional;
    p.RowBytes = rowBytes;
    p.Height = height;
    p.Width = rowBytes * PixelsPerPackedByte(PixelPackingForMode(mode));
    for (int l = 0; l < height; ++l)
        for (int c = 0; c < rowBytes; ++c) p.PackedPixels.push_back(byteAt(l, c));
    for (std::size_t r = 0; r < 9; ++r) p.ColorRegisters[r] = static_cast<std::uint8_t>(0x13 + 0x11 * r);
    return p;
}

// The keys of a JSON object in their stored order.
inline std::vector<std::string> MemberNames(const TJson& object)
{
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

// A picture of values 0..maxValue that change along rows and columns at different rates.
inline std::unique_ptr<TPixelImage> PatternPicture(int width, int height, int maxValue)
{
    auto image = std::make_unique<TPixelImage>(width, height);
    image->SetMaxPixelValue(maxValue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % (maxValue + 1)));
    return image;
}

// A viewer program's inputs for a bitmap in mode with the default colours.
inline TXexProgramInputs BitmapInputs(const TPixelImage& image, TAtariGraphicsMode mode)
{
    TXexProgramInputs in;
    in.Image = &image;
    in.GraphicsMode = mode;
    in.ColorRegisters = DefaultColorRegisters();
    return in;
}

} // namespace orvik::test
