#include "texttool/TextGlyphRun.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace text_glyph_run_cpp {
namespace {

// The format is a message default.
[[noreturn]] void RaiseIndex(std::string_view format, std::int32_t index)
{
    throw EArgumentOutOfRangeException(AppMessageTextFmt(format, {index}));
}

} // namespace
} // namespace text_glyph_run_cpp

std::int32_t AlignedStart(std::int32_t AAnchorCoordinate, std::int32_t AExtent, TTextHorizontalAlignment AAlignment)
{
    switch (AAlignment) {
    case TTextHorizontalAlignment::thaCenter: return AAnchorCoordinate - AExtent / 2;
    case TTextHorizontalAlignment::thaRight: return AAnchorCoordinate - std::max(AExtent - 1, 0);
    default: return AAnchorCoordinate;
    }
}

std::int32_t AlignmentOffset(std::int32_t AAvailable, std::int32_t AUsed, TTextHorizontalAlignment AAlignment)
{
    const std::int32_t d = AAvailable - AUsed;
    switch (AAlignment) {
    case TTextHorizontalAlignment::thaCenter: return d / 2;
    case TTextHorizontalAlignment::thaRight: return d;
    default: return 0;
    }
}

bool IsVerticalTextDirection(TTextDirection ADirection)
{
    return ADirection == TTextDirection::tdTopToBottom || ADirection == TTextDirection::tdBottomToTop;
}

TPoint TextOriginFromAnchor(TPoint AAnchor, std::int32_t AWidth, std::int32_t AHeight,
                            const TTextPlacementOptions& AOptions)
{
    if (IsVerticalTextDirection(AOptions.Direction))
        return {AAnchor.X, AlignedStart(AAnchor.Y, AHeight, AOptions.HorizontalAlignment)};
    return {AlignedStart(AAnchor.X, AWidth, AOptions.HorizontalAlignment), AAnchor.Y};
}

TPoint TextAnchorFromOrigin(TPoint AOrigin, std::int32_t AWidth, std::int32_t AHeight,
                            const TTextPlacementOptions& AOptions)
{
    auto along = [&](std::int32_t origin, std::int32_t extent) {
        switch (AOptions.HorizontalAlignment) {
        case TTextHorizontalAlignment::thaCenter: return origin + extent / 2;
        case TTextHorizontalAlignment::thaRight: return origin + std::max(extent - 1, 0);
        default: return origin;
        }
    };
    if (IsVerticalTextDirection(AOptions.Direction)) return {AOrigin.X, along(AOrigin.Y, AHeight)};
    return {along(AOrigin.X, AWidth), AOrigin.Y};
}

bool ReadTextCodePoint(std::u16string_view AText, std::int32_t& APosition, std::uint32_t& ACodePoint)
{
    ACodePoint = 0;
    if (APosition < 1 || static_cast<std::size_t>(APosition) > AText.size()) return false;
    const char16_t unit = AText[static_cast<std::size_t>(APosition - 1)];
    ++APosition;
    ACodePoint = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && static_cast<std::size_t>(APosition) <= AText.size()) {
        const char16_t low = AText[static_cast<std::size_t>(APosition - 1)];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ACodePoint = (std::uint32_t(unit) - 0xD800) * 0x400 + (std::uint32_t(low) - 0xDC00) + 0x10000;
            ++APosition;
        }
    }
    return true;
}

TTextCaretPlacement TTextGlyphRun::GetCaret(std::int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= CaretCount())
        text_glyph_run_cpp::RaiseIndex(AppMessageDefault("Indeks karetki poza zakresem: %d."), AIndex);
    return FCarets[static_cast<std::size_t>(AIndex)];
}

std::int32_t TTextGlyphRun::GetLineWidth(std::int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= static_cast<std::int32_t>(FLineWidths.size()))
        text_glyph_run_cpp::RaiseIndex(AppMessageDefault("Indeks wiersza tekstu poza zakresem: %d."), AIndex);
    return FLineWidths[static_cast<std::size_t>(AIndex)];
}

TTextMissingGlyph TTextGlyphRun::GetMissingGlyph(std::int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= MissingGlyphCount())
        text_glyph_run_cpp::RaiseIndex(AppMessageDefault("Indeks brakujacego glifu poza zakresem: %d."), AIndex);
    return FMissingGlyphs[static_cast<std::size_t>(AIndex)];
}

void TTextGlyphRun::Clear()
{
    FCarets.clear();
    FGlyphs.clear();
    FMissingGlyphs.clear();
    FLineWidths.clear();
    FWidth = 0;
    FHeight = 0;
    FHasBlockingMissingGlyphs = false;
}

void TTextGlyphRun::AddGlyph(std::uint32_t ACodePoint, std::int32_t ASourceOffset, std::int32_t ACharacterIndex,
                             bool AAttribute, bool AUsedReplacement, std::int32_t AColumn, std::int32_t ARow)
{
    FGlyphs.push_back({ACodePoint, ASourceOffset, ACharacterIndex, AAttribute, AUsedReplacement, AColumn, ARow});
}

void TTextGlyphRun::AddMissingGlyph(std::uint32_t ACodePoint, std::int32_t ASourceOffset)
{
    FMissingGlyphs.push_back({ACodePoint, ASourceOffset});
}

void TTextGlyphRun::SetCaret(std::int32_t AIndex, std::int32_t AColumn, std::int32_t ARow)
{
    if (AIndex < 0 || AIndex >= CaretCount()) return;
    FCarets[static_cast<std::size_t>(AIndex)] = {AIndex, AColumn, ARow};
}

void TTextGlyphRun::EnsureLine(std::int32_t ARow)
{
    if (ARow >= 0 && static_cast<std::size_t>(ARow) >= FLineWidths.size())
        FLineWidths.resize(static_cast<std::size_t>(ARow) + 1, 0);
}

