/*
 * Keeps an edited screen and a grid of screen ids as models that know when they have changed. A
 * screen owns its image, mask, character data, colour programs, PMG data and guides; Capture
 * copies a live document's content in and Restore writes it back, while the layout methods
 * translate between character screen bytes and map cells. A world map holds one screen id per
 * cell, with 0 for an empty one. In both types MarkChanged moves a revision and a content stamp
 * together, and Assign copies the two along with the content.
 */
#include "model/ScreenWorldModel.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/GridResize.h"
#include "model/LiveDocument.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/Revision.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <atomic>

namespace orvik {

namespace {

using enum TCharacterMapKind;

// Message defaults.
constexpr std::string_view LayoutKindMessage = AppMessageDefault("Uklad znakowy ekranu musi miec typ Ekran Atari.");
constexpr std::string_view NoLayoutDocumentMessage = AppMessageDefault("Brak ekranu lub dokumentu znakowego.");

// Zero becomes 1, so neither tile setter can store an empty side.
std::uint16_t NonZeroTileSide(std::uint16_t AValue) { return AValue == 0 ? 1 : AValue; }

// Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 here and not 4464.
std::uint16_t ClampTileSide(std::int32_t AValue) { return static_cast<std::uint16_t>(std::clamp(AValue, 1, 0xFFFF)); }

// Screens and world maps draw from this one counter, so separate changes get different stamps
// whichever object they happen to. The first value is 1, and the atomic increment keeps stamps
// distinct across threads.
std::uint64_t NextScreenContentStamp()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TScreenDocument

TScreenDocument::TScreenDocument(std::uint32_t AId, const std::string& AName, int AWidth, int AHeight)
    : FId(AId), FName(AName), FContentStamp(NextScreenContentStamp()), FGraphicsMode(DefaultGraphicsMode()),
      FColorRegisters(DefaultColorRegisters())
{
    // World map cells use 0 for no screen, so a screen with that id could not be referenced.
    if (AId == 0) throw EScreenWorldError(AppMessageText("Id ekranu nie moze byc zerowe."));
    if (AWidth <= 0 || AHeight <= 0)
        throw EScreenWorldError(AppMessageText("Rozmiar ekranu musi byc wiekszy od zera."));
    // The slots and the geometry are derived from the registers and the mode set in the
    // initialiser list, so a change of those defaults carries over to them.
    FPaletteSlots = GetFourColorSlots(FColorRegisters);
    FScreenGeometry = DefaultScreenGeometry(AWidth, GetAtariGraphicsModeInfo(FGraphicsMode).PixelAspectX);
    FImage = std::make_unique<TPixelImage>(AWidth, AHeight);
    // The image's pixel limit has to match the graphics mode; SetGraphicsMode keeps the two in
    // step afterwards.
    FImage->SetMaxPixelValue(MaxPixelValueForMode(FGraphicsMode));
    FMask = std::make_unique<TMaskLayer>(AWidth, AHeight);
    FCharacterDocument = std::make_unique<TCharacterDocument>();
    FDliProgram = std::make_unique<TDliColorProgram>();
    FDliAutomations = std::make_unique<TDliAutomationCollection>();
    FPmgDocument = std::make_unique<TPmgDocument>();
    FGuides = std::make_unique<TCanvasGuideCollection>();
    ConnectGuides();
    // Comes after the image and the PMG data are created, as it uses both.
    RebasePmgForImageHeight();
}

// Defined here because std::unique_ptr must see the complete types of the owned parts to delete
// them.
TScreenDocument::~TScreenDocument() = default;

void TScreenDocument::RebasePmgForImageHeight()
{
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    orvik::RebasePmgForImageHeight(FPmgDocument.get(), FImage->Height(), FGraphicsMode, FProportionalPixels);
}

// Routes each change notice of the guides into this screen's revision. The callback belongs to the
// collection and captures this, so it must be installed again whenever FGuides is replaced, as
// Assign does.
void TScreenDocument::ConnectGuides()
{
    FGuides->SetOnChanged([this](TCanvasGuideCollection&) { GuidesChanged(); });
}

void TScreenDocument::GuidesChanged() { MarkChanged(); }

const TDliColorProgram* TScreenDocument::RenderDliProgram(const TAtariPalette* APalette,
                                                          TDliColorProgram& AMerged) const
{
    return ScreenRenderDliProgram(FDliProgram.get(), FDliAutomations.get(), FImage->Height(), APalette, AMerged);
}

// The revision counts the changes of this one screen and wraps past 0 back to 1. Two screens can
// share a revision number, while the stamp also tells such screens apart.
void TScreenDocument::MarkChanged()
{
    IncrementRevision(FRevision);
    FContentStamp = NextScreenContentStamp();
}

void TScreenDocument::SetName(const std::string& AValue)
{
    // An equal value returns early here and in the setters below, so data derived from the screen
    // is not rebuilt for nothing.
    if (FName == AValue) return;
    FName = AValue;
    MarkChanged();
}

void TScreenDocument::SetDescription(const std::string& AValue)
{
    if (FDescription == AValue) return;
    FDescription = AValue;
    MarkChanged();
}

void TScreenDocument::SetPaletteSlots(const TFourColorSlots& AValue)
{
    if (FPaletteSlots == AValue) return;
    FPaletteSlots = AValue;
    MarkChanged();
}

void TScreenDocument::SetGraphicsMode(TAtariGraphicsMode AValue)
{
    if (FGraphicsMode == AValue) return;
    FGraphicsMode = AValue;
    // Only the pixel limit follows the mode; the palette slots, colour registers and screen
    // geometry keep their values.
    FImage->SetMaxPixelValue(MaxPixelValueForMode(AValue));
    MarkChanged();
}

void TScreenDocument::SetColorRegisters(const TAtariColorRegisters& AValue)
{
    if (FColorRegisters == AValue) return;
    FColorRegisters = AValue;
    MarkChanged();
}

void TScreenDocument::SetProportionalPixels(bool AValue)
{
    if (FProportionalPixels == AValue) return;
    FProportionalPixels = AValue;
    MarkChanged();
}

void TScreenDocument::SetScreenGeometry(const TAtariScreenGeometry& AValue)
{
    if (FScreenGeometry == AValue) return;
    // Stored before the guides are checked, because NormalizeGuides takes the permitted range from
    // it.
    FScreenGeometry = AValue;
    // Moved guides raise the revision through their notice.
    if (!NormalizeGuides()) MarkChanged();
}

void TScreenDocument::SetTileWidth(std::uint16_t AValue)
{
    // Replaced before the comparison, so setting 0 on a side of 1 counts as no change.
    const std::uint16_t value = NonZeroTileSide(AValue);
    if (FTileWidth == value) return;
    FTileWidth = value;
    MarkChanged();
}

void TScreenDocument::SetTileHeight(std::uint16_t AValue)
{
    const std::uint16_t value = NonZeroTileSide(AValue);
    if (FTileHeight == value) return;
    FTileHeight = value;
    MarkChanged();
}

// Brings the guides into the picture plus its overscan, both ends inclusive: a width of 160 with 8
// pixels of overscan on each side allows x from -8 to 167. True means guides were moved, and their
// notice has then already marked the change.
bool TScreenDocument::NormalizeGuides()
{
    const TAtariScreenGeometry& g = FScreenGeometry;
    return FGuides->NormalizeToBounds(-static_cast<std::int32_t>(g.OverscanLeft),
                                      FImage->Width() + g.OverscanRight - 1,
                                      -static_cast<std::int32_t>(g.OverscanTop),
                                      FImage->Height() + g.OverscanBottom - 1);
}

// Installs a copy of the given layout, or drops the present one for null. It leaves the revision
// alone; SetCharacterLayout marks the change.
void TScreenDocument::ReplaceCharacterLayout(const TCharacterMap* ASource)
{
    if (ASource == nullptr) {
        FCharacterLayout.reset();
        return;
    }
    // The kind is checked and the copy built before the old layout goes, so a refused or failed
    // call loses nothing.
    if (ASource->Kind() != cmkAtariScreen) throw EScreenWorldError(AppMessageText(LayoutKindMessage));
    auto layout = std::make_unique<TCharacterMap>(ASource->Id(), ASource->Name(), cmkAtariScreen,
                                                  ASource->WidthChars(), ASource->HeightChars(),
                                                  TCharacterCellRef::Background());
    layout->Assign(ASource);
    FCharacterLayout = std::move(layout);
}

void TScreenDocument::SetCharacterLayout(const TCharacterMap* ASource)
{
    // A layout of the wrong kind throws here, before the revision moves. Otherwise the change is
    // marked without a comparison, even when the new layout equals the old one.
    ReplaceCharacterLayout(ASource);
    MarkChanged();
}

// Makes this screen a full copy of the source, id included. The owned parts and strings are copied
// into locals first and moved in afterwards, so a failed copy leaves the screen as it was.
void TScreenDocument::Assign(const TScreenDocument* ASource)
{
    if (ASource == nullptr) throw EScreenWorldError(AppMessageText("Brak zrodlowego ekranu."));
    if (ASource == this) return;
    auto image = std::make_unique<TPixelImage>(*ASource->FImage);
    auto mask = std::make_unique<TMaskLayer>(*ASource->FMask);
    auto characters = std::make_unique<TCharacterDocument>();
    characters->Assign(ASource->FCharacterDocument.get());
    std::unique_ptr<TCharacterMap> layout;
    // Without a layout in the source the local stays null, and the move below then removes this
    // screen's own layout.
    if (ASource->FCharacterLayout) layout = std::make_unique<TCharacterMap>(*ASource->FCharacterLayout);
    auto dli = std::make_unique<TDliColorProgram>();
    dli->Assign(ASource->FDliProgram.get());
    auto automations = std::make_unique<TDliAutomationCollection>();
    automations->Assign(ASource->FDliAutomations.get());
    auto pmg = std::make_unique<TPmgDocument>(*ASource->FPmgDocument);
    auto guides = std::make_unique<TCanvasGuideCollection>();
    guides->Assign(ASource->FGuides.get());
    std::string name = ASource->FName;
    std::string description = ASource->FDescription;

    FId = ASource->FId;
    FName = std::move(name);
    FDescription = std::move(description);
    FImage = std::move(image);
    FMask = std::move(mask);
    FCharacterDocument = std::move(characters);
    FCharacterLayout = std::move(layout);
    FDliProgram = std::move(dli);
    FDliAutomations = std::move(automations);
    FPmgDocument = std::move(pmg);
    FPaletteSlots = ASource->FPaletteSlots;
    FGraphicsMode = ASource->FGraphicsMode;
    FColorRegisters = ASource->FColorRegisters;
    FProportionalPixels = ASource->FProportionalPixels;
    FScreenGeometry = ASource->FScreenGeometry;
    FTileWidth = ASource->FTileWidth;
    FTileHeight = ASource->FTileHeight;
    FGuides = std::move(guides);
    // The new collection has no link to this screen yet. Connecting it after its content was
    // assigned also keeps that assignment from marking a change here.
    ConnectGuides();
    // The copy takes over the source's revision and stamp instead of calling MarkChanged, so both
    // screens are known to hold the same state. This stays last, after everything that could move
    // them.
    FRevision = ASource->FRevision;
    FContentStamp = ASource->FContentStamp;
}

// Takes over the live document's content as the new state of this screen. The id, name,
// description, guides and DLI automations are not read from it and stay, though guides may be
// moved into the new bounds.
void TScreenDocument::Capture(const TLiveDocument* ALive)
{
    if (ALive == nullptr) throw EScreenWorldError(AppMessageText("Brak obrazu lub maski ekranu."));
    const TLiveDocument& live = *ALive;
    // These checks run before the first copy, so a refused document changes nothing.
    if (live.Image.Width() != live.Mask.Width() || live.Image.Height() != live.Mask.Height())
        throw EScreenWorldError(AppMessageText("Obraz i maska ekranu maja rozne rozmiary."));
    if (live.CharacterLayout && live.CharacterLayout->Kind() != cmkAtariScreen)
        throw EScreenWorldError(AppMessageText(LayoutKindMessage));

    // Copies first, so that a failed copy changes nothing.
    auto image = std::make_unique<TPixelImage>(live.Image);
    auto mask = std::make_unique<TMaskLayer>(live.Mask);
    auto characters = std::make_unique<TCharacterDocument>();
    characters->Assign(&live.CharacterDocument);
    std::unique_ptr<TCharacterMap> layout;
    if (live.CharacterLayout) layout = std::make_unique<TCharacterMap>(*live.CharacterLayout);
    auto dli = std::make_unique<TDliColorProgram>();
    dli->Assign(&live.DliProgram);
    auto pmg = std::make_unique<TPmgDocument>();
    pmg->Assign(&live.PmgDocument);

    const TEditorDocumentSettings& settings = live.Settings;
    FImage = std::move(image);
    FMask = std::move(mask);
    FCharacterDocument = std::move(characters);
    // A live document without a layout leaves the stored one in place, unlike Assign, which would
    // remove it.
    if (layout) FCharacterLayout = std::move(layout);
    FDliProgram = std::move(dli);
    FPmgDocument = std::move(pmg);
    FPaletteSlots = settings.PaletteSlots;
    FGraphicsMode = settings.GraphicsMode;
    FColorRegisters = settings.ColorRegisters;
    FProportionalPixels = settings.ProportionalPixels;
    FScreenGeometry = settings.ScreenGeometry;
    // The settings may hold a side that 16 bits cannot store, so zero and negative values become 1
    // and large ones 65535.
    FTileWidth = ClampTileSide(settings.TileWidth);
    FTileHeight = ClampTileSide(settings.TileHeight);
    // The new image and geometry are in place by now, so the guides are checked against the new
    // size.
    if (!NormalizeGuides()) MarkChanged();
}

// Writes the stored state into the live document's existing parts. The screen itself is const
// here, so its revision and stamp do not move.
void TScreenDocument::Restore(TLiveDocument* ALive) const
{
    if (ALive == nullptr) throw EScreenWorldError(AppMessageText("Brak docelowych elementow dokumentu ekranu."));
    TLiveDocument& live = *ALive;
    live.Image = *FImage;
    live.Mask = *FMask;
    live.CharacterDocument.Assign(FCharacterDocument.get());
    // The layout is written back only where both sides have one; otherwise the live document's
    // layout, or its absence, stays as it is.
    if (live.CharacterLayout && FCharacterLayout) live.CharacterLayout->Assign(FCharacterLayout.get());
    live.DliProgram.Assign(FDliProgram.get());
    live.PmgDocument.Assign(FPmgDocument.get());
    TEditorDocumentSettings& settings = live.Settings;
    settings.PaletteSlots = FPaletteSlots;
    settings.GraphicsMode = FGraphicsMode;
    settings.ColorRegisters = FColorRegisters;
    settings.ProportionalPixels = FProportionalPixels;
    settings.ScreenGeometry = FScreenGeometry;
    settings.TileWidth = FTileWidth;
    settings.TileHeight = FTileHeight;
}

TScreenOutputSize TScreenDocument::OutputSize() const
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FGraphicsMode);
    TScreenOutputSize size;
    // Overscan is added before scaling. A total width of 160 at a horizontal aspect of 2 gives 320
    // pixels, or 160 with proportional pixels on; the height is scaled by its aspect in either
    // case.
    size.WidthPixels = GeometryTotalWidth(FImage->Width(), FScreenGeometry) * (FProportionalPixels ? 1 : info.PixelAspectX);
    size.HeightPixels = GeometryTotalHeight(FImage->Height(), FScreenGeometry) * info.PixelAspectY;
    // A stored layout decides the character size even outside the character modes. With neither a
    // layout nor a character mode, the two fields keep their defaults.
    if (FCharacterLayout) {
        size.WidthChars = FCharacterLayout->WidthChars();
        size.HeightChars = FCharacterLayout->HeightChars();
    } else if (info.CharacterMode) {
        size.WidthChars = FCharacterDocument->Screen().Width();
        size.HeightChars = FCharacterDocument->Screen().Height();
    }
    return size;
}

