// The character-set preview in the main window: its coordinator with the Qt window, the window
// coordinator and message boxes behind the port, the icon commands that reach it, and the studios
// it opens.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "canvas/MainCursorPresenter.h"
#include "canvas/ui/ToolOptionDialogs.h"
#include "characters/CharacterBlockExchange.h"
#include "characters/CharacterPreviewCoordinator.h"
#include "characters/CharacterSelectionRange.h"
#include "characters/ui/CharacterBlockClipboard.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioExchange.h"
#include "characters/ui/CharacterStudioForm.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "filedialog/FileActions.h"
#include "filedialog/OrvFileDialogModel.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "model/DliColorProgram.h"
#include "model/EditorCommands.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "workspaces/CharacterGridWorkspaceHost.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace orvik {

namespace main_form_characters_cpp {

// The preview window as the coordinator owns it.
class TCharacterPreviewQtWindow final : public ICharacterPreviewWindow {
public:
    // Takes sole ownership of the window. The forwarding methods dereference it unchecked, so it
    // must not be null.
    explicit TCharacterPreviewQtWindow(std::unique_ptr<TCharacterPreviewWindow> AWindow) : FWindow(std::move(AWindow))
    {
    }
    // The way back from the port's interface to the concrete Qt window.
    // TMainForm::CharacterPreviewWindow() ends here after its downcast. The reference is good only
    // while this adapter lives, because the adapter owns the window.
    TCharacterPreviewWindow& Window() const { return *FWindow; }

