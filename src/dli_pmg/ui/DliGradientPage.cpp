// The gradient page of the DLI controller: the selected gradient's fields, its key-point editor and
// the strip that shows the generated colours, on which key points are added, dragged, recoloured
// and deleted with the mouse.
#include "dli_pmg/ui/DliColorDialogController.h"

#include "dli_pmg/DliAutomationEditing.h"
#include "dli_pmg/ui/DliPageSupport.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/RetroLook.h"
#include "shell/ui/PalettePicker.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace orvik {

// The selected point's index lives in the controller, while the drag state, the strip's cached
// image and the edited colour live here. The handlers that edit the gradient share one order:
// leave if nothing would change, call BeforeChange while the model is still untouched, edit, then
// refresh and notify. A new handler has to keep that order, or the owner is told of the change too
// late.
struct TDliGradientPage : dlipage::TAutomationPage {
    explicit TDliGradientPage(TDliColorDialogController& AOwner) : TAutomationPage(AOwner, "DliGradient") {}

    QLabel* RegisterLabel = nullptr;
    QComboBox* RegisterCombo = nullptr;
    QLabel* ColorModeLabel = nullptr;
    QComboBox* ColorModeCombo = nullptr;
    QLabel* DitherLabel = nullptr;
    QLineEdit* DitherEdit = nullptr;
    TUpDown* DitherUpDown = nullptr;
    TRetroPaintBox* Graph = nullptr;
    QLabel* PointLineLabel = nullptr;
    QLineEdit* PointLineEdit = nullptr;
    TUpDown* PointLineUpDown = nullptr;
    TColorSwatch* PointColorPanel = nullptr;
    QLabel* PointColorLabel = nullptr;

    // The graph's press and drag.
    bool MouseDown = false;
    // Set once a held press has moved more than 2 pixels from DownX; until then the press only
    // selects a point.
    bool Dragging = false;
    int DownX = 0;
    int LastX = 0;
    int LastY = 0;
    // The line under the dragged marker. The track keeps its old line until the button is
    // released, so a drag makes one change and not one per mouse move.
    int DragLine = 0;
    // The strip without its markers. Paint rebuilds it when BufferDirty is set or the size
    // differs, so moving a marker does not evaluate every column's colour again.
    QImage Buffer;
    bool BufferDirty = true;
    // The colour the editor shows for the selected point, 0 without one. ApplyPoint writes this
    // value to the track, so a new colour has to be stored here first.
    std::uint8_t PointColorCode = 0;

    TDliAutomation* Gradient() const { return Owner.SelectedGradient(); }
    // Only the first track is edited and drawn. The result is null for no gradient and for a
    // gradient without tracks, so callers test this one pointer for both cases.
    static TDliAutomationTrack* Track(TDliAutomation* AGradient)
    {
        return AGradient != nullptr && AGradient->TrackCount() > 0 ? &AGradient->GetTrack(0) : nullptr;
    }
    const TAtariPalette& Palette() const;
    // A reference into the controller: assigning through it changes the selection there. -1 stands
    // for no point.
    int& PointIndex() { return Owner.FGradientGraphPointIndex; }
    // The index can outlive the point it named, for example after a deletion or a switch to a
    // gradient with fewer points, so it is checked against the track before each GetPoint on the
    // selection.
    bool PointValid(const TDliAutomationTrack* ATrack) const
    {
        return ATrack != nullptr && Owner.FGradientGraphPointIndex >= 0 &&
               Owner.FGradientGraphPointIndex < ATrack->Count();
    }

    void Build(QWidget* APage);
    void ValidatePoint(int AWantedLine);
    void RefreshPointEditor();
    void Repaint();
    // After an edit: the list row, the editor with the point on ALine selected, changed.
    void Finish(TDliAutomation* AGradient, int ALine);

    void ControlChanged();
    void RegisterChanged();
    void ApplyPoint();
    void PointColorClick();
    void PointDeleteClick();
    void AddPointAt(int ALine);
    void SelectPoint(int AIndex);

    std::vector<int> MarkerXs() const;
    void Paint(TRetroPaintBox* ABox);
    void MouseDownAt(QMouseEvent* AEvent);
    void MouseMoveAt(QMouseEvent* AEvent);
    void MouseUpAt(QMouseEvent* AEvent);
    void DoubleClickAt(QMouseEvent* AEvent);
};

