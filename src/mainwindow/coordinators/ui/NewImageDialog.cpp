/*
 * Builds the form for a new picture at fixed coordinates, runs it modally and turns its entries
 * into one set of options. The factory fills the controls from the initial options and gives them
 * to an events object, a child of the form, which answers the user's choices. Mode and preset
 * together decide the width: the preset gives bytes per line, the mode gives pixels per byte.
 * After OK the run function finds the controls again by object name, checks what they hold and
 * writes the caller's result as its last step.
 */
#include "mainwindow/coordinators/ui/NewImageDialog.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace orvik::new_image_dialog_cpp {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

} // namespace
} // namespace orvik::new_image_dialog_cpp

namespace orvik {

using new_image_dialog_cpp::ToQString;

// Stores bare pointers and connects nothing; the factory makes the connections. The pointers stay
// good because the controls and this object are children of the same form.
TNewImageDialogEvents::TNewImageDialogEvents(QComboBox* modeCombo, QComboBox* presetCombo,
                                             TDimensionSpinEdit* widthEdit, TDimensionSpinEdit* heightEdit,
                                             QCheckBox* proportionalCheck, QCheckBox* tileCheck,
                                             TDimensionSpinEdit* tileWidthEdit, TDimensionSpinEdit* tileHeightEdit)
    : FModeCombo(modeCombo), FPresetCombo(presetCombo), FWidthEdit(widthEdit), FHeightEdit(heightEdit),
      FProportionalCheck(proportionalCheck), FTileCheck(tileCheck), FTileWidthEdit(tileWidthEdit),
      FTileHeightEdit(tileHeightEdit)
{
}

// Serves the preset combo and the proportional check box alike: both change what the preset works
// out, and the sender is not read.
void TNewImageDialogEvents::ResolutionPresetChanged(QObject*)
{
    ApplyResolutionPreset();
}

void TNewImageDialogEvents::ModeChanged(QObject*)
{
    // The edits get the new mode's pixels per byte before the preset writes a size, so the width
    // is set in the new mode's unit.
    ApplyModeToControls();
    ApplyResolutionPreset();
}

// ApplyModeToControls calls this too, with a null sender, so the sender must stay unread.
void TNewImageDialogEvents::ToggleTileControls(QObject*)
{
    const bool on = FTileCheck->isChecked();
    FTileWidthEdit->setEnabled(on);
    FTileHeightEdit->setEnabled(on);
}

void TNewImageDialogEvents::ApplyModeToControls()
{
    const TAtariGraphicsMode mode = GraphicsModeOfCombo(FModeCombo);
    const std::int32_t pixelsPerByte = DimensionPixelsPerByte(mode);
    // Bytes run along a line, so the two width edits take the factor and the two height edits do
    // not.
    FWidthEdit->SetPixelsPerByte(pixelsPerByte);
    FTileWidthEdit->SetPixelsPerByte(pixelsPerByte);
    // Greying the box keeps its check mark. ApplyResolutionPreset goes on reading the mark,
    // whatever the mode.
    FProportionalCheck->setEnabled(ModeHasWidePixels(mode));
    ToggleTileControls(nullptr);
}

void TNewImageDialogEvents::ApplyResolutionPreset()
{
    const std::int32_t bytes = PresetBytesPerLine(FPresetCombo->currentIndex());
    // Zero bytes means the entry sets no size, so what the edits hold stays as it is.
    if (bytes == 0) return;
    const TAtariGraphicsMode mode = GraphicsModeOfCombo(FModeCombo);
    // The same preset gives another pixel width in another mode: 40 bytes make 160 pixels at 4
    // pixels per byte and 320 at 8.
    FWidthEdit->SetValuePixels(bytes * DimensionPixelsPerByte(mode));
    FHeightEdit->SetValuePixels(DefaultPresetHeight(mode, FProportionalCheck->isChecked()));
}

void FillGraphicsModeCombo(QComboBox* combo, TAtariGraphicsMode selected)
{
    // Clearing and refilling move the current index. The blocker keeps those moves from reaching
    // connected handlers as if the choice had changed.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int index = 0; index < SelectableGraphicsModeCount(); ++index) {
        TAtariGraphicsMode mode{};
        // GraphicsModeOfCombo later uses the combo's position as the list index, so the items must
        // stand in list order without gaps.
        if (GraphicsModeFromListIndex(index, mode)) combo->addItem(ToQString(GraphicsModeText(mode)));
    }
    combo->setCurrentIndex(GraphicsModeListIndex(selected));
}

void FillResolutionPresetCombo(QComboBox* combo)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    // The item's position is the preset number that PresetBytesPerLine takes, so the items must
    // not be sorted or filtered.
    for (int index = 0; index < ResolutionPresetCount; ++index) combo->addItem(ToQString(ResolutionPresetText(index)));
    combo->setCurrentIndex(0);
}

TAtariGraphicsMode GraphicsModeOfCombo(const QComboBox* combo)
{
    TAtariGraphicsMode mode{};
    // A null combo, which is what findChild returns for an unknown name, gives the default mode
    // just as an unmatched position does.
    if (combo == nullptr || !GraphicsModeFromListIndex(combo->currentIndex(), mode)) return DefaultGraphicsMode();
    return mode;
}

