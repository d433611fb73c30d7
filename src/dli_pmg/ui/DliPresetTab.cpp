// The preset tab of the DLI controller: a temporary page where a chosen gradient or path preset is
// set up while a live preview of it shows on the canvas; Apply adds it as one change, Cancel drops
// it. The tab is removed only after the click of its own button has returned.
#include "dli_pmg/ui/DliColorDialogController.h"

#include "dli_pmg/DliAutomationEditing.h"
#include "dli_pmg/DliAutomationPresets.h"
#include "dli_pmg/ui/DliPageSupport.h"
#include "model/files/ProjectNames.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orvik {

// The tab's controls; none while the tab is closed.
struct TDliPresetControls {
    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* RegisterLabel = nullptr;
    QComboBox* RegisterCombo = nullptr;
    QLabel* StartLineLabel = nullptr;
    QLineEdit* StartLineEdit = nullptr;
    TUpDown* StartLineUpDown = nullptr;
    QLabel* EndLineLabel = nullptr;
    QLineEdit* EndLineEdit = nullptr;
    TUpDown* EndLineUpDown = nullptr;
    QLabel* StepLabel = nullptr;
    QLineEdit* StepEdit = nullptr;
    TUpDown* StepUpDown = nullptr;
    QLabel* BaseColorLabel = nullptr;
    QLineEdit* BaseColorEdit = nullptr;
    QLabel* DitherLabel = nullptr;
    QLineEdit* DitherEdit = nullptr;
    TUpDown* DitherUpDown = nullptr;
    QLabel* MinimumLabel = nullptr;
    QLineEdit* MinimumEdit = nullptr;
    TUpDown* MinimumUpDown = nullptr;
    QLabel* MaximumLabel = nullptr;
    QLineEdit* MaximumEdit = nullptr;
    TUpDown* MaximumUpDown = nullptr;
    QLabel* CyclesLabel = nullptr;
    QLineEdit* CyclesEdit = nullptr;
    TUpDown* CyclesUpDown = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;

};

// The controls sit in a base class so that DestroyTab can put all their pointers back to null with
// one assignment, while the preview and the preset choice stay as they are.
struct TDliPresetTab : TDliPresetControls {
    explicit TDliPresetTab(TDliColorDialogController& AOwner) : Owner(AOwner) {}

    TDliColorDialogController& Owner;
    // Turns null by itself when Qt deletes the page, for instance together with its parent tab
    // widget, so a test of Tab never meets a deleted page.
    QPointer<QWidget> Tab;
    // Hidden after Apply or Cancel until the timer destroys it.
    bool Hidden = false;
    bool IsGradient = true;
    // Read only together with IsGradient, as the same number means different presets: 4 switches
    // off the base colour of a gradient, while 2 and 3 switch on the cycles of a path.
    int PresetId = 0;
    // Points into PreviewCollection and must be reset whenever that is cleared. While it is set,
    // DestroyPresetTab keeps this object alive.
    TDliAutomation* Preview = nullptr;
    TDliAutomationCollection PreviewCollection;
    // Set while the tab is built or the colour field rewritten: no preview meanwhile.
    bool Updating = false;

    void Build(const std::string& ACaption);
    void DestroyTab(bool ALater);
    TDliPresetFieldTexts Fields() const;
    bool ReadGradient(TDliGradientPresetOptions& AOptions) const;
    bool ReadPath(TDliPathPresetOptions& AOptions) const;
    void FieldChanged(QObject* ASender);
    void Apply();
    // Hides the tab and lets the timer destroy it once the current click has returned.
    void HideAndScheduleDestroy();
    void ShowAutomationTab();
};

namespace dli_preset_tab_cpp {

using namespace dlipage;

std::string Text(const QLineEdit* AEdit) { return AEdit != nullptr ? AEdit->text().toStdString() : std::string(); }

} // namespace dli_preset_tab_cpp