namespace dli_gradient_page_cpp {

using namespace dlipage;

// The selected marker in the highlight colour, or in gold where that is as dark as the form.
QColor SelectedMarkerColor(const QColor& AHighlight, const QColor& AForm)
{
    // Lightness runs from 0 to 255. Against a form of 190, a highlight of 100 differs by 90 and is
    // kept; one of 150 differs by 40 and gives way to gold.
    return std::abs(AHighlight.lightness() - AForm.lightness()) > 64 ? AHighlight : QColor(255, 215, 0);
}

} // namespace dli_gradient_page_cpp

const TAtariPalette& TDliGradientPage::Palette() const
{
    // One default palette, built on first use, stands in while the controller has none, so callers
    // can hold a reference without testing for null.
    static const TAtariPalette greys;
    return Owner.Palette != nullptr ? *Owner.Palette : greys;
}

void TDliGradientPage::Build(QWidget* APage)
{
    using namespace dli_gradient_page_cpp;
    MakeEnabledCheck(APage);
    RegisterLabel = MakeLabel(APage, "DliGradientRegisterLabel", AppText("dli.gradient.register", "Rejestr"));
    RegisterCombo = MakeCombo(APage, "DliGradientRegisterCombo");
    // The entries follow the enum's order, because the combo index is cast straight to
    // TAtariColorRegister and back.
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
        RegisterCombo->addItem(dli_ui::Qs(ColorRegisterName(static_cast<TAtariColorRegister>(r))));
    MakeStepAndInterpolation(APage, {});
    ColorModeLabel =
        MakeLabel(APage, "DliGradientColorModeLabel", AppText("dli.gradient.color_mode", "Interpretacja koloru"));
    ColorModeCombo = MakeCombo(APage, "DliGradientColorModeCombo");
    // These four entries also map by index, to TDliAutomationColorInterpolation; ControlChanged
    // clamps the index to 0..3, so a new entry needs that bound raised as well.
    FillCombo(ColorModeCombo, {AppText("dli.gradient.color_mode.luminance", "Tylko luminancja"),
                               AppText("dli.gradient.color_mode.hue_luma", "Atari hue/luma"),
                               AppText("dli.gradient.color_mode.rgb", "RGB aktywnej palety"),
                               AppText("dli.gradient.color_mode.uniform", "Rowne stopnie Atari")});
    DitherLabel = MakeLabel(APage, "DliGradientDitherLabel", AppText("dli.gradient.dither", "Dithering (%)"));
    DitherEdit = MakeEdit(APage, "DliGradientDitherEdit");
    DitherUpDown = MakeUpDown(APage, "DliGradientDitherUpDown", DitherEdit, 0, 100);

    Graph = Own(APage->window(), new TRetroPaintBox(APage));
    Graph->setObjectName(QStringLiteral("DliGradientPointGraph"));
    Graph->setCursor(Qt::CrossCursor);
    // Without tracking Qt sends moves only while a button is held, and the cursor could not change
    // when the mouse merely passes over a marker.
    Graph->setMouseTracking(true);
    Graph->OnPaint = [this](TRetroPaintBox* ABox) { Paint(ABox); };
    Graph->OnMouseDown = [this](TRetroPaintBox*, QMouseEvent* AEvent) { MouseDownAt(AEvent); };
    Graph->OnMouseMove = [this](TRetroPaintBox*, QMouseEvent* AEvent) { MouseMoveAt(AEvent); };
    Graph->OnMouseUp = [this](TRetroPaintBox*, QMouseEvent* AEvent) { MouseUpAt(AEvent); };
    Graph->OnDblClick = [this](TRetroPaintBox*, QMouseEvent* AEvent) { DoubleClickAt(AEvent); };

    PointLineLabel = MakeLabel(APage, "DliGradientPointLineLabel", AppText("dli.gradient.point_line", "Linia"));
    PointLineEdit = MakeEdit(APage, "DliGradientPointLineEdit");
    // The range is 0..0 only until RefreshPointEditor sets it from the controller's MaxLine.
    PointLineUpDown = MakeUpDown(APage, "DliGradientPointLineUpDown", PointLineEdit, 0, 0);
    PointColorPanel = MakeSwatch(APage, "DliGradientPointColorPanel");
    PointColorLabel = MakeLabel(APage, "DliGradientPointColorLabel", "$00");
    MakeMergePolicy(APage);
    MakeRepeat(APage, AppText("dli.gradient.repeat_mode", "Powtarzanie"),
               AppText("dli.gradient.repeat_count", "Cykle"), AppText("dli.gradient.phase", "Faza (%)"));

    SettingControls().Connect(&Owner, [this] { ControlChanged(); });
    GuardedConnect(ColorModeCombo, &QComboBox::currentIndexChanged, &Owner, [this] { ControlChanged(); });
    GuardedConnect(RegisterCombo, &QComboBox::currentIndexChanged, &Owner, [this] { RegisterChanged(); });
    // editingFinished comes on Enter or when the focus leaves, so half-typed numbers do not reach
    // the gradient.
    GuardedConnect(DitherEdit, &QLineEdit::editingFinished, &Owner, [this] { ControlChanged(); });
    // The up-down writes the edit with setText, which does not emit editingFinished, so its clicks
    // need their own path to the same handler.
    DitherUpDown->OnClick = [this](TUpDown*, int) { ControlChanged(); };
    GuardedConnect(PointLineEdit, &QLineEdit::editingFinished, &Owner, [this] { ApplyPoint(); });
    PointLineUpDown->OnClick = [this](TUpDown*, int) { ApplyPoint(); };
    PointColorPanel->OnClick = [this](TColorSwatch*) { PointColorClick(); };
}

