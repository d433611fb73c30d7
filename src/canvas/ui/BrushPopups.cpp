/*
 * Builds and runs the brush popups: an options form for size, shape, pattern, anchor and preview,
 * and a quick list that picks one shape or pattern. Both edit the caller's TBrushDefinition in
 * place, so it has to outlive the form. The shape, pattern and anchor buttons store no selected
 * state; painting asks the definition what is current, so a handler changes the definition and
 * then invalidates the buttons. In the options form such edits end in NotifyChanged, which records
 * the change, repaints and calls the caller back. The quick list closes at the first pick and
 * answers through its modal result. The samples in both, and the large preview, are drawn by
 * PaintBrushPreview.
 */
#include "canvas/ui/BrushPopups.h"

#include "canvas/ui/BrushLibraryDialog.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orvik {

namespace brush_popups_cpp {

// fromStdString decodes UTF-8, so catalogue texts and entry names have to arrive in that encoding.
QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// One pitch serves both layouts: 38-pixel strip buttons get a gap of 4, 40-pixel list items a gap
// of 2.
constexpr int ButtonPitch = 42;
constexpr int ButtonSize = 38;
constexpr int QuickItemHeight = 40;
// Splits the tags of a quick list: below 1000 a tag is the numeric value of a built-in kind, from
// 1000 up it is 1000 plus the index of a custom entry, so 1002 means custom entry 2.
constexpr int QuickCustomTag = 1000;

// The themed colours are looked up at each call rather than kept, so a repaint uses whatever the
// theme gives at that moment.
QColor ButtonFace() { return ThemedColor(QPalette::Button); }
QColor ButtonShadow() { return ThemedColor(QPalette::Dark); }
QColor Highlight() { return ThemedColor(QPalette::Highlight); }
QColor ButtonText() { return ThemedColor(QPalette::ButtonText); }
QColor WindowColor() { return ThemedColor(QPalette::Base); }

// How far apart two colours look: the largest difference of a channel.
int ColourDistance(const QColor& A, const QColor& B)
{
    // Alpha is ignored. For (200, 10, 10) and (190, 60, 10) the differences are 10, 50 and 0, so
    // the distance is 50.
    return std::max({std::abs(A.red() - B.red()), std::abs(A.green() - B.green()), std::abs(A.blue() - B.blue())});
}

// The two colours of the checker behind a brush preview: the face and window colours, unless a
// colour of the brush comes close to one of them (the current colour may be any colour); then the
// grey pair that stands farthest from all of the brush's colours.
std::pair<QColor, QColor> PreviewCheckerColours(const std::vector<QColor>& ABrushColours)
{
    // The distance, on the 0 to 255 scale of a channel, from which a pair is taken at once without
    // looking at the later ones.
    constexpr int visible = 48;
    // The order is the preference. The two tones of each grey pair lie 24 apart, so the squares
    // stay distinguishable from each other.
    const std::pair<QColor, QColor> candidates[] = {
        {ButtonFace(), WindowColor()},
        {QColor(0x40, 0x40, 0x40), QColor(0x58, 0x58, 0x58)},
        {QColor(0xC0, 0xC0, 0xC0), QColor(0xD8, 0xD8, 0xD8)},
        {QColor(0x10, 0x10, 0x10), QColor(0x28, 0x28, 0x28)},
        {QColor(0x88, 0x88, 0x88), QColor(0xA0, 0xA0, 0xA0)},
    };
    // Measures a pair by its worst case: the smallest distance between any brush colour and either
    // tone. Without brush colours it stays at 255, so the themed pair wins.
    const auto nearest = [&ABrushColours](const std::pair<QColor, QColor>& APair) {
        int distance = 255;
        for (const QColor& colour : ABrushColours)
            distance = std::min({distance, ColourDistance(colour, APair.first), ColourDistance(colour, APair.second)});
        return distance;
    };
    const std::pair<QColor, QColor>* best = &candidates[0];
    for (const auto& candidate : candidates) {
        // The first pair that reaches 48 wins, even if a later one lies farther away. For a black
        // and white brush and a face of 240, the themed pair scores at most 15; the 0x40/0x58 pair
        // scores 64, its distance from black, and is taken.
        if (nearest(candidate) >= visible) return candidate;
        // Matters only when no pair reaches 48: the best score so far is kept, and on a tie the
        // earlier pair stays.
        if (nearest(candidate) > nearest(*best)) best = &candidate;
    }
    return *best;
}

// Lines of AWidth pixels drawn inside the rectangle.
void Outline(QPainter& APainter, const QRect& ARect, const QColor& AColor, int AWidth)
{
    // Each pass draws a ring one pixel thick, one pixel further in than the last, so the outline
    // grows inwards and never leaves ARect.
    for (int i = 0; i < AWidth; ++i) {
        const QRect r = ARect.adjusted(i, i, -i, -i);
        // The insets can use up a small rectangle: at 3 x 3 the second ring is a single pixel and
        // a third would have a negative size.
        if (r.width() <= 0 || r.height() <= 0) return;
        // Filled strips do not depend on the painter's pen. QRect's bottom() and right() are the
        // last pixels inside, so the far edges need no correction.
        APainter.fillRect(r.left(), r.top(), r.width(), 1, AColor);
        APainter.fillRect(r.left(), r.bottom(), r.width(), 1, AColor);
        APainter.fillRect(r.left(), r.top(), 1, r.height(), AColor);
        APainter.fillRect(r.right(), r.top(), 1, r.height(), AColor);
    }
}

void PaintButtonFrame(QPainter& APainter, const QRect& ARect, bool ACurrent)
{
    // The face is filled first because it covers the whole rectangle and would wipe out an outline
    // drawn before it.
    APainter.fillRect(ARect, ButtonFace());
    if (ACurrent) Outline(APainter, ARect, Highlight(), 2);
    else Outline(APainter, ARect, ButtonShadow(), 1);
}

// Samples are throwaway definitions, so painting a button never touches the user's brush. Only
// size and kind are set here; the rest stays as a new definition has it.
std::unique_ptr<TBrushDefinition> ShapeSample(TBrushShapeKind AKind)
{
    auto sample = std::make_unique<TBrushDefinition>();
    sample->SetSize(7);
    sample->SetShapeKind(AKind);
    return sample;
}

// The square shape lets the pattern show over the full area. The strip asks for 6 cells, the quick
// list and the custom samples for 8.
std::unique_ptr<TBrushDefinition> PatternSample(TBrushPatternKind AKind, int ASize)
{
    auto sample = std::make_unique<TBrushDefinition>();
    sample->SetSize(ASize);
    sample->SetShapeKind(TBrushShapeKind::bskSquare);
    sample->SetPatternKind(AKind);
    return sample;
}

// The bitmap is handed over before the kind becomes custom, so the shape is there when that kind
// takes effect. It is passed by address; the callers paint and drop the sample while the entry
// that holds the bitmap still exists.
std::unique_ptr<TBrushDefinition> CustomShapeSample(const TBrushBitmap& ABitmap)
{
    auto sample = std::make_unique<TBrushDefinition>();
    sample->SetCustomShape(&ABitmap);
    sample->SetShapeKind(TBrushShapeKind::bskCustom);
    return sample;
}

// AMode comes from the live brush at paint time, so custom pattern samples follow the multicolour
// check box at the next repaint.
std::unique_ptr<TBrushDefinition> CustomPatternSample(const TBrushBitmap& ABitmap, TBrushPatternMode AMode)
{
    auto sample = PatternSample(TBrushPatternKind::bpkCustom, 8);
    sample->SetCustomPattern(&ABitmap);
    sample->SetPatternMode(AMode);
    return sample;
}

// Returns its argument with its own type, so a control can be created, owned and styled in one
// expression. Localization is left out because the texts given here already come from AppText.
template <typename T>
T* Styled(T* AControl)
{
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

// The label is measured after styling, since the room its text needs depends on the style and font
// in force by then.
QLabel* AddLabel(QWidget* AForm, const std::string& AText, int ALeft, int ATop)
{
    auto* label = Styled(Own(AForm, new QLabel(Qs(AText), AForm)));
    label->adjustSize();
    label->move(ALeft, ATop);
    return label;
}

// A strip of 38-pixel buttons that scrolls sideways.
TRetroScrollBox* AddStrip(QWidget* AForm, const char* AName, int ATop)
{
    // The height of 62 leaves 20 pixels beyond the 42-pixel content for the frame and the
    // horizontal scroll bar.
    auto* strip = Own(AForm, new TRetroScrollBox(AForm));
    strip->setObjectName(QString::fromLatin1(AName));
    strip->setGeometry(8, ATop, 302, 62);
    strip->setFrameShape(QFrame::Box);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // RebuildStrip sets the content's width itself, and the scroll range follows from it; a
    // content resized by the box would lose that width.
    strip->setWidgetResizable(false);
    auto* content = new QWidget(strip);
    content->resize(2, ButtonSize + 4);
    strip->setWidget(content);
    return strip;
}

// The names of the built-in kinds, also where the catalogue lacks them.
constexpr const char* ShapeNames[] = {"Kolo", "Kwadrat", "Romb", "Linia pozioma", "Linia pionowa"};
// Both tables are indexed by the numeric value of the kind, which is also the button's tag, so
// their order has to match the enums and their lengths the loops of 5 and 6.
constexpr const char* PatternNames[] = {"Pelny",         "Szachownica 50%", "Dithering 25%",
                                        "Dithering 75%", "Pasy poziome",    "Pasy pionowe"};

std::string SizeText(int ASize) { return Format("%d x %d", {ASize, ASize}); }

// The state and handlers of one "Pedzel" popup; lives as long as its form.
class TBrushPopupEvents : public QObject {
public:
    // The form is the QObject parent and deletes this object with itself. Palette, callback and
    // file slots are copies, while the definition remains the caller's own object.
    TBrushPopupEvents(TRetroPopupForm* AForm, TBrushDefinition& ADefinition,
                      const TBrushPreviewPalette& APreviewPalette, TBrushChangedEvent AOnChanged,
                      TBrushLibraryFileSlots AFiles)
        : QObject(AForm), FForm(AForm), FDefinition(ADefinition), FOnChanged(std::move(AOnChanged)),
          FPreviewPalette(APreviewPalette), FFiles(std::move(AFiles))
    {
    }

    // Never goes back to false: a user who changes the size and then returns to the old one still
    // counts as having changed the brush.
    bool ChangedValue() const { return FChanged; }

    // Has to run once, before any handler: InvalidateButtons relies on the preview and both anchor
    // buttons being there.
    void Build(int AMinSize, int AMaxSize);

private:
    TRetroPaintBox* NewButton(QWidget* AParent, const QString& AName, int ATag, const std::string& AHint);
    void SizeChanged(int AValue);
    void ShapeClick(int ATag);
    void PatternClick(int ATag);
    void AnchorClick(int ATag);
    void CustomShapeClick(int ATag);
    void CustomPatternClick(int ATag);
    void PatternModeClick(bool AChecked);
    void EditCustomClick();
    void NotifyChanged();
    void InvalidateButtons();
    void RebuildCustomButtons();
    void RebuildStrip(TRetroScrollBox* AStrip, const std::vector<TRetroPaintBox*>& ABuiltIn,
                      std::vector<TRetroPaintBox*>& ACustom, bool AShapes);

    TRetroPopupForm* FForm;
    TBrushDefinition& FDefinition;
    TBrushChangedEvent FOnChanged;
    TBrushPreviewPalette FPreviewPalette;
    TBrushLibraryFileSlots FFiles;
    bool FChanged = false;
    QSlider* FSizeTrack = nullptr;
    QLabel* FSizeValueLabel = nullptr;
    TRetroPaintBox* FPreview = nullptr;
    TRetroScrollBox* FShapeStrip = nullptr;
    TRetroScrollBox* FPatternStrip = nullptr;
    QCheckBox* FPatternModeCheck = nullptr;
    // These two lists are emptied and refilled by RebuildStrip; the built-in buttons below are
    // made once in Build and afterwards only moved.
    std::vector<TRetroPaintBox*> FCustomShapeButtons;
    std::vector<TRetroPaintBox*> FCustomPatternButtons;
    std::vector<TRetroPaintBox*> FShapeButtons;
    std::vector<TRetroPaintBox*> FPatternButtons;
    std::array<TRetroPaintBox*, 2> FAnchorButtons{};
};

TRetroPaintBox* TBrushPopupEvents::NewButton(QWidget* AParent, const QString& AName, int ATag,
                                             const std::string& AHint)
{
    // AParent is the content of a strip, so the button scrolls with it and is placed in its
    // coordinates. The position is left to RebuildStrip.
    auto* button = Own(FForm, new TRetroPaintBox(AParent));
    button->setObjectName(AName);
    SetComponentTag(button, ATag);
    button->setToolTip(Qs(AHint));
    ExcludeFromLocalization(button);
    button->resize(ButtonSize, ButtonSize);
    return button;
}

void TBrushPopupEvents::Build(int AMinSize, int AMaxSize)
{
    QWidget* form = FForm;
    AddLabel(form, AppText("brush.size", "Wielkosc"), 10, 9);
    FSizeValueLabel = Styled(Own(form, new QLabel(form)));
    FSizeValueLabel->setObjectName(QStringLiteral("BrushSizeValueLabel"));
    // As high as a line of its font: a desktop's faces stand taller than the 16 pixels designed.
    FSizeValueLabel->setGeometry(246, 9, 62, std::max(16, FSizeValueLabel->fontMetrics().height()));
    FSizeValueLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FSizeValueLabel->setText(Qs(SizeText(FDefinition.Size())));

    FSizeTrack = Styled(Own(form, new QSlider(Qt::Horizontal, form)));
    FSizeTrack->setObjectName(QStringLiteral("BrushSizeTrack"));
    FSizeTrack->setGeometry(8, 25, 300, 32);
    // A maximum below the minimum is raised to it: 5 and 3 give a slider fixed at 5, and the clamp
    // below gets ordered limits.
    FSizeTrack->setRange(AMinSize, std::max(AMinSize, AMaxSize));
    FSizeTrack->setTickInterval(1);
    FSizeTrack->setTickPosition(QSlider::TicksBelow);
    FSizeTrack->setPageStep(1);
    // Set before the handler exists: opening never counts as a change.
    FSizeTrack->setValue(std::clamp(FDefinition.Size(), FSizeTrack->minimum(), FSizeTrack->maximum()));
    // Connected last, so clamping the slider does not write to the brush. A brush of size 80 with
    // a maximum of 64 puts the slider at 64 but keeps its own size until the user moves the
    // slider.
    GuardedConnect(FSizeTrack, &QSlider::valueChanged, this, [this](int AValue) { SizeChanged(AValue); });

    AddLabel(form, AppText("brush.shape", "Ksztalt"), 10, 60);
    FShapeStrip = AddStrip(form, "BrushShapeStrip", 77);
    // The index serves as kind, tag, object name suffix and text key at once.
    for (int i = 0; i < 5; ++i) {
        TRetroPaintBox* button =
            NewButton(FShapeStrip->widget(), QStringLiteral("BrushShape%1").arg(i), i,
                      AppText("brush.shape." + std::to_string(i), ShapeNames[i]));
        button->OnPaint = [this, i](TRetroPaintBox* ASender) {
            QPainter& painter = *ASender->Canvas();
            // Whether the button is current is asked at each paint, so a change made elsewhere,
            // such as in the library editor, needs only a repaint here.
            PaintButtonFrame(painter, ASender->rect(), static_cast<int>(FDefinition.ShapeKind()) == i);
            auto sample = ShapeSample(static_cast<TBrushShapeKind>(i));
            // The inset of 3 keeps the preview clear of the 2-pixel outline of a current button
            // and leaves a 32 x 32 area out of 38 x 38.
            PaintBrushPreview(painter, ASender->rect().adjusted(3, 3, -3, -3), sample.get(), FPreviewPalette);
        };
        // Acts on the press, without waiting for the release; other mouse buttons do nothing.
        button->OnMouseDown = [this, i](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() == Qt::LeftButton) ShapeClick(i);
        };
        FShapeButtons.push_back(button);
    }

    AddLabel(form, AppText("brush.pattern", "Wzor"), 10, 145);
    FPatternStrip = AddStrip(form, "BrushPatternStrip", 162);
    for (int i = 0; i < 6; ++i) {
        TRetroPaintBox* button =
            NewButton(FPatternStrip->widget(), QStringLiteral("BrushPattern%1").arg(i), i,
                      AppText("brush.pattern." + std::to_string(i), PatternNames[i]));
        button->OnPaint = [this, i](TRetroPaintBox* ASender) {
            QPainter& painter = *ASender->Canvas();
            PaintButtonFrame(painter, ASender->rect(), static_cast<int>(FDefinition.PatternKind()) == i);
            auto sample = PatternSample(static_cast<TBrushPatternKind>(i), 6);
            PaintBrushPreview(painter, ASender->rect().adjusted(3, 3, -3, -3), sample.get(), FPreviewPalette);
        };
        button->OnMouseDown = [this, i](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() == Qt::LeftButton) PatternClick(i);
        };
        FPatternButtons.push_back(button);
    }

