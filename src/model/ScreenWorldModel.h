#pragma once
// Screens (one complete Atari picture with everything that belongs to it), world maps that lay
// screens out on a grid, the project that holds both with its shared character sets, and the
// context that ties the active screen to the live documents of the editor session.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/PmgGraphics.h"
#include "platform/Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCanvasGuideCollection;
class TCharacterDocument;
class TCharacterMap;
class TDliAutomationCollection;
class TDliColorProgram;
class TLiveDocument;
class TMaskLayer;
class TPixelImage;
class TUndoSnapshotCache;

class EScreenWorldError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr std::int64_t WorldMapMaxCells = 16777216;

// The size a screen occupies on the target display. Screens on one world map must agree on it.
struct TScreenOutputSize {
    std::int32_t WidthPixels = 0;
    std::int32_t HeightPixels = 0;
    std::int32_t WidthChars = 0;
    std::int32_t HeightChars = 0;

    // The character counts are not compared.
    bool Equals(const TScreenOutputSize& AOther) const
    {
        return WidthPixels == AOther.WidthPixels && HeightPixels == AOther.HeightPixels;
    }
};

enum class TWorldMapResizeAnchor : std::uint8_t { wmraTopLeft, wmraCenter, wmraBottomRight };

// The stored copy of one screen. The editor session holds the live copy of the active screen;
// Capture and Restore move content between the two. Every effective change through a setter
// raises the revision (never 0).
class TScreenDocument {
public:
    // Raises EScreenWorldError for id 0 or a size that is not positive.
    TScreenDocument(std::uint32_t AId, const std::string& AName, int AWidth, int AHeight);
    ~TScreenDocument();
    TScreenDocument(const TScreenDocument&) = delete;
    TScreenDocument& operator=(const TScreenDocument&) = delete;

    std::uint32_t Id() const { return FId; }
    std::uint32_t Revision() const { return FRevision; }
    // Never handed out twice in a process: an undo that brings back an older revision number
    // makes the next change repeat a number, but never a stamp. Copies keep it.
    std::uint64_t ContentStamp() const { return FContentStamp; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue);
    const std::string& Description() const { return FDescription; }
    void SetDescription(const std::string& AValue);

    TPixelImage& Image() { return *FImage; }
    const TPixelImage& Image() const { return *FImage; }
    TMaskLayer& Mask() { return *FMask; }
    const TMaskLayer& Mask() const { return *FMask; }
    TCharacterDocument& CharacterDocument() { return *FCharacterDocument; }
    const TCharacterDocument& CharacterDocument() const { return *FCharacterDocument; }
    // Null when the screen has no character layout.
    TCharacterMap* CharacterLayout() { return FCharacterLayout.get(); }
    const TCharacterMap* CharacterLayout() const { return FCharacterLayout.get(); }
    TDliColorProgram& DliProgram() { return *FDliProgram; }
    const TDliColorProgram& DliProgram() const { return *FDliProgram; }
    TDliAutomationCollection& DliAutomations() { return *FDliAutomations; }
    const TDliAutomationCollection& DliAutomations() const { return *FDliAutomations; }
    // The program the screen is drawn and exported with (ScreenRenderDliProgram): its own, or
    // AMerged filled with its automations merged in.
    const TDliColorProgram* RenderDliProgram(const TAtariPalette* APalette, TDliColorProgram& AMerged) const;
    TPmgDocument& PmgDocument() { return *FPmgDocument; }
    const TPmgDocument& PmgDocument() const { return *FPmgDocument; }
    // The players' default display line offset for the screen's height, mode and proportional
    // pixels; the shapes keep their scan lines. Whoever sets those three together calls it.
    void RebasePmgForImageHeight();
    // A change of the guides raises the screen's revision.
    TCanvasGuideCollection& Guides() { return *FGuides; }
    const TCanvasGuideCollection& Guides() const { return *FGuides; }

    const TFourColorSlots& PaletteSlots() const { return FPaletteSlots; }
    void SetPaletteSlots(const TFourColorSlots& AValue);
    TAtariGraphicsMode GraphicsMode() const { return FGraphicsMode; }
    // Also sets the image's maximum pixel value for the mode, which clamps the pixels.
    void SetGraphicsMode(TAtariGraphicsMode AValue);
    const TAtariColorRegisters& ColorRegisters() const { return FColorRegisters; }
    void SetColorRegisters(const TAtariColorRegisters& AValue);
    bool ProportionalPixels() const { return FProportionalPixels; }
    void SetProportionalPixels(bool AValue);
    const TAtariScreenGeometry& ScreenGeometry() const { return FScreenGeometry; }
    // Also brings the guides into the new canvas bounds.
    void SetScreenGeometry(const TAtariScreenGeometry& AValue);
    std::uint16_t TileWidth() const { return FTileWidth; }
    void SetTileWidth(std::uint16_t AValue); // 0 becomes 1
    std::uint16_t TileHeight() const { return FTileHeight; }
    void SetTileHeight(std::uint16_t AValue); // 0 becomes 1

