/*
 * Carries the life of the edited document from one project to the next: starting a new picture,
 * opening, saving and asking about unsaved changes. The free functions work on the session alone,
 * and the workflow class puts the questions, the workspace resets and the window updates around
 * them through its UI port. Opening reads the file into a scratch project, then resets the
 * workspaces, moves the scratch into the session and announces the change. Saving prepares the
 * characters, captures the active screen, writes the file and then takes a new stamp of it. The
 * last file name, its stamp and the verdict given at opening describe one project together, so a
 * new or opened document replaces all three. The Execute commands show errors, while the methods
 * below them throw.
 */
#include "mainwindow/coordinators/MainDocumentWorkflow.h"

#include "canvas/MainCanvasController.h"
#include "filedialog/EditorPendingFilePreview.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/AtariPalette.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace orvik::main_document_workflow_cpp {
namespace {

void RequireSession(const TEditorSession* ASession)
{
    if (ASession == nullptr) throw EArgumentNilException("ASession");
}

// Cuts spaces, tabs and line ends from both ends; text of nothing else gives an empty string. Once
// a first kept character exists the last one does too, so the length cannot go wrong: "  12 " has
// first 2 and last 3, so 3 - 2 + 1 = 2 characters, "12".
std::string Trimmed(const std::string& AText)
{
    const auto first = AText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return AText.substr(first, AText.find_last_not_of(" \t\r\n") - first + 1);
}

std::string DefaultScreenName() { return AppTextFmt("default.screen_name", "Ekran %d", {1}); }

// Whether a new picture would take no more than the pixels of the one picture: the project has
// one screen and no world map, and the screen no tile set, map, players, missiles or DLI program.
bool OnlyThePixelsWouldGo(const TEditorSession& ASession)
{
    const TActiveScreenContext& context = ASession.ActiveScreenContext();
    // The one allowed screen is the picture itself, so more than one is needed before a screen
    // counts as a loss, while a single world map is already enough.
    if (context.Project().ScreenCount() > 1 || context.Project().MapCount() > 0) return false;
    if (ASession.TileProject().TileSetCount() > 0 || ASession.TileProject().MapCount() > 0) return false;
    // May be null, which counts as no automations.
    const TDliAutomationCollection* automations = context.CurrentDliAutomations();
    if (ASession.DliProgram().Count() > 0 || (automations != nullptr && automations->Count() > 0)) return false;
    const TPmgDocument& pmg = ASession.PmgDocument();
    // An array without bytes counts as blank as well, since all_of over an empty range is true.
    const auto blank = [](const auto& ABytes) {
        return std::all_of(ABytes.begin(), ABytes.end(), [](std::uint8_t AByte) { return AByte == 0; });
    };
    // The players are a list of byte arrays and are checked one by one; the missiles are a single
    // array.
    return std::all_of(pmg.Players().begin(), pmg.Players().end(), blank) && blank(pmg.Missiles());
}

// Builds a change that names every part, for a document replaced as a whole. It casts the numbers
// from 0 to the part count, so the enumeration has to stay without gaps and the count has to grow
// with it.
TEditorSessionChange EverythingChanged()
{
    TEditorSessionChangeParts all;
    for (unsigned part = 0; part < EditorSessionChangePartCount; ++part)
        all.Include(static_cast<TEditorSessionChangePart>(part));
    return TEditorSessionChange::Create(all);
}

// A whole project read beside the session, so a file that fails changes nothing.
struct TProjectScratch {
    // The 1 by 1 sizes are only a starting state for the loader to replace.
    TPixelImage Image{1, 1};
    TMaskLayer Mask{1, 1};
    TCharacterDocument CharacterDocument;
    TDliColorProgram DliProgram;
    TPmgDocument PmgDocument;
    TTileProject TileProject;
    TScreenWorldProject ScreenWorldProject;
    TProjectFileSettings Settings;

    // Fills the scratch from the file and throws when the file cannot be used. The targets borrow
    // the scratch's own members for this one call.
    void Read(const std::string& AFileName)
    {
        TProjectFileTargets targets;
        targets.Image = &Image;
        targets.Mask = &Mask;
        targets.CharacterDocument = &CharacterDocument;
        targets.DliProgram = &DliProgram;
        targets.PmgDocument = &PmgDocument;
        targets.TileProject = &TileProject;
        targets.ScreenWorldProject = &ScreenWorldProject;
        LoadProjectFile(AFileName, targets, Settings);
        // Adopting a project whose active screen is missing would fail after the swap.
        if (ScreenWorldProject.ScreenCount() > 0 && ScreenWorldProject.FindScreenById(Settings.ActiveScreenId) == nullptr)
            throw EScreenWorldError(
                AppMessageTextFmt("Nie istnieje aktywny ekran o Id %d.", {Settings.ActiveScreenId}));
    }