    FPatternModeCheck = Styled(Own(form, new QCheckBox(Qs(AppText("brush.pattern.indexed", "Wielokolorowy")), form)));
    FPatternModeCheck->setObjectName(QStringLiteral("BrushPatternIndexedCheck"));
    FPatternModeCheck->setGeometry(10, 230, 144, 24);
    FPatternModeCheck->setChecked(FDefinition.PatternMode() == TBrushPatternMode::bpmIndexed);
    // clicked, not toggled: only the user's click is an edit.
    GuardedConnect(FPatternModeCheck, &QCheckBox::clicked, this, [this](bool AChecked) { PatternModeClick(AChecked); });

    AddLabel(form, AppText("brush.anchor", "Zakotwiczenie"), 10, 263);
    const std::string anchorTexts[] = {AppText("brush.anchor.canvas", "Obraz"),
                                       AppText("brush.anchor.stroke", "Operacja")};
    for (int i = 0; i < 2; ++i) {
        auto* button = Own(form, new TRetroPaintBox(form));
        button->setObjectName(QStringLiteral("BrushAnchor%1").arg(i));
        SetComponentTag(button, i);
        ExcludeFromLocalization(button);
        button->setGeometry(112 + 98 * i, 259, 92, 26);
        const QString text = Qs(anchorTexts[i]);
        // The text is captured by value because the lambda lives as long as the button, while the
        // array of texts ends with this method.
        button->OnPaint = [this, i, text](TRetroPaintBox* ASender) {
            QPainter& painter = *ASender->Canvas();
            PaintButtonFrame(painter, ASender->rect(), static_cast<int>(FDefinition.PatternAnchor()) == i);
            painter.setPen(ButtonText());
            painter.setFont(ASender->font());
            painter.drawText(ASender->rect().adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextSingleLine, text);
        };
        button->OnMouseDown = [this, i](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() == Qt::LeftButton) AnchorClick(i);
        };
        FAnchorButtons[i] = button;
    }

    AddLabel(form, AppText("brush.preview", "Podglad"), 10, 296);
    FPreview = Own(form, new TRetroPaintBox(form));
    FPreview->setObjectName(QStringLiteral("BrushPreview"));
    FPreview->setGeometry(82, 291, 126, 66);
    // Paints the live definition instead of a sample, so size, shape and pattern appear together
    // as the brush has them now.
    FPreview->OnPaint = [this](TRetroPaintBox* ASender) {
        QPainter& painter = *ASender->Canvas();
        PaintButtonFrame(painter, ASender->rect(), false);
        PaintBrushPreview(painter, ASender->rect().adjusted(3, 3, -3, -3), &FDefinition, FPreviewPalette);
    };

    auto* edit = Styled(Own(form, new QPushButton(Qs(AppText("brush.library.edit", "Edytuj...")), form)));
    edit->setObjectName(QStringLiteral("BrushLibraryEditButton"));
    edit->setGeometry(216, 310, 92, 28);
    // Inside a QDialog a push button is auto-default and Enter can press it; turned off, Enter
    // does not open the editor by accident.
    edit->setAutoDefault(false);
    GuardedConnect(edit, &QPushButton::clicked, this, [this] { EditCustomClick(); });

    // Needed even without custom entries, because this call also places the built-in buttons,
    // which have no position until now.
    RebuildCustomButtons();
    // With the focus on the slider, the arrow keys change the brush size as soon as the popup
    // opens.
    FSizeTrack->setFocus();
}