// Translates the bytes of a character screen into layout cells and writes only the cells that
// differ. A repeat with the same screen and name therefore leaves the revision alone.
void TScreenDocument::CaptureCharacterLayout(const TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw EScreenWorldError(AppMessageText(NoLayoutDocumentMessage));
    const TCharacterScreen& screen = ADocument->Screen();
    bool installed = false;
    if (!FCharacterLayout || FCharacterLayout->WidthChars() != screen.Width() ||
        FCharacterLayout->HeightChars() != screen.Height()) {
        // A missing layout or one of another size is replaced as a whole by background cells,
        // which the loop below then fills from the screen.
        const TCharacterMap fresh(FId, FName, cmkAtariScreen, screen.Width(), screen.Height(),
                                  TCharacterCellRef::Background());
        SetCharacterLayout(&fresh);
        installed = true;
    }
    // Bound after the possible replacement above, which destroys the old map.
    TCharacterMap& layout = *FCharacterLayout;
    bool changed = false;
    for (int y = 0; y < screen.Height(); ++y) {
        // The screen keeps one character set per line, so all cells of a row get the same set
        // number.
        const std::uint16_t set = screen.GetLineCharacterSet(y);
        for (int x = 0; x < screen.Width(); ++x) {
            const std::uint8_t b = screen.GetCell(x, y);
            // The low seven bits are the character and the top bit is passed as a flag: 0xC1 gives
            // character 0x41 with the flag set.
            const TCharacterCellRef cell = TCharacterCellRef::Create(set, b & 0x7F, (b & 0x80) != 0);
            if (!layout.GetCell(x, y).Equals(cell)) {
                layout.SetCell(x, y, cell);
                changed = true;
            }
        }
    }
    // The layout carries the screen's name, so a rename of the screen alone also counts as a
    // change here.
    if (layout.Name() != FName) {
        layout.SetName(FName);
        changed = true;
    }
    if (changed || installed) MarkChanged();
}