    void MarkChanged();
    // Clamps the guides to the canvas including overscan; true when anything moved or went.
    bool NormalizeGuides();
    // Installs a copy of ASource (null removes the layout) and always raises the revision. A
    // source that is not of kind cmkAtariScreen raises and keeps the current layout.
    void SetCharacterLayout(const TCharacterMap* ASource);
    // Copies everything including id and revision; all or nothing.
    void Assign(const TScreenDocument* ASource);

    // Copies the picture part of a live document into the screen: image and mask (each with its
    // size and maximum pixel value), character document, DLI program, PMG document, the
    // settings with the tile size clamped to 1..65535, and the live layout when there is one
    // (else the screen keeps its own). Automations, name, description and id stay. Null, an
    // image and mask of different sizes, or a layout that is not of kind cmkAtariScreen raise
    // EScreenWorldError before anything changes. The revision rises once.
    void Capture(const TLiveDocument* ALive);
    // The reverse copy into the live document's picture part and settings; its layout is filled
    // only when both have one. Null raises EScreenWorldError. The screen does not change.
    void Restore(TLiveDocument* ALive) const;

    TScreenOutputSize OutputSize() const;
    // Rebuilds the layout from the character screen of ADocument (one cell per screen byte).
    void CaptureCharacterLayout(const TCharacterDocument* ADocument);
    // Writes the layout into the character screen of ADocument.
    void ApplyCharacterLayout(TCharacterDocument* ADocument) const;
    // After loading: rebuilds a layout that names character sets the document does not have.
    bool ReconcileCharacterLayout();

private:
    friend class TScreenWorldProject;

    void GuidesChanged();
    void ReplaceCharacterLayout(const TCharacterMap* ASource);
    void ConnectGuides();

    std::uint32_t FId;
    std::string FName;
    std::string FDescription;
    std::uint32_t FRevision = 1;
    std::uint64_t FContentStamp;
    std::unique_ptr<TPixelImage> FImage;
    std::unique_ptr<TMaskLayer> FMask;
    std::unique_ptr<TCharacterDocument> FCharacterDocument;
    std::unique_ptr<TCharacterMap> FCharacterLayout;
    std::unique_ptr<TDliColorProgram> FDliProgram;
    std::unique_ptr<TDliAutomationCollection> FDliAutomations;
    std::unique_ptr<TPmgDocument> FPmgDocument;
    TFourColorSlots FPaletteSlots{};
    TAtariGraphicsMode FGraphicsMode;
    TAtariColorRegisters FColorRegisters;
    bool FProportionalPixels = false;
    TAtariScreenGeometry FScreenGeometry;
    std::uint16_t FTileWidth = 8;
    std::uint16_t FTileHeight = 8;
    std::unique_ptr<TCanvasGuideCollection> FGuides;
};

// A grid of screen ids, row by row from the top left; 0 is an empty cell.
class TWorldMap {
public:
    // Raises EScreenWorldError for id 0 or a size outside 1..65535 per side and 16,777,216 cells.
    TWorldMap(std::uint32_t AId, const std::string& AName, int AWidthScreens, int AHeightScreens);
    TWorldMap(const TWorldMap&) = delete;
    TWorldMap& operator=(const TWorldMap&) = delete;

    std::uint32_t Id() const { return FId; }
    std::uint32_t Revision() const { return FRevision; }
    // New with every change and never handed out twice in a process; Assign copies it with the
    // cells: a cache keyed by it cannot mistake one map's cells for another's.
    std::uint64_t ContentStamp() const { return FContentStamp; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue);
    const std::string& Description() const { return FDescription; }
    void SetDescription(const std::string& AValue);
    std::uint16_t WidthScreens() const { return FWidthScreens; }
    std::uint16_t HeightScreens() const { return FHeightScreens; }
    int CellCount() const { return static_cast<int>(FScreenIds.size()); }
    // Cell (x, y) at index x + y * width.
    std::span<const std::uint32_t> ScreenIds() const { return FScreenIds; }

    // Both raise EScreenWorldError outside the map. No check that the screen exists.
    std::uint32_t GetScreenId(int AX, int AY) const;
    void SetScreenId(int AX, int AY, std::uint32_t AValue);

    void MarkChanged();
    void Clear();
    void Assign(const TWorldMap* ASource);
    // Keeps the old cells aligned at the anchor; new cells are empty.
    void Resize(int AWidthScreens, int AHeightScreens, TWorldMapResizeAnchor AAnchor);
    int CountScreenUsages(std::uint32_t AScreenId) const;
    int ClearScreenReferences(std::uint32_t AScreenId);

private:
    friend class TScreenWorldProject;