    bool Visible() const override { return FWindow->Visible(); }
    void SetAlwaysOnTop(bool AValue) override { FWindow->SetAlwaysOnTop(AValue); }
    bool OptimizationEnabled() const override { return FWindow->OptimizationEnabled(); }
    void SetOptimizationEnabled(bool AValue) override { FWindow->SetOptimizationEnabled(AValue); }
    void UpdateDocument(TCharacterDocument* ADocument, const TAtariPalette* APalette, bool AProportionalPixels) override
    {
        FWindow->UpdateDocument(ADocument, APalette, AProportionalPixels);
    }
    void RefreshLayout() override { FWindow->RefreshLayout(); }
    void UpdateStudioContext(TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& ABaseRegisters,
                             const TDliColorProgram* ADliProgram, int AContextLine, bool ACharacterAttribute,
                             const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                             const TTileProject* ATileProject) override
    {
        FWindow->UpdateStudioContext(AGraphicsMode, ABaseRegisters, ADliProgram, AContextLine, ACharacterAttribute,
                                     AProject, AActiveScreenId, ATileProject);
    }
    void SelectCharacter(int ASetIndex, int ACharacterIndex) override { FWindow->SelectCharacter(ASetIndex, ACharacterIndex); }
    int SelectedCharacterSetIndex() const override { return FWindow->SelectedCharacterSetIndex(); }
    int SelectedCharacterIndex() const override { return FWindow->SelectedCharacterIndex(); }
    void Invalidate() override { FWindow->Invalidate(); }
    // Turns an action code into the matching call on the window. The adapter keeps no state of its
    // own, so whatever the command asks or changes happens inside the window's method.
    void ExecuteSetCommand(TCharacterPreviewAction AAction) override
    {
        switch (AAction) {
        case TCharacterPreviewAction::cpaNewSet: FWindow->NewCharacterSet(); break;
        case TCharacterPreviewAction::cpaAppendSets: FWindow->AppendCharacterSets(); break;
        case TCharacterPreviewAction::cpaLoadSets: FWindow->LoadCharacterSets(); break;
        case TCharacterPreviewAction::cpaSaveAllSets: FWindow->SaveCharacterSets(); break;
        case TCharacterPreviewAction::cpaSaveSelectedSet: FWindow->SaveSelectedCharacterSet(); break;
        case TCharacterPreviewAction::cpaClearSelectedSet: FWindow->ClearSelectedCharacterSet(); break;
        case TCharacterPreviewAction::cpaDeleteSelectedSet: FWindow->DeleteSelectedCharacterSet(); break;
        case TCharacterPreviewAction::cpaToggleSelectedSetProtection:
            FWindow->ToggleSelectedCharacterSetProtection();
            break;
        // Actions that do not concern character sets fall through here and do nothing, so a new
        // set action needs its own case above.
        default: break;
        }
    }

private:
    std::unique_ptr<TCharacterPreviewWindow> FWindow;
};

// Builds an open or save request for character-set files and runs it with the given runner. An
// empty string is the only sign that the dialog was not accepted, so callers must test for it
// before using the name.
std::string ChooseCharacterSetFile(const TOrvFileDialogRunner& ARunner, const TCharacterSetFileRequest& ARequest)
{
    TFileActionRequest action;
    action.Mode = ARequest.Save ? TOrvFileDialogMode::ofdmSave : TOrvFileDialogMode::ofdmOpen;
    action.TitleTextId = ARequest.TitleKey;
    AddFormatFilter(action.Filters, TOrvFileFormatId::offCharacterSet);
    AddAllFilesFilter(action.Filters);
    action.DefaultFilterId = TOrvFileFormatId::offCharacterSet;
    action.DefaultExtension = OrvFileFormatDefaultExtension(TOrvFileFormatId::offCharacterSet);
    action.SuggestedFileName = ARequest.SuggestedName;
    action.ContextId = ARequest.Context;
    std::string fileName;
    // The dialog call needs a place for its full result, but only the file name is passed on.
    TOrvFileDialogResult result;
    return RunFileActionDialog(ARunner, action, fileName, result) ? fileName : std::string();
}

// Serves the studio's four kinds of file with one request: the kind picks the format, and the
// format then sets both the first filter and the default one. As with the character-set chooser,
// an empty string means that no file was chosen.
std::string ChooseCharacterStudioFile(const TOrvFileDialogRunner& ARunner, const TCharacterStudioFileRequest& ARequest)
{
    // The image format is also the fallback for a kind that the switch does not name.
    TOrvFileFormatId format = TOrvFileFormatId::offPcImage;
    switch (ARequest.Kind) {
    case TCharacterStudioFileKind::csfImageOpen: format = TOrvFileFormatId::offPcImage; break;
    case TCharacterStudioFileKind::csfPngSave: format = TOrvFileFormatId::offPng; break;
    case TCharacterStudioFileKind::csfRawSave: format = TOrvFileFormatId::offCharacterSet; break;
    case TCharacterStudioFileKind::csfSourceSave:
        // FastBasic and Mad Pascal have formats of their own; every other language is saved under
        // the assembly format. A language added later lands there too until it gets a branch here.
        format = ARequest.Language == TAtariSourceLanguage::aslFastBasic  ? TOrvFileFormatId::offFastBasicSource
                 : ARequest.Language == TAtariSourceLanguage::aslMadPascal ? TOrvFileFormatId::offMadPascalSource
                                                                           : TOrvFileFormatId::offAssemblySource;
        break;
    }
    TFileActionRequest action;
    // Only the image kind reads a file; the other kinds all write one, so anything that is not
    // csfImageOpen becomes a save dialog.
    action.Mode = ARequest.Kind == TCharacterStudioFileKind::csfImageOpen ? TOrvFileDialogMode::ofdmOpen
                                                                          : TOrvFileDialogMode::ofdmSave;
    action.TitleTextId = ARequest.TitleKey;
    AddFormatFilter(action.Filters, format);
    AddAllFilesFilter(action.Filters);
    action.DefaultFilterId = format;
    // The extension comes from the request and not from the chosen format, unlike in
    // ChooseCharacterSetFile. A caller that changes the kind or the language must therefore supply
    // the fitting extension itself.
    action.DefaultExtension = ARequest.DefaultExtension;
    action.SuggestedFileName = ARequest.SuggestedName;
    action.InitialDirectory = ARequest.InitialDirectory;
    action.ContextId = ARequest.Context;
    std::string fileName;
    TOrvFileDialogResult result;
    return RunFileActionDialog(ARunner, action, fileName, result) ? fileName : std::string();
}

// AHandKeysOn: for each studio that opens.
void OpenCharacterStudio(const TCharacterStudioOpenRequest& ARequest, const std::function<void(QWidget&)>& AHandKeysOn)
{
    // The screen's DLI program may be freed by an undo or a screen change while the studio is open:
    // the studio gets a copy that lives as long as its window.
    TCharacterStudioOpenRequest request = ARequest;
    // Shared ownership lets the copy outlast this function: a callback tied to the studio form
    // takes a second reference below. Without a DLI program the pointer stays empty and the
    // request keeps its null.
    std::shared_ptr<TDliColorProgram> program;
    if (ARequest.DliProgram != nullptr) {
        program = std::make_shared<TDliColorProgram>();
        program->Assign(ARequest.DliProgram);
        request.DliProgram = program.get();
    }
    // ShowCharacterStudio reports only success, not which form it made, so the new one is found by
    // comparing the owner's studios before and after the call. With studios A and B open and C
    // just created, the set holds A and B, and the loop below treats C alone.
    std::set<const TCharacterStudioForm*> before;
    if (ARequest.Owner != nullptr)
        for (const TCharacterStudioForm* form : ARequest.Owner->findChildren<TCharacterStudioForm*>()) before.insert(form);
    try {
        // When no studio opens, nothing else has taken a reference to the program copy, so it is
        // freed on this return.
        if (!ShowCharacterStudio(request)) return;
    } catch (const std::exception& e) {
        // An exception from opening the studio ends here as an error box, so it does not travel on
        // into the preview window's event that asked for the studio.
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (ARequest.Owner == nullptr) return;
    for (TCharacterStudioForm* form : ARequest.Owner->findChildren<TCharacterStudioForm*>()) {
        // Studios that were open earlier had their keys connected when they opened; skipping them
        // keeps a second handler from being attached.
        if (before.contains(form)) continue;
        AHandKeysOn(*form);
        // The empty body is deliberate: the captured pointer is what matters. The connection holds
        // the program copy until the form is destroyed. Removed as dead code, it would let the
        // copy die at the end of this function while the studio's request still pointed to it.
        if (program) GuardedConnect(form, &QObject::destroyed, [program] {});
    }
}

} // namespace main_form_characters_cpp

using namespace main_form_characters_cpp;

// Runs as the studio's OnPrepareCommit: true lets the commit go on, false stops it. AScreenId is
// the screen that was active when the studio opened. The method tries to make that screen active
// again, and if it no longer exists, asks whether the changes may go to the current one.
bool TMainForm::BringUpCharacterStudioScreen(std::uint32_t AScreenId)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // Id 0 means that no screen was active when the studio opened, so the commit goes to whatever
    // is current. If the right screen is already active, there is nothing to switch.
    if (AScreenId == 0 || context.ActiveScreenId() == AScreenId) return true;
    const TScreenDocument* screen = context.Project().FindScreenById(AScreenId);
    if (screen == nullptr) {
        // There may be no active screen at all; the question then shows an empty name instead of
        // reading through a null pointer.
        const TScreenDocument* active = context.ActiveScreen();
        return AppMessageDlgFmt("message.character_studio.screen_gone",
                                "Ekran, dla ktorego otwarto Studio Znakow, juz nie istnieje.\r\n"
                                "Zastosowac zmiany do ekranu \"%s\"?",
                                {active != nullptr ? active->Name() : std::string()}, TMsgDlgType::mtConfirmation,
                                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
    }
    // The name is copied before the switch, so the message below does not depend on the screen
    // pointer still being valid after OpenScreen.
    const std::string name = screen->Name();
    // As the screen list opens it: the person sees where the change goes.
    if (FScreenFeature) FScreenFeature->OpenScreen(AScreenId);
    // Success is judged by the screen that is now active, not by the call to OpenScreen. This also
    // covers the case where FScreenFeature is null and nothing was opened: the id still differs
    // and the warning follows.
    if (context.ActiveScreenId() == AScreenId) return true;
    AppMessageDlgFmt("message.character_studio.screen_unavailable",
                     "Nie mozna zastosowac zmian: nie mozna teraz otworzyc ekranu \"%s\", dla ktorego "
                     "otwarto Studio Znakow.\r\nZmiany pozostaja w Studiu.",
                     {name}, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    return false;
}

// Null until the coordinator exists and has a window, so callers have to check. The static_cast is
// valid because port.CreateWindow below hands out only TCharacterPreviewQtWindow; a second
// implementation of the interface would make it undefined behaviour.
TCharacterPreviewWindow* TMainForm::CharacterPreviewWindow() const
{
    auto* window = FCharacterPreviewCoordinator ? FCharacterPreviewCoordinator->Window() : nullptr;
    return window != nullptr ? &static_cast<TCharacterPreviewQtWindow*>(window)->Window() : nullptr;
}

// Fills a port with callbacks, installs the studio's file chooser, then builds the coordinator and
// registers its window factory. The callbacks read the form's members when called, so most
// coordinators may be created later. FSession and FWindowCoordinator are used directly in this
// method and must exist already.
void TMainForm::CreateCharacterPreviewCoordinator()
{
    // Being constexpr, the id can be used in the lambdas below without a capture, so none of them
    // refers to a local of this function after it has returned.
    constexpr TWorkWindowId id = TWorkWindowId::wwCharacterPreview;
    TMainCharacterPreviewPort port;
    port.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    port.PushProjectUndo = [this](const std::string& ADescription) { FUndoCoordinator->PushProjectUndo(ADescription); };
    port.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    port.SyncActiveScreenLayout = [this] { SyncActiveScreenLayoutFromDocument(); };
    port.InvalidateViews = [this] { InvalidateViews(); };
    port.UpdateStatus = [this] { UpdateStatus(); };
    // The thumbnail has no narrower repaint here: this slot runs the same InvalidateViews as the
    // one above.
    port.InvalidateThumbnail = [this] { InvalidateViews(); };
    port.SyncCharacterDocument = [this](bool AForceRebuild) { SyncCharacterDocument(AForceRebuild); };
    port.SaveSettings = [this] { SaveSettings(); };
    port.RefreshStampRange = [this] { RefreshStampRange(); };
    port.QueryBaseRegisters = [this] { return QueryBaseColorRegisters(); };
    // The screen workspace controller decides which previews a change to shared character sets
    // touches; this slot only passes its list on.
    port.RefreshSharedCharacterSetPreviews = [this] {
        RefreshWorkspacePreviews(
            TScreenWorkspaceController::PreviewTargetsFor(TWorkspacePreviewChange::wpcSharedCharacterSets));
    };
    // The dialog belongs to the preview's form when there is one, otherwise to the main window.
    // AChosen is written even when the dialog is refused and may then be -1, so the caller must
    // look at the returned flag first.
    port.ChooseCharacterSetSharing = [this](const std::vector<std::string>& AItems, int AIndex, int& AChosen) {
        TCharacterPreviewWindow* preview = CharacterPreviewWindow();
        QWidget* owner = preview != nullptr && preview->Form() != nullptr ? preview->Form() : this;
        std::int32_t chosen = -1;
        const bool accepted = ShowCharacterSetSharingDialog(owner, AItems, AIndex, chosen);
        // Armed once the dialog has closed, whether or not it was accepted. The two file choosers
        // set up in this method keep the same order.
        ArmWorkspaceMouseGuard();
        AChosen = chosen;
        return accepted;
    };

    // Builds the window in three steps: the feature's events are translated into window events,
    // the window is created and registered with the window coordinator, and its ownership goes out
    // inside the adapter. The studio and file dialog events are answered by the main form itself,
    // not by the feature.
    port.CreateWindow = [this](const TCharacterPreviewFeatureEvents& AEvents) -> std::unique_ptr<ICharacterPreviewWindow> {
        TCharacterPreviewWindowEvents events;
        events.OnBeforeChange = AEvents.OnBeforeChange;
        events.OnChanged = AEvents.OnChanged;
        events.OnSelectionChanged = AEvents.OnSelectionChanged;
        events.OnOptionsChanged = AEvents.OnOptionsChanged;
        events.OnManageSharing = AEvents.OnManageSharing;
        events.OnClose = AEvents.OnClose;
        events.CanDeleteCharacterSet = AEvents.CanDeleteCharacterSet;
        events.CanUnprotectCharacterSet = AEvents.CanUnprotectCharacterSet;
        // The studio passes the keys it has no use for to the main window, as the work windows do.
        events.ShowCharacterStudio = [this](const TCharacterStudioOpenRequest& ARequest) {
            // The incoming request is const, so the two screen callbacks are added to a copy.
            TCharacterStudioOpenRequest request = ARequest;
            // The live character document follows the active screen; the studio writes into its own.
            const std::uint32_t screen = FSession->ActiveScreenContext().ActiveScreenId();
            // The id is captured by value at opening time. A studio opened on screen 5 still asks
            // for screen 5 at commit, even if the user has moved to screen 7 meanwhile.
            request.OnPrepareCommit = [this, screen] { return BringUpCharacterStudioScreen(screen); };
            // Tells the studio whether its source is what the main window shows now. Opened on
            // screen 5, it gets false while screen 7 is active and true again after a return to 5.
            // With id 0 the answer is true throughout, matching BringUpCharacterStudioScreen.
            request.ShowsSource = [this, screen] {
                return screen == 0 || FSession->ActiveScreenContext().ActiveScreenId() == screen;
            };
            OpenCharacterStudio(request, [this](QWidget& AStudio) { FWindowCoordinator->HandKeysOn(AStudio); });
        };
        events.ChooseCharacterSetFile = [this](const TCharacterSetFileRequest& ARequest) {
            const std::string fileName = ChooseCharacterSetFile(FFileDialogRunner, ARequest);
            ArmWorkspaceMouseGuard();
            return fileName;
        };
        auto window = std::make_unique<TCharacterPreviewWindow>(this, FState.CharacterPreviewAlwaysOnTop, events);
        // The registered callbacks keep this raw pointer. Moving the unique_ptr into the adapter
        // does not move the window, so the pointer stays good, but only as long as the adapter
        // lives; port.UnregisterWindow is the counterpart that ends the registration.
        TCharacterPreviewWindow* w = window.get();
        FWindowCoordinator->RegisterWindow(
            id, w->Form(), [w](QWidget* AOwner) { w->ShowNear(AOwner); }, [w] { w->Hide(); }, false,
            w->ContentControl(), [this] { FCharacterPreviewCoordinator->Synchronize(); });
        // Dock actions from the title bar go to the preview coordinator, not straight to the
        // window coordinator, which the preview coordinator reaches through the docking slots of
        // this port.
        EnableDockTitleButton(w->Form(), [this](TWorkspaceDockAction AAction) {
            FCharacterPreviewCoordinator->ExecuteDockAction(AAction);
        });
        return std::make_unique<TCharacterPreviewQtWindow>(std::move(window));
    };
    port.UnregisterWindow = [this] { FWindowCoordinator->UnregisterWindow(id); };
    port.ShowWindowNear = [this](const std::function<void()>& ABeforeShow) {
        return FWindowCoordinator->ShowWindowNear(id, this, DesktopWorkArea(this), ABeforeShow);
    };
    port.PrepareWindow = [this](const std::function<void()>& ABeforeShow) {
        return FWindowCoordinator->PrepareWindow(id, ABeforeShow);
    };
    port.HideWindow = [this] { return FWindowCoordinator->HideWindow(id, false); };
    port.WindowVisible = [this] { return FWindowCoordinator->IsVisible(id); };
    port.WindowClosed = [this] { FWindowCoordinator->WindowClosed(id); };
    port.SupportsDocking = [this] { return FWindowCoordinator->SupportsDocking(id); };
    port.UndockWindow = [this] { return FWindowCoordinator->UndockWindow(id, this, DesktopWorkArea(this)); };
    port.DockWindow = [this](TDockEdge AEdge) { return FWindowCoordinator->DockWindow(id, AEdge, -1); };
    // Does nothing when the shell has no such button. The icon is queried afresh with each change
    // of state, since it is a dynamic one.
    port.SetIconButtonDown = [this](bool ADown) {
        if (FUiShell->GetButton(TIconButtonId::ibCharacterPreview) != nullptr)
            FUiShell->SetButtonDown(TIconButtonId::ibCharacterPreview, ADown, QueryDynamicIcon(TIconButtonId::ibCharacterPreview));
    };

    port.IsGraphicsWorkspace = [this] { return FWorkspaceState->IsGraphics(); };
    port.IsScreenLayoutWorkspace = [this] { return FWorkspaceState->IsScreenLayout(); };
    // False means there is no valid keyboard cursor, and APixel is then left as it was.
    port.QueryKeyboardCursor = [this](TPoint& APixel) {
        if (!FMainCanvas->KeyboardCursorValid()) return false;
        APixel = FMainCanvas->KeyboardCursor();
        return true;
    };
    port.QueryActiveRenderProgram = [this] { return FDliCoordinator->ActiveRenderProgram(); };
    // The stamp workspace holds the chosen set and character. This slot and the setters after it
    // are how the preview reads and changes that pair, so no second copy is kept in the form.
    port.QueryStampCharacter = [this](int& ASetIndex, int& ACharacterIndex) {
        ASetIndex = FStampWorkspace->SelectedCharacterSetIndex();
        ACharacterIndex = FStampWorkspace->SelectedCharacterIndex();
    };
    port.SetStampCharacterSet = [this](int ASetIndex) { FStampWorkspace->SetSelectedCharacterSetIndex(ASetIndex); };
    port.SetStampCharacter = [this](int ACharacterIndex) {
        FStampWorkspace->SetSelectedCharacterIndex(ACharacterIndex);
    };
    port.SelectCharacterStampSource = [this] { FStampWorkspace->SelectStampSource(TStampSourceKind::sskCharacter); };
    // The tile map feature may be absent when this and the following tile slots are called; the
    // request is then dropped.
    port.UpdateCreateFromSelectionEnabled = [this] {
        if (FTileMapFeature) FTileMapFeature->UpdateCreateFromSelectionEnabled();
    };
    port.RefreshTilePreview = [this] {
        if (FTileMapFeature) FTileMapFeature->RefreshTilePreview();
    };
    port.InvalidateTile = [this](int ATileSetIndex, int ATileIndex) {
        if (FTileMapFeature) FTileMapFeature->InvalidateTile(ATileSetIndex, ATileIndex);
    };
    // False covers both a missing tile map feature and a feature without an active map. AMapId is
    // written only on success.
    port.QueryActiveMapId = [this](std::uint32_t& AMapId) {
        const TCharacterMap* map = FTileMapFeature ? FTileMapFeature->ActiveMap() : nullptr;
        if (map == nullptr) return false;
        AMapId = map->Id();
        return true;
    };
    port.InvalidateMapCell = [this](TPoint ACell) {
        if (FGridWorkspace) FGridWorkspace->InvalidateMapCell(ACell, false);
    };

    port.ShowInformation = [](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
    port.ShowWarning = [](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    };
    port.ShowError = [](const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    // Only Yes counts as consent; any other way of closing the box is a refusal.
    port.Confirm = [](const std::string& AText) {
        return AppMessageDlg(AText, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
    };

    // One file dialog for every studio; a studio that outlives this form chooses nothing.
    SetCharacterStudioFileChooser([form = QPointer<TMainForm>(this)](const TCharacterStudioFileRequest& ARequest) {
        // The chooser is installed outside this form and may be called after the form is gone.
        // QPointer turns null when the form is destroyed, and the empty string then reads as a
        // cancelled dialog.
        if (form.isNull()) return std::string();
        const std::string fileName = ChooseCharacterStudioFile(form->FFileDialogRunner, ARequest);
        form->ArmWorkspaceMouseGuard();
        return fileName;
    });

    // The coordinator gets the addresses of flags in FState and in the session, so it works on the
    // same values as the form. Those owners must outlive it. The port has to be filled completely
    // before this call.
    FCharacterPreviewCoordinator = std::make_unique<TMainCharacterPreviewCoordinator>(
        FSession.get(), FPalette.get(), &FState.CharacterPreviewAlwaysOnTop, FSession->CharacterOptimizationFlag(),
        &FState.CharacterCellDrawingDirty, port);
    // Registered after the coordinator is stored, because the factory dereferences it unchecked.
    // The factory does not return a window: CreateWindow on the coordinator leads back to
    // port.CreateWindow, which does the registering.
    FWindowCoordinator->RegisterFactory(id, [this] { FCharacterPreviewCoordinator->CreateWindow(); });
}

// Hands the stamp workspace either the preview's selected range or null. Both set and character
// must agree: with the stamp on set 1, character 33, a preview on set 0, character 33 yields null.
void TMainForm::RefreshStampRange()
{
    // The preview's selection is the stamp's range while the preview shows the stamp's character;
    // otherwise the range is that character alone.
    std::unique_ptr<TCharacterSelectionRange> range;
    const TCharacterPreviewWindow* preview = CharacterPreviewWindow();
    if (preview != nullptr && preview->SelectedCharacterSetIndex() == FStampWorkspace->SelectedCharacterSetIndex() &&
        preview->SelectedCharacterIndex() == FStampWorkspace->SelectedCharacterIndex())
        range = preview->BuildSelectedRange(FStampWorkspace->SelectedCharacterAttribute());
    // Ownership of the range passes to the stamp workspace. The column count goes along because it
    // depends on the proportional-pixel setting.
    FStampWorkspace->RefreshCharacterStampRange(std::move(range),
                                                CharacterPreviewColumnCount(FSession->ProportionalPixels()));
}

// The overloads of ConnectCharacters are told apart by the port type; each fills only the
// character-related slots of its port and leaves the rest alone.
void TMainForm::ConnectCharacters(TMainRenderGeometryPort& APort)
{
    // The stamp cursor frames every character of the range the stamp will write.
    APort.QueryCharacterRange = [this] {
        // The range is built on first need. RefreshStampRange may hand over null, so the pointer
        // is read again afterwards and tested before use; the fallback is a default cursor range.
        if (FStampWorkspace->CharacterRange() == nullptr) RefreshStampRange();
        const TCharacterSelectionRange* range = FStampWorkspace->CharacterRange();
        return range != nullptr ? CharacterCursorRangeOf(*range) : TCharacterCursorRange{};
    };
}

// Unlike the refresh slots further down, these call the coordinator without a check, so it must
// exist before an icon command can run.
void TMainForm::ConnectCharacters(TMainIconCommandPort& APort)
{
    // The same icon command both shows and hides the preview, which is why the button's id is
    // ignored.
    APort.ShowCharacterPreview = [this](TIconButtonId) { FCharacterPreviewCoordinator->Toggle(); };
    APort.ExecuteCharacterPreviewAction = [this](TCharacterPreviewAction AAction) {
        FCharacterPreviewCoordinator->ExecuteAction(AAction);
    };
}

void TMainForm::ConnectCharacters(TMainToolOptionPort& APort)
{
    APort.SyncSelectedCharacter = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->SyncSelectedCharacter();
    };
    // The flag itself is the option coordinator's; an open window follows it at once.
    APort.SetCharacterPreviewAlwaysOnTop = [this](bool AValue) {
        // Without a window there is nothing to set: port.CreateWindow reads
        // FState.CharacterPreviewAlwaysOnTop, so a window made later starts with the stored flag.
        if (TCharacterPreviewWindow* window = CharacterPreviewWindow()) window->SetAlwaysOnTop(AValue);
    };
}

// Slots of the other coordinators may fire while the form is built or freed.
void TMainForm::ConnectCharacters(TMainPresentationUiPort& APort)
{
    // Context and colours have separate slots, so a change of colours alone can take the
    // coordinator's RefreshColors path.
    APort.RefreshCharacterPreviewContext = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshAtariContext();
    };
    APort.RefreshCharacterPreviewColors = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshColors();
    };
}

// After the picture, the mode or the document changed, the preview follows the picture.
void TMainForm::ConnectCharacters(TMainDocumentGeometryPort& APort)
{
    APort.RefreshCharacterPreview = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshFromImage();
    };
}

// The document workflow and the exchange commands below reach the same RefreshFromImage as the
// geometry port, so the preview is rebuilt one way whichever of them changed the picture.
void TMainForm::ConnectCharacters(TMainDocumentUiPort& APort)
{
    APort.RefreshCharacterPreview = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshFromImage();
    };
}

