/*
 * Keeps the on-canvas preview of text being placed in step with the text session: it resolves the
 * charset or Windows font, renders the glyphs and paints pixels, handles, selection and caret.
 * RebuildPreview drives the work: it refreshes colours, rebuilds the caret layout, calls
 * RenderPreview and then reports the changed rectangle through the damage tracker. Raster
 * placement sends the pixels through transform, path, pattern and effect stages in that order,
 * while character-cell placement shows the base raster as it is. The stages read text, anchor and
 * options from FSession and hand results on in FBaseBounds, FPreviewBounds, FPreviewClip and
 * FPathPoints. DrawPreview renders again by itself when the canvas shows pixels outside the last
 * clip.
 */
#include "texttool/TextToolFeatureCoordinator.h"

#include "canvas/Canvas.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingToolPatterns.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "texttool/TextGeometry.h"
#include "texttool/TextPathEffects.h"
#include "texttool/TextWritePlans.h"
#include "texttool/WindowsFontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace orvik {

namespace text_tool_feature_coordinator_cpp {

bool IsCharacterMode(TAtariGraphicsMode AMode)
{
    return GetAtariGraphicsModeInfo(AMode).CharacterMode;
}

// The lower bound wins if the bounds cross, so callers with a possibly empty range must test it
// first, as LiveRowCharset does before it passes height - 1 and count - 1.
int ClampInt(int AValue, int ALow, int AHigh)
{
    return std::max(ALow, std::min(AValue, AHigh));
}

// The name part of a stored file name, whichever separator it was written with.
std::string FileNamePart(const std::string& AName)
{
    const auto slash = AName.find_last_of("/\\");
    // A name that ends in a separator gives an empty string, which the charset list then treats
    // like a set without a file.
    return slash == std::string::npos ? AName : AName.substr(slash + 1);
}

// Plain C++ division truncates toward zero and would put -1 / 8 in pixel 0 together with 1 / 8;
// DrawPreview needs the pixel to the left of zero there.
std::int32_t FloorDivide(std::int32_t AValue, std::int32_t ADivisor)
{
    return static_cast<std::int32_t>(FloorDiv(AValue, ADivisor));
}

// Gives the middle of the zoomed pixel, not its corner: pixel 3 at width 8 and offset 10 lands on
// 10 + 24 + 4 = 38.
TPoint ScreenPoint(TPoint APixel, int APixelWidth, int APixelHeight, int AOffsetX, int AOffsetY)
{
    return {AOffsetX + APixel.X * APixelWidth + APixelWidth / 2, AOffsetY + APixel.Y * APixelHeight + APixelHeight / 2};
}

// Leaves its own brush and pen on the canvas, so code that draws afterwards has to set them again,
// as DrawPreview does before the caret line.
void DrawHandle(TCanvas& ACanvas, TPoint ACentre, TColor AFill)
{
    ACanvas.Brush = {AFill, TBrushStyle::bsSolid};
    ACanvas.Pen = {0, 1, TPenStyle::psSolid};
    ACanvas.Rectangle({ACentre.X - 3, ACentre.Y - 3, ACentre.X + 4, ACentre.Y + 4});
}

// Looks at which side of each edge the point lies on. With mixed signs it is outside, so either
// winding works, points on an edge count as inside, and the quad must be convex. For the square
// (0,0)-(4,4), point (2,2) gives 8 four times; point (5,2) gives 8 for the top edge but -4 for the
// right one and is rejected.
bool InsideQuad(const std::array<TPoint, 4>& AQuad, std::int64_t AX, std::int64_t AY)
{
    bool positive = false;
    bool negative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const TPoint& p = AQuad[i];
        const TPoint& q = AQuad[(i + 1) % 4];
        // Widened to 64 bits before multiplying, since the product of two 32-bit coordinate
        // differences can overflow 32 bits.
        const std::int64_t cross = (std::int64_t(q.X) - p.X) * (AY - p.Y) - (std::int64_t(q.Y) - p.Y) * (AX - p.X);
        if (cross > 0) positive = true;
        if (cross < 0) negative = true;
    }
    return !(positive && negative);
}

// A backward-diagonal hatch over the quad, background left as it is.
void HatchQuad(TCanvas& ACanvas, const std::array<TPoint, 4>& AQuad, TColor AColor)
{
    // Starts from the first corner instead of an empty rectangle, so that a quad lying wholly at
    // negative or large coordinates does not stretch its box to the origin.
    TRect box{AQuad[0].X, AQuad[0].Y, AQuad[0].X, AQuad[0].Y};
    for (const TPoint& p : AQuad) {
        box.Left = std::min(box.Left, p.X);
        box.Top = std::min(box.Top, p.Y);
        box.Right = std::max(box.Right, p.X);
        box.Bottom = std::max(box.Bottom, p.Y);
    }
    // Both limits are inclusive because the box is built from corner points. The hatch test uses
    // canvas coordinates, x + y divisible by 8, so the lines of neighbouring characters join up
    // without a seam.
    for (std::int32_t y = box.Top; y <= box.Bottom; ++y)
        for (std::int32_t x = box.Left; x <= box.Right; ++x)
            if (((x + y) & 7) == 0 && InsideQuad(AQuad, x, y)) ACanvas.SetPixel(x, y, AColor);
}

} // namespace text_tool_feature_coordinator_cpp

using namespace text_tool_feature_coordinator_cpp;

// Zero or a negative flash time selects the default interval rather than the minimum. Other values
// are halved and then clamped: 1060 becomes 530 before the limits apply, and 1 becomes 0, which is
// clamped like any other value.
int TextCaretBlinkInterval(int ASystemFlashTime)
{
    if (ASystemFlashTime <= 0) return TextCaretDefaultInterval;
    return ClampInt(ASystemFlashTime / 2, TextCaretMinInterval, TextCaretMaxInterval);
}

