/*
 * Holds one text placement while it is typed, moved and restyled, and lays the text out when the
 * run is first asked for. Changes to text or options bump both counters, while a new anchor or
 * selection bumps the preview counter alone. The setters return false and bump nothing when the
 * value is already the current one.
 */
#include "texttool/TextPlacementSession.h"

#include <algorithm>

namespace orvik {

void TTextPlacementSession::BumpRevisions(bool ARunChanged)
{
    ++FPreviewRevision; // both counters wrap around
    if (ARunChanged) {
        ++FRunRevision;
        FGlyphRun.reset();
    }
}

void TTextPlacementSession::BeginSession(TPoint AAnchor, const TTextPlacementOptions& AOptions,
                                         std::u16string_view AText)
{
    FActive = true;
    FAnchor = AAnchor;
    FOptions = AOptions;
    FOptions.Normalize();
    FText = AText;
    FCaretOffset = TextLength();
    FSelectionAnchor = FCaretOffset;
    BumpRevisions(true);
}

void TTextPlacementSession::Cancel()
{
    if (!FActive) return;
    FActive = false;
    FText.clear();
    FCaretOffset = 0;
    FSelectionAnchor = 0;
    BumpRevisions(true);
}

bool TTextPlacementSession::SetAnchor(TPoint AAnchor)
{
    if (AAnchor == FAnchor) return false;
    FAnchor = AAnchor;
    BumpRevisions(false);
    return true;
}

bool TTextPlacementSession::SetOptions(const TTextPlacementOptions& AOptions)
{
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (options == FOptions) return false;
    FOptions = std::move(options);
    BumpRevisions(true);
    return true;
}

bool TTextPlacementSession::SetText(std::u16string_view AText)
{
    const TTextEdit edit = FindTextEdit(FText, AText);
    if (edit.Removed == 0 && edit.Inserted == 0) return false;
    FText.replace(static_cast<std::size_t>(edit.Offset), static_cast<std::size_t>(edit.Removed),
                  AText.substr(static_cast<std::size_t>(edit.Offset), static_cast<std::size_t>(edit.Inserted)));
    FCaretOffset = TextLength();
    FSelectionAnchor = FCaretOffset;
    // Taken out before BumpRevisions, which would drop it, and put back once the edit has been
    // replayed on it. Should ReplaceText throw, the session is left without a run and the next ask
    // builds a new one.
    std::shared_ptr<TTextGlyphRun> run = std::move(FGlyphRun);
    BumpRevisions(true);
    if (run) {
        run->ReplaceText(FText, edit.Offset, edit.Removed, edit.Inserted);
        FGlyphRun = std::move(run);
    }
    return true;
}

bool TTextPlacementSession::SetSelection(std::int32_t AAnchorOffset, std::int32_t ACaretOffset)
{
    // Offsets outside the text are pulled in: -5 and 100 in a text of 10 units become 0 and 10.
    const std::int32_t anchor = std::clamp(AAnchorOffset, 0, TextLength());
    const std::int32_t caret = std::clamp(ACaretOffset, 0, TextLength());
    if (anchor == FSelectionAnchor && caret == FCaretOffset) return false;
    FSelectionAnchor = anchor;
    FCaretOffset = caret;
    BumpRevisions(false);
    return true;
}

bool TTextPlacementSession::SelectAll() { return SetSelection(0, TextLength()); }

const TTextGlyphRun& TTextPlacementSession::GlyphRun() const
{
    if (!FGlyphRun) {
        TTextCharacterMap map(FOptions.MapKind);
        FGlyphRun = BuildTextGlyphRun(FText, FOptions, &map);
    }
    return *FGlyphRun;
}

std::shared_ptr<const TTextGlyphRun> TTextPlacementSession::SharedGlyphRun() const
{
    (void)GlyphRun();
    return FGlyphRun;
}

bool TTextPlacementSession::CanApply() const
{
    if (!FActive || FText.empty()) return false;
    // Windows font text is accepted without looking at the run. Charset text needs at least one
    // glyph and no blocking gap, so this call may lay out the whole text.
    if (FOptions.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont) return true;
    const TTextGlyphRun& run = GlyphRun();
    return run.GlyphCount() > 0 && !run.HasBlockingMissingGlyphs();
}

} // namespace orvik