void TMainForm::ConnectCharacters(TMainExchangeUiPort& APort)
{
    APort.RefreshCharacterPreview = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshFromImage();
    };
}

// Settings change the stay-on-top and optimisation flags the window shows.
void TMainForm::ConnectCharacters(TMainSettingsDialogPort& APort)
{
    // Synchronises only a preview that is on screen. One that was never created or is hidden is
    // left alone, so a settings change does not bring it up.
    APort.RefreshCharacterPreview = [this] {
        if (FCharacterPreviewCoordinator && CharacterPreviewWindow() != nullptr && CharacterPreviewWindow()->Visible())
            FCharacterPreviewCoordinator->Synchronize();
    };
}

// Offers the block in the program's own clipboard to other programs as a character block with
// resolved colours. The pixels come from that block, while mode, palette, registers and the
// inverse flag come from the current picture, so it should run while both still belong together.
void TMainForm::CopySelectionToSystemClipboard()
{
    const TClipboardBlock* block = FGraphicsWorkspace->ClipboardBlock();
    const TPixelImage& image = FSession->Image();
    const std::uint8_t maxValue = image.MaxPixelValue();
    // Only pictures with a highest pixel value of 1 or 3, that is one or two bits per pixel, can
    // be expressed as character cells. A block that holds only a mask has no pixels to offer. In
    // these cases the system clipboard is left untouched.
    if (block == nullptr || block->Content == TClipboardBlockContent::cbcMaskOnly || !FPalette ||
        (maxValue != 1 && maxValue != 3))
        return;
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const bool characterMode = GetAtariGraphicsModeInfo(mode).CharacterMode;
    // Outside character modes a cell is one byte wide: 8 pixels of one bit or 4 pixels of two
    // bits.
    const int cellWidth = characterMode ? CharacterCellWidth(mode) : (maxValue == 1 ? 8 : 4);
    constexpr int cellHeight = 8;
    bool inverse = false;
    const TCharacterScreen& screen = FSession->CharacterDocument().Screen();
    // An empty screen has no cell to read, and its upper clamp bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (characterMode && screen.Width() > 0 && screen.Height() > 0) {
        // The block gives only a size here, so its place is taken from the active rectangle. The
        // cell under the top left corner decides the attribute for the whole block, even when the
        // block spans cells that differ.
        const TRect rect = FGraphicsWorkspace->ActiveRect();
        // With cells 8 pixels wide, a left edge of 37 gives column 4. On a screen 40 columns wide,
        // a left edge of 330 would give 41 and is held at 39.
        const int x = std::clamp(rect.Left / cellWidth, 0, screen.Width() - 1);
        const int y = std::clamp(rect.Top / cellHeight, 0, screen.Height() - 1);
        // Bit 7 of a screen code is the inverse attribute and the lower seven bits name the
        // character: 0xA1 is character 0x21 with the attribute set.
        inverse = (screen.GetCell(x, y) & 0x80) != 0;
    }
    TCharacterPixelBlock pixels;
    pixels.Width = block->Width;
    pixels.Height = block->Height;
    pixels.MaxPixelValue = maxValue;
    pixels.Pixels = block->Pixels;
    pixels.CoverageBits = block->CoverageBits;
    TCharacterBlockExchangeInfo info;
    info.GraphicsMode = mode;
    info.CharacterAttribute = inverse;
    info.ProportionalPixels = FSession->ProportionalPixels();
    // Rounds up so that a partly filled cell still counts: 20 pixels in cells of 8 give (20 + 7) /
    // 8 = 3 columns. An empty width would give 0 and is raised to 1; the rows follow the same
    // rule.
    info.LayoutColumns = std::max(1, (block->Width + cellWidth - 1) / cellWidth);
    info.LayoutRows = std::max(1, (block->Height + cellHeight - 1) / cellHeight);
    const TAtariColorRegisters registers = QueryBaseColorRegisters();
    std::array<TColor, 4> colors{};
    // All four entries are filled even for one-bit pictures, which use only values 0 and 1. Each
    // value goes through the mode, the registers and the inverse flag to an Atari colour, and from
    // there through the palette to a screen colour.
    for (std::uint8_t value = 0; value < colors.size(); ++value)
        colors[value] = FPalette->Color(CellPixelAtariColor(mode, registers, value, inverse));
    try {
        WriteCharacterBlockToClipboard(QtCharacterBlockClipboard(), &pixels, info, colors);
    } catch (const std::exception&) {
        // The program's own clipboard holds the block already; other programs just miss it.
    }
}

} // namespace orvik
