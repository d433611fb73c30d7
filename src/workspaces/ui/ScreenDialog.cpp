/*
 * Builds the modal form for a screen's name, size, mode and margins and runs it until its entries
 * are accepted or the user cancels. CreateScreenOptionsDialog fills named controls from the
 * defaults, and ExecuteScreenOptionsDialog finds them again by object name, so a control renamed
 * on one side must be renamed on the other. Each attempt to accept passes the control values
 * through ScreenOptionsFromEntries and then through the caller's check. The caller's result is
 * written after the run has ended accepted. The two public Execute functions differ in the flag
 * that picks the captions.
 */
#include "workspaces/ui/ScreenDialog.h"

#include "workspaces/ui/DialogRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace orvik {

namespace screen_dialog_cpp {

constexpr int MarginEditWidth = 64;

// AName must be the object name of a QLineEdit in AForm, since the pointer found is used without a
// test. The -1 handed on lies below the lowest value of the number fields built here, which is 1
// for the sizes and 0 for the margins.
int ScreenDialogNumber(const QDialog& AForm, const char* AName)
{
    return ReadDialogInteger(AForm.findChild<QLineEdit*>(QString::fromLatin1(AName))->text().toStdString(), -1);
}

bool ExecuteScreenOptionsDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults, bool AProperties,
                                TNewScreenOptions& AResult, const TDialogAcceptCheck<TNewScreenOptions>& ACheck)
{
    std::unique_ptr<QDialog> form = CreateScreenOptionsDialog(AOwner, ADefaults, AProperties);
    const QDialog& dialog = *form;
    // Declared outside the lambda so that the values of the accepted attempt outlive it; AResult
    // is not touched while the dialog runs.
    TNewScreenOptions options;
    const bool accepted = RunValidatedDialog(form.get(), [&](std::string& AError) {
        TScreenDialogEntries entries;
        entries.Name = dialog.findChild<QLineEdit*>(QStringLiteral("NameEdit"))->text().toStdString();
        entries.Width = ScreenDialogNumber(dialog, "WidthEdit");
        entries.Height = ScreenDialogNumber(dialog, "HeightEdit");
        entries.ModeIndex = dialog.findChild<QComboBox*>(QStringLiteral("ModeCombo"))->currentIndex();
        // The mode the dialog was opened with, not the one chosen; the choice travels as
        // ModeIndex.
        entries.GivenMode = ADefaults.GraphicsMode;
        entries.ProportionalPixels = dialog.findChild<QCheckBox*>(QStringLiteral("ProportionalCheck"))->isChecked();
        entries.WidthModeIndex = dialog.findChild<QComboBox*>(QStringLiteral("WidthModeCombo"))->currentIndex();
        entries.OverscanLeft = ScreenDialogNumber(dialog, "OverscanLeftEdit");
        entries.OverscanTop = ScreenDialogNumber(dialog, "OverscanTopEdit");
        entries.OverscanRight = ScreenDialogNumber(dialog, "OverscanRightEdit");
        entries.OverscanBottom = ScreenDialogNumber(dialog, "OverscanBottomEdit");
        // The owner's check (the room left in the project file) after the dialog's own rules; a
        // size that fits, where it finds one, replaces the one typed.
        std::optional<TNewScreenOptions> proposal;
        // The entries are converted while the arguments are evaluated, so options is already
        // filled when AcceptedByCheck starts.
        if (AcceptedByCheck(ScreenOptionsFromEntries(entries, options, AError), options, ACheck, AError, &proposal))
            return true;
        // Just the two size fields are rewritten; the name, mode and margins stay as typed for the
        // next attempt.
        if (proposal) {
            dialog.findChild<QLineEdit*>(QStringLiteral("WidthEdit"))->setText(QString::number(proposal->Width));
            dialog.findChild<QLineEdit*>(QStringLiteral("HeightEdit"))->setText(QString::number(proposal->Height));
        }
        return false;
    });
    if (accepted) AResult = options;
    return accepted;
}

} // namespace screen_dialog_cpp

using namespace screen_dialog_cpp;