void TBrushPopupEvents::SizeChanged(int AValue)
{
    // The label reads the size back from the definition instead of using AValue, so it shows what
    // the brush really holds.
    FDefinition.SetSize(AValue);
    FSizeValueLabel->setText(Qs(SizeText(FDefinition.Size())));
    NotifyChanged();
}

void TBrushPopupEvents::ShapeClick(int ATag)
{
    const auto kind = static_cast<TBrushShapeKind>(ATag);
    // A click on the current shape is not a change: the callback stays silent and FChanged keeps
    // its value. The pattern and anchor handlers follow the same rule.
    if (FDefinition.ShapeKind() == kind) return;
    FDefinition.SetShapeKind(kind);
    NotifyChanged();
}

void TBrushPopupEvents::PatternClick(int ATag)
{
    const auto kind = static_cast<TBrushPatternKind>(ATag);
    if (FDefinition.PatternKind() == kind) return;
    FDefinition.SetPatternKind(kind);
    NotifyChanged();
}

void TBrushPopupEvents::AnchorClick(int ATag)
{
    const auto anchor = static_cast<TBrushPatternAnchor>(ATag);
    if (FDefinition.PatternAnchor() == anchor) return;
    FDefinition.SetPatternAnchor(anchor);
    NotifyChanged();
}