// The reverse of CaptureCharacterLayout: turns the layout's cells back into screen bytes. Both
// refusals come before the target document is touched.
void TScreenDocument::ApplyCharacterLayout(TCharacterDocument* ADocument) const
{
    if (ADocument == nullptr) throw EScreenWorldError(AppMessageText(NoLayoutDocumentMessage));
    if (!FCharacterLayout) throw EScreenWorldError(AppMessageText("Ekran nie ma ukladu znakowego."));
    const TCharacterMap& layout = *FCharacterLayout;
    TCharacterScreen& screen = ADocument->Screen();
    // Resized first, so that the writes below match the screen's new dimensions.
    screen.Resize(layout.WidthChars(), layout.HeightChars());
    for (int y = 0; y < layout.HeightChars(); ++y) {
        // A line has room for a single set, so the first cell's set stands for the whole row; set
        // numbers of the cells to its right are not carried over.
        screen.SetLineCharacterSet(y, layout.GetCell(0, y).CharacterSetIndex);
        for (int x = 0; x < layout.WidthChars(); ++x) screen.SetCell(x, y, layout.GetCell(x, y).ScreenByte());
    }
}

// Rebuilds the layout from this screen's own character document when a cell names a character set
// that does not exist. With two sets the valid numbers are 0 and 1, so a cell naming set 2
// triggers it. Returns true only when the rebuild ran.
bool TScreenDocument::ReconcileCharacterLayout()
{
    if (!FCharacterLayout) return false;
    const TCharacterDocument& document = *FCharacterDocument;
    const int setCount = document.CharacterSetCount();
    const TCharacterScreen& screen = document.Screen();
    const TCharacterMap& layout = *FCharacterLayout;
    // With another size a capture would replace the layout outright, and with no sets no cell
    // could be valid, so the layout is left alone.
    if (setCount == 0 || layout.WidthChars() != screen.Width() || layout.HeightChars() != screen.Height()) return false;
    // The screen's lines must name existing sets themselves, or the capture would bring invalid
    // numbers back in.
    for (int y = 0; y < screen.Height(); ++y)
        if (screen.GetLineCharacterSet(y) >= setCount) return false;
    const auto cells = layout.Cells();
    const bool stale = std::any_of(cells.begin(), cells.end(), [setCount](const TCharacterCellRef& cell) {
        return cell.CharacterSetIndex >= setCount;
    });
    if (!stale) return false;
    // The capture refreshes all differing cells, not just the stale ones.
    CaptureCharacterLayout(&document);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TWorldMap

TWorldMap::TWorldMap(std::uint32_t AId, const std::string& AName, int AWidthScreens, int AHeightScreens)
    : FId(AId), FName(AName), FContentStamp(NextScreenContentStamp())
{
    if (AId == 0) throw EScreenWorldError(AppMessageText("Id mapy nie moze byc zerowe."));
    // Has to pass before the allocation and the narrowing casts below, which rely on sides of 1 to
    // 65535.
    CheckSize(AWidthScreens, AHeightScreens);
    FScreenIds.assign(static_cast<std::size_t>(AWidthScreens) * static_cast<std::size_t>(AHeightScreens), 0);
    FWidthScreens = static_cast<std::uint16_t>(AWidthScreens);
    FHeightScreens = static_cast<std::uint16_t>(AHeightScreens);
}

// The product is formed in 64 bits, because 65535 x 65535 is 4294836225 and does not fit an int.
void TWorldMap::CheckSize(int AWidthScreens, int AHeightScreens)
{
    // Each side is stored in 16 bits, so a side above 65535 is refused rather than truncated.
    if (AWidthScreens < 1 || AHeightScreens < 1 || AWidthScreens > 0xFFFF || AHeightScreens > 0xFFFF ||
        std::int64_t(AWidthScreens) * AHeightScreens > WorldMapMaxCells)
        throw EScreenWorldError(
            AppMessageTextFmt("Nieprawidlowy rozmiar mapy swiata: %dx%d.", {AWidthScreens, AHeightScreens}));
}

// Cells are stored row by row: at a width of 4, cell (1, 2) is index 1 + 2 * 4 = 9. Coordinates
// outside the map throw, which covers GetScreenId and SetScreenId as well.
std::size_t TWorldMap::CellIndex(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= FWidthScreens || AY >= FHeightScreens)
        throw EScreenWorldError(AppMessageTextFmt("Komorka mapy swiata poza zakresem: %d,%d.", {AX, AY}));
    return static_cast<std::size_t>(AX) + static_cast<std::size_t>(AY) * FWidthScreens;
}