// The rows are laid out from top to bottom, with NextRow between them. The object names given here
// are the ones ExecuteScreenOptionsDialog searches for.
std::unique_ptr<QDialog> CreateScreenOptionsDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults,
                                                   bool AProperties)
{
    // The localiser keys every text by the caption, so the texts here are the defaults.
    TDialogRows rows(AOwner, "NewScreenDialog", AProperties ? "Parametry ekranu Atari" : "Nowy ekran Atari",
                     {420, 130, 260});
    rows.AddLabel("NameLabel", "Nazwa:");
    rows.AddEdit("NameEdit", ADefaults.Name);
    rows.NextRow();
    rows.AddLabel("WidthLabel", "Szerokosc:");
    rows.AddNumberEdit("WidthEdit", ADefaults.Width, 1, ScreenDialogMaxSize);
    rows.NextRow();
    rows.AddLabel("HeightLabel", "Wysokosc:");
    rows.AddNumberEdit("HeightEdit", ADefaults.Height, 1, ScreenDialogMaxSize);
    rows.NextRow();
    rows.AddLabel("ModeLabel", "Tryb Atari:");
    std::vector<std::string> modes;
    TAtariGraphicsMode mode = DefaultGraphicsMode();
    // The list index drives the loop until GraphicsModeFromListIndex refuses it, so the captions
    // stand in list order and GraphicsModeListIndex gives the matching combo entry.
    for (int i = 0; GraphicsModeFromListIndex(i, mode); ++i) modes.push_back(GetAtariGraphicsModeInfo(mode).DisplayName);
    rows.AddCombo("ModeCombo", modes, GraphicsModeListIndex(ADefaults.GraphicsMode));
    rows.NextRow();
    rows.AddLabel("WidthModeLabel", "Szerokosc ekranu:");
    // The enum value is used directly as the combo index, so the captions must keep the order of
    // the enum's values.
    rows.AddCombo("WidthModeCombo", {"Narrow", "Normal", "Wide"}, static_cast<int>(ADefaults.Geometry.WidthMode));
    rows.NextRow();
    rows.AddCheck("ProportionalCheck", "Pixel proporcjonalny", ADefaults.ProportionalPixels);
    rows.NextRow();
    rows.AddLabel("OverscanLabel", "Overscan:");
    rows.NextRow();
    // Two margins a row: label and edit, label and edit.
    const int left = 14;
    // Offset of the second column. With left at 14 the first edit starts at 14 + 64 = 78, the
    // second label at 14 + 200 = 214 and the second edit at 278.
    const int half = 200;
    rows.AddLabel("OverscanLeftLabel", "Lewy", left, 60);
    rows.AddNumberEdit("OverscanLeftEdit", ADefaults.Geometry.OverscanLeft, 0, ScreenDialogMaxOverscan, left + 64,
                       MarginEditWidth + 18);
    rows.AddLabel("OverscanTopLabel", "Gora", left + half, 60);
    rows.AddNumberEdit("OverscanTopEdit", ADefaults.Geometry.OverscanTop, 0, ScreenDialogMaxOverscan, left + half + 64,
                       MarginEditWidth + 18);
    rows.NextRow();
    rows.AddLabel("OverscanRightLabel", "Prawy", left, 60);
    rows.AddNumberEdit("OverscanRightEdit", ADefaults.Geometry.OverscanRight, 0, ScreenDialogMaxOverscan, left + 64,
                       MarginEditWidth + 18);
    rows.AddLabel("OverscanBottomLabel", "Dol", left + half, 60);
    rows.AddNumberEdit("OverscanBottomEdit", ADefaults.Geometry.OverscanBottom, 0, ScreenDialogMaxOverscan,
                       left + half + 64, MarginEditWidth + 18);
    rows.NextRow();
    rows.Finish(AProperties ? "Zastosuj" : "Utworz");
    return rows.Release();
}

bool ExecuteNewScreenDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults, TNewScreenOptions& AResult,
                            const TDialogAcceptCheck<TNewScreenOptions>& ACheck)
{
    return ExecuteScreenOptionsDialog(AOwner, ADefaults, false, AResult, ACheck);
}

// Shares the conversion and the checks with the new screen dialog, so a rule changed there applies
// to both.
bool ExecuteScreenPropertiesDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults, TNewScreenOptions& AResult,
                                   const TDialogAcceptCheck<TNewScreenOptions>& ACheck)
{
    return ExecuteScreenOptionsDialog(AOwner, ADefaults, true, AResult, ACheck);
}

} // namespace orvik