void TBrushPopupEvents::CustomShapeClick(int ATag)
{
    // The index was fixed when the button was made, so it is checked against the present number of
    // entries.
    if (ATag < 0 || ATag >= FDefinition.CustomShapeCount()) return;
    // Both parts have to match. If entry 2 is still the selected index but the shape is a square,
    // a click on entry 2 has to switch back to the custom kind.
    if (FDefinition.ShapeKind() == TBrushShapeKind::bskCustom && FDefinition.SelectedCustomShapeIndex() == ATag)
        return;
    // The entry is selected before the kind is switched, so once the custom kind is in force it
    // already refers to the chosen bitmap.
    FDefinition.SetSelectedCustomShapeIndex(ATag);
    FDefinition.SetShapeKind(TBrushShapeKind::bskCustom);
    NotifyChanged();
}

void TBrushPopupEvents::CustomPatternClick(int ATag)
{
    if (ATag < 0 || ATag >= FDefinition.CustomPatternCount()) return;
    if (FDefinition.PatternKind() == TBrushPatternKind::bpkCustom &&
        FDefinition.SelectedCustomPatternIndex() == ATag)
        return;
    // Same order as for shapes: first the entry, then the kind, and one notification for both.
    FDefinition.SetSelectedCustomPatternIndex(ATag);
    FDefinition.SetPatternKind(TBrushPatternKind::bpkCustom);
    NotifyChanged();
}