void TWorldMap::SetName(const std::string& AValue)
{
    if (FName == AValue) return;
    FName = AValue;
    MarkChanged();
}

void TWorldMap::SetDescription(const std::string& AValue)
{
    if (FDescription == AValue) return;
    FDescription = AValue;
    MarkChanged();
}

std::uint32_t TWorldMap::GetScreenId(int AX, int AY) const { return FScreenIds[CellIndex(AX, AY)]; }

void TWorldMap::SetScreenId(int AX, int AY, std::uint32_t AValue)
{
    // The id is stored without asking whether such a screen exists, and the same id may fill
    // several cells.
    std::uint32_t& cell = FScreenIds[CellIndex(AX, AY)];
    if (cell == AValue) return;
    cell = AValue;
    MarkChanged();
}

// Works as in TScreenDocument and draws from the same stamp counter.
void TWorldMap::MarkChanged()
{
    IncrementRevision(FRevision);
    FContentStamp = NextScreenContentStamp();
}

void TWorldMap::Clear()
{
    bool changed = false;
    for (std::uint32_t& id : FScreenIds) {
        // Tested before the cell is zeroed; clearing a map that is already empty leaves the
        // revision alone.
        changed = changed || id != 0;
        id = 0;
    }
    if (changed) MarkChanged();
}