// Integer division drops the half toward zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
TPoint TextRectCenter(const TRect& ARect)
{
    return {(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2};
}

// Pads to four hex digits, or to six above the 16-bit range: 0x41 becomes U+0041 and 0x10000
// becomes U+010000.
std::string CodePointLabel(std::uint32_t ACodePoint)
{
    return Format(ACodePoint > 0xFFFF ? "U+%.6x" : "U+%.4x", {static_cast<std::int64_t>(ACodePoint)});
}

// Drops the remembered rectangle without reporting it, so pixels painted earlier are not part of
// what the next Update returns as dirty.
void TTextPreviewDamageTracker::Clear()
{
    *this = {};
}

// Returns true when something has to be repainted and puts the old and new rectangles together in
// ADirtyBounds. Text that moves from {0,0,10,10} to {5,0,20,10} gives {0,0,20,10}; text that
// disappears gives its old rectangle. The two revisions force a repaint when the content changed
// inside unchanged bounds.
bool TTextPreviewDamageTracker::Update(const TRect& ABounds, bool AVisible, TRect& ADirtyBounds,
                                       std::uint32_t AOverlayRevision, std::uint32_t ARevision)
{
    const bool visible = AVisible && !ABounds.IsEmpty();
    // Cleared ahead of the early return, so a false result comes with an empty rectangle and not
    // with the caller's old value.
    ADirtyBounds = {};
    // While the preview stays hidden, changes of bounds or revision do not count, since there is
    // nothing on the canvas to replace.
    if (visible == FVisible &&
        (!visible || (ABounds == FBounds && AOverlayRevision == FOverlayRevision && ARevision == FRevision)))
        return false;
    if (FVisible) ADirtyBounds = FBounds;
    if (visible) ADirtyBounds = UnionTextRect(ADirtyBounds, ABounds);
    FBounds = ABounds;
    FOverlayRevision = AOverlayRevision;
    FRevision = ARevision;
    FVisible = visible;
    return true;
}

// The raw pointers are borrowed and must outlive the coordinator. Of these, just the editor
// session is mandatory: without a palette colours fall back to greys, and without a font backend
// Windows font text gives no pixels and no carets. Pixel rendering and caret measuring get
// separate font caches because the caret lines are requested with scale, rotation and flips
// removed.
TTextToolFeatureCoordinator::TTextToolFeatureCoordinator(TEditorSession* AEditorSession, const TAtariPalette* APalette,
                                                         TMainCanvasController* AMainCanvas,
                                                         ITextFontBackend* AFontBackend, const TTextToolUiPort& AUi)
    : FEditorSession(AEditorSession), FPalette(APalette), FMainCanvas(AMainCanvas), FFontBackend(AFontBackend),
      FFontRasterCache(std::make_unique<TWindowsFontTextCache>()),
      FFontCaretCache(std::make_unique<TWindowsFontTextCache>()), FUi(AUi)
{
    if (FEditorSession == nullptr) throw EArgumentNilException("AEditorSession");
}

// The window is unregistered first, then destroyed, and the timer and text input go last, all
// while the other members still exist.
TTextToolFeatureCoordinator::~TTextToolFeatureCoordinator()
{
    if (FUi.UnregisterWindow) {
        // A destructor is noexcept by default, so an exception leaving this callback would end the
        // program.
        try {
            FUi.UnregisterWindow();
        } catch (...) {
            // The window goes with the coordinator either way.
        }
    }
    // While the port and the coordinator's state still exist: a closing window may still report.
    FWindow.reset();
    FCaretTimer.reset();
    FTextInput.reset();
}

// Both pointers are stored without ownership and may be null: no brush leaves the letters
// unpatterned, and no pattern state means the canvas anchor. RebuildPreview is not called here, so
// the pixels already rendered keep their old pattern until the next rebuild.
void TTextToolFeatureCoordinator::AttachDrawingPattern(const TBrushDefinition* ABrushDefinition,
                                                       const TDrawingToolPatternState* APatternState)
{
    FBrushDefinition = ABrushDefinition;
    FDrawingPatternState = APatternState;
    if (FWindow) FWindow->SetPatternDefinition(FBrushDefinition);
}

// Takes ownership and destroys the previous input; passing null detaches it.
void TTextToolFeatureCoordinator::AttachTextInput(std::unique_ptr<ITextToolTextInput> AInput)
{
    FTextInput = std::move(AInput);
}

// Ownership works as in AttachTextInput: the earlier timer is destroyed as soon as the new one is
// stored.
void TTextToolFeatureCoordinator::AttachCaretTimer(std::unique_ptr<ITextToolCaretTimer> ATimer)
{
    FCaretTimer = std::move(ATimer);
}

bool TTextToolFeatureCoordinator::Visible() const
{
    return FWindow && FWindow->Visible();
}

// Colours can differ from line to line when the port supplies them, so callers ask per picture
// row. ALine is passed on unclamped; without the callback the row is ignored and the session's
// registers apply to the whole picture.
TAtariColorRegisters TTextToolFeatureCoordinator::RegistersForLine(int ALine) const
{
    if (FUi.EffectiveColorRegistersForLine) return FUi.EffectiveColorRegistersForLine(ALine);
    return FEditorSession->ColorRegisters();
}

TModalResult TTextToolFeatureCoordinator::ShowMessage(const std::string& AText, TMsgDlgType AType,
                                                      TMsgDlgButtons AButtons)
{
    if (FUi.ShowMessage) return FUi.ShowMessage(AText, AType, AButtons);
    return AppMessageDlg(AText, AType, AButtons);
}

// Takes at most one undo step. The project-wide callback has priority; the simpler one is a
// fallback that loses the description, and with neither set nothing is recorded.
void TTextToolFeatureCoordinator::PushSnapshot(const std::string& ADescription)
{
    if (FUi.PushProjectUndo)
        FUi.PushProjectUndo(ADescription);
    else if (FUi.PushUndo)
        FUi.PushUndo();
}

// Compares addresses, not contents, so it depends on SourceCharacterDocument returning the
// session's own object for the active screen. Null is never live.
bool TTextToolFeatureCoordinator::IsLiveDocument(const TCharacterDocument* ADocument) const
{
    return ADocument == &FEditorSession->CharacterDocument();
}

// Clamps twice, first the row and then the set number stored for it: on a 24-row screen row 30
// reads row 23, and a stored 5 with two sets gives set 1. The result is -1 only when the screen
// has no rows or there are no sets.
int TTextToolFeatureCoordinator::LiveRowCharset(int ARow) const
{
    const TCharacterDocument& live = FEditorSession->CharacterDocument();
    const int height = live.Screen().Height();
    const int count = live.CharacterSetCount();
    if (height <= 0 || count <= 0) return -1;
    return ClampInt(live.Screen().GetLineCharacterSet(ClampInt(ARow, 0, height - 1)), 0, count - 1);
}

// ---- Charset sources ----

std::uint32_t TTextToolFeatureCoordinator::ActiveScreenId() const
{
    return FEditorSession->ActiveScreenContext().ActiveScreenId();
}

// Screen id 0 means the active screen, which is answered with the session's document. A named
// screen that is no longer in the project gives null, so callers have to check.
TCharacterDocument* TTextToolFeatureCoordinator::SourceCharacterDocument()
{
    const std::uint32_t id = FSession.Options().CharsetScreenId;
    if (id == 0 || id == ActiveScreenId()) return &FEditorSession->CharacterDocument();
    TScreenDocument* screen = FEditorSession->ActiveScreenContext().Project().FindScreenById(id);
    return screen == nullptr ? nullptr : &screen->CharacterDocument();
}

// AMode receives a value on every path, which is why callers can pass an uninitialized variable.
// False means that the named screen is gone or that its mode is not a character mode.
bool TTextToolFeatureCoordinator::SourceGraphicsMode(TAtariGraphicsMode& AMode) const
{
    AMode = TAtariGraphicsMode::agmFiveColorChar;
    const std::uint32_t id = FSession.Options().CharsetScreenId;
    if (id != 0 && id != ActiveScreenId()) {
        const TScreenDocument* screen = FEditorSession->ActiveScreenContext().Project().FindScreenById(id);
        if (screen == nullptr) return false;
        AMode = screen->GraphicsMode();
    } else {
        AMode = FEditorSession->CharacterDocument().GraphicsMode();
    }
    return IsCharacterMode(AMode);
}

// Returns a valid index or -1. An index outside the source falls back to the set of the screen row
// under the anchor, for example row 2 for Y = 20, but only for the live document: rows of another
// screen say nothing about this text.
int TTextToolFeatureCoordinator::SelectedCharsetIndex()
{
    const TCharacterDocument* document = SourceCharacterDocument();
    if (document == nullptr || document->CharacterSetCount() == 0) return -1;
    const int index = FSession.Options().CharsetIndex;
    if (index >= 0 && index < document->CharacterSetCount()) return index;
    if (!IsLiveDocument(document)) return -1;
    return LiveRowCharset(FSession.Anchor().Y / 8);
}

// Picks the set for one row of the text block, counted from the anchor's row: with the anchor at Y
// = 16, offset 3 asks for screen row 5. In another screen's document the chosen index is the only
// candidate.
int TTextToolFeatureCoordinator::CharsetIndexForRow(int ARowOffset)
{
    const TCharacterDocument* document = SourceCharacterDocument();
    if (document == nullptr || document->CharacterSetCount() == 0) return -1;
    const TTextPlacementOptions options = FSession.Options();
    const bool inRange = options.CharsetIndex >= 0 && options.CharsetIndex < document->CharacterSetCount();
    if (!IsLiveDocument(document)) return inRange ? options.CharsetIndex : -1;
    if (document->Screen().Height() <= 0) return -1;
    // In cell placement without row assignment the chosen index is passed over even when valid,
    // because each screen row then shows its characters with the set it already has.
    if (inRange && (options.PlacementMode == TTextPlacementMode::tpmRaster || options.AssignCharsetToRows))
        return options.CharsetIndex;
    return LiveRowCharset(FSession.Anchor().Y / 8 + ARowOffset);
}

// A port without this callback allows raster placement.
bool TTextToolFeatureCoordinator::IsRasterPlacementAllowed() const
{
    return !FUi.RasterPlacementAllowed || FUi.RasterPlacementAllowed();
}

// Changes the caller's options so that they fit the active screen; storing them in the session is
// left to the caller. Where raster placement is allowed it is forced on, and a set from another
// screen may stay as long as that screen exists. Otherwise the text becomes Atari characters in
// cells, and a foreign set has to meet stricter conditions.
void TTextToolFeatureCoordinator::NormalizeOptionsForContext(TTextPlacementOptions& AOptions) const
{
    const std::uint32_t active = ActiveScreenId();
    // Replaces the 0 shorthand by the real id before the comparisons below, which would otherwise
    // treat the active screen as a foreign one.
    if (AOptions.CharsetScreenId == 0) AOptions.CharsetScreenId = active;
    const TScreenDocument* named =
        FEditorSession->ActiveScreenContext().Project().FindScreenById(AOptions.CharsetScreenId);
    bool keep = AOptions.CharsetScreenId == active;
    if (IsRasterPlacementAllowed()) {
        AOptions.PlacementMode = TTextPlacementMode::tpmRaster;
        AOptions.AssignCharsetToRows = false;
        keep = keep || named != nullptr;
    } else {
        AOptions.GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
        AOptions.PlacementMode = TTextPlacementMode::tpmCharacterCells;
        // In cells a foreign set is kept only if its screen has the session's graphics mode and
        // the index exists there. Row assignment is switched on with it, since the rows' present
        // sets are not the one chosen.
        if (!keep && named != nullptr && named->GraphicsMode() == FEditorSession->GraphicsMode() &&
            AOptions.CharsetIndex >= 0 && AOptions.CharsetIndex < named->CharacterDocument().CharacterSetCount()) {
            keep = true;
            AOptions.AssignCharsetToRows = true;
        }
    }
    // The index refers to the screen being dropped, so both are reset together; -1 stands for the
    // set of the row under the text.
    if (!keep) {
        AOptions.CharsetScreenId = active;
        AOptions.CharsetIndex = -1;
    }
}

// Gate for RebuildPreview. Windows font text passes only with raster placement; charset text needs
// a source that still exists, is in a character mode and has at least one set.
bool TTextToolFeatureCoordinator::CanPlaceText()
{
    if (!FSession.Active() || !FSession.HasPendingText()) return false;
    const TTextPlacementOptions options = FSession.Options();
    if (options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont)
        return options.PlacementMode == TTextPlacementMode::tpmRaster;
    const TCharacterDocument* document = SourceCharacterDocument();
    TAtariGraphicsMode mode;
    return document != nullptr && SourceGraphicsMode(mode) && document->CharacterSetCount() > 0;
}

// ---- Window feeding ----

void TTextToolFeatureCoordinator::RefreshCharsetChoices()
{
    // Without a window nothing below runs: the selection is not repaired and
    // FCharsetSourceAvailable keeps its last value.
    if (!FWindow) return;
    FCharsetSourceAvailable = false;
    TScreenWorldProject& project = FEditorSession->ActiveScreenContext().Project();
    const std::uint32_t current = ActiveScreenId();
    // Screen numbers shown to the user start at 1; 0 remains if the active screen is not found in
    // the project.
    int currentNumber = 0;
    for (int i = 0; i < project.ScreenCount(); ++i)
        if (project.GetScreen(i).Id() == current) currentNumber = i + 1;
    const TScreenDocument* activeScreen = FEditorSession->ActiveScreenContext().ActiveScreen();
    const std::string currentName =
        activeScreen != nullptr ? activeScreen->Name() : AppText("text_tool.charset.current_screen", "Biezacy ekran");
    const bool rasterAllowed = IsRasterPlacementAllowed();
    const TAtariGraphicsMode sessionMode = FEditorSession->GraphicsMode();

    struct TItem {
        std::uint32_t ScreenId;
        int Index;
        std::uint32_t GroupId;
    };
    std::vector<TItem> items;
    std::vector<std::string> texts;
    // A set counts as already listed if the same screen and index are there or if it belongs to a
    // non-zero shared group that has an entry. Group 0 means unshared, so such sets are never
    // merged with each other.
    auto listed = [&](std::uint32_t AScreenId, int AIndex, std::uint32_t AGroupId) {
        return std::any_of(items.begin(), items.end(), [&](const TItem& AItem) {
            return (AItem.ScreenId == AScreenId && AItem.Index == AIndex) || (AGroupId != 0 && AItem.GroupId == AGroupId);
        });
    };
    // Adds the sets of one document. If raster placement is not allowed, documents in a mode other
    // than the session's contribute nothing, in line with the check in NormalizeOptionsForContext.
    auto contribute = [&](std::uint32_t AScreenId, int ANumber, const TCharacterDocument& ADocument,
                          TAtariGraphicsMode AMode, const std::string& AName, bool ACurrent) {
        if (!IsCharacterMode(AMode) || (!rasterAllowed && AMode != sessionMode)) return;
        for (int i = 0; i < ADocument.CharacterSetCount(); ++i) {
            const TCharacterSet& set = ADocument.GetCharacterSet(i);
            if (listed(AScreenId, i, set.SharedGroupId())) continue;
            const std::string file = FileNamePart(set.SourceFileName());
            std::string text;
            if (ACurrent)
                text = file.empty() ? AppTextFmt("text_tool.charset.local_item_v2",
                                                 "Lokalny | charset #%d | ekran %d: %s", {i, ANumber, AName})
                                    : AppTextFmt("text_tool.charset.local_file_item_v2",
                                                 "Lokalny | charset #%d | ekran %d: %s | %s",
                                                 {i, ANumber, AName, file});
            else
                text = file.empty() ? AppTextFmt("text_tool.charset.external_item_v2",
                                                 "Z ekranu %d | charset #%d | %s", {ANumber, i, AName})
                                    : AppTextFmt("text_tool.charset.external_file_item_v2",
                                                 "Z ekranu %d | charset #%d | %s | %s", {ANumber, i, AName, file});
            if (set.SharedGroupId() != 0)
                text += AppTextFmt("text_tool.charset.shared_suffix", " | wspolny #%d",
                                   {static_cast<std::int64_t>(set.SharedGroupId())});
            // The item and its text are added in the same step, so that position k in both lists
            // describes the same set.
            items.push_back({AScreenId, i, set.SharedGroupId()});
            texts.push_back(std::move(text));
        }
    };

    // The live document must go first: later members of a shared group are skipped, so this order
    // makes the current screen's entry the one that represents the group.
    const TCharacterDocument& live = FEditorSession->CharacterDocument();
    contribute(current, currentNumber, live, live.GraphicsMode(), currentName, true);
    for (int i = 0; i < project.ScreenCount(); ++i) {
        const TScreenDocument& screen = project.GetScreen(i);
        if (screen.Id() == current) continue;
        contribute(screen.Id(), i + 1, screen.CharacterDocument(), screen.GraphicsMode(), screen.Name(), false);
    }
    FCharsetSourceAvailable = !items.empty();

    TTextPlacementOptions options = FSession.Options();
    const std::uint32_t selected = options.CharsetScreenId == 0 ? current : options.CharsetScreenId;
    bool valid = false;
    // Index -1 on the current screen is the choice of the row's own set. It has no entry in items,
    // so it is checked separately here.
    if (options.CharsetIndex == -1 && selected == current)
        valid = IsCharacterMode(live.GraphicsMode()) && live.CharacterSetCount() > 0;
    if (!valid)
        valid = std::any_of(items.begin(), items.end(), [&](const TItem& AItem) {
            return AItem.ScreenId == selected && AItem.Index == options.CharsetIndex;
        });
    // The selection may be missing just because its shared group is listed under another screen.
    // If screen 3, set 0 is in group 7 and the live set 1 is too, the selection moves to live set
    // 1 and the glyphs stay the same. Without such a match the first entry is taken.
    if (!valid && !items.empty()) {
        const TCharacterDocument* named = nullptr;
        if (selected == current)
            named = &live;
        else if (const TScreenDocument* screen = project.FindScreenById(selected))
            named = &screen->CharacterDocument();
        std::uint32_t group = 0;
        if (named != nullptr && options.CharsetIndex >= 0 && options.CharsetIndex < named->CharacterSetCount())
            group = named->GetCharacterSet(options.CharsetIndex).SharedGroupId();
        auto target = items.begin();
        if (group != 0) {
            const auto same = std::find_if(items.begin(), items.end(),
                                           [&](const TItem& AItem) { return AItem.GroupId == group; });
            if (same != items.end()) target = same;
        }
        options.CharsetScreenId = target->ScreenId;
        options.CharsetIndex = target->Index;
        FSession.SetOptions(options);
    }

    // The window gets parallel arrays, so all of them must keep the order of items.
    std::vector<std::uint32_t> ids;
    std::vector<std::int32_t> indices;
    for (const TItem& item : items) {
        ids.push_back(item.ScreenId);
        indices.push_back(item.Index);
    }
    // Read again because the repair above may have changed the stored options.
    const TTextPlacementOptions chosen = FSession.Options();
    FWindow->SetCharsetChoices(texts, ids, indices, current, chosen.CharsetScreenId, chosen.CharsetIndex);
}

// Gives the window one colour for each pixel value of the mode, starting at 0, as it would look on
// the anchor's line; moving the text to a line with other registers therefore calls for a refresh,
// which RebuildPreview does first.
void TTextToolFeatureCoordinator::RefreshEffectColors()
{
    if (!FWindow) return;
    const TAtariGraphicsMode mode = FEditorSession->GraphicsMode();
    const TAtariColorRegisters registers = RegistersForLine(FSession.Anchor().Y);
    std::vector<TColor> colors;
    for (int value = 0; value <= MaxPixelValueForMode(mode); ++value) {
        const std::uint8_t code = PixelAtariColor(mode, registers, static_cast<std::uint8_t>(value));
        // Without a palette the colour code is copied into all three channels, so 0x3A becomes the
        // grey 0x3A3A3A.
        colors.push_back(FPalette != nullptr ? FPalette->Color(code) : TColor(code) * 0x010101u);
    }
    FWindow->SetEffectColors(colors);
}

// ---- Preview ----

void TTextToolFeatureCoordinator::PreviewAspect(int& AAspectX, int& AAspectY) const
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FEditorSession->GraphicsMode());
    // The factors later scale positions along the path, where a zero would flatten one axis.
    AAspectX = std::max(info.PixelAspectX, 1);
    AAspectY = std::max(info.PixelAspectY, 1);
}