void TBrushPopupEvents::PatternModeClick(bool AChecked)
{
    // No test for an unchanged value is needed, because a click has just flipped the box.
    FDefinition.SetPatternMode(AChecked ? TBrushPatternMode::bpmIndexed : TBrushPatternMode::bpmMonochrome);
    NotifyChanged();
}

void TBrushPopupEvents::EditCustomClick()
{
    // The editor gets FOnChanged itself and reports its edits directly, bypassing NotifyChanged,
    // so FChanged is not set while it is open.
    const bool accepted = EditBrushLibraryShapes(FForm, &FDefinition, FPreviewPalette, FOnChanged, FFiles);
    // Done whatever the result: the present buttons carry indices, names and a count taken before
    // the editor ran.
    RebuildCustomButtons();
    // The editor may have switched the mode or restored it.
    {
        // setChecked does not emit clicked, so PatternModeClick would not run anyway; the block
        // silences the box's other signals, such as toggled, as well.
        const QSignalBlocker block(FPatternModeCheck);
        FPatternModeCheck->setChecked(FDefinition.PatternMode() == TBrushPatternMode::bpmIndexed);
    }
    // OK counts as a change even if nothing was edited. After Cancel the brush is as before and
    // the editor has reported that, so a repaint is enough.
    if (accepted) NotifyChanged();
    else InvalidateButtons();
}

void TBrushPopupEvents::NotifyChanged()
{
    // FChanged is set before the callback runs. update() only queues a repaint, so the buttons are
    // normally painted after the callback returns and show what it left in the brush. An empty
    // callback is allowed.
    FChanged = true;
    InvalidateButtons();
    if (FOnChanged) FOnChanged();
}

void TBrushPopupEvents::InvalidateButtons()
{
    // All buttons are repainted, not just the clicked one: the former choice has to lose its
    // outline, and custom pattern samples also depend on the pattern mode.
    for (auto* list : {&FShapeButtons, &FPatternButtons, &FCustomShapeButtons, &FCustomPatternButtons})
        for (TRetroPaintBox* button : *list) button->update();
    for (TRetroPaintBox* button : FAnchorButtons) button->update();
    FPreview->update();
}

void TBrushPopupEvents::RebuildCustomButtons()
{
    RebuildStrip(FShapeStrip, FShapeButtons, FCustomShapeButtons, true);
    RebuildStrip(FPatternStrip, FPatternButtons, FCustomPatternButtons, false);
}

void TBrushPopupEvents::RebuildStrip(TRetroScrollBox* AStrip, const std::vector<TRetroPaintBox*>& ABuiltIn,
                                     std::vector<TRetroPaintBox*>& ACustom, bool AShapes)
{
    // Remembered first, because removing buttons and resizing the content can move the scroll bar.
    const int scroll = AStrip->horizontalScrollBar()->value();
    // The buttons are destroyed at once, so this must not be reached from a custom button's own
    // handler. Its callers are Build and the handler of the edit button.
    for (TRetroPaintBox* button : ACustom) delete button;
    ACustom.clear();
    QWidget* content = AStrip->widget();
    // Buttons start at 2 and follow every 42 pixels: five built-in shapes take 2 to 170 and the
    // first custom one goes to 212.
    int x = 2;
    for (TRetroPaintBox* button : ABuiltIn) {
        button->move(x, 2);
        x += ButtonPitch;
    }
    const int count = AShapes ? FDefinition.CustomShapeCount() : FDefinition.CustomPatternCount();
    for (int i = 0; i < count; ++i) {
        const TBrushBitmapEntry* entry =
            AShapes ? FDefinition.GetCustomShapeEntry(i) : FDefinition.GetCustomPatternEntry(i);
        TRetroPaintBox* button =
            NewButton(content, QStringLiteral("%1%2").arg(AShapes ? "BrushCustomShape" : "BrushCustomPattern").arg(i),
                      i, entry->Name());
        button->move(x, 2);
        x += ButtonPitch;
        // Captures the index, not the entry, and looks the entry up at each paint, so no pointer
        // into the list is kept while the list can change.
        button->OnPaint = [this, i, AShapes](TRetroPaintBox* ASender) {
            QPainter& painter = *ASender->Canvas();
            const TBrushBitmapEntry* shown =
                AShapes ? FDefinition.GetCustomShapeEntry(i) : FDefinition.GetCustomPatternEntry(i);
            const bool current =
                AShapes ? FDefinition.ShapeKind() == TBrushShapeKind::bskCustom &&
                              FDefinition.SelectedCustomShapeIndex() == i
                        : FDefinition.PatternKind() == TBrushPatternKind::bpkCustom &&
                              FDefinition.SelectedCustomPatternIndex() == i;
            PaintButtonFrame(painter, ASender->rect(), current);
            // An index without an entry leaves just the empty frame.
            if (shown == nullptr) return;
            auto sample = AShapes ? CustomShapeSample(shown->Bitmap())
                                  : CustomPatternSample(shown->Bitmap(), FDefinition.PatternMode());
            PaintBrushPreview(painter, ASender->rect().adjusted(3, 3, -3, -3), sample.get(), FPreviewPalette);
        };
        button->OnMouseDown = [this, i, AShapes](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() != Qt::LeftButton) return;
            if (AShapes) CustomShapeClick(i);
            else CustomPatternClick(i);
        };
        // A child added to a parent that is already visible stays hidden until shown, which is the
        // case when the strip is rebuilt after the editor.
        button->show();
        ACustom.push_back(button);
    }
    // x is now one pitch past the last button, so eight buttons give 2 + 8 * 42 = 338 pixels of
    // content.
    content->resize(x, ButtonSize + 4);
    QScrollBar* bar = AStrip->horizontalScrollBar();
    // Returns to the old position as far as the new width allows: with 338 pixels of content in a
    // viewport of 300 the limit is 38, so an earlier 80 becomes 38. Content that fits gives 0.
    bar->setValue(std::clamp(scroll, 0, std::max(0, x - AStrip->viewport()->width())));
}

