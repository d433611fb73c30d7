#pragma once
// The text being placed: whether placement is under way, its anchor, the text with a caret and a
// selection in UTF-16 offsets, the options, and two counters that tell the views when to redraw.
#include "model/Geometry.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPlacementOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvik {

class TTextPlacementSession {
public:
    TTextPlacementSession() = default;

    void BeginSession(TPoint AAnchor, const TTextPlacementOptions& AOptions, std::u16string_view AText);
    // Only while active; the anchor and options stay.
    void Cancel();
    bool SetAnchor(TPoint AAnchor);
    // False when the normalised options equal the current ones.
    bool SetOptions(const TTextPlacementOptions& AOptions);
    // Puts the caret and selection anchor at the end of the text.
    bool SetText(std::u16string_view AText);
    bool SetSelection(std::int32_t AAnchorOffset, std::int32_t ACaretOffset);
    bool SelectAll();
    // The run of the text and options as they stand: laid out whole after a change of the options,
    // again only where the text changed after a change of the text.
    const TTextGlyphRun& GlyphRun() const;
    // The same run, for what is kept beyond the change at hand; an edit still changes it in place.
    std::shared_ptr<const TTextGlyphRun> SharedGlyphRun() const;
    bool HasPendingText() const { return !FText.empty(); }
    bool CanApply() const;
    bool NeedsCloseConfirmation() const { return FActive && !FText.empty(); }

    bool Active() const { return FActive; }
    TPoint Anchor() const { return FAnchor; }
    std::int32_t CaretOffset() const { return FCaretOffset; }
    const TTextPlacementOptions& Options() const { return FOptions; }
    std::uint32_t PreviewRevision() const { return FPreviewRevision; }
    // A seam for tests: the program keeps the run itself and lays it out again where it changed.
    std::uint32_t RunRevision() const { return FRunRevision; }
    std::int32_t SelectionAnchor() const { return FSelectionAnchor; }
    const std::u16string& Text() const { return FText; }
    std::int32_t SelectionStart() const { return std::min(FSelectionAnchor, FCaretOffset); }
    std::int32_t SelectionLength() const
    {
        return FCaretOffset > FSelectionAnchor ? FCaretOffset - FSelectionAnchor : FSelectionAnchor - FCaretOffset;
    }

private:
    void BumpRevisions(bool ARunChanged);
    std::int32_t TextLength() const { return static_cast<std::int32_t>(FText.size()); }

    bool FActive = false;
    TPoint FAnchor;
    std::int32_t FCaretOffset = 0;
    TTextPlacementOptions FOptions;
    std::uint32_t FPreviewRevision = 0;
    std::uint32_t FRunRevision = 0;
    std::int32_t FSelectionAnchor = 0;
    std::u16string FText;
    mutable std::shared_ptr<TTextGlyphRun> FGlyphRun; // empty: laid out at the next ask
};

} // namespace orvik