// No value means that everything is rendered. Otherwise the limit covers the visible area together
// with the whole image, so scrolling within the picture needs no new render.
std::optional<TRect> TTextToolFeatureCoordinator::PreviewClip() const
{
    if (!FUi.PreviewDisplayRect) return std::nullopt;
    // A raster write reaches the whole picture.
    const TPixelImage& image = FEditorSession->Image();
    return UnionTextRect(FUi.PreviewDisplayRect(), {0, 0, image.Width(), image.Height()});
}

void TTextToolFeatureCoordinator::RebuildPreview()
{
    RefreshEffectColors();
    FBasePreview.Clear();
    FPreview.Clear();
    FBaseBounds = {};
    FPreviewBounds = {};
    FPreviewClip.reset();
    FPreviewFace.clear();
    // Has to run before RenderPreview, whose raster stages move this layout along with the pixels.
    // It also runs when no text can be placed, so an active session without text can still show a
    // caret.
    RebuildEditingLayout();
    const TTextPlacementOptions options = FSession.Options();
    // Even with nothing to draw the damage is refreshed, because the rectangle of the previous
    // preview must be repainted to remove it.
    if (!CanPlaceText()) {
        if (FWindow && options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont)
            FWindow->SetRasterPreviewInfo("", 0, 0);
        RefreshPreviewDamage();
        return;
    }
    RenderPreview(PreviewClip(), true);
    if (FWindow && options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont)
        FWindow->SetRasterPreviewInfo(FPreviewFace, FPreviewBounds.Width(), FPreviewBounds.Height());
    RefreshPreviewDamage();
}