// The state and handlers of one quick list.
class TBrushQuickPopupEvents : public QObject {
public:
    // There is no change callback here, since the form closes at the first pick and the caller
    // learns the outcome from the modal result.
    TBrushQuickPopupEvents(TRetroPopupForm* AForm, TBrushDefinition& ADefinition, TBrushQuickKind AKind,
                           const TBrushPreviewPalette& APreviewPalette)
        : QObject(AForm), FForm(AForm), FDefinition(ADefinition), FKind(AKind), FPreviewPalette(APreviewPalette)
    {
    }

    bool IsItemSelected(int ATag) const
    {
        const bool shapes = FKind == TBrushQuickKind::bqkShape;
        if (ATag < QuickCustomTag)
            return shapes ? static_cast<int>(FDefinition.ShapeKind()) == ATag
                          : static_cast<int>(FDefinition.PatternKind()) == ATag;
        // The selected index alone is not enough, as it can remain set while a built-in kind is in
        // use. Tag 1002 is selected only if the kind is custom and the index is 2.
        return shapes ? FDefinition.ShapeKind() == TBrushShapeKind::bskCustom &&
                            ATag == QuickCustomTag + FDefinition.SelectedCustomShapeIndex()
                      : FDefinition.PatternKind() == TBrushPatternKind::bpkCustom &&
                            ATag == QuickCustomTag + FDefinition.SelectedCustomPatternIndex();
    }

    // Draws background, sample and name from the tag alone, so an item holds no state besides its
    // tag.
    void ItemPaint(TRetroPaintBox* ASender, int ATag)
    {
        QPainter& painter = *ASender->Canvas();
        const QRect rect = ASender->rect();
        if (IsItemSelected(ATag)) {
            painter.fillRect(rect, Highlight());
            Outline(painter, rect, ButtonShadow(), 2);
        } else {
            painter.fillRect(rect, ButtonFace());
            Outline(painter, rect, ButtonShadow(), 1);
        }
        const bool shapes = FKind == TBrushQuickKind::bqkShape;
        std::unique_ptr<TBrushDefinition> sample;
        std::string text;
        if (ATag < QuickCustomTag) {
            sample = shapes ? ShapeSample(static_cast<TBrushShapeKind>(ATag))
                            : PatternSample(static_cast<TBrushPatternKind>(ATag), 8);
            text = shapes ? AppText("brush.shape." + std::to_string(ATag), ShapeNames[ATag])
                          : AppText("brush.pattern." + std::to_string(ATag), PatternNames[ATag]);
        } else {
            const TBrushBitmapEntry* entry = shapes ? FDefinition.GetCustomShapeEntry(ATag - QuickCustomTag)
                                                    : FDefinition.GetCustomPatternEntry(ATag - QuickCustomTag);
            // With no entry behind the tag, sample stays null and text empty, and only the
            // background and outline appear.
            if (entry != nullptr) {
                sample = shapes ? CustomShapeSample(entry->Bitmap())
                                : CustomPatternSample(entry->Bitmap(), FDefinition.PatternMode());
                text = entry->Name();
            }
        }
        // A QRect made from two points includes both corners: in an item 40 pixels high the
        // preview area is 36 wide and 32 high.
        if (sample) PaintBrushPreview(painter, QRect(QPoint(4, 4), QPoint(39, rect.height() - 5)), sample.get(),
                                      FPreviewPalette);
        const QRect textRect(QPoint(48, 2), QPoint(rect.width() - 7, rect.height() - 3));
        painter.setPen(ButtonText());
        painter.setFont(ASender->font());
        // A name too long for the space right of the sample is cut at its end with an ellipsis
        // instead of running out of the item.
        const QString elided = painter.fontMetrics().elidedText(Qs(text), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }

    void ItemMouseDown(int ATag)
    {
        // Has to be asked before the brush is changed; afterwards the clicked item would count as
        // selected in every case.
        const bool wasSelected = IsItemSelected(ATag);
        const bool shapes = FKind == TBrushQuickKind::bqkShape;
        if (ATag < QuickCustomTag) {
            if (shapes) FDefinition.SetShapeKind(static_cast<TBrushShapeKind>(ATag));
            else FDefinition.SetPatternKind(static_cast<TBrushPatternKind>(ATag));
        } else if (shapes) {
            FDefinition.SetSelectedCustomShapeIndex(ATag - QuickCustomTag);
            FDefinition.SetShapeKind(TBrushShapeKind::bskCustom);
        } else {
            FDefinition.SetSelectedCustomPatternIndex(ATag - QuickCustomTag);
            FDefinition.SetPatternKind(TBrushPatternKind::bpkCustom);
        }
        // Picking the item that was already selected closes the list with mrCancel, so the caller
        // sees no change; any other pick gives mrOk.
        FForm->SetModalResult(wasSelected ? mrCancel : mrOk);
    }

private:
    TRetroPopupForm* FForm;
    TBrushDefinition& FDefinition;
    TBrushQuickKind FKind;
    TBrushPreviewPalette FPreviewPalette;
};

// The column of list items; they follow its width.
class TQuickColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The items have fixed geometry and no layout, so their width is adjusted here. The try block
    // covers the whole body because an exception must not pass through Qt's event dispatch.
    void resizeEvent(QResizeEvent* AEvent) override
    try {
        QWidget::resizeEvent(AEvent);
        // children() also lists objects that are not widgets, hence the cast. The 4 pixels are a
        // margin of 2 on each side: a column 200 wide gives items of 196, and a very narrow one
        // still at least 1.
        for (QObject* child : children())
            if (auto* item = qobject_cast<QWidget*>(child)) item->resize(std::max(1, width() - 4), item->height());
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
};

} // namespace brush_popups_cpp