// Needs Tab, IsGradient and PresetId set beforehand, and Updating on. Only the controls of the
// chosen kind are made; the others stay null, which the readers and the layout have to allow for.
// Positions are left to LayoutPresetTab.
void TDliPresetTab::Build(const std::string& ACaption)
{
    using namespace dli_preset_tab_cpp;
    QWidget* page = Tab;
    const int maxLine = Owner.MaxLine;
    // Makes one label, edit and up-down, and gives the start value to both the edit and the
    // up-down so that they begin with the same number. It captures by reference, so it must not be
    // kept after Build returns.
    const auto number = [&](const char* ALabelName, const char* AEditName, const char* AUpDownName,
                            const std::string& ALabel, int AValue, int AMin, int AMax, QLabel*& ALabelOut,
                            QLineEdit*& AEditOut, TUpDown*& AUpDownOut) {
        ALabelOut = MakeLabel(page, ALabelName, ALabel);
        AEditOut = MakeEdit(page, AEditName);
        AEditOut->setText(QString::number(AValue));
        AUpDownOut = MakeUpDown(page, AUpDownName, AEditOut, AMin, AMax);
        AUpDownOut->SetPosition(AValue);
    };
    NameLabel = MakeLabel(page, "DliPresetNameLabel", AppText("dli.preset.name", "Nazwa:"));
    NameEdit = MakeEdit(page, "DliPresetNameEdit");
    NameEdit->setText(dli_ui::Qs(ACaption));
    RegisterLabel = MakeLabel(page, "DliPresetRegisterLabel", AppText("dli.preset.register", "Rejestr:"));
    RegisterCombo = MakeCombo(page, "DliPresetRegisterCombo");
    // Items are added in the order of their numbers, so the combo index is itself the register
    // number, or the object number 0 to 7 for a path. Fields and FieldChanged pass the index on
    // without a lookup, so the order must not change.
    if (IsGradient) {
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            RegisterCombo->addItem(dli_ui::Qs(ColorRegisterName(static_cast<TAtariColorRegister>(r))));
        RegisterCombo->setCurrentIndex(static_cast<int>(TAtariColorRegister::acrCOLBK));
    } else {
        for (int object = 0; object < 8; ++object)
            RegisterCombo->addItem(dli_ui::Qs(DliPmgRegisterName(DliObjectHposRegister(object))));
        RegisterCombo->setCurrentIndex(0);
    }
    number("DliPresetStartLineLabel", "DliPresetStartLineEdit", "DliPresetStartLineEditStepper",
           AppText("dli.preset.start_line", "Linia poczatkowa:"), 0, 0, maxLine, StartLineLabel, StartLineEdit,
           StartLineUpDown);
    number("DliPresetEndLineLabel", "DliPresetEndLineEdit", "DliPresetEndLineEditStepper",
           AppText("dli.preset.end_line", "Linia koncowa:"), maxLine, 0, maxLine, EndLineLabel, EndLineEdit,
           EndLineUpDown);
    number("DliPresetStepLabel", "DliPresetStepEdit", "DliPresetStepEditStepper",
           AppText("dli.preset.step", "Krok linii:"), 1, 1, maxLine + 1, StepLabel, StepEdit, StepUpDown);
    if (IsGradient) {
        BaseColorLabel = MakeLabel(page, "DliPresetBaseColorLabel", AppText("dli.preset.base_color", "Kolor bazowy:"));
        BaseColorEdit = MakeEdit(page, "DliPresetBaseColorEdit");
        // Matches the register preselected above; later changes of the register refill this field
        // in FieldChanged.
        BaseColorEdit->setText(HexByte(Owner.BaseRegisters[TAtariColorRegister::acrCOLBK]));
        // The full palette preset walks every colour: it has no base colour.
        BaseColorEdit->setEnabled(PresetId != 4);
        number("DliPresetDitherLabel", "DliPresetDitherEdit", "DliPresetDitherEditStepper",
               AppText("dli.preset.dither", "Dithering (%):"), 0, 0, 100, DitherLabel, DitherEdit, DitherUpDown);
    } else {
        number("DliPresetMinimumLabel", "DliPresetMinimumEdit", "DliPresetMinimumEditStepper",
               AppText("dli.preset.hpos_min", "HPOS minimum:"), 32, 0, 255, MinimumLabel, MinimumEdit, MinimumUpDown);
        number("DliPresetMaximumLabel", "DliPresetMaximumEdit", "DliPresetMaximumEditStepper",
               AppText("dli.preset.hpos_max", "HPOS maksimum:"), 224, 0, 255, MaximumLabel, MaximumEdit,
               MaximumUpDown);
        // Preset 3 starts with 2 cycles and the others with 1. A disabled field still holds its
        // number, and Fields reads it like the rest.
        number("DliPresetCyclesLabel", "DliPresetCyclesEdit", "DliPresetCyclesEditStepper",
               AppText("dli.preset.cycles", "Liczba cykli:"), PresetId == 3 ? 2 : 1, 1, DliPathPresetMaxCycles,
               CyclesLabel, CyclesEdit, CyclesUpDown);
        // Only bounce and wave repeat.
        CyclesEdit->setEnabled(PresetId == 2 || PresetId == 3);
        CyclesUpDown->setEnabled(PresetId == 2 || PresetId == 3);
    }
    ApplyButton = Made(page, new QPushButton(dli_ui::Qs(AppText("common.apply", "Zastosuj")), page),
                       "DliPresetApplyButton");
    CancelButton = Made(page, new QPushButton(dli_ui::Qs(AppText("common.cancel", "Anuluj")), page),
                        "DliPresetCancelButton");
    // Inside a dialog Qt makes push buttons auto-default; without this, Enter in a field could
    // press Apply or Cancel.
    for (QPushButton* button : {ApplyButton, CancelButton}) button->setAutoDefault(false);

    // Connected after the start values are in, and skipping the edits that this kind of preset
    // does not have. The tab object is no QObject, so the controller serves as the context of the
    // connections.
    for (QLineEdit* edit : {NameEdit, StartLineEdit, EndLineEdit, StepEdit, BaseColorEdit, DitherEdit, MinimumEdit,
                            MaximumEdit, CyclesEdit})
        if (edit != nullptr)
            GuardedConnect(edit, &QLineEdit::textChanged, &Owner, [this, edit] { FieldChanged(edit); });
    GuardedConnect(RegisterCombo, &QComboBox::currentIndexChanged, &Owner,
                     [this] { FieldChanged(RegisterCombo); });
    GuardedConnect(ApplyButton, &QPushButton::clicked, &Owner, [this] { Apply(); });
    GuardedConnect(CancelButton, &QPushButton::clicked, &Owner, [this] { Owner.CancelPreset(); });
}

