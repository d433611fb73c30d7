#pragma once
// The settings window "Ustawienia": the general options (language, palette, style, font, icons,
// mouse wheel, interface colours) and the keyboard shortcut profiles. Profiles are edited on a
// working copy: only OK saves them and hands them to the live manager.
#include "shell/KeyboardShortcuts.h"
#include "shell/SettingsApplyPlan.h"
#include "shell/ui/AppTextEditor.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace orvik {

class TShortcutProfileManager;

struct TSettingsLanguage {
    std::string Id;
    std::string DisplayName;
};

// What the window needs beyond the values; the file choices go through the program's own file
// dialog, which this layer cannot show. An empty slot leaves its button without effect.
struct TSettingsDialogServices {
    std::vector<TSettingsLanguage> Languages;
    std::vector<std::string> PaletteNames;
    // The font families to choose the program's font from, as the platform names them; empty: the
    // screen's fonts.
    std::vector<std::string> FontNames;
    // An ACT palette file; false when cancelled.
    std::function<bool(std::string& AFileName)> ChoosePaletteFile;
    // A visual style file; false when cancelled.
    std::function<bool(std::string& AFileName)> ChooseStyleFile;
    // For "Edytor tekstow..." in developer mode.
    TAppTextEditorFiles TextFiles;
};

// The general tab's buttons.
class TSettingsDialogController final : public QObject {
    Q_OBJECT

public:
    TSettingsDialogController(QDialog& AForm, TSettingsDialogServices AServices);

    // The palette file loaded with the palette button while the window is open; empty otherwise.
    std::string PaletteFileName;

    void LoadPaletteButtonClick();
    // Style files cannot be read on this platform: a chosen file is refused with the invalid-file
    // box, and the style choice stays as it was.
    void LoadStyleButtonClick();
    // The button's row: its edit and swatch are named like the button with "Edit" and "Panel". The
    // swatch follows the edit, whoever writes it.
    void ColorButtonClick(QPushButton* AButton);
    void EditTextsClick();

private:
    QDialog& FForm;
    TSettingsDialogServices FServices;
};

// The shortcuts tab.
class TShortcutSettingsController final : public QObject {
    Q_OBJECT

public:
    // A deep copy of the live profiles; without them a new manager on the default folder.
    TShortcutSettingsController(QDialog& AForm, const TShortcutProfileManager* ALiveProfiles);
    ~TShortcutSettingsController() override;

    TShortcutProfileManager& WorkingProfiles() { return *FWorkingProfiles; }
    // The controls are the form's; the controller connects their events.
    void Attach(QComboBox* AProfileCombo, QLineEdit* AFilterEdit, QTreeWidget* AActionTree, QPushButton* ASetButton,
                QPushButton* AClearButton, QPushButton* ARestoreButton, QPushButton* ARestoreProfileButton,
                QPushButton* ARenameProfileButton, QPushButton* ADuplicateProfileButton,
                QPushButton* ADeleteProfileButton, QPushButton* ANewProfileButton);
    void RefreshProfiles();
    void RefreshActions();
    void UpdateButtons();
    // False when no action row is selected.
    bool SelectedAction(TShortcutAction& AAction) const;

    void NewProfileClick();
    void DuplicateProfileClick();
    void RenameProfileClick();
    void DeleteProfileClick();
    void RestoreProfileClick();
    void SetShortcutClick();
    void ClearShortcutClick();
    void RestoreShortcutClick();

private:
    bool ActiveEditable() const;
    // The input box for a profile name; false when cancelled, blank or taken (then told).
    bool AskProfileName(const std::string& ATitleKey, const std::string& ATitleDefault, std::string& AName,
                        const class TShortcutProfile* AExcept);
    void ProfileComboChange(int AIndex);

    QDialog& FForm;
    std::unique_ptr<TShortcutProfileManager> FWorkingProfiles;
    bool FRefreshing = false;
    QPointer<QComboBox> FProfileCombo;
    QPointer<QLineEdit> FFilterEdit;
    QPointer<QTreeWidget> FActionTree;
    QPointer<QPushButton> FSetButton;
    QPointer<QPushButton> FClearButton;
    QPointer<QPushButton> FRestoreButton;
    QPointer<QPushButton> FRestoreProfileButton;
    QPointer<QPushButton> FRenameProfileButton;
    QPointer<QPushButton> FDuplicateProfileButton;
    QPointer<QPushButton> FDeleteProfileButton;
};

// The window with its controllers, not shown; the caller owns it.
std::unique_ptr<QDialog> CreateSettingsWindow(QWidget* AOwner, const TSettingsDialogServices& AServices,
                                              const TShortcutProfileManager* ALiveProfiles, bool ADeveloperMode,
                                              const TEditorSettingsValues& AValues);
// True when the user confirmed; the values then hold the window's and the live profiles the edited
// ones. A colour that does not read is told and the window comes back as the user left it. Profiles
// that cannot be saved are still handed over, and the failure goes to the settings store's notice.
// Anything but OK writes nothing back and leaves the live profiles as they were.
bool ShowSettingsDialog(QWidget* AOwner, const TSettingsDialogServices& AServices,
                        TShortcutProfileManager* ALiveProfiles, bool ADeveloperMode, TEditorSettingsValues& AValues);

// The capture window: every key, Esc included, becomes the binding shown; nothing closes it but
// its buttons.
class TShortcutCaptureController final : public QObject {
    Q_OBJECT

public:
    TShortcutCaptureController(QDialog& AForm, QLineEdit* ADisplayEdit);

    TShortcutBinding Binding;
    bool Captured = false;

private:
    QPointer<QLineEdit> FDisplayEdit;
};

std::unique_ptr<QDialog> CreateShortcutCaptureWindow(QWidget* AOwner);
// True when a key was captured and OK pressed; AAlternative is the "add as alternative" box.
bool CaptureShortcut(QWidget* AOwner, TShortcutBinding& ABinding, bool& AAlternative);

} // namespace orvik