    static void CheckSize(int AWidthScreens, int AHeightScreens);
    std::size_t CellIndex(int AX, int AY) const;

    std::uint32_t FId;
    std::string FName;
    std::string FDescription;
    std::uint16_t FWidthScreens = 1;
    std::uint16_t FHeightScreens = 1;
    std::vector<std::uint32_t> FScreenIds;
    std::uint32_t FRevision = 1;
    std::uint64_t FContentStamp;
};

// The screens and world maps of a project, in creation order, with the counters that hand out
// their ids and the ids of character sets shared between screens (all members of one group hold
// the same content).
class TScreenWorldProject {
public:
    TScreenWorldProject();
    ~TScreenWorldProject();
    TScreenWorldProject(const TScreenWorldProject&) = delete;
    TScreenWorldProject& operator=(const TScreenWorldProject&) = delete;

    void Clear();
    // Deep copy of screens (with their revisions), maps and counters; all or nothing.
    void Assign(const TScreenWorldProject* ASource);
    // Assign from a project that is dropped afterwards: its screens, maps and counters move here
    // instead of being copied, and it is left empty.
    void TakeOver(TScreenWorldProject& ASource) noexcept;

    int ScreenCount() const { return static_cast<int>(FScreens.size()); }
    // Raise EScreenWorldError outside the list.
    TScreenDocument& GetScreen(int AIndex);
    const TScreenDocument& GetScreen(int AIndex) const;
    int MapCount() const { return static_cast<int>(FMaps.size()); }
    TWorldMap& GetMap(int AIndex);
    const TWorldMap& GetMap(int AIndex) const;
    // Null when absent (always for id 0).
    TScreenDocument* FindScreenById(std::uint32_t AId);
    const TScreenDocument* FindScreenById(std::uint32_t AId) const;
    TWorldMap* FindMapById(std::uint32_t AId);
    const TWorldMap* FindMapById(std::uint32_t AId) const;

    // The id counters; the program draws from them as it adds, tests read the screen and shared
    // set ones.
    std::uint32_t NextScreenId() const { return FNextScreenId; }
    std::uint32_t NextMapId() const { return FNextMapId; }
    std::uint32_t NextSharedCharacterSetId() const { return FNextSharedCharacterSetId; }

    // The id is taken from the counter first and stays used when the add fails.
    TScreenDocument& AddScreen(const std::string& AName, int AWidth, int AHeight);
    TScreenDocument& AddScreenWithId(std::uint32_t AId, const std::string& AName, int AWidth, int AHeight);
    // A copy under a new id and name whose character sets leave their shared groups.
    TScreenDocument& DuplicateScreen(const TScreenDocument* ASource, const std::string& AName);
    TWorldMap& AddMap(const std::string& AName, int AWidthScreens, int AHeightScreens);
    TWorldMap& AddMapWithId(std::uint32_t AId, const std::string& AName, int AWidthScreens, int AHeightScreens);
    TWorldMap& DuplicateMap(const TWorldMap* ASource, const std::string& AName);

    int ScreenUsageCount(std::uint32_t AScreenId) const;
    // Also empties every map cell that names the screen.
    bool DeleteScreenById(std::uint32_t AScreenId);
    bool DeleteMapById(std::uint32_t AMapId);

    // The set's group id, a new one when it was not shared yet.
    std::uint32_t CreateSharedCharacterSet(std::uint32_t AScreenId, int ACharacterSetIndex);
    // Joins the set to an existing group and takes the group's content; group 0 unlinks.
    void LinkCharacterSet(std::uint32_t AScreenId, int ACharacterSetIndex, std::uint32_t ASharedGroupId);
    void UnlinkCharacterSet(std::uint32_t AScreenId, int ACharacterSetIndex);
    void DetachScreenCharacterSets(TScreenDocument* AScreen);
    // After reading: every group member takes the content of the group's first member.
    void NormalizeSharedCharacterSets();
    // Copies the shared sets of ASourceScreen into the other members of their groups and
    // re-renders changed screens of a character mode; their ids go to AChangedScreenIds.
    void PropagateSharedCharacterSets(TScreenDocument* ASourceScreen, std::vector<std::uint32_t>* AChangedScreenIds);

    // Screen id 0 empties the cell; otherwise the screen must exist and match the output size of
    // every screen already on the map.
    void PlaceScreen(TWorldMap* AMap, int AX, int AY, std::uint32_t AScreenId);
    // Missing screens and mismatched output sizes, one line each; true when there is none.
    bool Validate(std::vector<std::string>* AIssues) const;

private:
    // Undo snapshots share unchanged screens and maps between frozen copies of a project.
    friend class TUndoSnapshotCache;