void TWorldMap::Assign(const TWorldMap* ASource)
{
    if (ASource == nullptr) throw EScreenWorldError(AppMessageText("Brak zrodlowej mapy swiata."));
    if (ASource == this) return;
    // Copied first, so a failed allocation leaves this map unchanged; the moves below then take
    // the copies over.
    std::vector<std::uint32_t> cells = ASource->FScreenIds;
    std::string name = ASource->FName;
    std::string description = ASource->FDescription;
    FId = ASource->FId;
    FName = std::move(name);
    FDescription = std::move(description);
    FWidthScreens = ASource->FWidthScreens;
    FHeightScreens = ASource->FHeightScreens;
    FScreenIds = std::move(cells);
    // Taken from the source, so the copy counts as the same state and not as a new change.
    FRevision = ASource->FRevision;
    FContentStamp = ASource->FContentStamp;
}

void TWorldMap::Resize(int AWidthScreens, int AHeightScreens, TWorldMapResizeAnchor AAnchor)
{
    // Checked even when the size stays the same, and before any cell is touched.
    CheckSize(AWidthScreens, AHeightScreens);
    if (AWidthScreens == FWidthScreens && AHeightScreens == FHeightScreens) return;
    // One anchor serves both directions; a value that is neither top left nor centre maps to the
    // end.
    const TGridResizeAnchor anchor = AAnchor == TWorldMapResizeAnchor::wmraTopLeft  ? TGridResizeAnchor::graStart
                                     : AAnchor == TWorldMapResizeAnchor::wmraCenter ? TGridResizeAnchor::graCenter
                                                                                    : TGridResizeAnchor::graEnd;
    // Needs the old sides to read the old cells, so the size fields change only afterwards.
    FScreenIds = ResizedGridCells<std::uint32_t>(FScreenIds, FWidthScreens, FHeightScreens, AWidthScreens,
                                                 AHeightScreens, anchor, 0);
    FWidthScreens = static_cast<std::uint16_t>(AWidthScreens);
    FHeightScreens = static_cast<std::uint16_t>(AHeightScreens);
    MarkChanged();
}

int TWorldMap::CountScreenUsages(std::uint32_t AScreenId) const
{
    // 0 marks an empty cell, so counting it would report gaps and not uses of a screen.
    if (AScreenId == 0) return 0;
    return static_cast<int>(std::count(FScreenIds.begin(), FScreenIds.end(), AScreenId));
}

// Empties each cell that shows the given screen and returns how many there were, for instance
// before that screen is removed.
int TWorldMap::ClearScreenReferences(std::uint32_t AScreenId)
{
    if (AScreenId == 0) return 0;
    int count = 0;
    for (std::uint32_t& id : FScreenIds)
        if (id == AScreenId) {
            id = 0;
            ++count;
        }
    // The whole sweep counts as one change, and as none when the id was not found.
    if (count > 0) MarkChanged();
    return count;
}

} // namespace orvik