// Renders the base raster and then the final preview, limited to AClip. ALayout is true right
// after RebuildEditingLayout; DrawPreview passes false because the carets have been transformed
// already and a second pass would scale and rotate them again.
void TTextToolFeatureCoordinator::RenderPreview(const std::optional<TRect>& AClip, bool ALayout)
{
    FBasePreview.Clear();
    FPreview.Clear();
    const TTextPlacementOptions& options = FSession.Options();
    TPoint anchor = FSession.Anchor();
    const bool raster = options.PlacementMode == TTextPlacementMode::tpmRaster;
    // Text on a path may land anywhere: it is drawn whole.
    const std::optional<TRect> clip =
        raster && options.PathMode != TTextPathMode::tpthNone ? std::nullopt : AClip;
    // Stores the limit actually used, not the one asked for. An empty value tells DrawPreview that
    // the raster is complete and never needs extending.
    FPreviewClip = clip;
    int ax = 1;
    int ay = 1;
    PreviewAspect(ax, ay);
    const bool proportional = FEditorSession->ProportionalPixels();
    const int pathX = proportional ? 1 : ax;
    const std::uint8_t maxColor = MaxPixelValueForMode(FEditorSession->GraphicsMode());
    // The stages before the effect layers work on the pixels the effects take theirs from.
    std::optional<TRect> stageClip;
    if (clip) {
        // An outline or shadow can enter the clip from a glyph pixel outside it, so the earlier
        // stages render a margin as well. A reach of 3 around 0..100 makes them work on -3..103.
        const std::int32_t reach = raster ? TextEffectLayerReach(options) : 0;
        stageClip = TRect{clip->Left - reach, clip->Top - reach, clip->Right + reach, clip->Bottom + reach};
    }

    // Shared by fonts and charsets once FBasePreview and FBaseBounds are filled. Carets are mapped
    // while FPreview still holds the straight text, since the path stage replaces it.
    auto rasterStages = [&] {
        const TRect transformed = TransformTextRaster(FBasePreview, FBaseBounds, anchor, options, FPreview, stageClip);
        if (ALayout) {
            TransformEditingLayoutToPreview(FBaseBounds, transformed);
            EnsurePathPoints();
        }
        // Covers the whole transformed text even if FPreview holds a clipped part, so frame and
        // handles do not depend on what is visible.
        FPreviewBounds = transformed;
        if (options.PathMode != TTextPathMode::tpthNone) {
            if (ALayout) MapEditingLayoutAlongPath(FPreview.FBounds, pathX, ay);
            // Copied because the path renderer writes its result into FPreview, the same raster it
            // would be reading from.
            const TTextRaster straight = FPreview;
            RenderTextOnPath(straight, FPathPoints, options, pathX, ay, FPreview);
        }
        // Keeps the letters as they are before the pattern is applied, so the effect stage gets
        // both the full shape and the patterned glyphs.
        const TTextRaster shape = FPreview;
        ApplyDrawingPatternToPreview();
        ApplyEffectLayersToPreview(shape, clip);
        // The effects widen the text beyond its transformed bounds. An unclipped render takes its
        // bounds from the finished raster at the end instead.
        if (clip) FPreviewBounds = TextEffectLayerBounds(FPreviewBounds, options);
    };

    if (options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont) {
        if (FFontBackend != nullptr) {
            const TTextPixelAspect aspect = proportional ? TTextPixelAspect{} : TTextPixelAspect{ax, ay};
            // The whole rectangle first (nothing drawn), then the pixels the stages take theirs from.
            std::optional<TRect> baseClip = clip ? std::optional<TRect>(TRect{}) : std::nullopt;
            FBaseBounds = RasterizeWindowsFontText(*FFontBackend, FSession.Text(), anchor, options, FBasePreview,
                                                   aspect, FPreviewFace, maxColor, baseClip, FFontRasterCache.get());
            // The part of the base text needed for the clip can be worked out only from the full
            // bounds, which is why the first pass must come before this one. stageClip always has
            // a value here because it is set together with clip.
            if (clip) {
                baseClip = TransformedTextSourceRect(FBaseBounds, anchor, options, *stageClip);
                RasterizeWindowsFontText(*FFontBackend, FSession.Text(), anchor, options, FBasePreview, aspect,
                                         FPreviewFace, maxColor, baseClip, FFontRasterCache.get());
            }
            rasterStages();
        }
    } else {
        const TTextGlyphRun& run = FSession.GlyphRun();
        TCharacterDocument* document = SourceCharacterDocument();
        TAtariGraphicsMode mode;
        if (document != nullptr && SourceGraphicsMode(mode)) {
            // Rows of the laid-out block, which top-to-bottom text spreads over several screen
            // rows; rows of one set share its source.
            std::vector<std::unique_ptr<TAtariCharsetGlyphSource>> owned(
                static_cast<std::size_t>(document->CharacterSetCount()));
            // Plain pointers into owned, which keeps each source alive until the run has been
            // rendered; a null entry marks a row without a usable set.
            std::vector<const TTextGlyphSource*> sources;
            const int selected = SelectedCharsetIndex();
            int rowOffset = 0;
            // Cell text is moved onto the character grid, which also shifts the rows that it
            // covers. Raster text keeps the free anchor and offset 0.
            if (!raster && selected >= 0) {
                const TAtariCharsetGlyphSource source(&document->GetCharacterSet(selected), mode);
                anchor = CellPreviewAnchor(run, source.DefaultGlyphSize(), rowOffset);
            }
            const int lastScreenRow = FEditorSession->CharacterDocument().Screen().Height() - 1;
            // Runs at least once even for a run without height, so that sources.front() below is
            // valid.
            for (int row = 0; row < std::max(run.Height(), 1); ++row) {
                int index = CharsetIndexForRow(rowOffset + row);
                if (index == -1) index = selected;
                if (index >= 0) {
                    auto& source = owned[static_cast<std::size_t>(index)];
                    if (!source)
                        source = std::make_unique<TAtariCharsetGlyphSource>(&document->GetCharacterSet(index), mode);
                    sources.push_back(source.get());
                } else {
                    sources.push_back(nullptr);
                }
                // Rows past the screen's last take its set: the last source stands for them.
                if (FSession.Anchor().Y / 8 + rowOffset + row >= lastScreenRow) break;
            }
            if (sources.front() != nullptr) {
                FBaseBounds = TextGlyphRunRasterBounds(&run, sources, options, anchor, &FAdvanceTables);
                std::optional<TRect> baseClip = clip;
                if (clip && raster)
                    baseClip = TransformedTextSourceRect(FBaseBounds, anchor, options, *stageClip);
                RenderTextGlyphRunWithSources(&run, sources, FBasePreview, options, anchor, baseClip, &FAdvanceTables);
                if (raster) {
                    // Charset glyphs can carry values above what the session's mode allows, so
                    // they are limited before the stages. Font text gets the same maximum as a
                    // rasterizer argument.
                    ClampBasePreviewColors();
                    rasterStages();
                } else {
                    // Cells have no scaling, path, pattern or effects, so the base raster is final
                    // and the caret layout stays as it was built.
                    FPreview = FBasePreview;
                    FPreviewBounds = FBaseBounds;
                }
            }
        }
    }
    // Unclipped, the raster is the whole preview.
    if (!clip) FPreviewBounds = FPreview.FBounds;
}

