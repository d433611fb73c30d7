/*
 * Builds and runs the small fixed-size forms for a new tile, a tile from a selection, a new map,
 * and the resizing of a tile or map. Each form comes as a pair: a Create function lays out named
 * controls on a common row grid, and a Show function finds them by those names. The Show side
 * reads the controls into local options, applies the matching validator and then the caller's
 * check, and copies the result out only on acceptance. Both resize forms share one builder and one
 * runner, and differ in name, caption, size limit and validator.
 */
#include "workspaces/ui/TileMapCreateDialog.h"

#include "platform/AppText.h"
#include "platform/TextFiles.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/TextFields.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "workspaces/ui/DialogRows.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvik {

namespace tile_map_create_dialog_cpp {

// The pixel grid of the forms. Rows start every 36 pixels from 14, so rows 0, 1 and 2 have their
// tops at 14, 50 and 86. Inputs span 118 to 338, leaving 18 of the 356 pixels free at the right.
constexpr int ClientWidth = 356;
constexpr int FirstRowTop = 14;
constexpr int RowSpacing = 36;
constexpr int LabelLeft = 14;
constexpr int InputLeft = 118;
constexpr int InputWidth = 220;

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

int RowTop(int ARow) { return FirstRowTop + ARow * RowSpacing; }

// AClientHeight does not follow from the rows added, so a builder that gains a row must pass a
// larger one. The callers pass the top of the button row plus 44: row 3 starts at 122 and gives
// 166, row 4 starts at 158 and gives 202.
std::unique_ptr<QDialog> CreateDialogForm(QWidget* AOwner, const char* AName, const std::string& ACaption,
                                          int AClientHeight)
{
    // The form has a Qt parent as well as a unique_ptr. Deleting it through the pointer also takes
    // it out of AOwner's children, so AOwner does not delete it a second time.
    auto form = std::make_unique<QDialog>(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    form->setObjectName(QString::fromLatin1(AName));
    form->setWindowTitle(Qs(ACaption));
    form->setFixedSize(ClientWidth, AClientHeight);
    ApplyRetroPanelStyle(form.get());
    return form;
}

void AddDialogLabel(QDialog* AForm, const char* AName, const std::string& AText, int ARow)
{
    auto* label = OwnNamed(AForm, new QLabel(Qs(AText), AForm), AName);
    // Three pixels down and 18 high centres the label on the 24-pixel input beside it. The width
    // comes to 118 - 14 - 4 = 100, which keeps a gap of 4 before the input.
    label->setGeometry(LabelLeft, RowTop(ARow) + 3, InputLeft - LabelLeft - 4, 18);
    ApplyRetroControlStyle(label);
}

QLineEdit* AddDialogEdit(QDialog* AForm, const char* AName, const std::string& AText, int ARow)
{
    auto* edit = OwnNamed(AForm, NewTextField(Qs(AText), AForm), AName);
    edit->setGeometry(InputLeft, RowTop(ARow), InputWidth, 24);
    ApplyRetroControlStyle(edit);
    return edit;
}

// A digits-only edit with its up-down ("...Stepper"), which steps within 1..ALimit.
QLineEdit* AddDialogNumberEdit(QDialog* AForm, const char* AName, int AValue, int ALimit, int ARow)
{
    // The edit is made at full width and then narrowed to 202, so it ends at 320. The arrows take
    // 322 to 338, which keeps the right edge in line with the plain inputs of other rows.
    auto* edit = AddDialogEdit(AForm, AName, std::to_string(AValue), ARow);
    edit->resize(InputWidth - 18, edit->height());
    // The pattern accepts an empty text and numbers above ALimit, so the range still has to be
    // judged when the dialog is accepted.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    auto* stepper = Own(AForm, new TUpDownArrows(AForm));
    stepper->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Stepper"));
    stepper->setGeometry(InputLeft + InputWidth - 16, RowTop(ARow), 16, 24);
    stepper->LayoutButtons();
    // The step is added before clamping, so one click also brings a typed value back into range:
    // with a limit of 64, a typed 90 and a step of -1 give 89, which becomes 64. ALimit must be at
    // least 1, since std::clamp needs ordered bounds. The captured edit is a child of the same
    // form as the arrows.
    stepper->OnClick = [edit, ALimit](int ADelta) {
        const int value = std::clamp(ReadDialogNumber(edit->text().toStdString()) + ADelta, 1, ALimit);
        edit->setText(QString::number(value));
    };
    return edit;
}

QComboBox* AddDialogCombo(QDialog* AForm, const char* AName, const std::vector<std::string>& AItems, int AIndex,
                          int ARow)
{
    auto* combo = OwnNamed(AForm, new QComboBox(AForm), AName);
    combo->setGeometry(InputLeft, RowTop(ARow), InputWidth, 24);
    for (const std::string& item : AItems) combo->addItem(Qs(item));
    // Set after the items are in, because Qt selects the first item added to an empty combo by
    // itself. An AIndex of -1 leaves nothing chosen.
    combo->setCurrentIndex(AIndex);
    ApplyRetroControlStyle(combo);
    return combo;
}

// The order must match the values of TTileResizeAnchor: the resize form casts the anchor to an
// item index, and its runner casts the index back. Reordering the texts alone would silently
// change which anchor is applied.
std::vector<std::string> AnchorItems()
{
    return {AppText("dialog.anchor.top_left", "Lewy gorny rog"), AppText("dialog.anchor.center", "Srodek"),
            AppText("dialog.anchor.bottom_right", "Prawy dolny rog")};
}

// Null when no child has both this name and this type. The callers use the result unchecked, so
// the names and control types in each Create function must stay in step with its Show function.
template <typename T>
T* Control(QDialog* AForm, const char* AName)
{
    return AForm->findChild<T*>(QString::fromLatin1(AName));
}

// ALimit bounds only the stepping arrows here; the validator given to ShowResizeGridDialog judges
// what was typed.
std::unique_ptr<QDialog> CreateResizeGridDialog(QWidget* AOwner, const char* AName, const std::string& ACaption,
                                                int ALimit, const TResizeGridOptions& ACurrent)
{
    std::unique_ptr<QDialog> form = CreateDialogForm(AOwner, AName, ACaption, 202);
    AddDialogLabel(form.get(), "WidthLabel", AppText("dialog.common.width", "Szerokosc:"), 0);
    AddDialogNumberEdit(form.get(), "WidthEdit", ACurrent.WidthChars, ALimit, 0);
    AddDialogLabel(form.get(), "HeightLabel", AppText("dialog.common.height", "Wysokosc:"), 1);
    AddDialogNumberEdit(form.get(), "HeightEdit", ACurrent.HeightChars, ALimit, 1);
    AddDialogLabel(form.get(), "AnchorLabel", AppText("dialog.common.anchor", "Kotwica:"), 2);
    AddDialogCombo(form.get(), "AnchorCombo", AnchorItems(), static_cast<int>(ACurrent.Anchor), 2);
    auto* warning = Own(form.get(), new QLabel(Qs(AppText("dialog.resize.warning",
                                                          "Zmniejszenie rozmiaru moze usunac zawartosc.")),
                                               form.get()));
    warning->setObjectName(QStringLiteral("ResizeWarningLabel"));
    // The warning takes the place of row 3, from 124 to 142, across the full width between the
    // margins. That is why the buttons go to row 4 although only three rows hold inputs.
    warning->setGeometry(LabelLeft, 124, ClientWidth - 2 * LabelLeft, 18);
    ApplyRetroControlStyle(warning);
    AddDialogOkCancel(form.get(), AppText("dialog.button.apply", "Zastosuj"), ClientWidth, RowTop(4));
    ApplyAppFontToForm(form.get());
    return form;
}

// Takes over the form and keeps it alive until the return, so the raw pointer used inside the
// check stays valid for the whole run. AValidate is a plain function pointer, which lets tile and
// map resizing share this code.
bool ShowResizeGridDialog(std::unique_ptr<QDialog> AForm, bool (*AValidate)(const TResizeGridOptions&, std::string&),
                          const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions,
                          const TDialogAcceptCheck<TResizeGridOptions>& ACheck)
{
    QDialog* form = AForm.get();
    TResizeGridOptions options = ACurrent;
    const bool accepted = RunValidatedDialog(form, [&](std::string& AError) {
        options.WidthChars = ReadDialogNumber(Control<QLineEdit>(form, "WidthEdit")->text().toStdString());
        options.HeightChars = ReadDialogNumber(Control<QLineEdit>(form, "HeightEdit")->text().toStdString());
        // No item chosen reads as an anchor outside the three, which the check refuses.
        options.Anchor = static_cast<TTileResizeAnchor>(Control<QComboBox>(form, "AnchorCombo")->currentIndex());
        // AValidate runs while the arguments are evaluated, so its verdict and any message in
        // AError are there before AcceptedByCheck starts.
        return AcceptedByCheck(AValidate(options, AError), options, ACheck, AError);
    });
    if (accepted) AOptions = options;
    return accepted;
}

} // namespace tile_map_create_dialog_cpp

using namespace tile_map_create_dialog_cpp;

std::unique_ptr<QDialog> CreateNewTileDialog(QWidget* AOwner, const TNewTileOptions& ADefaults)
{
    std::unique_ptr<QDialog> form = CreateDialogForm(AOwner, "NewTileDialog", "Nowy tile", 166);
    AddDialogLabel(form.get(), "NameLabel", "Nazwa:", 0);
    AddDialogEdit(form.get(), "NameEdit", ADefaults.Name, 0);
    AddDialogLabel(form.get(), "WidthLabel", "Szerokosc:", 1);
    AddDialogNumberEdit(form.get(), "WidthEdit", ADefaults.WidthChars, TileSizeLimitChars, 1);
    AddDialogLabel(form.get(), "HeightLabel", "Wysokosc:", 2);
    AddDialogNumberEdit(form.get(), "HeightEdit", ADefaults.HeightChars, TileSizeLimitChars, 2);
    AddDialogOkCancel(form.get(), "Utworz", ClientWidth, RowTop(3));
    ApplyAppFontToForm(form.get());
    return form;
}

bool ShowNewTileDialog(QWidget* AOwner, const TNewTileOptions& ADefaults, TNewTileOptions& AOptions,
                       const TDialogAcceptCheck<TNewTileOptions>& ACheck)
{
    std::unique_ptr<QDialog> form = CreateNewTileDialog(AOwner, ADefaults);
    TNewTileOptions options;
    const bool accepted = RunValidatedDialog(form.get(), [&](std::string& AError) {
        // The braces fill TNewTileOptions by position, so the three reads must follow the order of
        // its fields: name, width, height.
        options = {EditText(Control<QLineEdit>(form.get(), "NameEdit")),
                   ReadDialogNumber(Control<QLineEdit>(form.get(), "WidthEdit")->text().toStdString()),
                   ReadDialogNumber(Control<QLineEdit>(form.get(), "HeightEdit")->text().toStdString())};
        return AcceptedByCheck(ValidateNewTileOptions(options, AError), options, ACheck, AError);
    });
    if (accepted) AOptions = options;
    return accepted;
}

std::unique_ptr<QDialog> CreateTileFromSelectionDialog(QWidget* AOwner, const TTileSetNameArray& ANames,
                                                       const TTileFromSelectionOptions& ADefaults)
{
    std::unique_ptr<QDialog> form = CreateDialogForm(
        AOwner, "TileFromSelectionDialog", AppText("dialog.tile.from_selection.title", "Tile z zaznaczenia"), 130);
    AddDialogLabel(form.get(), "TileSetLabel", AppText("dialog.tile.from_selection.tileset", "Tileset:"), 0);
    const int count = static_cast<int>(ANames.size());
    // A remembered index may no longer fit the list: with three sets, 5 becomes 2 and -4 becomes
    // 0. The empty list is handled apart, as clamping to 0..-1 would break the rule of std::clamp
    // that the lower bound is not above the upper.
    QComboBox* sets = AddDialogCombo(form.get(), "TileSetCombo", ANames,
                                     count > 0 ? std::clamp(ADefaults.TileSetIndex, 0, count - 1) : -1, 0);
    // The items are the project's names, not texts of the program.
    ExcludeFromLocalization(sets);
    AddDialogLabel(form.get(), "NameLabel", AppText("dialog.common.name", "Nazwa:"), 1);
    AddDialogEdit(form.get(), "NameEdit", ADefaults.Name, 1);
    AddDialogOkCancel(form.get(), AppText("dialog.button.create", "Utworz"), ClientWidth, RowTop(2));
    ApplyAppFontToForm(form.get());
    return form;
}

bool ShowTileFromSelectionDialog(QWidget* AOwner, const TTileSetNameArray& ANames,
                                 const TTileFromSelectionOptions& ADefaults, TTileFromSelectionOptions& AOptions,
                                 const TDialogAcceptCheck<TTileFromSelectionOptions>& ACheck)
{
    // Without a tileset there is nothing to choose, so the call ends as a cancel does, with no
    // form built and AOptions untouched.
    if (ANames.empty()) return false;
    std::unique_ptr<QDialog> form = CreateTileFromSelectionDialog(AOwner, ANames, ADefaults);
    TTileFromSelectionOptions options;
    const bool accepted = RunValidatedDialog(form.get(), [&](std::string& AError) {
        // Filled by position too: the name comes first although the tileset combo is the upper row
        // of the form.
        options = {EditText(Control<QLineEdit>(form.get(), "NameEdit")),
                   Control<QComboBox>(form.get(), "TileSetCombo")->currentIndex()};
        // The number of names goes along so that the chosen index can be judged against the list;
        // the index is -1 when nothing is chosen.
        return AcceptedByCheck(ValidateTileFromSelection(options, static_cast<int>(ANames.size()), AError), options,
                               ACheck, AError);
    });
    if (accepted) AOptions = options;
    return accepted;
}

std::unique_ptr<QDialog> CreateNewMapDialog(QWidget* AOwner, const TNewMapOptions& ADefaults)
{
    std::unique_ptr<QDialog> form =
        CreateDialogForm(AOwner, "NewMapDialog", AppText("dialog.map.new.title", "Nowy ekran lub mapa"), 202);
    AddDialogLabel(form.get(), "NameLabel", AppText("dialog.common.name", "Nazwa:"), 0);
    AddDialogEdit(form.get(), "NameEdit", ADefaults.Name, 0);
    AddDialogLabel(form.get(), "KindLabel", AppText("dialog.common.type", "Typ:"), 1);
    // The kind is cast straight to an item index, so the Atari screen must stay at 0 and the map
    // at 1 to agree with both the enum and the reading in ShowNewMapDialog.
    AddDialogCombo(form.get(), "KindCombo", {AppText("noun.atari_screen", "Ekran Atari"), AppText("noun.map", "Mapa")},
                   static_cast<int>(ADefaults.Kind), 1);
    AddDialogLabel(form.get(), "WidthLabel", AppText("dialog.common.width", "Szerokosc:"), 2);
    AddDialogNumberEdit(form.get(), "WidthEdit", ADefaults.WidthChars, MapSizeLimitChars, 2);
    AddDialogLabel(form.get(), "HeightLabel", AppText("dialog.common.height", "Wysokosc:"), 3);
    AddDialogNumberEdit(form.get(), "HeightEdit", ADefaults.HeightChars, MapSizeLimitChars, 3);
    AddDialogOkCancel(form.get(), AppText("dialog.button.create", "Utworz"), ClientWidth, RowTop(4));
    ApplyAppFontToForm(form.get());
    return form;
}

bool ShowNewMapDialog(QWidget* AOwner, const TNewMapOptions& ADefaults, TNewMapOptions& AOptions,
                      const TDialogAcceptCheck<TNewMapOptions>& ACheck)
{
    std::unique_ptr<QDialog> form = CreateNewMapDialog(AOwner, ADefaults);
    // Starts from the type's own defaults, not from ADefaults, which reach the result only through
    // the controls. A field added to TNewMapOptions therefore needs a control or a copy here to
    // carry its default over.
    TNewMapOptions options;
    const bool accepted = RunValidatedDialog(form.get(), [&](std::string& AError) {
        options.Name = EditText(Control<QLineEdit>(form.get(), "NameEdit"));
        // Only index 1 means a map. Every other index, including -1 for no choice, reads as an
        // Atari screen, so a third kind would need its own case here.
        options.Kind = Control<QComboBox>(form.get(), "KindCombo")->currentIndex() == 1
                           ? TCharacterMapKind::cmkMap
                           : TCharacterMapKind::cmkAtariScreen;
        options.WidthChars = ReadDialogNumber(Control<QLineEdit>(form.get(), "WidthEdit")->text().toStdString());
        options.HeightChars = ReadDialogNumber(Control<QLineEdit>(form.get(), "HeightEdit")->text().toStdString());
        return AcceptedByCheck(ValidateNewMapOptions(options, AError), options, ACheck, AError);
    });
    if (accepted) AOptions = options;
    return accepted;
}

std::unique_ptr<QDialog> CreateResizeTileDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent)
{
    return CreateResizeGridDialog(AOwner, "ResizeTileDialog", "Zmien rozmiar tile'a", TileSizeLimitChars, ACurrent);
}

std::unique_ptr<QDialog> CreateResizeMapDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent)
{
    return CreateResizeGridDialog(AOwner, "ResizeMapDialog",
                                  AppText("dialog.map.resize.title", "Zmien rozmiar ekranu/mapy"), MapSizeLimitChars,
                                  ACurrent);
}

bool ShowResizeTileDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions,
                          const TDialogAcceptCheck<TResizeGridOptions>& ACheck)
{
    // ACurrent is used twice, to fill the controls and as the starting value of the options read
    // back. The builder and the validator must be of the same kind, since the tile limit is built
    // into the form's arrows.
    return ShowResizeGridDialog(CreateResizeTileDialog(AOwner, ACurrent), &ValidateTileResize, ACurrent, AOptions,
                                ACheck);
}

bool ShowResizeMapDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions,
                         const TDialogAcceptCheck<TResizeGridOptions>& ACheck)
{
    // Same path as for tiles, but with the map's form and validator, so the arrows step up to
    // MapSizeLimitChars instead.
    return ShowResizeGridDialog(CreateResizeMapDialog(AOwner, ACurrent), &ValidateMapResize, ACurrent, AOptions,
                                ACheck);
}

} // namespace orvik