// Chooses the selected point in this order: the one on AWantedLine, the current index if still
// valid, the first point, or -1 for an empty or missing track. With points on 10, 40 and 90 and
// index 2 selected, a wanted 40 gives 1 and a wanted -1 keeps 2; if only two points were left,
// index 2 would fall back to 0.
void TDliGradientPage::ValidatePoint(int AWantedLine)
{
    const TDliAutomationTrack* track = Track(Gradient());
    int index = -1;
    if (track != nullptr) {
        // A negative wanted line skips the search. If several points share the line, the last one
        // wins.
        for (int i = 0; i < track->Count() && AWantedLine >= 0; ++i)
            if (track->GetPoint(i).Line == AWantedLine) index = i;
        if (index < 0 && PointValid(track)) index = PointIndex();
        if (index < 0 && track->Count() > 0) index = 0;
    }
    PointIndex() = index;
}

// Its callers hold a TUpdatingScope, so the handlers that test FUpdating do not take these writes
// for the user's edits.
void TDliGradientPage::RefreshPointEditor()
{
    using namespace dli_gradient_page_cpp;
    const TDliAutomationTrack* track = Track(Gradient());
    const bool valid = PointValid(track);
    PointLineEdit->setEnabled(Gradient() != nullptr);
    PointLineUpDown->setEnabled(Gradient() != nullptr);
    // The range has to be current before the number is shown, since a TUpDown clamps its position
    // to the range it holds at that moment.
    PointLineUpDown->SetRange(0, Owner.MaxLine);
    PointColorPanel->setEnabled(valid);
    if (valid) {
        const TDliAutomationKeyPoint& point = track->GetPoint(PointIndex());
        ShowNumber(PointLineEdit, PointLineUpDown, point.Line);
        PointColorCode = point.Value;
    } else {
        SetEditText(PointLineEdit, QString());
        PointLineUpDown->SetPosition(0);
        PointColorCode = 0;
    }
    PointColorPanel->SetColor(Palette().Color(PointColorCode));
    PointColorLabel->setText(HexByte(PointColorCode));
}

// For changes that can alter the strip's colours. Where only the markers or the selection change,
// Graph->update() is enough and keeps the cached image.
void TDliGradientPage::Repaint()
{
    BufferDirty = true;
    Graph->update();
}

void TDliGradientPage::Finish(TDliAutomation* AGradient, int ALine)
{
    Owner.RefreshGradientList(AGradient);
    // The point is looked up by line before the editor refresh. RefreshGradientEditor validates
    // again with -1, which keeps a valid index, so the choice made here survives. An ALine of -1
    // leaves the current selection in place.
    ValidatePoint(ALine);
    Owner.RefreshGradientEditor();
    Owner.NotifyChanged();
}

void TDliColorDialogController::BuildGradientPage(QWidget* APage) { BuildPage(FGradientPage, APage); }

void TDliColorDialogController::FreeGradientPage() { FreePage(FGradientPage); }