// Drops the page with its child controls. ALater is for a call from inside a click on the page,
// where an immediate delete would destroy the button that is still sending its signal.
void TDliPresetTab::DestroyTab(bool ALater)
{
    if (Tab != nullptr) {
        if (ALater) {
            Tab->deleteLater();
        } else {
            // Losing the current page is no page switch of the user's (and may happen while the
            // controller goes).
            const QSignalBlocker blocker(Owner.MainPageControl);
            delete Tab.data();
        }
    }
    // After deleteLater the page still exists for a while, so the pointer has to be cleared by
    // hand for the tab to count as gone.
    Tab = nullptr;
    // Assigns through the base class, so only the control pointers are reset; they would otherwise
    // point at controls deleted with the page.
    static_cast<TDliPresetControls&>(*this) = {};
}

// Collects the raw texts without judging them. A control that does not exist gives an empty text,
// or -1 for the register; ReadGradient and ReadPath leave the checking to the shared field
// readers.
TDliPresetFieldTexts TDliPresetTab::Fields() const
{
    using namespace dli_preset_tab_cpp;
    TDliPresetFieldTexts fields;
    fields.Name = Text(NameEdit);
    fields.RegisterIndex = RegisterCombo != nullptr ? RegisterCombo->currentIndex() : -1;
    fields.StartLine = Text(StartLineEdit);
    fields.EndLine = Text(EndLineEdit);
    fields.Step = Text(StepEdit);
    fields.BaseColor = Text(BaseColorEdit);
    fields.Dither = Text(DitherEdit);
    fields.Minimum = Text(MinimumEdit);
    fields.Maximum = Text(MaximumEdit);
    fields.Cycles = Text(CyclesEdit);
    return fields;
}

