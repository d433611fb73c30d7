// The main window's side of the settings window and of the interface texts: the settings
// coordinator's window slots, the handler that rebuilds texts after a change, and the title bar's
// "Edytuj" opening the text override editor on a window.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "filedialog/FileActions.h"
#include "filedialog/ui/OrvFileDialog.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainIconLayoutRules.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "mainwindow/ui/MainFormRetext.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "shell/AppLanguages.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/AppTextEditor.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/SettingsWindow.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QApplication>
#include <QComboBox>

#include <exception>
#include <filesystem>
#include <system_error>

namespace orvik {

// A std::exception that leaves the dialog or one of its callbacks ends here in an error box and
// does not travel on into Qt's event handling, which does not expect exceptions to pass through
// it.
void TMainForm::ShowSettings()
{
    try {
        FSettingsCoordinator->ShowDialog();
    } catch (const std::exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Fills in the callbacks the settings window needs, then hands the coordinator its port. Each file
// or language callback is set only while it is still empty, so one assigned before this call stays
// in use. The lambdas run long after this method has returned and most of them hold this, so the
// form has to outlive their use.
void TMainForm::ConfigureSettingsWindow()
{
    // The file choices of the settings window and the text editor go through the program's own
    // file dialog.
    if (!AppLanguageList)
        AppLanguageList = [] {
            std::vector<std::pair<std::string, std::string>> languages;
            for (int i = 0; i < AppLanguageCount(); ++i) {
                const TAppLanguageInfo info = GetAppLanguageInfo(i);
                languages.emplace_back(info.Id, info.DisplayName);
            }
            return languages;
        };
    // The qualified orvik:: name reaches the free function; the bare name would mean the callback
    // itself. The function reports failure by returning false with a text, and since the callback
    // returns nothing, the text travels on as an exception.
    if (!ChangeAppLanguage)
        ChangeAppLanguage = [](const std::string& ALanguageId) {
            std::string error;
            if (!orvik::ChangeAppLanguage(ALanguageId, error)) throw EInvalidOperation(error);
        };
    // The answer is kept in a variable because the mouse guard has to be armed after the dialog
    // has closed, whether a file was chosen or not.
    if (!ChoosePaletteFile)
        ChoosePaletteFile = [this](std::string& AFileName) {
            const bool chosen = orvik::ChoosePaletteFile(FFileDialogRunner, AFileName);
            ArmWorkspaceMouseGuard();
            return chosen;
        };
    // Shared by the import and export choices below. They capture it by value, so it lives on
    // inside them after this method has ended.
    const auto chooseTexts = [this](TOrvFileDialogMode AMode, const char* ATitle, const char* AContext,
                                    const char* ASuggested, std::string& AFileName) {
        // The error_code overload of current_path does not throw for an unreadable folder; it
        // returns an empty path, and the dialog then gets an empty starting folder.
        std::error_code error;
        const bool chosen = SelectOrvFile(this, AMode, TOrvFileFormatId::offAppTextsJson, ATitle, AContext,
                                          std::filesystem::current_path(error).string(), ASuggested, AFileName);
        ArmWorkspaceMouseGuard();
        return chosen;
    };
    if (!ChooseTextOverridesImportFile)
        ChooseTextOverridesImportFile = [chooseTexts](std::string& AFileName) {
            return chooseTexts(TOrvFileDialogMode::ofdmOpen, "file_dialog.open.title", "app_texts.open", "",
                               AFileName);
        };
    if (!ChooseTextOverridesExportFile)
        ChooseTextOverridesExportFile = [chooseTexts](std::string& AFileName) {
            return chooseTexts(TOrvFileDialogMode::ofdmSave, "file_dialog.save.title", "app_texts.save",
                               "orv-texts.json", AFileName);
        };
    // Reads the two callbacks when it is called, not now, so a callback replaced later is the one
    // the next opened editor gets.
    const auto textFiles = [this] {
        return TAppTextEditorFiles{ChooseTextOverridesImportFile, ChooseTextOverridesExportFile};
    };
    TMainSettingsDialogPort port;
    port.ShowSettingsDialog = [this, textFiles](const std::vector<std::string>& APaletteNames,
                                                TEditorSettingsValues& AValues) {
        // The services are built anew for each opening, so the languages and palette names match
        // that moment. Without a language callback the language list stays empty.
        TSettingsDialogServices services;
        if (AppLanguageList)
            for (const auto& [id, name] : AppLanguageList()) services.Languages.push_back({id, name});
        services.PaletteNames = APaletteNames;
        services.ChoosePaletteFile = ChoosePaletteFile;
        services.ChooseStyleFile = [this](std::string& AFileName) {
            // The program's "styles" folder when there is one, else the program's own.
            std::error_code error;
            const std::filesystem::path styles = ProgramFolder() / "styles";
            const std::string folder =
                (std::filesystem::is_directory(styles, error) ? styles : ProgramFolder()).string();
            return SelectOrvFile(this, TOrvFileDialogMode::ofdmOpen, TOrvFileFormatId::offVclStyle,
                                 "file_dialog.open.title", "vcl_style.open", folder, "", AFileName);
        };
        services.TextFiles = textFiles();
        // The window gets AValues by reference and a plain pointer to the shortcut profiles, which
        // the form goes on owning.
        return ShowSettingsDialog(this, services, FShortcutProfiles.get(), FState.DeveloperMode, AValues);
    };
    // Qt's combo box also answers -1 when no row is selected, so a missing combo and an empty
    // selection look the same to the coordinator.
    port.PaletteComboItemIndex = [this] {
        return FUiControls.PaletteCombo != nullptr ? FUiControls.PaletteCombo->currentIndex() : -1;
    };
    // Looks the callback up at call time. An exception it throws for a failed change passes
    // through to the coordinator.
    port.ChangeAppLanguage = [this](const std::string& ALanguageId) {
        if (ChangeAppLanguage) ChangeAppLanguage(ALanguageId);
    };
    port.RetextOpenWindows = [] { NotifyAppTextsChanged(); };
    // The stroke is finished first and its undo mark dropped after it, so the mark does not carry
    // over into the next stroke. With no stroke active neither is touched.
    port.FinishBrushStroke = [this] {
        if (!FGraphicsWorkspace->GetBrushStrokeActive()) return;
        FGraphicsWorkspace->FinishBrushStroke();
        FGraphicsWorkspace->SetStrokeUndoPushed(false);
    };
    port.ResetTransientInput = [this] {
        FGraphicsWorkspace->SetTransparentBlockPreview(false);
        FGraphicsWorkspace->SetKeyboardStrokeInput(false);
        FGraphicsWorkspace->SetKeyboardDrawKey(0);
    };
    port.ResetCommands = [this] { FCommandCoordinator->Reset(); };
    port.UpdateShortcutHints = [this] { FUiShell->UpdateShortcutHints(FShortcutProfiles.get()); };
    // The style is set before the windows are reframed, since the reframing works from the active
    // style. The name returned is the one SetActiveAppStyle reports, which the caller should take
    // instead of the name it asked for. activeWindow is null when none of the program's windows is
    // active, and the main window then stands in.
    port.ApplyAppStyle = [this](const std::string& AName) {
        const std::string active = SetActiveAppStyle(AName);
        // The keyboard stays where it was: right after the settings window, with the main window.
        QWidget* keyboard = QApplication::activeWindow();
        ReframeWindowsForActiveStyle(keyboard != nullptr ? keyboard : this);
        return active;
    };
    port.ApplyAppFontToAllForms = [] { ApplyAppFontToAllForms(); };
    port.SetIconAppearance = [this](TIconColorMode AMode, TColor AColor) { FUiShell->SetAppearance(AMode, AColor); };
    port.RefreshIcons = [this] { FUiShell->RefreshAll([this](TIconButtonId AId) { return QueryDynamicIcon(AId); }); };
    port.RefreshDockingAppearance = [this] { FWindowCoordinator->RefreshDockingAppearance(); };
    port.InvalidatePanels = [this] { FUiShell->InvalidatePanels(); };
    // The registers are synced first, so that the screen is captured after they have changed.
    port.ColorRegistersChanged = [this] {
        SyncColorRegisters();
        CaptureActiveScreen();
    };
    port.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    port.UpdateStatus = [this] { UpdateStatus(); };
    port.RebuildStatusPopup = [this] { FUiShell->RebuildStatusPopup(); };
    // Tool, workspace and pattern state are read once and used for both the slot position and the
    // controls, so the two cannot disagree within one update.
    port.UpdateBrushQuickControls = [this] {
        const TDrawTool tool = QueryDrawTool();
        const bool graphics = QueryGraphicsWorkspace();
        const bool pattern = QueryPatternToolsAvailable();
        FUiShell->UpdateBrushQuickControls(tool, graphics, PaletteSlotBaseLeft(tool, graphics, pattern),
                                           FUiControls.SlotPanels, FUiControls.PaletteLabel, pattern);
    };
    port.UpdateWindowCaption = [this] { UpdateWindowCaption(); };
    port.UpdatePmgEditButtons = [this] { FPresentationCoordinator->UpdatePmgEditButtons(); };
    port.TileMapRefreshMapList = [this] { FTileMapFeature->RefreshMapList(); };
    port.TileMapRefreshTilePreview = [this] { FTileMapFeature->RefreshTilePreview(); };
    // Has to come before the port is moved into the coordinator; a callback added afterwards would
    // not reach it.
    ConnectCharacters(port);
    FSettingsCoordinator->ConfigureDialog(std::move(port));

    // The main window's own controls get their new texts before the coordinator is told. This
    // handler is kept outside the form and holds this, so ReleaseSettingsHandlers has to take it
    // back.
    SetAppTextsChangedHandler([this] {
        RetextMainWindowControls(this);
        FSettingsCoordinator->TextsChanged();
    });
    // The text id that comes with the request is not used: the editor opens for the whole form.
    SetEditFormTextsHandler([this, textFiles](QWidget* AForm, const std::string&) {
        ShowAppTextEditorForForm(this, AForm, textFiles());
    });
}

// Empties the two handlers that are stored outside the form but call into it. It has to run while
// the form still exists, or a later text change or a title bar click would reach a destroyed
// object. The title button manager may already be absent.
void TMainForm::ReleaseSettingsHandlers()
{
    SetAppTextsChangedHandler({});
    if (TAppTextTitleButtonManager* manager = TitleButtonManager(); manager != nullptr) manager->OnEditFormTexts = {};
}

} // namespace orvik