// Returns the y below the last control, or ATop unchanged when there is no page. The wide form
// uses fixed places with the graph on the right; the narrow one stacks everything in a column from
// ATop.
int TDliColorDialogController::LayoutGradientPage(QWidget* APage, int AInnerWidth, bool AWide, int ATop)
{
    using namespace dli_gradient_page_cpp;
    if (FGradientPage == nullptr || APage == nullptr) return ATop;
    TDliGradientPage& p = *FGradientPage;
    if (AWide) {
        const int bottom = p.PlaceWideEnds();
        PlaceRow({{p.RegisterLabel, p.RegisterCombo, nullptr, 382, 200, true}}, 262, 36);
        PlaceRow({{p.StepLabel, p.StepEdit, p.StepUpDown, 382, 70, false},
                  {p.InterpolationLabel, p.InterpolationCombo, nullptr, 640, 92, true}},
                 262, 68);
        PlaceRow({{p.ColorModeLabel, p.ColorModeCombo, nullptr, 382, 200, true},
                  {p.DitherLabel, p.DitherEdit, p.DitherUpDown, 682, 48, false}},
                 262, 102);
        // The strip starts at x 262 and ends 4 pixels short of AInnerWidth: an inner width of 800
        // gives 534, so its right edge is at 796. Below an inner width of 386 the minimum of 120
        // takes over.
        p.Graph->setGeometry(262, 142, std::max(120, AInnerWidth + 8 - 274), 112);
        PlaceRow({{p.PointLineLabel, p.PointLineEdit, p.PointLineUpDown, 312, 58, false}}, 262, 274);
        p.PointColorPanel->setGeometry(394, 272, 42, 28);
        p.PointColorLabel->setGeometry(446, 278, 60, 18);
        PlaceRow({{p.MergePolicyLabel, p.MergePolicyCombo, nullptr, 582, 150, true}}, 500, 274);
        p.Repaint();
        return bottom;
    }
    TAutomationPage::TColumn column = p.BeginColumn(AInnerWidth, ATop, p.RegisterLabel, p.RegisterCombo);
    // The names are references into the column, so the y advanced by hand below is the y the next
    // Field call continues from.
    auto& [left, width, number, y] = column;
    column.Field(p.ColorModeLabel, p.ColorModeCombo, nullptr, width);
    column.Field(p.DitherLabel, p.DitherEdit, p.DitherUpDown, number);
    p.Graph->setGeometry(left, y, width, 112);
    y += 120;
    p.PointLineLabel->setGeometry(left, y, width, 18);
    PlaceNumber(p.PointLineEdit, p.PointLineUpDown, left, y + 18, number);
    p.PointColorPanel->setGeometry(left + number + 8, y + 16, 42, 28);
    p.PointColorLabel->setGeometry(left + number + 58, y + 22, 60, 18);
    // The swatch is the lowest item of this row: it starts at y + 16 and is 28 high, so it ends at
    // y + 44 and 52 leaves a gap of 8.
    y += 52;
    column.Field(p.MergePolicyLabel, p.MergePolicyCombo, nullptr, width);
    const int bottom = p.EndColumn(column);
    p.Repaint();
    return bottom;
}

void TDliColorDialogController::RefreshGradientEditor()
{
    using namespace dli_gradient_page_cpp;
    // A refresh asked for while controls are being filled is dropped, which stops the filling from
    // starting itself again.
    if (FUpdating || FGradientPage == nullptr) return;
    TDliGradientPage& p = *FGradientPage;
    TDliAutomation* gradient = SelectedGradient();
    {
        TUpdatingScope updating(*this);
        const bool has = gradient != nullptr;
        p.SettingControls().Show(gradient, MaxLine);
        for (QWidget* control :
             std::initializer_list<QWidget*>{p.RegisterCombo, p.ColorModeCombo, p.DitherEdit, p.DitherUpDown})
            control->setEnabled(has);
        if (has) {
            const TDliAutomationTrack* track = TDliGradientPage::Track(gradient);
            // With no track, or a first track aimed at something other than a colour register, the
            // combo shows COLBK. That is display only; the gradient is not changed here.
            const bool colour = track != nullptr && track->Target().Kind == TDliAutomationTargetKind::datColorRegister;
            SetComboIndex(p.RegisterCombo, static_cast<int>(colour ? track->Target().ColorRegister
                                                                   : TAtariColorRegister::acrCOLBK));
            SetComboIndex(p.ColorModeCombo, static_cast<int>(gradient->ColorInterpolation()));
            ShowNumber(p.DitherEdit, p.DitherUpDown, gradient->DitherStrength());
        } else {
            // Index -1 empties the combos, so the last gradient's choices do not linger when none
            // is selected.
            for (QComboBox* combo : {p.RegisterCombo, p.ColorModeCombo}) SetComboIndex(combo, -1);
            SetEditText(p.DitherEdit, QString());
        }
        // The selected gradient may have changed since the index was set, so it is checked before
        // the point editor reads through it.
        p.ValidatePoint(-1);
        p.RefreshPointEditor();
    }
    p.Repaint();
    RefreshConflictCounter();
    RefreshHardwareLimitInfo();
}