    // The copies come first; the moves at the end cannot fail. The screens and the sets move: a
    // project near the file's limit would otherwise be held twice for a while.
    void MoveInto(TEditorSession& ASession)
    {
        // Assigned inside the session's own objects, so references to those objects stay valid
        // while their contents change. Afterwards only Settings may still be read from the
        // scratch, which AdoptScratch does.
        ASession.TileProject().Assign(&TileProject);
        ASession.PmgDocument().Assign(&PmgDocument);
        ASession.ActiveScreenContext().Project().TakeOver(ScreenWorldProject);
        ASession.CharacterDocument() = std::move(CharacterDocument);
        ASession.Image() = std::move(Image);
        ASession.Mask() = std::move(Mask);
        ASession.DliProgram() = std::move(DliProgram);
    }
};

// The same file under two spellings, or through a link.
bool SameFile(const std::string& AFirst, const std::string& ASecond)
{
    // Each path has its own error code, because one shared code would be cleared by a successful
    // second call. When either path cannot be resolved, the plain texts are compared. A file that
    // does not exist yet still resolves as far as its folders do.
    std::error_code first, second;
    const std::filesystem::path a = std::filesystem::weakly_canonical(AFirst, first);
    const std::filesystem::path b = std::filesystem::weakly_canonical(ASecond, second);
    if (first || second) return AFirst == ASecond;
    return a == b;
}

// The palette file beside a project: its name with ".act".
std::string PaletteFileBeside(const std::string& AFileName)
{
    // Only the last extension is replaced: "game.v2.prj" gives "game.v2.act", and a name without
    // an extension gets ".act" added.
    return std::filesystem::path(AFileName).replace_extension(".act").string();
}

// Replaces the session's contents with a project already read in full. The result is reset first,
// so nothing from an earlier load remains in it. The caller binds the screens afterwards, using
// the ActiveScreenId returned here.
void AdoptScratch(const std::string& AFileName, TProjectScratch& AScratch, TEditorSession& ASession,
                  TAtariPalette* APalette, TMainProjectLoadResult& AResult)
{
    AResult = TMainProjectLoadResult();
    AScratch.MoveInto(ASession);
    AResult.ActiveScreenId = AScratch.Settings.ActiveScreenId;
    AResult.Change = ASession.AdoptLoadedDocument(AScratch.Settings.DocumentSettings(), AFileName);
    // Has to come after the contents and the settings are adopted: it reads the new image height,
    // graphics mode and proportional flag from the session and walks the screens just moved in.
    RebaseAllPmgDisplayOffsets(&ASession);
    const std::string palette = PaletteFileBeside(AFileName);
    // The error code keeps the look for the file from throwing. Without a palette beside the
    // project the current palette stays and PaletteLoaded remains false.
    std::error_code ec;
    if (APalette != nullptr && std::filesystem::is_regular_file(palette, ec)) {
        APalette->LoadFromActFile(palette);
        AResult.PaletteLoaded = true;
    }
    // The undo steps belong to the document just replaced, so they go, and what this changes is
    // added to the reported change.
    AResult.Change.Merge(ASession.ClearHistory());
}

} // namespace
} // namespace orvik::main_document_workflow_cpp