// False means that the tab is closed or the fields do not read as valid options; Apply then shows
// a message, while the preview simply stays as it is.
bool TDliPresetTab::ReadGradient(TDliGradientPresetOptions& AOptions) const
{
    return Tab != nullptr && ReadDliGradientPresetFields(Fields(), Owner.MaxLine, AOptions);
}

// Works like ReadGradient, but the field reader also gets the preset number.
bool TDliPresetTab::ReadPath(TDliPathPresetOptions& AOptions) const
{
    return Tab != nullptr && ReadDliPathPresetFields(Fields(), PresetId, Owner.MaxLine, AOptions);
}

void TDliPresetTab::FieldChanged(QObject* ASender)
{
    using namespace dli_preset_tab_cpp;
    if (Updating) return;
    const int index = RegisterCombo->currentIndex();
    // A newly chosen register brings its own base colour into the field, replacing what was typed
    // there. This is skipped for a path, for the preset whose colour field is disabled, and for a
    // combo without a selection (index -1).
    if (ASender == RegisterCombo && IsGradient && BaseColorEdit->isEnabled() && index >= 0 &&
        index < static_cast<int>(AtariColorRegisterCount)) {
        // setText emits textChanged at once and so enters this method again; the flag makes that
        // inner call return, and the preview is rebuilt once instead of twice.
        Updating = true;
        BaseColorEdit->setText(HexByte(Owner.BaseRegisters[static_cast<std::size_t>(index)]));
        Updating = false;
    }
    Owner.RebuildPresetPreview();
}

// Goes back to the page that matches the kind of preset. It runs before the preset page is hidden,
// so that the tab widget does not choose the next page itself.
void TDliPresetTab::ShowAutomationTab()
{
    QWidget* tab = IsGradient ? Owner.GradientTab : Owner.PathTab;
    if (Owner.MainPageControl != nullptr && tab != nullptr) Owner.MainPageControl->setCurrentWidget(tab);
}

void TDliPresetTab::HideAndScheduleDestroy()
{
    // From here on PresetTabOpen answers false and RebuildPresetPreview does nothing, although the
    // page and its controls still exist.
    Hidden = true;
    if (Owner.MainPageControl != nullptr && Tab != nullptr) {
        const int index = Owner.MainPageControl->indexOf(Tab);
        if (index >= 0) Owner.MainPageControl->setTabVisible(index, false);
    }
    // Apply and Cancel run inside the click of a button on the tab: it must outlive the click.
    if (Owner.PresetDestroyTimer != nullptr) {
        Owner.PresetDestroyTimer->start();
    } else {
        // Without a timer the page goes through deleteLater. DestroyPresetTab then finds no page,
        // and as Apply and CancelPreset have cleared the preview, it deletes this very object: no
        // member may be used after that call.
        DestroyTab(true);
        Owner.DestroyPresetTab();
    }
}