// Finds the cell block for the text and turns its top left corner back into an anchor, because the
// renderers start from an anchor plus alignment. With cells 4 wide, block cell (5,2) starts at
// pixel (20,16). ARowOffset is the block's first row relative to the anchor's: with the anchor at
// Y = 30 that is 2 - 3 = -1.
TPoint TTextToolFeatureCoordinator::CellPreviewAnchor(const TTextGlyphRun& ARun, TTextSize AGlyphSize,
                                                     int& ARowOffset) const
{
    const TTextPlacementOptions& options = FSession.Options();
    const TPoint anchor = FSession.Anchor();
    const int cellWidth = std::max(CharacterCellWidth(FEditorSession->GraphicsMode()), 1);
    const TPoint cell = TextCellBlockOrigin(anchor, ARun, options, cellWidth, 8);
    ARowOffset = cell.Y - anchor.Y / 8;
    const TTextSize block = FixedPitchTextBlockSize(ARun, options, AGlyphSize);
    return TextAnchorFromOrigin({cell.X * cellWidth, cell.Y * 8}, block.Width, block.Height, options);
}

// Clears the layout first, so each early return leaves no carets at all. The positions belong to
// the unscaled base raster; RenderPreview moves them to where the pixels end up.
void TTextToolFeatureCoordinator::RebuildEditingLayout()
{
    FEditingLayout.Clear();
    if (!FSession.Active()) return;
    TTextPlacementOptions options = FSession.Options();
    // Scale, rotation, flips and path are neutralized because RenderPreview applies them to the
    // finished layout; left in, they would take effect twice.
    options.ScaleXPermille = 1000;
    options.ScaleYPermille = 1000;
    options.Rotation = TTextRotation::trNone;
    options.FlipHorizontal = false;
    options.FlipVertical = false;
    options.PathMode = TTextPathMode::tpthNone;
    const auto textLength = static_cast<std::int32_t>(FSession.Text().size());
    if (options.GlyphSourceKind == TTextGlyphSourceKind::tgskAtariCharset) {
        TCharacterDocument* document = SourceCharacterDocument();
        TAtariGraphicsMode mode;
        if (document == nullptr || !SourceGraphicsMode(mode)) return;
        int index = SelectedCharsetIndex();
        // One set measures the whole layout, even when the rows of the text are drawn with
        // different sets.
        if (index == -1) index = CharsetIndexForRow(0);
        if (index < 0) return;
        const TAtariCharsetGlyphSource source(&document->GetCharacterSet(index), mode);
        // Shared ownership lets the layout keep using this run after the session has moved on to
        // another one.
        std::shared_ptr<const TTextGlyphRun> run = FSession.SharedGlyphRun();
        int rowOffset = 0;
        const TPoint anchor = options.PlacementMode == TTextPlacementMode::tpmRaster
                                  ? FSession.Anchor()
                                  : CellPreviewAnchor(*run, source.DefaultGlyphSize(), rowOffset);
        // Automatic widths apply to horizontal raster text alone; the other charset cases use
        // equal steps of the default glyph size.
        if (options.AutomaticCharsetMetrics && options.PlacementMode == TTextPlacementMode::tpmRaster &&
            !IsVerticalTextDirection(options.Direction)) {
            const TTextGlyphSource* sources[] = {&source};
            // Must be built before the next statement moves run away, since it reads the run
            // through that pointer.
            auto metrics = std::make_shared<const TTextAutomaticMetrics>(*run, sources, options, &FAdvanceTables);
            FEditingLayout.SetProportional(std::move(run), textLength, std::move(metrics),
                                           source.DefaultGlyphSize().Height, anchor, options);
        } else {
            FEditingLayout.SetFixedPitch(std::move(run), textLength, anchor, options, source.DefaultGlyphSize());
        }
    } else if (options.PlacementMode == TTextPlacementMode::tpmRaster && FFontBackend != nullptr) {
        int ax = 1;
        int ay = 1;
        PreviewAspect(ax, ay);
        // The same choice of aspect as in RenderPreview; a different one would put the carets
        // beside the letters.
        const TTextPixelAspect aspect = FEditorSession->ProportionalPixels() ? TTextPixelAspect{} : TTextPixelAspect{ax, ay};
        FEditingLayout.SetLines(WindowsFontCaretLines(*FFontBackend, FSession.Text(), FSession.Anchor(), options,
                                                      aspect, FFontCaretCache.get()));
    }
}