namespace orvik {

namespace mdw_cpp = main_document_workflow_cpp;

// Turns the session into an empty one-screen project. Sizes are checked before the first write, so
// a refused size leaves the session as it was. The order below matters: the image has its new size
// and pixel range before characters are built from it, and the screen is reset after the live
// document is complete.
void ResetSessionForNewImage(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode, bool AProportional,
                             std::int32_t ATileWidth, std::int32_t ATileHeight, const std::string& AScreenName,
                             TEditorSession* ASession, TEditorSessionChange& AChange)
{
    mdw_cpp::RequireSession(ASession);
    if (AWidth <= 0 || AHeight <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar nowego obrazu musi byc dodatni."));
    if (ATileWidth <= 0 || ATileHeight <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar kafelka musi byc dodatni."));
    TEditorSession& session = *ASession;
    // Kept as a local because the same registers go into the session and into the character
    // conversion further down.
    TAtariColorRegisters registers = DefaultColorRegisters();
    // The session's palette slots are not reset with the rest, so in this mode the registers have
    // to be fitted to them.
    if (AMode == TAtariGraphicsMode::agmFourColorCompat) SetFourColorSlots(registers, session.PaletteSlots());
    session.SetGraphicsMode(AMode);
    session.SetProportionalPixels(AProportional);
    session.SetTileWidth(ATileWidth);
    session.SetTileHeight(ATileHeight);
    session.SetColorRegisters(registers);
    session.TileProject().Clear();
    session.DliProgram().Clear();
    session.PmgDocument().Clear();
    session.Image().Resize(AWidth, AHeight, true);
    // Uses the height and mode passed in, on a PMG document that was cleared just before.
    RebasePmgForImageHeight(&session.PmgDocument(), AHeight, AMode, AProportional);
    session.Image().SetMaxPixelValue(MaxPixelValueForMode(AMode));
    session.Mask().Resize(AWidth, AHeight, true);
    // Cleared for each mode, so a bitmap picture keeps no characters of the former document; only
    // a character mode builds them again, from the new image.
    session.CharacterDocument().Clear();
    if (GetAtariGraphicsModeInfo(AMode).CharacterMode)
        BuildCharacterDocumentFromImage(&session.Image(), AMode, registers, &session.CharacterDocument());
    TActiveScreenContext& context = session.ActiveScreenContext();
    // Binding is done once for a session; a session already bound goes straight to the screen
    // reset.
    if (!context.LiveDocumentBound()) session.BindLiveDocument();
    context.ResetDefaultBoundScreen(AScreenName);
    // Reports everything instead of adding up what each setter above changed. The metadata and the
    // history are merged in afterwards, since assigning this value later would drop them.
    AChange = mdw_cpp::EverythingChanged();
    // No file name and not modified: a fresh picture has nothing to save yet.
    AChange.Merge(session.SetDocumentMetadata({}, false));
    AChange.Merge(session.ClearHistory());
}

// Gathers the session into one file. The name and the modified mark change only after the write
// has returned, so a failed save throws with the session still marked as it was and AChange
// untouched.
void SaveProjectToFile(const std::string& AFileName, TEditorSession* ASession, TEditorSessionChange& AChange)
{
    mdw_cpp::RequireSession(ASession);
    // The const view makes sure that collecting the source cannot change the session.
    const TEditorSession& session = *ASession;
    TProjectFileSource source;
    source.Image = &session.Image();
    source.Mask = &session.Mask();
    source.CharacterDocument = &session.CharacterDocument();
    source.DliProgram = &session.DliProgram();
    source.PmgDocument = &session.PmgDocument();
    source.TileProject = &session.TileProject();
    source.ScreenWorldProject = &session.ActiveScreenContext().Project();
    // Starts from the defaults, so a setting not filled in below still has a defined value in the
    // file.
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.PaletteSlots = session.PaletteSlots();
    settings.TileWidth = static_cast<std::uint16_t>(session.TileWidth());
    settings.TileHeight = static_cast<std::uint16_t>(session.TileHeight());
    settings.GraphicsMode = session.GraphicsMode();
    settings.ColorRegisters = session.ColorRegisters();
    settings.ProportionalPixels = session.ProportionalPixels();
    settings.ScreenGeometry = session.ScreenGeometry();
    settings.ActiveScreenId = session.ActiveScreenContext().ActiveScreenId();
    SaveProjectFile(AFileName, source, settings);
    AChange = ASession->SetDocumentMetadata(AFileName, false);
}

// Fits the live PMG document and also that of each screen in the project. The live one takes its
// height and mode from the session, while each screen works from its own, so screens of different
// modes can live side by side.
void RebaseAllPmgDisplayOffsets(TEditorSession* ASession)
{
    mdw_cpp::RequireSession(ASession);
    RebasePmgForImageHeight(&ASession->PmgDocument(), ASession->Image().Height(), ASession->GraphicsMode(),
                            ASession->ProportionalPixels());
    TScreenWorldProject& project = ASession->ActiveScreenContext().Project();
    for (int i = 0; i < project.ScreenCount(); ++i) project.GetScreen(i).RebasePmgForImageHeight();
}

TMainDocumentWorkflow::TMainDocumentWorkflow(TEditorSession* ASession, TAtariPalette* APalette,
                                             TMainCanvasController* AMainCanvas,
                                             TWorldMapWorkspaceController* AWorldMapWorkspace,
                                             TTileWorkspaceController* ATileWorkspace,
                                             TMapWorkspaceController* AMapWorkspace,
                                             TScreenWorkspaceController* AScreenWorkspace,
                                             TWorkspaceStateController* AWorkspaceState,
                                             TStampWorkspaceController* AStampWorkspace, const TMainDocumentUiPort& AUi)
    : FSession(ASession), FPalette(APalette), FMainCanvas(AMainCanvas), FWorldMapWorkspace(AWorldMapWorkspace),
      FTileWorkspace(ATileWorkspace), FMapWorkspace(AMapWorkspace), FScreenWorkspace(AScreenWorkspace),
      FWorkspaceState(AWorkspaceState), FStampWorkspace(AStampWorkspace), FUi(AUi)
{
    // The pointers are only stored before this check and not used until it passes. They are kept
    // for later calls, so the objects have to outlive the workflow.
    if (ASession == nullptr || APalette == nullptr || AMainCanvas == nullptr || AWorldMapWorkspace == nullptr ||
        ATileWorkspace == nullptr || AMapWorkspace == nullptr || AScreenWorkspace == nullptr ||
        AWorkspaceState == nullptr || AStampWorkspace == nullptr)
        throw EArgumentNilException(AppMessageText("Workflow dokumentu wymaga kompletnego kontekstu aplikacji."));
    // A session that already has a file name saves to it without asking for one. No stamp is taken
    // here, so the question about a file changed on disk starts with the first open or save.
    FLastProjectFileName = ASession->CurrentFileName();
}

// The project kind is refused because ExecuteOpen handles it itself, with the question about
// unsaved changes that handlers do not get. A second registration replaces the first, an empty
// handler counts as none, and a kind outside the table throws from at().
void TMainDocumentWorkflow::RegisterOpenHandler(TEditorOpenFileKind AKind, TMainDocumentFileAction AHandler)
{
    if (AKind == TEditorOpenFileKind::ofkProject)
        throw EArgumentException(AppMessageText("Obsluga projektu jest wlasnoscia workflow dokumentu."));
    FOpenHandlers.at(static_cast<std::size_t>(AKind)) = std::move(AHandler);
}

// These three kinds are refused because ExecuteSave sends them to fixed routes of its own, so a
// handler registered for them would never run.
void TMainDocumentWorkflow::RegisterSaveHandler(TEditorSaveFileKind AKind, TMainDocumentFileAction AHandler)
{
    if (AKind == TEditorSaveFileKind::sfkProject || AKind == TEditorSaveFileKind::sfkXex ||
        AKind == TEditorSaveFileKind::sfkXexAsm)
        throw EArgumentException(AppMessageText("Ten format zapisu jest wlasnoscia workflow dokumentu."));
    FSaveHandlers.at(static_cast<std::size_t>(AKind)) = std::move(AHandler);
}

void TMainDocumentWorkflow::ShowError(const std::string& AText) const
{
    if (FUi.ShowError) FUi.ShowError(AText);
}

bool TMainDocumentWorkflow::ContextChangeAllowed() const
{
    return !FUi.PrepareContextChange || FUi.PrepareContextChange();
}

// Reads a side from 1 to NewImageMaxSide out of an edit's text. Anything that does not parse ends
// as -1 and so falls into the same range error as a wrong number.
std::int32_t TMainDocumentWorkflow::ReadDimensionText(const std::function<std::string()>& AQuery,
                                                      const std::string& AFieldName) const
{
    if (!AQuery) throw EInvalidOperation(AppMessageTextFmt("Brak pola wymiaru: %s.", {AFieldName}));
    const std::string text = mdw_cpp::Trimmed(AQuery());
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up: "12px" stops at "p" and is refused, as are empty text and
    // a number too large for 64 bits. A value like 5000000000 does parse and is caught by the
    // range check, before the narrowing cast.
    if (error != std::errc() || end != text.data() + text.size()) value = -1;
    if (value < 1 || value > NewImageMaxSide)
        throw Exception(AppMessageTextFmt("%s musi byc liczba od 1 do %d.", {AFieldName, NewImageMaxSide}));
    return static_cast<std::int32_t>(value);
}

void TMainDocumentWorkflow::CurrentImageSize(std::int32_t& AWidth, std::int32_t& AHeight) const
{
    // The session always holds a picture; the edits are the fallback of a session without one.
    AWidth = FSession->Image().Width();
    AHeight = FSession->Image().Height();
    // One side that is not positive is enough to have both read from the edits, so the two sides
    // always come from the same source.
    if (AWidth > 0 && AHeight > 0) return;
    AWidth = ReadDimensionText(FUi.QueryWidthText, AppMessageText("Szerokosc"));
    AHeight = ReadDimensionText(FUi.QueryHeightText, AppMessageText("Wysokosc"));
}

bool TMainDocumentWorkflow::QueryTileGridVisible() const
{
    return FUi.QueryTileGridVisible && FUi.QueryTileGridVisible();
}

void TMainDocumentWorkflow::ClearTransientState()
{
    if (FUi.FreeTransientState) FUi.FreeTransientState();
    FMainCanvas->ClearSelection();
    FMainCanvas->CancelInteraction();
}

// Leaves the workspaces of the old document. It runs after the last refusal and before the session
// changes, so the controllers still find the contents they were working on.
void TMainDocumentWorkflow::ResetWorkspacesForNewContext()
{
    // Asks which workspace is active before the switch to graphics below, which would change the
    // answer.
    if (FWorkspaceState->IsTile())
        FTileWorkspace->Reset();
    else if (FWorkspaceState->IsMapGrid())
        FMapWorkspace->Reset();
    if (!FWorkspaceState->IsGraphics() && FUi.SetWorkspaceState) FUi.SetWorkspaceState(TEditorWorkspaceState::ewsGraphics);
    if (FUi.HideWindow) {
        FUi.HideWindow(TWorkWindowId::wwTilePreview);
        FUi.HideWindow(TWorkWindowId::wwMapList);
    }
    FWorldMapWorkspace->Reset();
    if (FUi.UpdateWorldMapBackButton) FUi.UpdateWorldMapBackButton();
    FScreenWorkspace->ClearRememberedViews();
    ClearTransientState();
}

void TMainDocumentWorkflow::RefreshProjectWindows()
{
    if (FUi.RefreshWorldMaps) FUi.RefreshWorldMaps();
    if (FUi.RefreshTilePreview) FUi.RefreshTilePreview();
    if (FUi.RefreshMapList) FUi.RefreshMapList();
}

void TMainDocumentWorkflow::ExecuteNew()
{
    try {
        TNewImageOptions options;
        options.Width = FSession->Image().Width();
        options.Height = FSession->Image().Height();
        options.GraphicsMode = FSession->GraphicsMode();
        options.ProportionalPixels = FSession->ProportionalPixels();
        options.TileWidth = FSession->TileWidth();
        options.TileHeight = FSession->TileHeight();
        options.TileGridVisible = QueryTileGridVisible();
        // Filled by the dialog and used only when the dialog says yes; the current document's
        // values in options are just its starting point.
        TNewImageOptions chosen;
        // The order is dialog, question about unsaved work, then the change, so someone who
        // cancels the dialog is not asked about saving. An empty dialog slot acts as a cancel.
        if (FUi.ShowNewImageDialog && FUi.ShowNewImageDialog(options, chosen) && MayReplaceDocument())
            NewDocument(chosen);
    } catch (const Exception& e) {
        ShowError(e.what());
    }
    // Outside the try block, so it also runs after a cancelled dialog and after a shown error.
    if (FUi.ArmWorkspaceMouseGuard) FUi.ArmWorkspaceMouseGuard();
}

// Unsaved pixels of the one picture are what the new image's own question speaks of; a project
// of more goes as a closed one would, its changes saved first when the person says so.
bool TMainDocumentWorkflow::MayReplaceDocument()
{
    if (!FSession->Modified()) return true;
    // More than pixels is at stake, so the person gets the offer to save first; a refused or
    // failed save returns false and keeps the document.
    if (!mdw_cpp::OnlyThePixelsWouldGo(*FSession)) return ConfirmClose();
    // An empty Confirm slot counts as yes.
    return !FUi.Confirm || FUi.Confirm(AppMessageText("Utworzyc nowy obraz i wyczyscic aktualne piksele?"));
}

// Replaces the document without asking about unsaved work; ExecuteNew has done that. A refused
// context change returns silently, wrong options throw.
void TMainDocumentWorkflow::NewDocument(const TNewImageOptions& AOptions)
{
    if (!ContextChangeAllowed()) return;
    // Every refusal comes before anything changed.
    if (AOptions.Width <= 0 || AOptions.Height <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar nowego obrazu musi byc dodatni."));
    if (AOptions.TileWidth <= 0 || AOptions.TileHeight <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar kafelka musi byc dodatni."));
    // Only character modes are tied to a character grid. The validator's result is not looked at,
    // so a refusal has to arrive as an exception.
    if (GetAtariGraphicsModeInfo(AOptions.GraphicsMode).CharacterMode) {
        if (FUi.ValidateCharacterGeometry)
            FUi.ValidateCharacterGeometry(AOptions.Width, AOptions.Height, AOptions.GraphicsMode);
        else
            CheckNewImageCharacterGeometry(AOptions);
    }
    // From here on the old document is being left, so a new check belongs above this line.
    ResetWorkspacesForNewContext();
    TEditorSessionChange change;
    ResetSessionForNewImage(AOptions.Width, AOptions.Height, AOptions.GraphicsMode, AOptions.ProportionalPixels,
                            AOptions.TileWidth, AOptions.TileHeight, mdw_cpp::DefaultScreenName(), FSession, change);
    if (FUi.ProjectContextChanged) FUi.ProjectContextChanged();
    // The next save has to ask for a name instead of writing over the former project. The stamp
    // and the verdict belong to that file and would otherwise lead to wrong questions and
    // messages.
    FLastProjectFileName.clear();
    FLastProjectStamp.reset();
    FRefusedAsOpened.reset();
    if (FUi.SetTileGridVisible) FUi.SetTileGridVisible(AOptions.TileGridVisible);
    if (FUi.SyncColorRegisters) FUi.SyncColorRegisters();
    if (FUi.ApplySessionChange) FUi.ApplySessionChange(change);
    RefreshProjectWindows();
    if (FUi.SaveSettings) FUi.SaveSettings();
}

void TMainDocumentWorkflow::ExecuteOpen()
{
    try {
        std::int32_t width = 0;
        std::int32_t height = 0;
        CurrentImageSize(width, height);
        std::string fileName;
        TEditorOpenFileKind kind = TEditorOpenFileKind::ofkProject;
        if (ChooseEditorOpenFile(FUi.RunFileDialog, FSession->GraphicsMode(), width, height,
                                 FSession->ProportionalPixels(), fileName, kind)) {
            // A project replaces the whole document, so unsaved changes are asked about here;
            // OpenProjectFile asks for the context change itself. For the other kinds that request
            // is made in the branch below, and the handler gets the file name.
            if (kind == TEditorOpenFileKind::ofkProject) {
                // Replacing the document drops its unsaved changes: ask first.
                if (ConfirmClose()) OpenProjectFile(fileName);
            } else if (ContextChangeAllowed()) {
                const TMainDocumentFileAction& handler = FOpenHandlers[static_cast<std::size_t>(kind)];
                if (!handler)
                    throw EInvalidOperation(
                        AppMessageTextFmt("Brak obslugi otwierania formatu %d.", {static_cast<int>(kind)}));
                handler(fileName);
            }
        }
    } catch (const Exception& e) {
        ShowError(e.what());
    }
    if (FUi.ArmWorkspaceMouseGuard) FUi.ArmWorkspaceMouseGuard();
}

// Opens a project without asking about unsaved changes, which is the caller's part. Also usable
// outside the dialog; an empty name and an unreadable file throw.
void TMainDocumentWorkflow::OpenProjectFile(const std::string& AFileName)
{
    if (mdw_cpp::Trimmed(AFileName).empty())
        throw EArgumentException(AppMessageText("Nazwa pliku projektu jest pusta."));
    if (!ContextChangeAllowed()) return;
    // Read completely before the workspaces or the session change: a bad file leaves both alone.
    // The stamp is taken first: a change made while reading counts as made behind the window's back.
    const std::optional<TFileStamp> stamp = ReadFileStamp(AFileName);
    mdw_cpp::TProjectScratch scratch;
    scratch.Read(AFileName);
    ResetWorkspacesForNewContext();
    TMainProjectLoadResult result;
    mdw_cpp::AdoptScratch(AFileName, scratch, *FSession, FPalette, result);
    // Set after the session has taken the project, so a file that could not be read does not
    // become the target of the next save.
    FLastProjectFileName = AFileName;
    FLastProjectStamp = stamp;
    if (result.PaletteLoaded && FUi.ResetPaletteSelection) FUi.ResetPaletteSelection();

    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // The live document has to be bound before either branch below gives it a screen.
    if (!context.LiveDocumentBound()) FSession->BindLiveDocument();
    if (context.Project().ScreenCount() == 0) {
        // A file of an older version: its picture becomes the one default screen.
        if (FSession->CharacterDocument().CharacterSetCount() == 0 && FUi.SyncCharacterDocument)
            FUi.SyncCharacterDocument(true);
        context.ResetDefaultBoundScreen(mdw_cpp::DefaultScreenName());
    } else {
        // The id is known to exist: TProjectScratch::Read has refused a file with screens but
        // without its active one.
        context.AdoptLoadedProject(result.ActiveScreenId, true);
    }
    // A project the save refuses as it opens (an older file) is said so at its save, not blamed on
    // steps.
    FRefusedAsOpened = JudgeProjectFile(*FSession);
    // Kept only when it refuses, so a value in FRefusedAsOpened by itself means that the project
    // could not be saved as it was opened.
    if (!FRefusedAsOpened->Refuses()) FRefusedAsOpened.reset();
    if (FUi.ProjectContextChanged) FUi.ProjectContextChanged();
    FWorldMapWorkspace->Normalize(&context.Project(), context.ActiveScreenId());
    // The screen marked in the list is the one on the canvas, though the one marked before may
    // have an id in the opened project too.
    FScreenWorkspace->SelectScreen(&context.Project(), context.ActiveScreenId());
    // Sent after the screens, world map and screen list agree on the active screen, so that views
    // refreshed by it find one consistent project.
    if (FUi.ApplySessionChange) FUi.ApplySessionChange(result.Change);
    RefreshProjectWindows();
    if (FUi.SaveSettings) FUi.SaveSettings();
}

// Collects what a file preview needs to draw. Session values serve where a slot is empty: its own
// registers, its own DLI program, and zeroed PMG registers. A filled program slot is taken at its
// word, even when it returns null.
TOrvPendingFilePreviewSourceRef TMainDocumentWorkflow::CreatePendingPreviewSource() const
{
    TAtariColorRegisters registers = FSession->ColorRegisters();
    if (FUi.QueryBaseColorRegisters) FUi.QueryBaseColorRegisters(registers);
    TDliPmgRegisters pmgRegisters{};
    if (FUi.QueryBasePmgRegisters) FUi.QueryBasePmgRegisters(pmgRegisters);
    const TDliColorProgram* program = FUi.QueryActiveDliProgram ? FUi.QueryActiveDliProgram() : &FSession->DliProgram();
    return std::make_shared<TEditorPendingFilePreviewSource>(FSession, FPalette, registers, pmgRegisters,
                                                             FStampWorkspace->SelectedTileSetIndex(), program);
}

void TMainDocumentWorkflow::ExecuteSave()
{
    try {
        std::int32_t width = 0;
        std::int32_t height = 0;
        CurrentImageSize(width, height);
        TEditorSaveChoice choice;
        // Starts from the last project name and goes through SaveDialogRunner, so the question
        // about a file changed on disk is already part of the dialog.
        if (ChooseEditorSaveFile(SaveDialogRunner(), FSession->GraphicsMode(), width, height,
                                 FSession->ProportionalPixels(), FLastProjectFileName, CreatePendingPreviewSource(),
                                 choice)) {
            using enum TEditorSaveFileKind;
            // Builds the exception and leaves the throw to the caller. It reads choice by
            // reference, so the message names the kind really chosen.
            const auto missing = [&choice] {
                return EInvalidOperation(
                    AppMessageTextFmt("Brak obslugi zapisu formatu %d.", {static_cast<int>(choice.Kind)}));
            };
            switch (choice.Kind) {
            case sfkProject: SaveProjectFile(choice.FileName); break;
            case sfkSpr: {
                if (!FUi.ExportSprFile) throw missing();
                TSpriteExportContent content;
                TSpriteExportMaskPacking packing;
                // Splits the chosen variant into what to write and how to pack the mask; both
                // values are outputs.
                SprExportChoiceForVariant(choice.Variant, content, packing);
                FUi.ExportSprFile(choice.FileName, content, packing);
                break;
            }
            case sfkPng:
                if (!FUi.ExportPngFile) throw missing();
                FUi.ExportPngFile(choice.FileName, choice.FullScreen);
                break;
            case sfkXex:
            case sfkXexAsm:
                if (!FUi.ExportXexProgram) throw missing();
                FUi.ExportXexProgram(choice.FileName, choice.Kind == sfkXexAsm);
                break;
            case sfkTileSet:
                if (!FUi.ExportTileSetFile) throw missing();
                // Only the screen byte variant writes screen bytes alone; any other variant writes
                // the character set with them.
                FUi.ExportTileSetFile(choice.FileName, choice.Variant == TOrvPendingPreviewVariantId::oppvTileSetScreenByte
                                                           ? TCharacterCellExportFormat::cefScreenByte
                                                           : TCharacterCellExportFormat::cefCharsetAndScreenByte);
                break;
            // The remaining kinds go to the handlers from RegisterSaveHandler; one without a
            // handler becomes a shown error.
            default: {
                const TMainDocumentFileAction& handler = FSaveHandlers[static_cast<std::size_t>(choice.Kind)];
                if (!handler) throw missing();
                handler(choice.FileName);
            }
            }
        }
    } catch (const Exception& e) {
        ShowError(e.what());
    }
    if (FUi.ArmWorkspaceMouseGuard) FUi.ArmWorkspaceMouseGuard();
}

// Writes the project under the given name without asking about overwriting; the save dialog or
// MayOverwrite has to come first. Errors are thrown, and the remembered file changes only after a
// successful write.
void TMainDocumentWorkflow::SaveProjectFile(const std::string& AFileName)
{
    if (mdw_cpp::Trimmed(AFileName).empty())
        throw EArgumentException(AppMessageText("Nazwa pliku projektu jest pusta."));
    // The measure of the file counts the same preparation (JudgeLiveProjectFile).
    switch (SaveCharacterStep(FSession->GraphicsMode(), FSession->CharacterDocument())) {
    case TSaveCharacterStep::scsClear: FSession->CharacterDocument().Clear(); break;
    case TSaveCharacterStep::scsConvert:
        if (FUi.SyncCharacterDocument) FUi.SyncCharacterDocument(true);
        break;
    case TSaveCharacterStep::scsKeep: break;
    }
    // Comes after the character step and before the write, so the screen is captured with the
    // characters prepared for the file.
    if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
    TEditorSessionChange change;
    try {
        SaveProjectToFile(AFileName, FSession, change);
    } catch (const Exception&) {
        // Matters only for a project that was refused as it opened. If it still refuses and has
        // not become worse, the message says the file was like that from the start; if it has
        // become worse, or the failure has another cause such as the disk, the original error goes
        // on.
        if (FRefusedAsOpened) {
            const TProjectFileVerdict verdict = JudgeProjectFile(*FSession);
            if (verdict.Refuses() && !ProjectFileVerdictWorsening(*FRefusedAsOpened, verdict))
                throw Exception(*ProjectFileSaveRefusal(verdict, true));
        }
        throw;
    }
    FLastProjectFileName = AFileName;
    // Taken again after the write, or this window's own save would look like a change made by
    // another one.
    FLastProjectStamp = ReadFileStamp(AFileName);
    if (FUi.ApplySessionChange) FUi.ApplySessionChange(change);
}

// Saves under the remembered name, or asks for one when there is none. True means the file was
// written; false means the person cancelled or declined to overwrite. A failed write throws.
bool TMainDocumentWorkflow::SaveToLastProjectFile()
{
    std::string fileName = FLastProjectFileName;
    if (mdw_cpp::Trimmed(fileName).empty()) {
        // The dialog has asked what there is to ask about the file.
        if (!ChooseProjectSaveFile(SaveDialogRunner(), FLastProjectFileName, CreatePendingPreviewSource(), fileName))
            return false;
    } else if (!MayOverwrite(fileName)) {
        return false;
    }
    SaveProjectFile(fileName);
    return true;
}

// Two windows on one project: the one that saves second would silently overwrite the other's work
// (the usual overwrite question is asked on every save and answered by habit). A file this window
// read or wrote that changed on disk since is overwritten only when the person says so.
bool TMainDocumentWorkflow::MayOverwrite(const std::string& AFileName) const
{
    const std::optional<std::string> question = ChangedOnDiskQuestion(AFileName);
    // No question means yes. With a question but an empty slot the answer is no: unlike the other
    // slots, silence here must not cost someone's work.
    return !question || (FUi.ConfirmOverwriteChanged && FUi.ConfirmOverwriteChanged(*question));
}

std::optional<std::string> TMainDocumentWorkflow::ChangedOnDiskQuestion(const std::string& AFileName) const
{
    // Only the file this window last read or wrote has a stamp to compare with; for another path
    // there is nothing to tell, and the result is no question.
    if (!FLastProjectStamp || !mdw_cpp::SameFile(AFileName, FLastProjectFileName)) return std::nullopt;
    const std::optional<TFileStamp> now = ReadFileStamp(AFileName);
    // A file removed meanwhile holds nothing that a save could destroy.
    if (!now || *now == *FLastProjectStamp) return std::nullopt;
    return AppMessageTextFmt(
        "Plik \"%s\" zmienil sie na dysku, odkad to okno go otworzylo lub zapisalo (moze zapisano go w innym "
        "oknie). Czy mimo to go nadpisac? Tamte zmiany zostana utracone.",
        {AFileName});
}

// Wraps the window's file dialog so that it can ask about a file changed on disk as soon as a path
// is picked. Without a dialog the runner is empty as well.
TOrvFileDialogRunner TMainDocumentWorkflow::SaveDialogRunner() const
{
    if (!FUi.RunFileDialog) return {};
    // Works on a copy, since the request comes in const. Both lambdas hold this, so the runner
    // must not be kept longer than the workflow.
    return [this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        TOrvFileDialogRequest request = ARequest;
        request.OverwriteQuestion = [this](const std::string& APath) { return ChangedOnDiskQuestion(APath); };
        return FUi.RunFileDialog(request, AResult);
    };
}

// True means the document may go. An unmodified document goes without a question, and so does a
// modified one when nobody is there to ask.
bool TMainDocumentWorkflow::ConfirmClose()
{
    if (!FSession->Modified()) return true;
    if (!FUi.AskYesNoCancel) return true;
    switch (FUi.AskYesNoCancel(AppText("dialog.project.close.save_prompt",
                                       "Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?"))) {
    case TMainDocumentCloseAnswer::mdcaYes:
        try {
            // A cancelled file dialog or a declined overwrite gives false, so answering yes and
            // then backing out keeps the document open.
            return SaveToLastProjectFile();
        } catch (const Exception& e) {
            ShowError(e.what());
            // The error was shown, but the changes are still unsaved, so closing has to stop.
            return false;
        }
    case TMainDocumentCloseAnswer::mdcaNo: return true;
    // Cancel, and any answer not listed above, keeps the document.
    default: return false;
    }
}

} // namespace orvik