    // Raise the exhausted-ids message once the counter has wrapped to 0.
    std::uint32_t AllocateScreenId();
    std::uint32_t AllocateMapId();
    std::uint32_t AllocateSharedCharacterSetId();
    TScreenDocument& RequireScreen(std::uint32_t AScreenId);
    void RequireCharacterSet(const TScreenDocument& AScreen, int ACharacterSetIndex) const;
    void Swap(TScreenWorldProject& AOther) noexcept;

    std::vector<std::shared_ptr<TScreenDocument>> FScreens;
    std::vector<std::shared_ptr<TWorldMap>> FMaps;
    std::uint32_t FNextScreenId = 1;
    std::uint32_t FNextMapId = 1;
    std::uint32_t FNextSharedCharacterSetId = 1;
};

// Owns the project and knows the active screen; once bound, it moves content between the editor
// session's live documents and the active screen. It never owns the live objects.
class TActiveScreenContext {
public:
    using TNotifyEvent = std::function<void(TActiveScreenContext& ASender)>;

    TActiveScreenContext();
    ~TActiveScreenContext();
    TActiveScreenContext(const TActiveScreenContext&) = delete;
    TActiveScreenContext& operator=(const TActiveScreenContext&) = delete;

    TScreenWorldProject& Project() { return *FProject; }
    const TScreenWorldProject& Project() const { return *FProject; }
    std::uint32_t ActiveScreenId() const { return FActiveScreenId; }
    TScreenDocument* ActiveScreen();
    const TScreenDocument* ActiveScreen() const;
    void SetOnActiveScreenChanged(TNotifyEvent AValue) { FOnActiveScreenChanged = std::move(AValue); }

    // From now on the current values are ADocument's and the bound operations work on it. Null
    // raises EScreenWorldError and changes nothing. ADocument must outlive the binding.
    void BindLiveDocument(TLiveDocument* ADocument);
    void UnbindLiveDocument();
    bool LiveDocumentBound() const { return FLive != nullptr; }

    // The live value when bound, else the active screen's, else a default.
    TPixelImage* CurrentImage();
    const TPixelImage* CurrentImage() const;
    TMaskLayer* CurrentMask();
    const TMaskLayer* CurrentMask() const;
    TCharacterDocument* CurrentCharacterDocument();
    const TCharacterDocument* CurrentCharacterDocument() const;
    TCharacterMap* CurrentCharacterLayout();
    const TCharacterMap* CurrentCharacterLayout() const;
    TDliColorProgram* CurrentDliProgram();
    const TDliColorProgram* CurrentDliProgram() const;
    TPmgDocument* CurrentPmgDocument();
    const TPmgDocument* CurrentPmgDocument() const;
    TDliAutomationCollection* CurrentDliAutomations();
    const TDliAutomationCollection* CurrentDliAutomations() const;
    // The program the canvas draws: the current entries with the active screen's automations
    // merged in (ScreenRenderDliProgram); null without a program.
    const TDliColorProgram* CurrentRenderDliProgram(const TAtariPalette* APalette, TDliColorProgram& AMerged) const;
    // A seam for tests, as the tile size below: the program reads these from the session.
    TFourColorSlots CurrentPaletteSlots() const;
    TAtariGraphicsMode CurrentGraphicsMode() const;
    TAtariColorRegisters CurrentColorRegisters() const;
    bool CurrentProportionalPixels() const;
    TAtariScreenGeometry CurrentScreenGeometry() const;
    int CurrentTileWidth() const;
    int CurrentTileHeight() const;

    // Replaces the project by one screen (id 1, named AName, of the picture's size) captured from
    // ALive and makes it active. Null raises; a refused capture leaves the project as it was.
    void ResetDefaultScreen(const std::string& AName, const TLiveDocument* ALive);
    void ResetDefaultBoundScreen(const std::string& AName);
    // Captures ALive into the active screen, then spreads its shared character sets.
    void CaptureActiveScreen(const TLiveDocument* ALive, std::vector<std::uint32_t>* AChangedSharedScreenIds);
    void CaptureBoundScreen(std::vector<std::uint32_t>* AChangedSharedScreenIds);
    // Captures ALive into the active screen and restores screen AScreenId into it; false, with
    // nothing changed, when AScreenId is already active. An unknown id raises before the capture.
    bool ActivateScreen(std::uint32_t AScreenId, TLiveDocument* ALive);
    bool ActivateBoundScreen(std::uint32_t AScreenId);
    // After the project was filled by a reader or an undo step; no notification.
    void AdoptLoadedProject(std::uint32_t AActiveScreenId, bool ARestoreBoundDocument);

private:
    void RequireBound() const;
    void NotifyActiveScreenChanged();

    std::unique_ptr<TScreenWorldProject> FProject;
    std::uint32_t FActiveScreenId = 0;
    TNotifyEvent FOnActiveScreenChanged;
    TLiveDocument* FLive = nullptr;
};

} // namespace orvik