void TTextToolFeatureCoordinator::TransformEditingLayoutToPreview(const TRect& ASourceRect, const TRect& ATargetRect)
{
    FEditingLayout.Transform(ASourceRect, ATargetRect, FSession.Options());
}

// ARect is the straight text before bending, and positions on the path are measured from its top
// left corner. A caret whose start or end cannot be placed on the path is left out, so it is
// simply not drawn.
void TTextToolFeatureCoordinator::MapEditingLayoutAlongPath(const TRect& ARect, int AMulX, int AMulY)
{
    const TTextPlacementOptions options = FSession.Options();
    if (FEditingLayout.IsEmpty() || ARect.IsEmpty() || options.PathMode == TTextPathMode::tpthNone) return;
    TTextEditingLayout mapped;
    // There is one caret more than there are characters, so 6 carets describe 5 characters.
    mapped.Initialize(FEditingLayout.CaretCount() - 1, false);
    auto map = [&](TPoint AEnd, TPoint& APoint) {
        const TTextPathVector position{double(AEnd.X - ARect.Left), double(AEnd.Y - ARect.Top)};
        return MapTextPointOnPath(position, ARect.Height(), FPathPoints, true, AMulX, AMulY, APoint, options);
    };
    for (std::int32_t k = 0; k < FEditingLayout.CaretCount(); ++k) {
        TTextEditingCaret caret;
        if (!FEditingLayout.TryCaretSegment(k, caret)) continue;
        TPoint start;
        TPoint end;
        if (map(caret.StartPoint, start) && map(caret.EndPoint, end)) mapped.SetCaretSegment(k, start, end);
    }
    FEditingLayout.SetLayout(std::move(mapped));
}

// Replaces the solid letters by the drawing tool's pattern, aligned by the pattern anchor and the
// text anchor. Without a brush, or in cell placement, the pixels stay as they are.
void TTextToolFeatureCoordinator::ApplyDrawingPatternToPreview()
{
    if (FPreview.IsEmpty() || FBrushDefinition == nullptr ||
        FSession.Options().PlacementMode != TTextPlacementMode::tpmRaster)
        return;
    const TBrushPatternAnchor anchor =
        FDrawingPatternState != nullptr ? FDrawingPatternState->Anchor() : TBrushPatternAnchor::bpaCanvas;
    const TTextRaster source = FPreview;
    ApplyDrawingPatternToRaster(source, FBrushDefinition, anchor, FPreview,
                                MaxPixelValueForMode(FEditorSession->GraphicsMode()), FSession.Anchor());
}

// AShape is the text before patterning, while FPreview holds the patterned letters at this point.
// The result goes back into FPreview, cropped to AClip if there is one.
void TTextToolFeatureCoordinator::ApplyEffectLayersToPreview(const TTextRaster& AShape,
                                                             const std::optional<TRect>& AClip)
{
    const TTextPlacementOptions options = FSession.Options();
    if (AShape.IsEmpty() || FPreview.IsEmpty() || options.PlacementMode != TTextPlacementMode::tpmRaster) {
        // The crop is needed on this path too, because FPreview may still contain the margin. It
        // works on a temporary copy, as source and target are the same raster.
        if (AClip) CropTextRaster(TTextRaster(FPreview), *AClip, FPreview);
        return;
    }
    std::unique_ptr<TBrushDefinition> outline;
    std::unique_ptr<TBrushDefinition> shadow;
    // Starts from a copy of the drawing brush, so the layer changes the pattern while the tool's
    // own brush is left alone.
    auto brushFor = [&](const TTextEffectLayer& ALayer) {
        auto brush = std::make_unique<TBrushDefinition>();
        brush->Assign(FBrushDefinition);
        brush->SetPatternKind(ALayer.PatternKind);
        if (ALayer.PatternKind == TBrushPatternKind::bpkCustom)
            brush->SetSelectedCustomPatternIndex(ALayer.CustomPatternIndex);
        return brush;
    };
    if (FBrushDefinition != nullptr) {
        // The first enabled, patterned layer of each kind decides the brush; further layers of
        // that kind find it already set.
        for (const TTextEffectLayer& layer : options.EffectDefinitions) {
            if (!layer.Enabled || !layer.UsePattern) continue;
            if (layer.Kind == TTextEffectLayerKind::telkOutline && !outline) outline = brushFor(layer);
            if (layer.Kind == TTextEffectLayerKind::telkShadow && !shadow) shadow = brushFor(layer);
        }
    }
    // Holds plain pointers to the two local brushes, which therefore have to live until the
    // composition below is done.
    TTextEffectBrushes brushes;
    brushes.OutlineBrush = outline.get();
    brushes.ShadowBrush = shadow.get();
    brushes.PatternAnchor =
        FDrawingPatternState != nullptr ? FDrawingPatternState->Anchor() : TBrushPatternAnchor::bpaCanvas;
    brushes.PatternOrigin = FSession.Anchor();
    const TTextRaster glyphs = FPreview;
    ComposeTextEffectLayers(AShape, glyphs, options, MaxPixelValueForMode(FEditorSession->GraphicsMode()), brushes,
                            FPreview);
    // The pixels at the clip's edge took their effects from the margin around it, which goes now.
    if (AClip) CropTextRaster(TTextRaster(FPreview), *AClip, FPreview);
}

// Limits covered pixels to the highest value of the mode, so with a maximum of 3 a 7 becomes 3.
// Pixels outside the mask are skipped, as they are not drawn.
void TTextToolFeatureCoordinator::ClampBasePreviewColors()
{
    const std::uint8_t maxColor = MaxPixelValueForMode(FEditorSession->GraphicsMode());
    for (std::size_t i = 0; i < FBasePreview.FPixels.size(); ++i)
        if (FBasePreview.FMask[i] != 0 && FBasePreview.FPixels[i] > maxColor) FBasePreview.FPixels[i] = maxColor;
}

// Discards the points and any drag, whose index might not exist in the new list, and creates
// defaults at the anchor sized after the base text. The higher revision makes the damage tracker
// repaint even if the bounds stay equal.
void TTextToolFeatureCoordinator::ResetPathPoints(TTextPathMode AMode)
{
    FPathMode = AMode;
    ++FPathRevision;
    FPathDragActive = false;
    FPathDragIndex = -1;
    FPathDragPoints.clear();
    FPathPoints.clear();
    if (AMode == TTextPathMode::tpthNone) return;
    const TPoint a = FSession.Anchor();
    // Minimum sizes keep the handles apart for short or empty text. A base of 40x8 gives w = 40
    // and h = 16.
    const int w = std::max(FBaseBounds.Width(), 32);
    const int h = std::max(2 * FBaseBounds.Height(), 16);
    switch (AMode) {
    case TTextPathMode::tpthLine:
        FPathPoints = {a, {a.X + w, a.Y}};
        break;
    case TTextPathMode::tpthEllipse:
        // The order is centre, horizontal radius, vertical radius, and both bounds and drawing
        // rely on it. For 40x16 the centre is at +20,+8 and the radii are 20 and 8, so the
        // ellipse's box starts at the anchor.
        FPathPoints = {{a.X + w / 2, a.Y + h / 2}, {a.X + w, a.Y + h / 2}, {a.X + w / 2, a.Y + h}};
        break;
    case TTextPathMode::tpthPolyline:
        FPathPoints = {a, {a.X + w / 2, a.Y - h / 2}, {a.X + w, a.Y}};
        break;
    case TTextPathMode::tpthNone:
        break;
    }
}