void TTextGlyphRun::ExtendLineWidth(std::int32_t ARow, std::int32_t AWidth)
{
    if (ARow < 0) return;
    EnsureLine(ARow);
    auto& width = FLineWidths[static_cast<std::size_t>(ARow)];
    width = std::max(width, AWidth);
}

void TTextGlyphRun::ApplyAlignmentAndDirection(const TTextPlacementOptions& AOptions, std::int32_t ABlockWidth)
{
    using enum TTextDirection;
    const std::int32_t lineCount = static_cast<std::int32_t>(FLineWidths.size());
    // A glyph occupies a cell; a caret stands on a cell boundary, hence the differing mirror.
    auto place = [&](std::int32_t& column, std::int32_t& row, std::int32_t cellSpan) {
        const std::int32_t c = column;
        const std::int32_t line = row;
        const std::int32_t lw = FLineWidths[static_cast<std::size_t>(line)];
        const std::int32_t d = AlignmentOffset(ABlockWidth, lw, AOptions.HorizontalAlignment);
        switch (AOptions.Direction) {
        case tdRightToLeft: column = lw + d - c - cellSpan; break;
        case tdTopToBottom: column = line; row = c + d; break;
        case tdBottomToTop: column = line; row = lw + d - c - cellSpan; break;
        default: column = c + d; break;
        }
    };
    for (auto& glyph : FGlyphs)
        if (glyph.Row >= 0 && glyph.Row < lineCount) place(glyph.Column, glyph.Row, 1);
    for (auto& caret : FCarets)
        if (caret.Row >= 0 && caret.Row < lineCount) place(caret.Column, caret.Row, 0);
    if (IsVerticalTextDirection(AOptions.Direction)) {
        FWidth = lineCount;
        FHeight = ABlockWidth;
    } else {
        FWidth = ABlockWidth;
        FHeight = lineCount;
    }
}

std::unique_ptr<TTextGlyphRun> BuildTextGlyphRun(std::u16string_view AText, const TTextPlacementOptions& AOptions,
                                                 TTextCharacterMap* AMap)
{
    if (AMap == nullptr) throw EArgumentNilException("ACharacterMap");
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    AMap->SetKind(options.MapKind);
    AMap->SetSequenceFirstCodePoint(options.SequenceFirstCodePoint);
    AMap->SetSequenceStartIndex(options.SequenceStartIndex);

    auto run = std::make_unique<TTextGlyphRun>();
    const auto length = static_cast<std::int32_t>(AText.size());
    run->FCarets.resize(static_cast<std::size_t>(length) + 1);
    run->SetCaret(0, 0, 0);
    run->EnsureLine(0);
    std::int32_t c = 0;
    std::int32_t r = 0;
    const std::int32_t wrap = options.WrapColumns;
    auto breakLine = [&](std::int32_t width) {
        run->ExtendLineWidth(r, width);
        ++r;
        run->EnsureLine(r);
        c = 0;
    };

    std::int32_t position = 1;
    std::uint32_t codePoint = 0;
    while (true) {
        const std::int32_t o = position - 1;
        if (!ReadTextCodePoint(AText, position, codePoint)) break;
        std::int32_t n = position - 1; // offset after the code point's units
        if (codePoint == 13) {
            run->SetCaret(o + 1, c, r);
            if (n < length && AText[static_cast<std::size_t>(n)] == 10) {
                ++n;
                ++position;
            }
            breakLine(c);
            run->SetCaret(n, 0, r);
        } else if (codePoint == 10) {
            breakLine(c);
            run->SetCaret(n, 0, r);
        } else if (codePoint == 9) {
            c = (c / options.TabWidth + 1) * options.TabWidth;
            if (wrap > 0 && c >= wrap) breakLine(wrap);
            run->SetCaret(n, c, r);
        } else {
            run->SetCaret(o, c, r);
            TTextMappedCharacter mapped;
            bool usedReplacement = false;
            bool placed = AMap->TryMap(codePoint, mapped);
            if (!placed) {
                run->AddMissingGlyph(codePoint, o + 1);
                switch (options.MissingGlyphAction) {
                case TTextMissingGlyphAction::tmgaReplace:
                    placed = AMap->TryMap(options.ReplacementCodePoint, mapped);
                    if (placed) usedReplacement = true;
                    else run->FHasBlockingMissingGlyphs = true;
                    break;
                case TTextMissingGlyphAction::tmgaReject:
                    run->FHasBlockingMissingGlyphs = true;
                    break;
                default:
                    break;
                }
            }
            if (!placed) {
                if (codePoint > 0xFFFF) run->SetCaret(o + 1, c, r);
                run->SetCaret(n, c, r);
                continue;
            }
            if (wrap > 0 && c >= wrap) {
                breakLine(c);
                run->SetCaret(o, 0, r);
            }
            run->AddGlyph(codePoint, o + 1, mapped.CharacterIndex, mapped.Attribute, usedReplacement, c, r);
            ++c;
            // A caret inside a surrogate pair stands before the glyph.
            if (codePoint > 0xFFFF) run->SetCaret(o + 1, c - 1, r);
            run->SetCaret(n, c, r);
        }
    }
    run->ExtendLineWidth(r, c);

    std::int32_t blockWidth = 0;
    for (std::int32_t width : run->FLineWidths) blockWidth = std::max(blockWidth, width);
    // A wrapped block is as wide as its wrap width even when no line fills it.
    if (wrap > 0 && wrap >= blockWidth) blockWidth = wrap;
    run->ApplyAlignmentAndDirection(options, blockWidth);
    return run;
}

} // namespace orvik