void TDliColorDialogController::ApplyGradientTexts()
{
    if (FGradientPage == nullptr) return;
    // Refilling a combo can emit currentIndexChanged; inside this scope FUpdating keeps that from
    // counting as an edit.
    TUpdatingScope updating(*this);
    dlipage::FillRepeatModes(FGradientPage->RepeatModeCombo);
}

void TDliGradientPage::ControlChanged()
{
    using namespace dli_gradient_page_cpp;
    TDliAutomation* gradient = Gradient();
    if (Owner.FUpdating || gradient == nullptr) return;
    const int maxLine = Owner.MaxLine;
    const TAutomationSettings settings = SettingControls().Read(*gradient, maxLine);
    // A combo without a selection reports -1, which the clamp turns into the first mode.
    const auto colorMode =
        static_cast<TDliAutomationColorInterpolation>(std::clamp(ColorModeCombo->currentIndex(), 0, 3));
    const auto dither = static_cast<std::uint8_t>(ReadClamped(DitherEdit, gradient->DitherStrength(), 0, 100));
    // A gradient left from a taller screen is fitted to this one by the first edit.
    const int start = std::clamp<int>(gradient->StartLine(), 0, std::max(0, maxLine - 1));
    // The start stops one line short of the maximum to leave room for an end after it. With a
    // MaxLine of 191, 150..239 becomes 150..191 and 200..239 becomes 190..191. The inner std::min
    // keeps the clamp's bounds in order even when MaxLine is 0.
    const int end = std::clamp<int>(gradient->EndLine(), std::min(maxLine, start + 1), maxLine);
    const bool rangeDiffers = start != gradient->StartLine() || end != gradient->EndLine();
    // Leaving a field without altering it also ends up here, so an unchanged gradient returns
    // before the owner hears of any change.
    if (!rangeDiffers && settings.SameAs(*gradient) && colorMode == gradient->ColorInterpolation() &&
        dither == gradient->DitherStrength())
        return;
    Owner.BeforeChange();
    if (rangeDiffers) gradient->RemapRange(static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end));
    settings.ApplyTo(*gradient);
    gradient->SetColorInterpolation(colorMode);
    gradient->SetDitherStrength(dither);
    Finish(gradient, -1);
}

void TDliGradientPage::RegisterChanged()
{
    TDliAutomation* gradient = Gradient();
    if (Owner.FUpdating || gradient == nullptr) return;
    const int index = RegisterCombo->currentIndex();
    if (index < 0 || index >= static_cast<int>(AtariColorRegisterCount)) return;
    const auto reg = static_cast<TAtariColorRegister>(index);
    const TDliAutomationTrack* track = Track(gradient);
    if (track != nullptr && track->Target().Kind == TDliAutomationTargetKind::datColorRegister &&
        track->Target().ColorRegister == reg)
        return;
    Owner.BeforeChange();
    // An existing first track is given the new target in place. The loop after it deletes from the
    // end down, so track 0 stays and the gradient is left with exactly one track.
    if (track == nullptr)
        gradient->AddTrack(TDliAutomationTarget::ForColor(reg));
    else
        gradient->GetTrack(0).SetTarget(TDliAutomationTarget::ForColor(reg));
    while (gradient->TrackCount() > 1) gradient->DeleteTrack(gradient->TrackCount() - 1);
    Finish(gradient, -1);
}