// Keeps existing points while the mode matches and there are enough of them, so edited paths
// survive a rebuild. A change of mode discards them.
void TTextToolFeatureCoordinator::EnsurePathPoints()
{
    const TTextPathMode mode = FSession.Options().PathMode;
    if (mode != TTextPathMode::tpthNone) {
        const std::size_t needed = mode == TTextPathMode::tpthEllipse ? 3 : 2;
        if (FPathMode != mode || FPathPoints.size() < needed) ResetPathPoints(mode);
    } else if (FPathMode != TTextPathMode::tpthNone || !FPathPoints.empty()) {
        ResetPathPoints(TTextPathMode::tpthNone);
    }
}

TRect TTextToolFeatureCoordinator::PathHandleBounds() const
{
    if (FSession.Options().PathMode == TTextPathMode::tpthNone || FPathPoints.size() < 2) return {};
    // Takes in the full curve, not just its three points. Right and bottom are exclusive, hence
    // the + 1: centre (50,40) with radii 20 and 10 gives {30,30,71,51}.
    if (FPathMode == TTextPathMode::tpthEllipse && FPathPoints.size() > 2) {
        const TPoint c = FPathPoints[0];
        const int rx = std::abs(FPathPoints[1].X - c.X);
        const int ry = std::abs(FPathPoints[2].Y - c.Y);
        return {c.X - rx, c.Y - ry, c.X + rx + 1, c.Y + ry + 1};
    }
    TRect bounds;
    for (const TPoint& p : FPathPoints) bounds = UnionTextRect(bounds, {p.X, p.Y, p.X + 1, p.Y + 1});
    return bounds;
}

TRect TTextToolFeatureCoordinator::EditingBounds() const
{
    return FEditingLayout.CaretCount() == 0 ? TRect{} : FEditingLayout.Bounds();
}

// Path, pixels and carets can each extend past the others, so the damage covers all three.
TRect TTextToolFeatureCoordinator::PreviewDamageBounds() const
{
    TRect bounds = PathHandleBounds();
    bounds = UnionTextRect(bounds, FPreviewBounds);
    return UnionTextRect(bounds, EditingBounds());
}

// Update stands first in the condition so that the tracker advances even when the port has no
// invalidate callback.
void TTextToolFeatureCoordinator::RefreshPreviewDamage()
{
    const TRect bounds = PreviewDamageBounds();
    TRect dirty;
    if (FDamageTracker.Update(bounds, !bounds.IsEmpty(), dirty, FPathRevision, FSession.PreviewRevision()) &&
        !dirty.IsEmpty() && FUi.InvalidatePreviewRect)
        FUi.InvalidatePreviewRect(dirty);
}

// Measured from the picture's origin without any scroll offset; zoom factors below 1 count as 1.
TRect TTextToolFeatureCoordinator::PreviewScreenBounds(int APixelWidth, int APixelHeight) const
{
    if (FPreviewBounds.IsEmpty()) return {};
    return TextRasterScreenRect(FPreviewBounds, {0, 0}, std::max(APixelWidth, 1), std::max(APixelHeight, 1));
}

