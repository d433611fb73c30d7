/*
 * Shows the GTIA colour registers one per row and lets the user change their colours. The window
 * works on its own copy: a row's button runs the colour picker, writes the chosen code into that
 * copy and redraws that row. Rows keep no pointers to their controls; building gives the controls
 * names ending in the register number, and refreshing finds them by those names. The modal call
 * builds the window, runs it and reads the copy back only after OK.
 */
#include "dli_pmg/ui/GtiaRegistersDialog.h"

#include "dli_pmg/GtiaRegisterRows.h"
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "model/AtariPalette.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/RetroControls.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>

namespace orvik {

namespace gtia_registers_dialog_cpp {
namespace {

using dli_ui::Qs;

// The dialog and its working copy; the rows find their controls by name.
class TGtiaRegistersDialog final : public QDialog {
public:
    // The palette is kept as a pointer and must outlive the dialog; the registers are copied, so
    // edits stay inside until they are read out.
    TGtiaRegistersDialog(QWidget* AOwner, const TAtariPalette* APalette, const TAtariColorRegisters& ARegisters)
        : QDialog(AOwner, Qt::Dialog), Palette(APalette), Registers(ARegisters)
    {
    }

    // The names must match those given in CreateGtiaRegistersDialog: register 3 uses
    // RegisterColor3, RegisterHex3 and RegisterDec3. A control that is not found is skipped
    // silently.
    void RefreshRegisterRow(int ARegister)
    {
        const std::string r = std::to_string(ARegister);
        const auto reg = static_cast<TAtariColorRegister>(ARegister);
        const TGtiaRegisterRow row = GtiaRegisterRow(reg, Registers[reg]);
        // Without a palette the swatch is left alone, while the hex and decimal texts still follow
        // the value.
        if (auto* swatch = findChild<TColorSwatch*>(Qs("RegisterColor" + r)); swatch != nullptr && Palette != nullptr)
            swatch->SetColor(Palette->Color(Registers[reg]));
        if (auto* hex = findChild<QLabel*>(Qs("RegisterHex" + r))) hex->setText(Qs(row.Hex));
        if (auto* dec = findChild<QLabel*>(Qs("RegisterDec" + r))) dec->setText(Qs(row.Dec));
    }

    void RefreshAllRows()
    {
        for (int r = 0; r < static_cast<int>(AtariColorRegisterCount); ++r) RefreshRegisterRow(r);
    }

    void PickRegisterClick(int ARegister)
    {
        if (Palette == nullptr) return;
        const auto reg = static_cast<TAtariColorRegister>(ARegister);
        const int code = PickAtariColor(this, *Palette, Registers[reg]);
        // Tested before the cast, since -1 would turn into 255 as a std::uint8_t and be stored as
        // a colour.
        if (code < 0) return;
        Registers[reg] = static_cast<std::uint8_t>(code);
        RefreshRegisterRow(ARegister);
    }

