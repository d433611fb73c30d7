/*
 * Carries values both ways between the controls of the player/missile window and the bound
 * document. Loading raises the updating flag and copies the document into the controls; a user
 * edit passes the flag and document test, is announced, written to the document and announced
 * again. Edits of a single object also make it the active one. The controls must be assigned
 * before the first UpdateData, since only the form and the status line are tested for null.
 */
#include "dli_pmg/ui/PmgDialogController.h"

#include "dli_pmg/PmgWindowEditing.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "model/AtariPalette.h"
#include "model/PmgGraphics.h"
#include "platform/AppText.h"
#include "shell/ui/PalettePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace orvik {

namespace pmg_dialog_controller_cpp {

using dli_ui::Qs;

// The picker call needs a reference, so a missing palette is replaced by one default-constructed
// palette, made on first use and shared by later calls.
const TAtariPalette& PmgPaletteOrGrey(const TAtariPalette* APalette)
{
    static const TAtariPalette grey;
    return APalette != nullptr ? *APalette : grey;
}

// A radio of an exclusive group can only be unchecked with its group's exclusivity off.
void SetPmgRadioChecked(QRadioButton* ARadio, bool AChecked)
{
    if (ARadio->isChecked() == AChecked) return;
    ARadio->setAutoExclusive(false);
    ARadio->setChecked(AChecked);
    ARadio->setAutoExclusive(true);
}

// Resets the flag also when a refresh fails.
class TPmgUpdatingScope {
public:
    // Keeps the previous value instead of assuming false, so the end of a nested scope leaves the
    // flag raised for the outer one.
    explicit TPmgUpdatingScope(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TPmgUpdatingScope() { FFlag = FOld; }
    TPmgUpdatingScope(const TPmgUpdatingScope&) = delete;
    TPmgUpdatingScope& operator=(const TPmgUpdatingScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// A player's code is the low two bits of its size byte, so a stored 7 reads as 3; a missile's code
// comes from the document's own accessor.
std::uint8_t PmgObjectWidthCode(const TPmgDocument& APmg, int ATag)
{
    const int index = PmgObjectIndexOfTag(ATag);
    return PmgIsPlayerTag(ATag) ? static_cast<std::uint8_t>(APmg.PlayerSize()[static_cast<std::size_t>(index)] & 3)
                                : APmg.MissileSizeCode(index);
}

// The tag selects the array and PmgObjectIndexOfTag the entry in it, so players and missiles can
// share one set of handlers.
std::uint8_t PmgObjectHPos(const TPmgDocument& APmg, int ATag)
{
    const auto index = static_cast<std::size_t>(PmgObjectIndexOfTag(ATag));
    return PmgIsPlayerTag(ATag) ? APmg.PlayerHPos()[index] : APmg.MissileHPos()[index];
}

// Returns a reference into one of the two arrays, so the caller can assign through it. Visibility
// and lock flags share the array type, and this serves both.
bool& PmgObjectFlag(TPmgObjectVisibility& APlayers, TPmgObjectVisibility& AMissiles, int ATag)
{
    const auto index = static_cast<std::size_t>(PmgObjectIndexOfTag(ATag));
    return PmgIsPlayerTag(ATag) ? APlayers[index] : AMissiles[index];
}

} // namespace pmg_dialog_controller_cpp

using namespace pmg_dialog_controller_cpp;

// Neither pointer is owned, so both must stay valid while bound. With a null document the texts
// are still set and the memory line is cleared, but the other controls keep their last values and
// the handlers do nothing.
void TPmgDialogController::UpdateData(const TAtariPalette* APalette, TPmgDocument* APmg)
{
    Palette = APalette;
    Pmg = APmg;
    ApplyTexts();
    RefreshControls();
}

void TPmgDialogController::ApplyTexts()
{
    // Refilling the controls may emit their change signals; the raised flag keeps the handlers
    // from taking those as edits.
    const TPmgUpdatingScope updating(FUpdating);
    if (Form != nullptr) Form->setWindowTitle(Qs(AppText("pmg.window.title", "PMG")));
    EnabledCheck->setText(Qs(AppText("pmg.enabled", "PMG wlaczone")));
    CanvasEditCheck->setText(Qs(AppText("pmg.canvas_edit", "Edycja na plotnie")));
    ResolutionLabel->setText(Qs(AppText("pmg.resolution", "Rozdzielczosc")));
    {
        // Clearing drops the current index to -1 and the first added item moves it to 0; blocking
        // the signals hides these steps from listeners.
        const QSignalBlocker blocker(ResolutionCombo);
        const int index = ResolutionCombo->currentIndex();
        ResolutionCombo->clear();
        // The order matters: RefreshControls and ResolutionChanged take index 0 as double-line and
        // 1 as single-line.
        ResolutionCombo->addItem(Qs(AppText("pmg.resolution.double_line", "double-line")));
        ResolutionCombo->addItem(Qs(AppText("pmg.resolution.single_line", "single-line")));
        // Puts the earlier choice back after the rebuild. A combo that was empty gives -1, which
        // stays -1, so nothing is selected until a document is loaded.
        ResolutionCombo->setCurrentIndex(std::clamp(index, -1, 1));
    }
    ObjectPageControl->setTabText(0, Qs(AppText("pmg.players", "Playery")));
    ObjectPageControl->setTabText(1, Qs(AppText("pmg.missiles", "Missiles")));
    for (int tag = 0; tag < PmgObjectTagCount; ++tag) {
        const auto t = static_cast<std::size_t>(tag);
        ObjectRadios[t]->setText(Qs((PmgIsPlayerTag(tag) ? "P" : "M") + std::to_string(PmgObjectIndexOfTag(tag))));
        VisibleChecks[t]->setText(Qs(AppText("pmg.visible.short", "Wid.")));
        VisibleChecks[t]->setToolTip(Qs(AppText(
            "pmg.visible.hint", "Widocznosc: w eksporcie ASM wylaczone obiekty dostaja HPOS=0.")));
        LockedChecks[t]->setText(Qs(AppText("pmg.locked.short", "Blok.")));
        LockedChecks[t]->setToolTip(Qs(AppText(
            "pmg.locked.hint", "Blokada edycji: chroni obiekt przed przypadkowym rysowaniem w edytorze.")));
        ObjectSettings[t]->ApplyTexts();
    }
    PriorityLabel->setText(Qs(AppText("pmg.priority", "Priorytet")));
    PriorityControl->ApplyTexts();
    TestRangeLabel->setText(Qs(AppText("pmg.test_range", "Zakres testowy")));
    LineLabel->setText(Qs(AppText("pmg.line", "Linia")));
    HeightLabel->setText(Qs(AppText("pmg.height.short", "Wys.")));
    FillButton->setText(Qs(AppText("pmg.fill", "Wypelnij")));
    ClearButton->setText(Qs(AppText("pmg.clear", "Wyczysc")));
    CloseButton->setText(Qs(AppText("pmg.close", "Zamknij")));
    // Needed here too, because RefreshControls returns before its own call when no document is
    // bound and the line would keep old text.
    RefreshMemorySummary();
}

void TPmgDialogController::RefreshControls()
{
    // A refresh asked for while the flag is raised is dropped, so signals from the controls being
    // loaded cannot start a second one.
    if (FUpdating || Pmg == nullptr) return;
    const TPmgUpdatingScope updating(FUpdating);
    const TPmgDocument& pmg = *Pmg;
    EnabledCheck->setChecked(pmg.Enabled());
    CanvasEditCheck->setChecked(pmg.CanvasEditEnabled());
    ResolutionCombo->setCurrentIndex(pmg.Resolution() == TPmgResolution::pmrSingleLine ? 1 : 0);
    PriorityControl->SetPriority(pmg.Priority());
    const int active = PmgActiveObjectTag(pmg);
    ObjectPageControl->setCurrentIndex(PmgIsPlayerTag(active) ? 0 : 1);
    for (int tag = 0; tag < PmgObjectTagCount; ++tag) {
        const auto t = static_cast<std::size_t>(tag);
        const auto index = static_cast<std::size_t>(PmgObjectIndexOfTag(tag));
        // Going through every tag clears the other seven radios as well, whether or not they share
        // a group with the active one.
        SetPmgRadioChecked(ObjectRadios[t], tag == active);
        TPmgObjectSettingsControl* settings = ObjectSettings[t];
        settings->SetPalette(Palette);
        // A missile has no colour of its own here: it shows the colour of the player with the same
        // index.
        settings->SetColorCode(pmg.PlayerColors()[index]);
        settings->SetHPos(PmgObjectHPos(pmg, tag));
        settings->SetWidthCode(PmgObjectWidthCode(pmg, tag));
        const bool player = PmgIsPlayerTag(tag);
        VisibleChecks[t]->setChecked(player ? pmg.PlayerVisible()[index] : pmg.MissileVisible()[index]);
        LockedChecks[t]->setChecked(player ? pmg.PlayerLocked()[index] : pmg.MissileLocked()[index]);
    }
    RefreshMemorySummary();
}

void TPmgDialogController::RefreshMemorySummary()
{
    if (InfoStatusBar == nullptr) return;
    InfoStatusBar->SetLine(Pmg != nullptr ? Qs(PmgMemorySummaryText(*Pmg)) : QString());
}

// Called before the document is written, so the listener still sees the old values. The test is
// needed because calling an empty std::function throws.
void TPmgDialogController::NotifyBeforeChange()
{
    if (OnBeforeChange) OnBeforeChange();
}

// Position and width changes pass true for APreviewOnly; the other edits pass false.
void TPmgDialogController::NotifyChanged(bool APreviewOnly)
{
    if (OnChanged) OnChanged(APreviewOnly);
}

// Uses Pmg without a test, so callers must have checked it first.
void TPmgDialogController::SetActiveObject(int ATag) { SetPmgActiveObjectTag(*Pmg, ATag); }

// ---- handlers ----

void TPmgDialogController::EnabledChanged()
{
    // The guard comes before the announcement, so a value set by the program does not even reach
    // OnBeforeChange.
    if (FUpdating || Pmg == nullptr) return;
    NotifyBeforeChange();
    Pmg->SetEnabled(EnabledCheck->isChecked());
    NotifyChanged(false);
}

void TPmgDialogController::CanvasEditChanged()
{
    if (FUpdating || Pmg == nullptr) return;
    NotifyBeforeChange();
    Pmg->SetCanvasEditEnabled(CanvasEditCheck->isChecked());
    NotifyChanged(false);
}

void TPmgDialogController::ResolutionChanged()
{
    if (FUpdating || Pmg == nullptr) return;
    NotifyBeforeChange();
    // Any index other than 1, including -1 for no selection, is stored as double-line.
    Pmg->SetResolution(ResolutionCombo->currentIndex() == 1 ? TPmgResolution::pmrSingleLine
                                                            : TPmgResolution::pmrDoubleLine);
    RefreshMemorySummary();
    NotifyChanged(false);
}

void TPmgDialogController::ObjectSelected(int ATag)
{
    if (FUpdating || Pmg == nullptr) return;
    // When a selection switches one radio off and another on, only the one switched on counts.
    if (!ObjectRadios[static_cast<std::size_t>(ATag)]->isChecked()) return;
    // Choosing the object that is already active changes nothing and is not announced.
    if (PmgActiveObjectTag(*Pmg) == ATag) return;
    NotifyBeforeChange();
    SetActiveObject(ATag);
    RefreshControls();
    NotifyChanged(false);
}

void TPmgDialogController::PickColorClick(int ATag)
{
    if (FUpdating || Pmg == nullptr) return;
    // The index depends on the tag alone, so it still holds if another document is bound while the
    // picker is open.
    const auto index = static_cast<std::size_t>(PmgObjectIndexOfTag(ATag));
    const int code = PickAtariColor(Form, PmgPaletteOrGrey(Palette), Pmg->PlayerColors()[index]);
    // The picker ran a modal loop: the document may have been swapped meanwhile.
    if (code < 0 || Pmg == nullptr) return;
    NotifyBeforeChange();
    SetActiveObject(ATag);
    Pmg->PlayerColors()[index] = static_cast<std::uint8_t>(code);
    // The colour entry is shared by a player and its missile, so a full refresh is needed to
    // recolour both settings controls.
    RefreshControls();
    NotifyChanged(false);
}

void TPmgDialogController::ObjectHPosChanged(int ATag)
{
    if (FUpdating || Pmg == nullptr) return;
    const auto index = static_cast<std::size_t>(PmgObjectIndexOfTag(ATag));
    const std::uint8_t value = ObjectSettings[static_cast<std::size_t>(ATag)]->HPos();
    // An unchanged position is skipped only for the active object; for another one the edit goes
    // on, because it also makes that object active.
    if (PmgActiveObjectTag(*Pmg) == ATag && PmgObjectHPos(*Pmg, ATag) == value) return;
    NotifyBeforeChange();
    SetActiveObject(ATag);
    (PmgIsPlayerTag(ATag) ? Pmg->PlayerHPos() : Pmg->MissileHPos())[index] = value;
    {
        // Makes a handler run by the radio's signal return at once. The rest is not reloaded, as
        // the settings control already shows the new position.
        const TPmgUpdatingScope updating(FUpdating);
        SetPmgRadioChecked(ObjectRadios[static_cast<std::size_t>(ATag)], true);
    }
    NotifyChanged(true);
}

void TPmgDialogController::ObjectWidthChanged(int ATag)
{
    if (FUpdating || Pmg == nullptr) return;
    const int index = PmgObjectIndexOfTag(ATag);
    const std::uint8_t code = ObjectSettings[static_cast<std::size_t>(ATag)]->WidthCode();
    NotifyBeforeChange();
    SetActiveObject(ATag);
    // A player's size entry is replaced by the code as a whole, while a missile's code is set
    // through the document by index.
    if (PmgIsPlayerTag(ATag))
        Pmg->PlayerSize()[static_cast<std::size_t>(index)] = code;
    else
        Pmg->SetMissileSizeCode(index, code);
    {
        const TPmgUpdatingScope updating(FUpdating);
        SetPmgRadioChecked(ObjectRadios[static_cast<std::size_t>(ATag)], true);
    }
    NotifyChanged(true);
}

void TPmgDialogController::PriorityControlChanged()
{
    if (FUpdating || Pmg == nullptr) return;
    NotifyBeforeChange();
    Pmg->SetPriority(PriorityControl->Priority());
    NotifyChanged(false);
}

void TPmgDialogController::VisibleChanged(int ATag)
{
    if (FUpdating || Pmg == nullptr) return;
    NotifyBeforeChange();
    SetActiveObject(ATag);
    PmgObjectFlag(Pmg->PlayerVisible(), Pmg->MissileVisible(), ATag) =
        VisibleChecks[static_cast<std::size_t>(ATag)]->isChecked();
    // The edited object may not have been the active one, so the page and the radios have to
    // follow.
    RefreshControls();
    NotifyChanged(false);
}

void TPmgDialogController::LockedChanged(int ATag)
{
    if (FUpdating || Pmg == nullptr) return;
    NotifyBeforeChange();
    SetActiveObject(ATag);
    // Takes the same path as VisibleChanged, only with the lock arrays.
    PmgObjectFlag(Pmg->PlayerLocked(), Pmg->MissileLocked(), ATag) =
        LockedChecks[static_cast<std::size_t>(ATag)]->isChecked();
    RefreshControls();
    NotifyChanged(false);
}

void TPmgDialogController::FillObjectClick() { ApplyTestRange(true); }

void TPmgDialogController::ClearObjectClick() { ApplyTestRange(false); }

void TPmgDialogController::ApplyTestRange(bool AFill)
{
    if (FUpdating || Pmg == nullptr) return;
    // The typed texts go in unparsed; the line range is worked out from them and the document.
    const TPmgLineRange range =
        PmgTestLineRange(*Pmg, TopEdit->text().toStdString(), HeightEdit->text().toStdString());
    // An empty range ends here, before the announcement, so a click that affects no lines is not
    // reported as a change.
    if (range.Empty()) return;
    NotifyBeforeChange();
    ApplyPmgTestRange(*Pmg, range, AFill);
    RefreshControls();
    NotifyChanged(false);
}

} // namespace orvik
