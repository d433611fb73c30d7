/*
 * Builds and runs a modal box that offers three ways of pasting cells as radio buttons, each with
 * a wrapped explanation under it. One table supplies the modes, texts and object names; the
 * creating function makes the controls in table order, applies the font and only then places them,
 * since the height of each explanation depends on the font. The showing function runs that form
 * and reads the choice back by looking the radios up by object name. The names in the table and in
 * the read-back therefore have to stay the same.
 */
#include "workspaces/ui/CharacterPasteDialog.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/AppFont.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <utility>
#include <vector>

namespace orvik {

namespace character_paste_dialog_cpp {

constexpr int FormWidth = 440;
constexpr int Margin = 12;
constexpr int InfoIndent = 32;

struct TModeChoice {
    TCharacterCellPasteMode Mode;
    const char* RadioName;
    const char* LabelName;
    const char* Key;
    const char* Text;
    const char* InfoKey;
    const char* InfoText;
};

// The order here is the order on the form. A mode added here also needs its own branch in
// ShowCharacterPasteDialog, where the last branch takes whatever the earlier ones did not match.
const TModeChoice Choices[] = {
    {TCharacterCellPasteMode::ccpmCellsOnly, "CharacterPasteCellsOnlyRadio", "CharacterPasteCellsOnlyInfoLabel",
     "character_paste.cells_only", "Wklej tylko znaki", "character_paste.cells_only_info",
     "Wkleja indeksy znakow i 7. bit. Definicje charsetow oraz CHBASE wierszy docelowych pozostaja bez zmian."},
    {TCharacterCellPasteMode::ccpmSourceCharacterSets, "CharacterPasteSourceCharsetsRadio",
     "CharacterPasteSourceCharsetsInfoLabel", "character_paste.source_charsets",
     "Wklej znaki i definicje charsetow ze zrodla", "character_paste.source_charsets_info",
     "Kopiuje uzywane charsety zrodlowe i przypisuje je wierszom docelowym. Moze zmienic wyglad znakow poza "
     "wklejanym fragmentem tego samego wiersza."},
    {TCharacterCellPasteMode::ccpmTargetCharacterSets, "CharacterPasteTargetCharsetsRadio",
     "CharacterPasteTargetCharsetsInfoLabel", "character_paste.target_charsets",
     "Wklej znaki i definicje do charsetow celu", "character_paste.target_charsets_info",
     "Zachowuje charset wiersza docelowego i dopasowuje do niego definicje znakow ze schowka."},
};

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// Every text comes from its own key, so the localiser leaves the controls alone.
template <typename T>
T* Place(QDialog& AForm, T* AControl, const char* AName)
{
    AControl->setObjectName(QString::fromLatin1(AName));
    Own(&AForm, AControl);
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

QPushButton* AddButton(QDialog& AForm, const char* AName, const QString& AText, TModalResult AResult, bool ADefault)
{
    auto* button = Place(AForm, new QPushButton(AText, &AForm), AName);
    // Both flags are set because a push button in a QDialog is auto-default from the start: a
    // focused Cancel would otherwise take Enter from the accept button.
    button->setDefault(ADefault);
    button->setAutoDefault(ADefault);
    // The handler keeps a pointer because capturing the reference by value would copy the QDialog,
    // which cannot be copied.
    QDialog* form = &AForm;
    GuardedConnect(button, &QPushButton::clicked, form, [form, AResult] { SetFormModalResult(*form, AResult); });
    return button;
}

} // namespace character_paste_dialog_cpp

using namespace character_paste_dialog_cpp;

std::unique_ptr<QDialog> CreateCharacterPasteDialog(QWidget* AOwner, TCharacterCellPasteMode ACurrent)
{
    auto form = std::make_unique<QDialog>(AOwner, Qt::Dialog);
    form->setObjectName(QStringLiteral("CharacterPasteDialog"));
    form->setWindowTitle(Qs(AppText("character_paste.title", "Wklejanie znakow")));
    ExcludeFromLocalization(form.get());
    ApplyRetroPanelStyle(form.get());
    form->setFont(QFont(Qs(AppFontName()), 9));

    std::vector<std::pair<QRadioButton*, QLabel*>> rows;
    for (const TModeChoice& choice : Choices) {
        auto* radio = Place(*form, new QRadioButton(Qs(AppText(choice.Key, choice.Text)), form.get()),
                            choice.RadioName);
        // The modes in the table differ, so at most one radio starts checked. The radios are
        // created under one parent, where Qt makes them exclusive, and a click moves the mark
        // without further code.
        radio->setChecked(choice.Mode == ACurrent);
        auto* info = Place(*form, new QLabel(Qs(AppText(choice.InfoKey, choice.InfoText)), form.get()),
                           choice.LabelName);
        info->setWordWrap(true);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        rows.emplace_back(radio, info);
    }
    auto* accept = AddButton(*form, "CharacterPasteAcceptButton", Qs(AppText("character_paste.accept", "Wklej")),
                             mrOk, true);
    auto* cancel = AddButton(*form, "CharacterPasteCancelButton", Qs(AppText("common.cancel", "Anuluj")), mrCancel,
                             false);
    ApplyAppFontToForm(form.get());

    // Laid out once the font is known, so a translated text that wraps to more lines still fits.
    int top = Margin;
    // 440 - 32 - 12 leaves 396 pixels for the explanations.
    const int infoWidth = FormWidth - InfoIndent - Margin;
    for (auto [radio, info] : rows) {
        radio->setGeometry(Margin, top, FormWidth - 2 * Margin, 22);
        // The height comes from wrapping the text at that width. With a label 30 high, a row that
        // starts at 12 puts the next one at 12 + 24 + 30 + 14 = 80.
        const int infoHeight = info->heightForWidth(infoWidth);
        info->setGeometry(InfoIndent, top + 24, infoWidth, infoHeight);
        top += 24 + infoHeight + 14;
    }
    const int right = FormWidth - Margin;
    // Both buttons are placed from the right edge at 428: accept covers 238 to 334 and cancel 340
    // to 428, with a gap of 6.
    accept->setGeometry(right - 190, top, 96, 26);
    cancel->setGeometry(right - 88, top, 88, 26);
    form->setFixedSize(FormWidth, top + 26 + Margin);
    return form;
}

bool ShowCharacterPasteDialog(QWidget* AOwner, TCharacterCellPasteMode ACurrent, TCharacterCellPasteMode& AMode)
{
    // Set before the form is shown, so every way out other than OK leaves the current mode.
    // ACurrent comes by value, so a caller may pass one variable for both arguments.
    AMode = ACurrent;
    auto form = CreateCharacterPasteDialog(AOwner, ACurrent);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // The radios still exist after the modal run because this function owns the form. The result
    // of findChild is used without a test, so each name asked for has to be one from Choices.
    const auto checked = [&form](const char* AName) { return form->findChild<QRadioButton*>(AName)->isChecked(); };
    if (checked("CharacterPasteCellsOnlyRadio"))
        AMode = TCharacterCellPasteMode::ccpmCellsOnly;
    else if (checked("CharacterPasteSourceCharsetsRadio"))
        AMode = TCharacterCellPasteMode::ccpmSourceCharacterSets;
    else
        AMode = TCharacterCellPasteMode::ccpmTargetCharacterSets;
    return true;
}

} // namespace orvik