// Walks the stamp's cells twice: first to collect the colours, from which the checker behind is
// chosen, then to paint the cells over it. A null definition or an empty rectangle draws nothing.
void PaintBrushPreview(QPainter& ACanvas, const QRect& ARect, TBrushDefinition* ADefinition,
                       const TBrushPreviewPalette& APreviewPalette)
{
    using namespace brush_popups_cpp;
    if (ADefinition == nullptr || ARect.width() <= 0 || ARect.height() <= 0) return;
    std::vector<QColor> colours;
    for (const TPoint& point : ADefinition->ShapeOffsets()) {
        const std::uint8_t cell = ADefinition->PatternCell(point.X, point.Y, TPoint{0, 0});
        // Cells that are off count for neither the colours nor the painting, so the checker shows
        // through them.
        if (cell == BrushCellOff) continue;
        const QColor colour = ToQColor(BrushPreviewColor(APreviewPalette, cell, RGBToColor(255, 255, 255)));
        // Repeated colours are dropped, since PreviewCheckerColours compares each one with both
        // tones of several pairs.
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    const auto [face, window] = PreviewCheckerColours(colours);
    // Squares of 4 pixels, shortened at the right and bottom edge: in an area 30 wide the last one
    // starts at 28 and is 2 wide.
    for (int y = 0; y < ARect.height(); y += 4)
        for (int x = 0; x < ARect.width(); x += 4) {
            const QRect square(ARect.left() + x, ARect.top() + y, std::min(4, ARect.width() - x),
                               std::min(4, ARect.height() - y));
            // The parity of column plus row alternates the tones: the square at (4, 0) gives 1 and
            // the face colour, the one at (4, 4) gives 2 and the window colour.
            ACanvas.fillRect(square, ((x / 4 + y / 4) % 2 == 1) ? face : window);
        }
    const TRect bounds = ADefinition->StampBounds(0, 0);
    // Right and Bottom are taken as lying just past the stamp, so the difference is the width. At
    // least 1 keeps the division below valid for an empty stamp.
    const int width = std::max(1, bounds.Right - bounds.Left);
    const int height = std::max(1, bounds.Bottom - bounds.Top);
    // Whole pixels per cell, with 2 pixels left free on each side. In the 120 x 60 preview a stamp
    // of 7 x 7 gets min(116 / 7, 56 / 7) = 8, and a large stamp still gets 1 pixel per cell.
    const int scale = std::max(1, std::min((ARect.width() - 4) / width, (ARect.height() - 4) / height));
    // Centres the stamp: 7 cells at scale 8 are 56 pixels, so in a width of 120 it starts 32
    // pixels from the left.
    const int left = ARect.left() + (ARect.width() - scale * width) / 2;
    const int top = ARect.top() + (ARect.height() - scale * height) / 2;
    const QColor white(255, 255, 255);
    for (const TPoint& point : ADefinition->ShapeOffsets()) {
        const std::uint8_t cell = ADefinition->PatternCell(point.X, point.Y, TPoint{0, 0});
        if (cell == BrushCellOff) continue;
        const TColor color = BrushPreviewColor(APreviewPalette, cell, RGBToColor(255, 255, 255));
        // Subtracting the bounds moves the offsets to start at zero: with a left bound of -3, a
        // cell at -3 lands exactly on left.
        ACanvas.fillRect(left + scale * (point.X - bounds.Left), top + scale * (point.Y - bounds.Top), scale, scale,
                         ToQColor(color));
    }
}

// Builds the form without running it; the caller gets a raw pointer and decides when to show it.
// ADefinition and the brush it refers to have to live as long as the form.
TRetroPopupForm* CreateBrushOptionsPopup(QWidget* AOwner, TBrushDefinition& ADefinition, int AMinSize, int AMaxSize,
                                         const TBrushPreviewPalette& APreviewPalette,
                                         const TBrushChangedEvent& AOnChanged, const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_popups_cpp;
    auto* form = new TRetroPopupForm(AOwner);
    form->setObjectName(QStringLiteral("BrushOptionsPopup"));
    PreparePopupForm(*form, Qs(AppText("brush.window.title", "Pedzel")), 318, 374, false);
    ExcludeFromLocalization(form);
    auto* events = new TBrushPopupEvents(form, ADefinition, APreviewPalette, AOnChanged, AFiles);
    // ShowBrushOptionsPopup finds the handler object by this name, so the two strings have to stay
    // the same.
    events->setObjectName(QStringLiteral("BrushPopupEvents"));
    events->Build(AMinSize, AMaxSize);
    return form;
}

bool ShowBrushOptionsPopup(QWidget* AOwner, QWidget* AAnchorControl, TBrushDefinition* ADefinition, int AMinSize,
                           int AMaxSize, const TBrushPreviewPalette& APreviewPalette,
                           const TBrushChangedEvent& AOnChanged, const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_popups_cpp;
    if (ADefinition == nullptr) return false;
    // Deletes the form on return even though it was created with an owner, and the handler object
    // goes with it, after the result has been read.
    std::unique_ptr<TRetroPopupForm> form(
        CreateBrushOptionsPopup(AOwner, *ADefinition, AMinSize, AMaxSize, APreviewPalette, AOnChanged, AFiles));
    // The lookup goes by name as a plain QObject, as TBrushPopupEvents declares no Q_OBJECT; the
    // cast holds as long as nothing else in the form bears that name.
    auto* events = static_cast<TBrushPopupEvents*>(form->findChild<QObject*>(QStringLiteral("BrushPopupEvents")));
    RunPopupModal(*form, AAnchorControl);
    // Tells whether the brush was edited, not how the popup was closed; the edits were applied
    // while it was open.
    return events->ChangedValue();
}

TRetroPopupForm* CreateQuickBrushPopup(QWidget* AOwner, TBrushDefinition& ADefinition,
                                       const TBrushPreviewPalette& APreviewPalette, TBrushQuickKind AKind)
{
    using namespace brush_popups_cpp;
    const bool shapes = AKind == TBrushQuickKind::bqkShape;
    // Has to match the lengths of ShapeNames and PatternNames, since ItemPaint uses the tags below
    // this number to index them.
    const int builtIn = shapes ? 5 : 6;
    const int custom = shapes ? ADefinition.CustomShapeCount() : ADefinition.CustomPatternCount();
    const int count = builtIn + custom;
    // The last item ends at 42 * count, so the 4 extra pixels leave a margin below it: five items
    // need 214.
    const int range = count * ButtonPitch + 4;

    auto* form = new TRetroPopupForm(AOwner);
    form->setObjectName(shapes ? QStringLiteral("BrushQuickShapePopup") : QStringLiteral("BrushQuickPatternPopup"));
    // The height follows the list between 46, room for a single item, and 336. Seven items need
    // 298 and fit; eight need 340, so the list scrolls.
    PreparePopupForm(*form,
                     Qs(shapes ? AppText("brush.shape", "Ksztalt") : AppText("brush.pattern", "Wzor")), 220,
                     std::min(std::max(range, 46), 336), false);
    ExcludeFromLocalization(form);
    auto* events = new TBrushQuickPopupEvents(form, ADefinition, AKind, APreviewPalette);

    auto* box = Own(form, new TRetroScrollBox(form));
    box->setObjectName(QStringLiteral("BrushQuickScrollBox"));
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the column take the box's width, also when the scroll bar appears, and TQuickColumn
    // passes that width on to the items.
    box->setWidgetResizable(true);
    box->setGeometry(form->rect());
    auto* column = new TQuickColumn(box);
    // The box may stretch the column but not squeeze it below the full list, and that is what
    // makes a long list scroll.
    column->setMinimumHeight(range);
    box->setWidget(column);

    for (int i = 0; i < count; ++i) {
        const bool isCustom = i >= builtIn;
        // Among the shapes, positions 0 to 4 keep their own number as tag, while position 7 is
        // custom entry 2 and gets 1002.
        const int tag = isCustom ? QuickCustomTag + (i - builtIn) : i;
        auto* item = Own(form, new TRetroPaintBox(column));
        const QString prefix = isCustom ? (shapes ? "BrushQuickCustomShape" : "BrushQuickCustomPattern")
                                        : (shapes ? "BrushQuickShape" : "BrushQuickPattern");
        item->setObjectName(prefix + QString::number(isCustom ? i - builtIn : i));
        SetComponentTag(item, tag);
        ExcludeFromLocalization(item);
        // The width of 198 is only a starting value, replaced when the column is resized; position
        // and height stay.
        item->setGeometry(2, 2 + ButtonPitch * i, 198, QuickItemHeight);
        // The plain pointer is good for the life of the item, because the handler object belongs
        // to the same form.
        item->OnPaint = [events, tag](TRetroPaintBox* ASender) { events->ItemPaint(ASender, tag); };
        item->OnMouseDown = [events, tag](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() == Qt::LeftButton) events->ItemMouseDown(tag);
        };
    }
    return form;
}