// Runs in two halves: everything that can refuse comes first and leaves the tab and the project's
// automations untouched, and only then is the preview dropped and the automation added.
void TDliPresetTab::Apply()
{
    if (Owner.Automations == nullptr) return;
    // Only the one that fits IsGradient is filled; the other keeps its defaults and is not used.
    TDliGradientPresetOptions gradient;
    TDliPathPresetOptions path;
    if (!(IsGradient ? ReadGradient(gradient) : ReadPath(path))) {
        AppMessageDlg(AppText("dli.preset.invalid", "Sprawdz nazwe, zakres linii i wartosci parametrow."),
                      TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // A name the project file cannot hold keeps the tab open with what was typed.
    std::string& name = IsGradient ? gradient.Name : path.Name;
    name = UniqueAutomationName(Owner.Automations, name);
    std::optional<std::string> refusal = ProjectNameRefusal(name);
    // Made apart and counted first: so does an automation the file could not hold.
    TDliAutomationCollection built;
    const TDliAutomation& made = IsGradient ? CreateGradientPresetAutomation(&built, PresetId, gradient)
                                            : CreatePathPresetAutomation(&built, PresetId, path);
    // The listener is optional, and it is asked only when the name has passed, so the user sees
    // one reason at a time.
    if (!refusal && Owner.Events().CheckAddAutomation)
        refusal = Owner.Events().CheckAddAutomation(made, AppText("dli.preset.tab", "Preset"));
    if (refusal) {
        AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // HideAndScheduleDestroy may delete this object, so the steps after it go through this local
    // reference and not through the member.
    TDliColorDialogController& owner = Owner;
    // The preview goes before the real automation comes, so the listener is not left with both. It
    // also clears Preview, without which DestroyPresetTab would keep the tab object.
    owner.ClearPresetPreview(true);
    // Has to come before AddCopy, while the automations are still in their old state;
    // NotifyChanged at the end reports the finished change.
    owner.BeforeChange();
    // The automation made above belongs to a local collection that ends with this method, so the
    // selection below must use the copy returned here.
    TDliAutomation& automation = owner.Automations->AddCopy(&made);
    ShowAutomationTab();
    HideAndScheduleDestroy();
    owner.SelectAutomation(&automation);
    owner.NotifyChanged();
}

// Opens the tab for one preset and replaces one that is still open or waiting to be destroyed, so
// there is at most one at a time.
void TDliColorDialogController::ShowPresetTab(bool AIsGradient, int APresetId, const std::string& ACaption)
{
    ClearPresetPreview(true);
    // Comes after the preview is cleared, so that the old tab object is freed too. It also stops a
    // pending timer, which could otherwise fire after the new page has been made.
    DestroyPresetTab();
    if (MainPageControl == nullptr) return;
    if (FPresetTab == nullptr) FPresetTab = new TDliPresetTab(*this);
    TDliPresetTab& preset = *FPresetTab;
    preset.IsGradient = AIsGradient;
    preset.PresetId = APresetId;
    preset.Hidden = false;
    // Stays on until the page is complete, so that no signal from a half-built page starts a
    // preview.
    preset.Updating = true;
    preset.Tab = new QWidget(MainPageControl);
    preset.Tab->setObjectName(QStringLiteral("DliAutomationPresetTab"));
    preset.Build(ACaption);
    MainPageControl->addTab(preset.Tab, dli_ui::Qs(AppText("dli.preset.tab", "Preset")));
    ExcludeFromLocalization(preset.Tab);
    MainPageControl->setCurrentWidget(preset.Tab);
    // Must be cleared before RebuildPresetPreview below, which returns at once while it is set.
    preset.Updating = false;
    if (OnLayoutChanged) OnLayoutChanged();
    RebuildPresetPreview();
}

// Does nothing when the tab is closed or already hidden, so a second call before the timer fires
// has no effect.
void TDliColorDialogController::CancelPreset()
{
    if (!PresetTabOpen()) return;
    ClearPresetPreview(true);
    FPresetTab->ShowAutomationTab();
    FPresetTab->HideAndScheduleDestroy();
}

// With ANotify the preview listener is told null, the sign to stop showing the preview. The
// automation it was given before has already been cleared by then, so it must drop that pointer
// without reading it.
void TDliColorDialogController::ClearPresetPreview(bool ANotify)
{
    if (FPresetTab != nullptr) {
        FPresetTab->Preview = nullptr;
        FPresetTab->PreviewCollection.Clear();
    }
    if (ANotify && FEvents.OnAutomationPreview) FEvents.OnAutomationPreview(nullptr);
}

// Removes the page at once, so it must not be reached from a click on the page while Tab is still
// set; HideAndScheduleDestroy is the way for that.
void TDliColorDialogController::DestroyPresetTab()
{
    if (PresetDestroyTimer != nullptr) PresetDestroyTimer->stop();
    if (FPresetTab == nullptr) return;
    FPresetTab->DestroyTab(false);
    // The preview outlives the tab only until it is cleared.
    if (FPresetTab->Preview == nullptr) {
        delete FPresetTab;
        FPresetTab = nullptr;
    }
}

// Reads the fields into options, makes a fresh automation from them and hands it to the listener.
// FieldChanged calls it after an edit and ShowPresetTab once at the start.
void TDliColorDialogController::RebuildPresetPreview()
{
    if (FPresetTab == nullptr || FPresetTab->Updating || FPresetTab->Tab == nullptr || FPresetTab->Hidden) return;
    TDliPresetTab& preset = *FPresetTab;
    TDliGradientPresetOptions gradient;
    TDliPathPresetOptions path;
    // Fields that read invalid keep the last good preview.
    if (!(preset.IsGradient ? preset.ReadGradient(gradient) : preset.ReadPath(path))) return;
    // Cleared only after the fields have read well, so the collection holds just the newest
    // preview and not one for every key typed.
    preset.PreviewCollection.Clear();
    preset.Preview = preset.IsGradient
                         ? &CreateGradientPresetAutomation(&preset.PreviewCollection, preset.PresetId, gradient)
                         : &CreatePathPresetAutomation(&preset.PreviewCollection, preset.PresetId, path);
    if (FEvents.OnAutomationPreview) FEvents.OnAutomationPreview(preset.Preview);
}

bool TDliColorDialogController::PresetTabOpen() const
{
    return FPresetTab != nullptr && FPresetTab->Tab != nullptr && !FPresetTab->Hidden;
}

// Places the controls for the given width and returns the height they need, or 0 when there is no
// page. A page that is only hidden is still laid out.
int TDliColorDialogController::LayoutPresetTab(int AInnerWidth)
{
    using namespace dli_preset_tab_cpp;
    if (FPresetTab == nullptr || FPresetTab->Tab == nullptr) return 0;
    TDliPresetTab& p = *FPresetTab;
    const int pageWidth = AInnerWidth + 8;
    struct TColumnField {
        QLabel* Label;
        QWidget* Field;
        TUpDown* UpDown;
    };
    if (pageWidth >= 600) {
        // Two columns of fields, each as far right as its longest label needs.
        const auto widest = [](std::initializer_list<QLabel*> ALabels) {
            int width = 0;
            for (QLabel* label : ALabels)
                if (label != nullptr) width = std::max(width, label->sizeHint().width());
            return width;
        };
        // The fields start at 140 or further right: a longest label of 130 gives 18 + 130 + 6 =
        // 154. The second column follows from that, so long labels on the left push it along as
        // well. Labels that were not made count as no width.
        const int first = std::max(140, 18 + widest({p.NameLabel, p.RegisterLabel, p.StartLineLabel, p.StepLabel,
                                                     p.BaseColorLabel, p.MinimumLabel, p.CyclesLabel}) + 6);
        const int second =
            std::max(426, first + 100 + 12 + widest({p.EndLineLabel, p.DitherLabel, p.MaximumLabel}) + 6);
        // Name and register are wider than the number fields but keep 12 free on the right: on a
        // page of 600 with the fields at 330 they get 258 instead of 270.
        const int nameWidth = std::min(270, pageWidth - first - 12);
        PlaceRow({{p.NameLabel, p.NameEdit, nullptr, first, nameWidth, true}}, 18, 18);
        PlaceRow({{p.RegisterLabel, p.RegisterCombo, nullptr, first, nameWidth, true}}, 18, 54);
        PlaceRow({{p.StartLineLabel, p.StartLineEdit, p.StartLineUpDown, first, 100, false},
                  {p.EndLineLabel, p.EndLineEdit, p.EndLineUpDown, second, 100, false}},
                 18, 94);
        PlaceRow({{p.StepLabel, p.StepEdit, p.StepUpDown, first, 100, false}}, 18, 130);
        if (p.BaseColorEdit != nullptr)
            PlaceRow({{p.BaseColorLabel, p.BaseColorEdit, nullptr, first, 100, false},
                      {p.DitherLabel, p.DitherEdit, p.DitherUpDown, second, 100, false}},
                     18, 172);
        // Shares the row at 172 with the colour fields above, which works because only one of the
        // two groups is ever made.
        if (p.MinimumEdit != nullptr) {
            PlaceRow({{p.MinimumLabel, p.MinimumEdit, p.MinimumUpDown, first, 100, false},
                      {p.MaximumLabel, p.MaximumEdit, p.MaximumUpDown, second, 100, false}},
                     18, 172);
            PlaceRow({{p.CyclesLabel, p.CyclesEdit, p.CyclesUpDown, first, 100, false}}, 18, 208);
        }
        // Both buttons keep to the right edge: on a page of 600 Apply covers 388 to 484 and Cancel
        // 492 to 588, which leaves a gap of 8 and a margin of 12.
        p.ApplyButton->setGeometry(pageWidth - 212, 260, 96, 28);
        p.CancelButton->setGeometry(pageWidth - 108, 260, 96, 28);
        return 300;
    }
    // One column: each label above its field.
    const int width = std::max(80, pageWidth - 24);
    int y = 12;
    const std::vector<TColumnField> rows = {
        {p.NameLabel, p.NameEdit, nullptr},           {p.RegisterLabel, p.RegisterCombo, nullptr},
        {p.StartLineLabel, p.StartLineEdit, p.StartLineUpDown}, {p.EndLineLabel, p.EndLineEdit, p.EndLineUpDown},
        {p.StepLabel, p.StepEdit, p.StepUpDown},      {p.BaseColorLabel, p.BaseColorEdit, nullptr},
        {p.DitherLabel, p.DitherEdit, p.DitherUpDown}, {p.MinimumLabel, p.MinimumEdit, p.MinimumUpDown},
        {p.MaximumLabel, p.MaximumEdit, p.MaximumUpDown}, {p.CyclesLabel, p.CyclesEdit, p.CyclesUpDown},
    };
    // Rows of the other kind have no label and are skipped without leaving a gap: a gradient fills
    // 7 rows and ends at 12 + 7 * 46 = 334, a path fills 8 and ends at 380.
    for (const TColumnField& row : rows) {
        if (row.Label == nullptr) continue;
        row.Label->setGeometry(12, y, width, 18);
        // Only rows built on a QLineEdit carry an up-down, which is what makes the cast valid; a
        // new row has to keep to that.
        if (row.UpDown != nullptr)
            PlaceNumber(static_cast<QLineEdit*>(row.Field), row.UpDown, 12, y + 18, width);
        else
            row.Field->setGeometry(12, y + 18, width, 24);
        y += 46;
    }
    const int buttonWidth = std::min(96, width);
    // Two buttons of 96 with their gap end at 12 + 96 + 8 + 96 = 212, which fits from a width of
    // 220; below that Cancel goes under Apply and the page grows by 31.
    if (pageWidth >= 220) {
        p.ApplyButton->setGeometry(12, y, buttonWidth, 25);
        p.CancelButton->setGeometry(12 + buttonWidth + 8, y, buttonWidth, 25);
        y += 31;
    } else {
        p.ApplyButton->setGeometry(12, y, buttonWidth, 25);
        p.CancelButton->setGeometry(12, y + 31, buttonWidth, 25);
        y += 62;
    }
    return y + 8;
}

} // namespace orvik