std::int32_t ReadNewImageDimension(const TDimensionSpinEdit* edit, const std::string& fieldName)
{
    // The edit is followed without a null test; the field name is there for the message of the
    // exception.
    return CheckNewImageDimension(edit->GetValuePixels(), fieldName);
}

} // namespace orvik

namespace orvik::new_image_dialog_cpp {
namespace {

// Pixel geometry shared by the helpers below. Controls run from 110 to 332 (110 + 222), which
// leaves the same 14 on the right of the 346 wide form as the labels have on the left.
constexpr int LabelLeft = 14;
constexpr int ControlLeft = 110;
constexpr int ControlWidth = 222;
constexpr int RowHeight = 23;

QLabel* NewLabel(QDialog* form, const char* name, const std::string& text, int top)
{
    auto* label = Own(form, new QLabel(ToQString(text), form));
    label->setObjectName(QString::fromLatin1(name));
    // The width comes to 110 - 14 - 6 = 90, so a label ends 6 pixels short of its control. The 3
    // pixels down bring its text level with the taller control.
    label->setGeometry(LabelLeft, top + 3, ControlLeft - LabelLeft - 6, 18);
    ApplyRetroControlStyle(label);
    return label;
}

TDimensionSpinEdit* NewDimensionEdit(QDialog* form, const char* name, std::int32_t pixels, int top)
{
    auto* edit = Own(form, new TDimensionSpinEdit(form));
    // ShowNewImageDialog looks the edit up by this name, so a renamed edit must be renamed there
    // too.
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(ControlLeft, top, 160, RowHeight);
    // A text that is no number reads as 0 and is refused on OK instead of becoming one pixel.
    edit->SetMinimumPixels(0);
    edit->SetValuePixels(pixels);
    ApplyRetroControlStyle(edit);
    return edit;
}

QComboBox* NewCombo(QDialog* form, const char* name, int top)
{
    auto* combo = Own(form, new QComboBox(form));
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(ControlLeft, top, ControlWidth, RowHeight);
    combo->setEditable(false);
    ApplyRetroControlStyle(combo);
    return combo;
}

QCheckBox* NewCheck(QDialog* form, const char* name, const std::string& text, bool checked, int top)
{
    auto* check = Own(form, new QCheckBox(ToQString(text), form));
    check->setObjectName(QString::fromLatin1(name));
    // The check box carries its own text and spans both columns: 14 + 318 ends at 332, like the
    // combos.
    check->setGeometry(LabelLeft, top, 318, RowHeight);
    check->setChecked(checked);
    ApplyRetroControlStyle(check);
    return check;
}

QPushButton* NewButton(QDialog* form, const char* name, const std::string& text, int left, TModalResult result)
{
    auto* button = Own(form, new QPushButton(ToQString(text), form));
    button->setObjectName(QString::fromLatin1(name));
    // The caller gives the left edge alone. OK at 146 ends at 236, 6 pixels before Cancel at 242,
    // and Cancel ends at 332.
    button->setGeometry(left, 280, 90, 28);
    // The form is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    GuardedConnect(button, &QPushButton::clicked, form, [form, result] { SetFormModalResult(*form, result); });
    ApplyRetroControlStyle(button);
    return button;
}

} // namespace
} // namespace orvik::new_image_dialog_cpp