// Applies the line from the edit and the colour from PointColorCode together, as one change. It
// serves the line field, its up-down and the colour picker.
void TDliGradientPage::ApplyPoint()
{
    using namespace dli_gradient_page_cpp;
    TDliAutomation* gradient = Gradient();
    TDliAutomationTrack* track = Track(gradient);
    // Below two points there are no separate start and end to stretch, so the point is left alone.
    if (Owner.FUpdating || track == nullptr || track->Count() < 2 || !PointValid(track)) return;
    const int i = PointIndex();
    const int last = track->Count() - 1;
    const TDliAutomationKeyPoint& point = track->GetPoint(i);
    int minimum = 0, maximum = 0;
    DliKeyPointLineRange(*track, i, Owner.MaxLine, minimum, maximum);
    const int line = ReadClamped(PointLineEdit, point.Line, minimum, maximum);
    const std::uint8_t colour = PointColorCode;
    if (line == point.Line && colour == point.Value) {
        // A number that was no number, or clamped back, shows the point again.
        TDliColorDialogController::TUpdatingScope updating(Owner);
        RefreshPointEditor();
        return;
    }
    Owner.BeforeChange();
    // The ends stretch the whole gradient with all its tracks.
    if (i == 0)
        gradient->RemapRange(static_cast<std::uint16_t>(line), gradient->EndLine());
    else if (i == last)
        gradient->RemapRange(gradient->StartLine(), static_cast<std::uint16_t>(line));
    else
        track->UpdatePoint(i, static_cast<std::uint16_t>(line), colour);
    // The end's index is taken from the count after the edit, not from last, so it still names the
    // end point if remapping altered the number of points. Inner points keep their index.
    const int moved = i == 0 ? 0 : i == last ? track->Count() - 1 : i;
    const TDliAutomationKeyPoint& now = track->GetPoint(moved);
    // RemapRange is given lines only, so a new colour on an end point is written here. For an
    // inner point UpdatePoint has already stored it and the test fails.
    if (now.Value != colour) track->UpdatePoint(moved, now.Line, colour);
    // The point is found again by the line it really has after the edit.
    Finish(gradient, track->GetPoint(moved).Line);
}

void TDliGradientPage::PointColorClick()
{
    const TDliAutomationTrack* track = Track(Gradient());
    if (Owner.FUpdating || !PointValid(track)) return;
    const int code = PickAtariColor(Owner.Form, Palette(), PointColorCode);
    // A negative code means that no colour was picked; the point and the editor stay as they were.
    if (code < 0) return;
    PointColorCode = static_cast<std::uint8_t>(code);
    ApplyPoint();
}

void TDliGradientPage::PointDeleteClick()
{
    TDliAutomation* gradient = Gradient();
    TDliAutomationTrack* track = Track(gradient);
    if (Owner.FUpdating || !PointValid(track)) return;
    const int i = PointIndex();
    // The ends hold the range: only inner points go.
    if (i <= 0 || i >= track->Count() - 1) return;
    Owner.BeforeChange();
    track->DeletePoint(i);
    // The index is kept and now names the point that followed the deleted one: after removing
    // index 1 of three, index 1 is the former last point.
    ValidatePoint(-1);
    Owner.RefreshGradientEditor();
    Owner.NotifyChanged();
}

void TDliGradientPage::SelectPoint(int AIndex)
{
    PointIndex() = AIndex;
    {
        TDliColorDialogController::TUpdatingScope updating(Owner);
        RefreshPointEditor();
    }
    // The strip's colours do not depend on the selection, so the cached image is reused.
    Graph->update();
}

// A line that already has a point only selects it, with no change reported. Otherwise the line
// must lie strictly inside the gradient: for 20..80 a point can be added on 50, but a request for
// 90 does nothing.
void TDliGradientPage::AddPointAt(int ALine)
{
    TDliAutomation* gradient = Gradient();
    TDliAutomationTrack* track = Track(gradient);
    if (track == nullptr) return;
    const int line = std::clamp(ALine, 0, Owner.MaxLine);
    for (int i = 0; i < track->Count(); ++i)
        if (track->GetPoint(i).Line == line) {
            SelectPoint(i);
            return;
        }
    if (line <= gradient->StartLine() || line >= gradient->EndLine()) return;
    // The point takes the colour the gradient already has there, so its look stays.
    std::uint8_t colour = 0;
    // If no colour can be worked out for the line, nothing is added, and BeforeChange has not been
    // called yet.
    if (!track->EvaluateColor(line, gradient->Interpolation(), gradient->ColorInterpolation(), &Palette(), colour,
                              gradient->DitherStrength()))
        return;
    Owner.BeforeChange();
    track->AddPoint(static_cast<std::uint16_t>(line), colour);
    // The new point is selected by its line, which is unique here because the loop above found no
    // other point on it.
    ValidatePoint(line);
    Owner.RefreshGradientEditor();
    Owner.NotifyChanged();
}

