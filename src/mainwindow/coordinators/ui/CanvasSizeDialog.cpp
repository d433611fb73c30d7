/*
 * Builds the canvas size dialog and turns what the user left in it into an answer.
 * CreateCanvasSizeDialog lays out two dimension edits, the crop box and the buttons at fixed
 * places; ShowCanvasSizeDialog runs that form modally and then reads it. The two share no
 * pointers: the controls are found again by object name, so a name changed in one function must
 * change in the other.
 */
#include "mainwindow/coordinators/ui/CanvasSizeDialog.h"

#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace orvik {

namespace canvas_size_dialog_cpp {

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// Adds one labelled row at ATop and hands back its edit. Label and edit belong to the form, and
// AName is the name under which the edit is looked up after the dialog closes.
TDimensionSpinEdit* AddDimension(QDialog* AForm, const char* AName, const std::string& ALabel, int ATop,
                                 std::int32_t APixels, TAtariGraphicsMode AMode)
{
    auto* label = Own(AForm, new QLabel(Qs(ALabel), AForm));
    label->setGeometry(12, ATop + 3, 44, 18);
    ExcludeFromLocalization(label);
    ApplyRetroControlStyle(label);
    auto* edit = Own(AForm, new TDimensionSpinEdit(AForm));
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setGeometry(58, ATop, 160, 24);
    // Zero lets a cleared or wrong entry through to the range check instead of becoming 1.
    edit->SetMinimumPixels(0);
    edit->SetPixelsPerByte(DimensionPixelsPerByte(AMode));
    edit->SetValuePixels(APixels);
    return edit;
}

} // namespace canvas_size_dialog_cpp

using namespace canvas_size_dialog_cpp;

QWidget* CreateCanvasSizeDialog(QWidget* AOwner, const TCanvasSizeRequest& ARequest)
{
    auto* form = new QDialog(AOwner, Qt::Tool);
    form->setWindowTitle(Qs(AppText("canvas_size.title", "Rozmiar plotna")));
    form->setFixedSize(230, 156);
    // Every text here has its own key.
    ExcludeFromLocalization(form);
    ApplyRetroPanelStyle(form);

    AddDimension(form, "CanvasWidthEdit", AppText("canvas_size.width", "Szer:"), 12, ARequest.Width, ARequest.Mode);
    AddDimension(form, "CanvasHeightEdit", AppText("canvas_size.height", "Wys:"), 44, ARequest.Height,
                 ARequest.Mode);

    // A request may carry the selection flag with an empty rectangle. Both sides must be above
    // zero before the crop is offered, otherwise the box is greyed and its text shows no size.
    const bool selection = ARequest.HasSelection && ARequest.SelectionWidth > 0 && ARequest.SelectionHeight > 0;
    auto* crop = Own(form, new QCheckBox(form));
    crop->setObjectName(QStringLiteral("CanvasCropCheck"));
    crop->setText(selection ? Qs(AppTextFmt("canvas_size.crop_selection", "Przytnij do zaznaczenia (%dx%d)",
                                            {ARequest.SelectionWidth, ARequest.SelectionHeight}))
                            : Qs(AppText("canvas_size.crop", "Przytnij do zaznaczenia")));
    crop->setToolTip(Qs(AppText("canvas_size.crop.hint",
                                "Ustawia rozmiar plotna na zaznaczony obszar i przycina obraz oraz maske")));
    crop->setGeometry(8, 80, 220, 20);
    crop->setEnabled(selection);
    ExcludeFromLocalization(crop);
    ApplyRetroControlStyle(crop);

    auto* ok = Own(form, new QPushButton(Qs(AppText("dialog.button.ok", "OK")), form));
    ok->setObjectName(QStringLiteral("CanvasSizeOkButton"));
    ok->setGeometry(64, 116, 74, 28);
    // Enter accepts the dialog. Cancel gives up its auto-default role below, so it does not take
    // Enter over from OK when it gets the focus.
    ok->setDefault(true);
    GuardedConnect(ok, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrOk); });
    ExcludeFromLocalization(ok);
    ApplyRetroControlStyle(ok);
    auto* cancel = Own(form, new QPushButton(Qs(AppText("common.cancel", "Anuluj")), form));
    cancel->setObjectName(QStringLiteral("CanvasSizeCancelButton"));
    cancel->setGeometry(144, 116, 74, 28);
    cancel->setAutoDefault(false);
    GuardedConnect(cancel, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrCancel); });
    ExcludeFromLocalization(cancel);
    ApplyRetroControlStyle(cancel);
    // Has to run before the width is worked out below, because the check box's size hint depends
    // on the font in use.
    ApplyAppFontToForm(form);
    // The fixed-pitch fallback font may be wider than the one the size was drawn for: widen
    // rather than cut the selection size off.
    const int width = std::max(form->width(), crop->x() + crop->sizeHint().width() + 8);
    if (width > form->width()) {
        form->setFixedWidth(width);
        crop->resize(width - crop->x() - 8, crop->height());
        // The offsets repeat the drawn places from the right edge: at 230 wide they give 64 and
        // 144, at 260 wide 94 and 174, so both buttons keep their gap to the border.
        ok->move(width - 166, ok->y());
        cancel->move(width - 86, cancel->y());
    }
    return form;
}

std::optional<TCanvasSizeAnswer> ShowCanvasSizeDialog(QWidget* AOwner, const TCanvasSizeRequest& ARequest)
{
    // The form is deleted on every way out, including the exception a wrong size raises further
    // down. Deleting it also takes it out of its Qt parent, so it is not freed twice.
    std::unique_ptr<QWidget> form(CreateCanvasSizeDialog(AOwner, ARequest));
    if (ShowModalLocalized(static_cast<QDialog*>(form.get())) != mrOk) return std::nullopt;
    const auto* crop = form->findChild<QCheckBox*>(QStringLiteral("CanvasCropCheck"));
    // The crop wins over typed sizes: they are neither read nor checked, and the answer takes the
    // selection's size from the request. A disabled box counts as unticked.
    if (crop->isEnabled() && crop->isChecked())
        return TCanvasSizeAnswer{ARequest.SelectionWidth, ARequest.SelectionHeight, true};
    const auto* width = form->findChild<TDimensionSpinEdit*>(QStringLiteral("CanvasWidthEdit"));
    const auto* height = form->findChild<TDimensionSpinEdit*>(QStringLiteral("CanvasHeightEdit"));
    TCanvasSizeAnswer answer;
    // Width is checked before height, so with both out of range the error names the width.
    answer.Width = ReadCanvasDimension(width->GetValuePixels(), AppText("canvas_size.width_name", "Szerokosc"));
    answer.Height = ReadCanvasDimension(height->GetValuePixels(), AppText("canvas_size.height_name", "Wysokosc"));
    return answer;
}

} // namespace orvik