    const TAtariPalette* Palette;
    TAtariColorRegisters Registers;
};

// Returns the control with its own type so that the caller can go on setting it up. Places are
// plain form coordinates with no layout, which works because the form has a fixed size.
template <typename T>
T* GtiaPlace(QDialog* AForm, T* AControl, const std::string& AName, const QRect& APlace)
{
    Own(AForm, AControl);
    AControl->setObjectName(Qs(AName));
    AControl->setGeometry(APlace);
    return AControl;
}

// Register names, addresses and values are data, not texts to translate.
QLabel* GtiaDataLabel(QDialog* AForm, const std::string& AName, const QRect& APlace, const std::string& AText = {})
{
    auto* label = GtiaPlace(AForm, new QLabel(Qs(AText), AForm), AName, APlace);
    ExcludeFromLocalization(label);
    ApplyRetroControlStyle(label);
    return label;
}

QLabel* GtiaTextLabel(QDialog* AForm, const char* AName, const QRect& APlace, const char* AText)
{
    auto* label = GtiaPlace(AForm, new QLabel(QString::fromUtf8(AText), AForm), AName, APlace);
    ApplyRetroControlStyle(label);
    return label;
}

} // namespace
} // namespace gtia_registers_dialog_cpp

using namespace gtia_registers_dialog_cpp;

QDialog* CreateGtiaRegistersDialog(QWidget* AOwner, const TAtariPalette* APalette,
                                   const TAtariColorRegisters& ARegisters)
{
    // Held by a unique_ptr while it is built, so an exception on the way destroys the dialog;
    // release() at the end passes it to the caller.
    auto form = std::make_unique<TGtiaRegistersDialog>(AOwner, APalette, ARegisters);
    QDialog* f = form.get();
    f->setObjectName(QStringLiteral("GtiaRegistersDialog"));
    f->setWindowTitle(QStringLiteral("Rejestry GTIA"));
    f->setFixedSize(430, 420);
    ApplyRetroPanelStyle(f);

    GtiaTextLabel(f, "GtiaTitleLabel", {12, 12, 390, 18}, "Sprzetowe rejestry kolorow GTIA");
    GtiaTextLabel(f, "GtiaRegisterHeadLabel", {12, 44, 76, 18}, "Rejestr");
    GtiaTextLabel(f, "GtiaAddressHeadLabel", {92, 44, 60, 18}, "Adres");
    GtiaTextLabel(f, "GtiaHexHeadLabel", {156, 44, 56, 18}, "Hex");
    GtiaTextLabel(f, "GtiaDecHeadLabel", {216, 44, 46, 18}, "Dec");
    for (int r = 0; r < static_cast<int>(AtariColorRegisterCount); ++r) {
        const std::string n = std::to_string(r);
        // Register 8 gets y = 74 + 34 * 8 = 346; its button spans 341 to 367 and so stays above OK
        // and Anuluj at 382.
        const int y = 74 + 34 * r;
        // The value 0 is only a filler: this row supplies the name and address, and RefreshAllRows
        // writes the real values later.
        const TGtiaRegisterRow row = GtiaRegisterRow(static_cast<TAtariColorRegister>(r), 0);
        GtiaDataLabel(f, "RegisterName" + n, {12, y, 70, 18}, row.Name);
        GtiaDataLabel(f, "RegisterAddress" + n, {92, y, 52, 18}, row.Address);
        GtiaDataLabel(f, "RegisterHex" + n, {156, y, 46, 18});
        GtiaDataLabel(f, "RegisterDec" + n, {216, y, 36, 18});
        GtiaPlace(f, new TColorSwatch(f), "RegisterColor" + n, {266, 70 + 34 * r, 32, 24});
        auto* pick = GtiaPlace(f, new QPushButton(QStringLiteral("Wybierz"), f), "RegisterPickButton" + n,
                           {314, 69 + 34 * r, 92, 26});
        SetComponentTag(pick, r);
        // Push buttons in a QDialog are auto-default, so a focused one would take Enter; switching
        // that off leaves Enter to OK.
        pick->setAutoDefault(false);
        ApplyRetroControlStyle(pick);
        GuardedConnect(pick, &QPushButton::clicked, f,
                         [dialog = form.get(), r] { dialog->PickRegisterClick(r); });
    }
    auto* ok = GtiaPlace(f, new QPushButton(QStringLiteral("OK"), f), "GtiaOkButton", {244, 382, 76, 26});
    ok->setDefault(true);
    ApplyRetroControlStyle(ok);
    GuardedConnect(ok, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrOk); });
    auto* cancel = GtiaPlace(f, new QPushButton(QStringLiteral("Anuluj"), f), "GtiaCancelButton", {330, 382, 76, 26});
    cancel->setAutoDefault(false);
    ApplyRetroControlStyle(cancel);
    GuardedConnect(cancel, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrCancel); });
    ApplyAppFontToForm(f);
    // Must follow the loop, because it looks up the controls created there.
    form->RefreshAllRows();
    return form.release();
}

TAtariColorRegisters GtiaRegistersDialogValues(const QDialog* ADialog)
{
    // Null or another kind of dialog fails the cast and yields a value-initialised register set
    // instead of an error.
    const auto* dialog = dynamic_cast<const TGtiaRegistersDialog*>(ADialog);
    return dialog != nullptr ? dialog->Registers : TAtariColorRegisters{};
}

bool ShowGtiaRegistersDialog(QWidget* AOwner, const TAtariPalette* APalette, TAtariColorRegisters& ARegisters)
{
    std::unique_ptr<QDialog> form(CreateGtiaRegistersDialog(AOwner, APalette, ARegisters));
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    ARegisters = GtiaRegistersDialogValues(form.get());
    return true;
}

} // namespace orvik