// One x for each point, in the track's order, so an index returned by the hit test is also the
// point's index. Painting and hit testing both use this list, which keeps a marker clickable where
// it is drawn, even during a drag.
std::vector<int> TDliGradientPage::MarkerXs() const
{
    std::vector<int> xs;
    const TDliAutomationTrack* track = Track(Gradient());
    if (track == nullptr) return xs;
    for (int i = 0; i < track->Count(); ++i) {
        const int line = Dragging && i == Owner.FGradientGraphPointIndex ? DragLine : track->GetPoint(i).Line;
        xs.push_back(DliGraphXOfLine(line, Graph->width(), Owner.MaxLine));
    }
    return xs;
}

void TDliGradientPage::Paint(TRetroPaintBox* ABox)
{
    QPainter& painter = *ABox->Canvas();
    const int width = ABox->width(), height = ABox->height();
    if (width <= 2 || height <= 2) return;
    const int bottom = DliGraphStripBottom(height);
    TDliAutomation* gradient = Gradient();
    const TDliAutomationTrack* track = Track(gradient);
    const QColor formColor = ToQColor(RetroPanelColor);
    // The size is compared as well, so a resized graph gets a new image even if nobody called
    // Repaint.
    if (BufferDirty || Buffer.size() != ABox->size()) {
        Buffer = QImage(ABox->size(), QImage::Format_RGB32);
        Buffer.fill(formColor);
        // This painter lives only inside the block: it has to be finished with Buffer before the
        // image is drawn below.
        QPainter strip(&Buffer);
        if (gradient != nullptr && track != nullptr) {
            for (int x = 1; x <= width - 2; ++x) {
                // The mouse handlers use the same conversion, so the colour under the pointer
                // belongs to the line that a double click there would use.
                const int line = DliGraphLineAtX(x, width, Owner.MaxLine);
                if (line < gradient->StartLine() || line > gradient->EndLine()) continue;
                std::uint8_t colour = 0;
                if (!track->EvaluateColor(gradient->EvaluationLine(line), gradient->Interpolation(),
                                          gradient->ColorInterpolation(), &Palette(), colour,
                                          gradient->DitherStrength()))
                    continue;
                strip.setPen(ToQColor(Palette().Color(colour)));
                strip.drawLine(x, 1, x, bottom);
            }
        }
        strip.setPen(QColor(0x80, 0x80, 0x80));
        strip.setBrush(Qt::NoBrush);
        // A one-pixel pen makes drawRect cover one pixel more than its width and height, so the
        // border takes columns 0 and width - 1 and rows 0 and bottom + 1, just outside the
        // coloured lines.
        strip.drawRect(0, 0, width - 1, bottom + 1);
        BufferDirty = false;
    }
    painter.drawImage(0, 0, Buffer);
    painter.fillRect(0, bottom + 2, width, height - bottom - 2, formColor);
    if (track == nullptr) return;
    const std::vector<int> xs = MarkerXs();
    QFont font = ABox->font();
    for (int i = 0; i < track->Count(); ++i) {
        const int x = xs[static_cast<std::size_t>(i)];
        // The tick stands on the strip and is contrasted with its point's own colour; the caret
        // below stands on the form and is contrasted with that.
        painter.setPen(ToQColor(ContrastTextColor(Palette().Color(track->GetPoint(i).Value))));
        painter.drawLine(x, bottom - 7, x, bottom);
        const bool selected = i == Owner.FGradientGraphPointIndex;
        // The font is reused for every marker, so bold has to be switched off again as well as on.
        font.setBold(selected);
        painter.setFont(font);
        painter.setPen(selected ? dli_gradient_page_cpp::SelectedMarkerColor(ABox->palette().color(QPalette::Highlight), formColor)
                                : ToQColor(ContrastTextColor(RetroPanelColor)));
        // Measured after setFont, because the bold caret can be wider. With a width of 8 and x at
        // 100, the box runs from 95 for 10 pixels and is centred on the marker.
        const int textWidth = painter.fontMetrics().horizontalAdvance(QLatin1Char('^'));
        painter.drawText(QRect(x - textWidth / 2 - 1, bottom, textWidth + 2, height - bottom), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("^"));
    }
}