bool ShowQuickBrushPopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                         const TBrushPreviewPalette& APreviewPalette, TBrushQuickKind AKind)
{
    using namespace brush_popups_cpp;
    // Without an anchor to open above or a brush to edit there is nothing to show, and the answer
    // is the same as for no change.
    if (AAnchor == nullptr || ADefinition == nullptr) return false;
    std::unique_ptr<TRetroPopupForm> form(CreateQuickBrushPopup(AOwner, *ADefinition, APreviewPalette, AKind));
    // True only for a pick that differs from the former choice. The form is gone when this
    // returns, but the definition already holds the pick.
    return form->RunAboveControl(AAnchor) == mrOk;
}

bool ShowQuickBrushShapePopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                              const TBrushPreviewPalette& APreviewPalette)
{
    using namespace brush_popups_cpp;
    return ShowQuickBrushPopup(AOwner, AAnchor, ADefinition, APreviewPalette, TBrushQuickKind::bqkShape);
}

bool ShowQuickBrushPatternPopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                                const TBrushPreviewPalette& APreviewPalette)
{
    using namespace brush_popups_cpp;
    return ShowQuickBrushPopup(AOwner, AAnchor, ADefinition, APreviewPalette, TBrushQuickKind::bqkPattern);
}

} // namespace orvik