// Paints in three layers, pixels, then path or frame, then selection or caret, so the markings
// stay on top. It is not const because it may have to extend the rendered pixels first.
void TTextToolFeatureCoordinator::DrawPreview(TCanvas& ACanvas, int APixelWidth, int APixelHeight, int AOffsetX,
                                              int AOffsetY, TColor AOutlineColor)
{
    const TCanvasStateGuard guard(ACanvas);
    const int pw = std::max(APixelWidth, 1);
    const int ph = std::max(APixelHeight, 1);
    const TAtariGraphicsMode mode = FEditorSession->GraphicsMode();
    const bool raster = FSession.Options().PlacementMode == TTextPlacementMode::tpmRaster;
    const TTextCharacterAttributeMode attributeMode = FSession.Options().CharacterAttributeMode;
    const TCharacterDocument& live = FEditorSession->CharacterDocument();
    const int cellWidth = std::max(CharacterCellWidth(mode), 1);
    auto screenOf = [&](TPoint APixel) { return ScreenPoint(APixel, pw, ph, AOffsetX, AOffsetY); };

    // 1. The text's pixels in the colours they would get on their lines, those the canvas repaints.
    const TRect clip = ACanvas.ClipRect();
    // Converts the clip to picture pixels, rounding the left and top edges down and the right and
    // bottom edges up so that partly visible pixels are painted. At zoom 8 without offset, 5..17
    // becomes 0..3, that is pixels 0, 1 and 2.
    const TRect painted{FloorDivide(clip.Left - AOffsetX, pw), FloorDivide(clip.Top - AOffsetY, ph),
                        FloorDivide(clip.Right - AOffsetX + pw - 1, pw), FloorDivide(clip.Bottom - AOffsetY + ph - 1, ph)};
    // A canvas that shows more than the pixels rendered so far (it grew) gets them now.
    if (FPreviewClip && !TextRectInside(IntersectTextRect(painted, FPreviewBounds), *FPreviewClip))
        RenderPreview(UnionTextRect(*FPreviewClip, painted), false);
    // Computed after the possible render above, which replaces FPreview together with its bounds.
    const TRect drawn = IntersectTextRect(painted, FPreview.FBounds);
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    for (std::int32_t y = drawn.Top - FPreview.FBounds.Top; y < drawn.Bottom - FPreview.FBounds.Top; ++y) {
        const std::int32_t imageY = FPreview.FBounds.Top + y;
        // Fetched once per line, since the registers may change between lines but not within one.
        const TAtariColorRegisters registers = RegistersForLine(imageY);
        for (std::int32_t x = drawn.Left - FPreview.FBounds.Left; x < drawn.Right - FPreview.FBounds.Left; ++x) {
            const std::size_t i = FPreview.IndexOf(x, y);
            if (FPreview.FMask[i] == 0) continue;
            const std::int32_t imageX = FPreview.FBounds.Left + x;
            const std::uint8_t value = FPreview.FPixels[i];
            std::uint8_t code;
            if (raster) {
                code = PixelAtariColor(mode, registers, value);
            } else {
                bool attribute = attributeMode == TTextCharacterAttributeMode::tcamSet;
                // Preserving means that the cell under the text keeps bit 7 of its present code,
                // so the preview reads it from the live screen. Pixels outside the screen are
                // shown without the attribute.
                if (attributeMode == TTextCharacterAttributeMode::tcamPreserve) {
                    // The sign is tested first because -3 / 4 is 0 in C++, which would make pixels
                    // left of the screen borrow the attribute of column 0.
                    const int cx = imageX >= 0 ? imageX / cellWidth : -1;
                    const int cy = imageY >= 0 ? imageY / 8 : -1;
                    attribute = cx >= 0 && cy >= 0 && cx < live.Screen().Width() && cy < live.Screen().Height() &&
                                (live.Screen().GetCell(cx, cy) & 0x80) != 0;
                }
                code = CellPixelAtariColor(mode, registers, value, attribute);
            }
            ACanvas.Brush.Color = FPalette != nullptr ? FPalette->Color(code) : TColor(code) * 0x010101u;
            ACanvas.FillRect({AOffsetX + imageX * pw, AOffsetY + imageY * ph, AOffsetX + (imageX + 1) * pw,
                              AOffsetY + (imageY + 1) * ph});
        }
    }

    // 2. The path with its points, or the frame with its handles.
    const bool pathMode = FSession.Options().PathMode != TTextPathMode::tpthNone;
    if (pathMode && FPathPoints.size() >= 2) {
        ACanvas.Brush.Style = TBrushStyle::bsClear;
        ACanvas.Pen = {AOutlineColor, 1, TPenStyle::psDot};
        if (FPathMode == TTextPathMode::tpthEllipse && FPathPoints.size() > 2) {
            const TPoint c = screenOf(FPathPoints[0]);
            // The horizontal radius comes from the second point's X alone and the vertical one
            // from the third point's Y, as in PathHandleBounds, so moving a handle along the other
            // axis does not change the curve.
            const double rx = std::abs(FPathPoints[1].X - FPathPoints[0].X) * double(pw);
            const double ry = std::abs(FPathPoints[2].Y - FPathPoints[0].Y) * double(ph);
            std::vector<TPoint> outline;
            // Steps of 5 degrees; the loop includes the last one, so that the outline ends where
            // it began.
            constexpr int Steps = 72;
            for (int k = 0; k <= Steps; ++k) {
                const double angle = 6.283185307179586 * k / Steps;
                outline.push_back({c.X + static_cast<std::int32_t>(rx * std::cos(angle)),
                                   c.Y + static_cast<std::int32_t>(ry * std::sin(angle))});
            }
            ACanvas.Polyline(outline);
            for (int k = 1; k <= 2; ++k) {
                const TPoint h = screenOf(FPathPoints[static_cast<std::size_t>(k)]);
                ACanvas.Line(c.X, c.Y, h.X, h.Y);
            }
        } else {
            std::vector<TPoint> points;
            for (const TPoint& p : FPathPoints) points.push_back(screenOf(p));
            // The polyline leaves its last point out.
            points.push_back(points.back());
            ACanvas.Polyline(points);
        }
        // Drawn after the curve so the handles cover it, with the point being dragged filled in
        // white.
        for (std::size_t k = 0; k < FPathPoints.size(); ++k)
            DrawHandle(ACanvas, screenOf(FPathPoints[k]),
                       FPathDragActive && FPathDragIndex == static_cast<int>(k) ? TColor(0xFFFFFF) : AOutlineColor);
    } else if (!pathMode && !FPreviewBounds.IsEmpty()) {
        const TRect frame = TextRasterScreenRect(FPreviewBounds, {AOffsetX, AOffsetY}, pw, ph);
        ACanvas.Brush.Style = TBrushStyle::bsClear;
        ACanvas.Pen = {AOutlineColor, 1, TPenStyle::psDot};
        ACanvas.Rectangle(frame);
        const int midX = (frame.Left + frame.Right) / 2;
        const int midY = (frame.Top + frame.Bottom) / 2;
        // The eight frame handles appear for raster placement alone, because text in character
        // cells is shown unscaled; the centre handle is drawn in both cases.
        if (raster) {
            for (const TPoint p : {TPoint{frame.Left, frame.Top}, TPoint{midX, frame.Top}, TPoint{frame.Right, frame.Top},
                                   TPoint{frame.Left, midY}, TPoint{frame.Right, midY}, TPoint{frame.Left, frame.Bottom},
                                   TPoint{midX, frame.Bottom}, TPoint{frame.Right, frame.Bottom}})
                DrawHandle(ACanvas, p, AOutlineColor);
        }
        DrawHandle(ACanvas, {midX, midY}, AOutlineColor);
    }

    // 3. Selection or caret.
    if (FEditingLayout.CaretCount() == 0) return;
    // Maps to the pixel's corner, unlike screenOf, because carets and character outlines lie on
    // the borders between pixels.
    auto toScreen = [&](TPoint APoint) { return TPoint{AOffsetX + APoint.X * pw, AOffsetY + APoint.Y * ph}; };
    const std::int32_t start = FSession.SelectionStart();
    const std::int32_t length = FSession.SelectionLength();
    // A selection takes the caret's place. Characters for which the layout has no outline are
    // passed over.
    if (length > 0) {
        for (std::int32_t k = start; k < start + length; ++k) {
            TTextEditingCharacter character;
            if (!FEditingLayout.TryCharacter(k, character)) continue;
            std::array<TPoint, 4> quad;
            for (std::size_t i = 0; i < 4; ++i) quad[i] = toScreen(character.Points[i]);
            HatchQuad(ACanvas, quad, AOutlineColor);
        }
    } else if (FCaretVisible && TextInputFocused()) {
        TTextEditingCaret caret;
        // Fails when the layout has no segment for this offset, for instance a caret that found no
        // place on the path; then nothing is drawn.
        if (FEditingLayout.TryCaretSegment(FSession.CaretOffset(), caret)) {
            const TPoint a = toScreen(caret.StartPoint);
            const TPoint b = toScreen(caret.EndPoint);
            ACanvas.Pen = {AOutlineColor, 1, TPenStyle::psSolid};
            ACanvas.Line(a.X, a.Y, b.X, b.Y);
        }
    }
}

// ---- Status texts ----

std::string TTextToolFeatureCoordinator::QuickInfoText()
{
    // Both arrays are indexed directly by the enum's numeric value, so their order and length must
    // match the enums.
    static constexpr std::array<const char*, 3> RasterNames{"Mono", "Prog", "Dithering"};
    static constexpr std::array<const char*, 3> MappingNames{"Atari screen code", "Indeks ASCII", "Sekwencja"};
    const TTextPlacementOptions options = FSession.Options();
    if (options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont) {
        const auto raster = static_cast<std::size_t>(options.FontRasterMode);
        const std::string rasterName = AppText("text_tool.raster." + std::to_string(raster), RasterNames[raster]);
        return AppTextFmt("text_tool.quick.windows", "%s %d px | %s",
                          {options.WindowsFontName, options.WindowsFontSize, rasterName});
    }
    const auto mapping = static_cast<std::size_t>(options.MapKind);
    const std::string mappingName = AppText("text_tool.mapping." + std::to_string(mapping), MappingNames[mapping]);
    if (options.CharsetIndex == -1)
        return AppTextFmt("text_tool.quick.charset_row", "Charset wiersza | %s", {mappingName});
    const std::uint32_t id = options.CharsetScreenId;
    // If the named screen no longer exists, the code falls through to the short form without a
    // screen name.
    if (id != 0 && id != ActiveScreenId()) {
        if (const TScreenDocument* screen = FEditorSession->ActiveScreenContext().Project().FindScreenById(id))
            return AppTextFmt("text_tool.quick.charset_screen", "%s | Set #%d | %s",
                              {screen->Name(), options.CharsetIndex, mappingName});
    }
    return AppTextFmt("text_tool.quick.charset", "Set #%d | %s", {options.CharsetIndex, mappingName});
}

// Empty while no session is active. Font text reports its preview size in pixels, charset text its
// size in characters and the number of missing glyphs.
std::string TTextToolFeatureCoordinator::StatusText()
{
    if (!FSession.Active()) return {};
    const TPoint anchor = FSession.Anchor();
    if (FSession.Options().GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont)
        return AppTextFmt("text_tool.status.main_windows", "Tekst: kotwica %d,%d | raster %dx%d",
                          {anchor.X, anchor.Y, FPreviewBounds.Width(), FPreviewBounds.Height()});
    const TTextGlyphRun& run = FSession.GlyphRun();
    return AppTextFmt("text_tool.status.main_charset", "Tekst: kotwica %d,%d | %dx%d znakow | brakujace: %d",
                      {anchor.X, anchor.Y, run.Width(), run.Height(), run.MissingGlyphCount()});
}

} // namespace orvik