void TDliGradientPage::MouseDownAt(QMouseEvent* AEvent)
{
    const QPoint position = AEvent->position().toPoint();
    LastX = position.x();
    LastY = position.y();
    const int hit = DliGraphHitTest(MarkerXs(), LastX, LastY, Graph->height());
    // A press beside the markers keeps the current selection and starts no drag.
    if (hit < 0) return;
    // Selecting comes before the button is tested, because PointDeleteClick deletes the selected
    // point and that must be the one under the pointer.
    SelectPoint(hit);
    if (AEvent->button() == Qt::LeftButton) {
        MouseDown = true;
        Dragging = false;
        DownX = LastX;
        // A hit means that MarkerXs found points, so the track is not null here. Starting from the
        // point's own line makes a release without movement count as no change.
        DragLine = Track(Gradient())->GetPoint(hit).Line;
    } else if (AEvent->button() == Qt::RightButton) {
        PointDeleteClick();
    }
}

void TDliGradientPage::MouseMoveAt(QMouseEvent* AEvent)
{
    const QPoint position = AEvent->position().toPoint();
    LastX = position.x();
    LastY = position.y();
    TDliAutomation* gradient = Gradient();
    const TDliAutomationTrack* track = Track(gradient);
    if (MouseDown && (AEvent->buttons() & Qt::LeftButton) && PointValid(track)) {
        // From a press at x 100, moving to 102 is still a click and 103 starts the drag. Once
        // started it goes on even if the pointer returns to 100.
        if (!Dragging && std::abs(LastX - DownX) > 2) Dragging = true;
        if (Dragging) {
            int minimum = 0, maximum = 0;
            DliGradientDragLineRange(*gradient, PointIndex(), Owner.MaxLine, minimum, maximum);
            const int line = std::clamp(DliGraphLineAtX(LastX, Graph->width(), Owner.MaxLine), minimum, maximum);
            // Many pixel steps can fall on one line; the graph is redrawn only when the line
            // changes.
            if (line != DragLine) {
                DragLine = line;
                Graph->update();
            }
        }
    }
    const bool overMarker = DliGraphHitTest(MarkerXs(), LastX, LastY, Graph->height()) >= 0;
    Graph->setCursor(Dragging || overMarker ? Qt::SizeHorCursor : Qt::CrossCursor);
}

void TDliGradientPage::MouseUpAt(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton || !MouseDown) return;
    // The drag state is copied and cleared before the edit, so the redraw that follows takes the
    // marker's place from the track and no longer from DragLine.
    const bool dragged = Dragging;
    MouseDown = false;
    Dragging = false;
    TDliAutomation* gradient = Gradient();
    TDliAutomationTrack* track = Track(gradient);
    if (!dragged || !PointValid(track) || DragLine == track->GetPoint(PointIndex()).Line) {
        Graph->update();
        return;
    }
    const int i = PointIndex();
    Owner.BeforeChange();
    // As in ApplyPoint, an end point moves through RemapRange and carries the whole gradient
    // along, while an inner point moves alone and keeps its colour.
    if (i == 0)
        gradient->RemapRange(static_cast<std::uint16_t>(DragLine), gradient->EndLine());
    else if (i == track->Count() - 1)
        gradient->RemapRange(gradient->StartLine(), static_cast<std::uint16_t>(DragLine));
    else
        track->UpdatePoint(i, static_cast<std::uint16_t>(DragLine), track->GetPoint(i).Value);
    Finish(gradient, DragLine);
}

void TDliGradientPage::DoubleClickAt(QMouseEvent* AEvent)
{
    // The second press of a double click ends any press: it never starts a drag.
    MouseDown = false;
    Dragging = false;
    const QPoint position = AEvent->position().toPoint();
    LastX = position.x();
    LastY = position.y();
    if (AEvent->button() != Qt::LeftButton || Track(Gradient()) == nullptr) return;
    const int hit = DliGraphHitTest(MarkerXs(), LastX, LastY, Graph->height());
    if (hit >= 0) {
        // SelectPoint also loads the point's colour into PointColorCode, which the picker then
        // opens with.
        SelectPoint(hit);
        PointColorClick();
    } else {
        AddPointAt(DliGraphLineAtX(LastX, Graph->width(), Owner.MaxLine));
    }
}

} // namespace orvik