namespace orvik {

std::unique_ptr<QDialog> CreateNewImageDialog(QWidget* owner, const TNewImageOptions& initial)
{
    using namespace new_image_dialog_cpp;
    // The form has a Qt parent and is also held by the unique_ptr. Deleting it through the pointer
    // takes it off the owner's child list, so the owner must outlive the pointer.
    auto form = std::make_unique<QDialog>(owner, Qt::Tool);
    form->setWindowTitle(ToQString(AppText("ui.form_nowy_obraz.form.caption", "Nowy obraz")));
    // The controls stand at set coordinates and no layout moves them, so the size is fixed. The
    // buttons end at 308 of 324.
    form->setFixedSize(346, 324);
    ApplyRetroPanelStyle(form.get());
    QDialog* f = form.get();

    NewLabel(f, "WidthLabel", AppText("ui.form_nowy_obraz.widthlabel.caption", "Szer:"), 14);
    auto* widthEdit = NewDimensionEdit(f, "WidthEdit", initial.Width, 14);
    NewLabel(f, "HeightLabel", AppText("ui.form_nowy_obraz.heightlabel.caption", "Wys:"), 46);
    auto* heightEdit = NewDimensionEdit(f, "HeightEdit", initial.Height, 46);
    NewLabel(f, "ModeLabel", AppText("ui.form_nowy_obraz.modelabel.caption", "Tryb:"), 78);
    auto* modeCombo = NewCombo(f, "ModeCombo", 78);
    FillGraphicsModeCombo(modeCombo, initial.GraphicsMode);
    // The model's mode names, shown as the main window shows them.
    ExcludeFromLocalization(modeCombo);
    NewLabel(f, "PresetLabel", AppText("ui.form_nowy_obraz.presetlabel.caption", "Preset:"), 110);
    auto* presetCombo = NewCombo(f, "PresetCombo", 110);
    FillResolutionPresetCombo(presetCombo);
    auto* proportionalCheck =
        NewCheck(f, "ProportionalCheck", AppText("ui.form_nowy_obraz.proportionalcheck.caption", "Pixel proporcjonalny"),
                 initial.ProportionalPixels, 144);
    proportionalCheck->setToolTip(ToQString(AppText("ui.form_nowy_obraz.proportionalcheck.hint",
                                            "Kwadratowy piksel; presety zmniejszaja wysokosc dla trybow 2x i 4x")));
    auto* tileCheck = NewCheck(f, "TileCheck", AppText("ui.form_nowy_obraz.tilecheck.caption", "Wlacz kafelki"),
                               initial.TileGridVisible, 172);
    NewLabel(f, "TileWidthLabel", AppText("ui.form_nowy_obraz.tilewidthlabel.caption", "Kafel X:"), 204);
    auto* tileWidthEdit = NewDimensionEdit(f, "TileWidthEdit", initial.TileWidth, 204);
    NewLabel(f, "TileHeightLabel", AppText("ui.form_nowy_obraz.tileheightlabel.caption", "Kafel Y:"), 236);
    auto* tileHeightEdit = NewDimensionEdit(f, "TileHeightEdit", initial.TileHeight, 236);

    auto* ok = NewButton(f, "OkButton", AppText("ui.form_nowy_obraz.okbutton.caption", "OK"), 146, mrOk);
    ok->setDefault(true);
    auto* cancel =
        NewButton(f, "CancelButton", AppText("ui.form_nowy_obraz.cancelbutton.caption", "Anuluj"), 242, mrCancel);
    // In a QDialog a focused auto-default button becomes the default one. With this off, OK stays
    // the default while Cancel has the focus.
    cancel->setAutoDefault(false);

    auto* events = new TNewImageDialogEvents(modeCombo, presetCombo, widthEdit, heightEdit, proportionalCheck,
                                             tileCheck, tileWidthEdit, tileHeightEdit);
    // The form deletes the events object, and no other owner is needed. It is also the context of
    // the connections below, which end with it.
    events->setParent(f);
    // Only the user's choices: the program's own settings of these controls change nothing.
    GuardedConnect(modeCombo, &QComboBox::activated, events, [events, modeCombo] { events->ModeChanged(modeCombo); });
    GuardedConnect(presetCombo, &QComboBox::activated, events,
                     [events, presetCombo] { events->ResolutionPresetChanged(presetCombo); });
    GuardedConnect(proportionalCheck, &QCheckBox::clicked, events,
                     [events, proportionalCheck] { events->ResolutionPresetChanged(proportionalCheck); });
    GuardedConnect(tileCheck, &QCheckBox::clicked, events, [events, tileCheck] { events->ToggleTileControls(tileCheck); });
    // The preset waits for the user; the size given stays.
    events->ApplyModeToControls();

    ApplyAppFontToForm(f);
    widthEdit->setFocus();
    return form;
}

bool ShowNewImageDialog(QWidget* owner, const TNewImageOptions& initial, TNewImageOptions& result)
{
    const std::unique_ptr<QDialog> form = CreateNewImageDialog(owner, initial);
    // Any answer but OK leaves the caller's result untouched. The closed form still lives until
    // this function returns, so its controls can be read below.
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // Both lookups are used without a null test, so the names must match those given in
    // CreateNewImageDialog.
    const auto edit = [&form](const char* name) { return form->findChild<TDimensionSpinEdit*>(QString::fromLatin1(name)); };
    const auto check = [&form](const char* name) { return form->findChild<QCheckBox*>(QString::fromLatin1(name)); };

    TNewImageOptions options;
    // The first field that fails throws and ends the reading, so with several bad entries the
    // message names the first in this order: width, height, tile width, tile height.
    options.Width = ReadNewImageDimension(edit("WidthEdit"), AppText("new_image.field.width", "Szerokosc"));
    options.Height = ReadNewImageDimension(edit("HeightEdit"), AppText("new_image.field.height", "Wysokosc"));
    options.GraphicsMode = GraphicsModeOfCombo(form->findChild<QComboBox*>(QStringLiteral("ModeCombo")));
    // Kept also while the box is greyed out.
    options.ProportionalPixels = check("ProportionalCheck")->isChecked();
    options.TileGridVisible = check("TileCheck")->isChecked();
    // Checked also with the tile grid off: the values are kept for when it is turned on.
    options.TileWidth = ReadNewImageDimension(edit("TileWidthEdit"), AppText("new_image.field.tile_width", "Szerokosc kafelka"));
    options.TileHeight =
        ReadNewImageDimension(edit("TileHeightEdit"), AppText("new_image.field.tile_height", "Wysokosc kafelka"));
    // Looks at the options as a whole, so it runs once they are all filled in.
    CheckNewImageCharacterGeometry(options);
    // Assigned after the last check, so an exception from any of them leaves the caller's options
    // as they were.
    result = options;
    return true;
}

} // namespace orvik
