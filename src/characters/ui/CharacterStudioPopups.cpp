// The studio's layout, variants, view and safety popups.
#include "characters/CharacterStudioBlockCommands.h"
#include "characters/CharacterStudioLayoutPlans.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "characters/ui/CharacterStudioPopupControls.h"
#include "characters/ui/CharacterStudioPopupForms.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace orvik::character_studio_popups_cpp {
namespace {

std::string ApplyText() { return AppText("dialog.button.apply", "Zastosuj"); }
std::string CancelText() { return AppText("dialog.button.cancel", "Anuluj"); }

// The order is part of the contract: both popups read index 1 as "free slots only" and any other
// index as sequential allocation.
std::vector<std::string> AllocationItems()
{
    return {AppText("character_studio.layout.sequential", "Kolejne od pierwszego"),
            AppText("character_studio.layout.free", "Tylko wolne sloty")};
}

// The label starts empty and gets its name here, because AddStudioLabel creates labels without
// one. Wrapping and top-left alignment let a long report fill the given height instead of running
// out of the box.
QLabel* AddReport(QWidget* AForm, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    QLabel* label = AddStudioLabel(AForm, "", ALeft, ATop, AWidth, AHeight);
    label->setObjectName(QString::fromLatin1(AName));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reports are computed, not texts of the window.
    ExcludeFromLocalization(label);
    return label;
}

// WA_OpaquePaintEvent tells Qt not to clear the background first, so the OnPaint handler has to
// cover the whole rectangle. The preview and the swatches both begin with a full fillRect for that
// reason.
TRetroPaintBox* AddBox(QWidget* AForm, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* box = new TRetroPaintBox(AForm);
    box->setObjectName(QString::fromLatin1(AName));
    box->setAttribute(Qt::WA_OpaquePaintEvent);
    box->setGeometry(ALeft, ATop, AWidth, AHeight);
    return box;
}

// The handlers passed here take no arguments, although the signals carry the new value. They read
// all the controls again, so one handler serves spin boxes, check boxes and combos alike.
template <typename TSignal, typename TSender, typename TForm, typename TSlot>
void OnChange(TSender* ASender, TSignal ASignal, TForm* AForm, TSlot ASlot)
{
    GuardedConnect(ASender, ASignal, AForm, ASlot);
}


// Edited characters the target leaves out are lost only when the user agrees.
bool ConfirmDiscard(const TCharacterEditDocument& ADocument, const TCharacterSelection& ATarget)
{
    // The count is of changed characters that have no place in the target; with none there is no
    // question. Closing the message box in any way other than Yes counts as a refusal.
    const int dropped = CharacterStudioDiscardedChanges(ADocument, ATarget);
    if (dropped <= 0) return true;
    return AppMessageDlg(CharacterStudioDiscardQuestion(dropped), TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
}

// After the block took another shape nothing of the old canvas position holds.
void ResetCanvasAfterReshape(TCharacterStudioEvents& AEvents)
{
    // Pixel selection, cursor and scroll offsets are all positions in the old grid, so they are
    // dropped before the canvas is laid out again. The cursor is then re-established against the
    // new layout, and the refresh comes last so that it shows the final state.
    AEvents.FHasPixelSelection = false;
    AEvents.FPixelSelectionRect = {};
    AEvents.FSelectingPixels = false;
    AEvents.FKeyboardCursorValid = false;
    if (AEvents.FScrollBox) {
        AEvents.FScrollBox->horizontalScrollBar()->setValue(0);
        AEvents.FScrollBox->verticalScrollBar()->setValue(0);
    }
    AEvents.UpdateCanvasLayout();
    AEvents.EnsureKeyboardCursor();
    AEvents.RefreshStudio();
}

// The block takes the target's slots and columns as one history step, once the user agreed to
// lose what that drops or overwrites; AFill then writes the new tiles in the same step.
void ReshapeBlock(TCharacterStudioEvents& AEvents, const TCharacterSelection& ATarget, int AColumns, int AOverwrites,
                  const std::function<void(TCharacterEditDocument&)>& AFill)
{
    TCharacterEditDocument& document = *AEvents.FEditDocument;
    // Both questions come before the history step opens, so a refusal leaves the document and the
    // history as they were. If the user declines to discard edits, the overwrite question is not
    // asked.
    if (!ConfirmDiscard(document, ATarget) || !AEvents.ConfirmDestructiveChange(AOverwrites)) return;
    AEvents.BeginHistoryStep();
    try {
        // The block has to be reshaped before AFill runs, because AFill addresses tiles by their
        // index in the new selection. An empty AFill, as the layout popup passes, means only the
        // shape changes.
        document.Reconfigure(ATarget, AColumns);
        if (AFill) AFill(document);
        AEvents.EndHistoryStep();
    } catch (...) {
        // A failure in either call closes the step through the cancel path and is passed on to the
        // caller, so the canvas reset below runs only for a completed change.
        AEvents.CancelHistoryStep();
        throw;
    }
    ResetCanvasAfterReshape(AEvents);
}

} // namespace
} // namespace orvik::character_studio_popups_cpp

namespace orvik {

using namespace character_studio_popups_cpp;

// ---- layout popup ----

TCharacterStudioLayoutPopup::TCharacterStudioLayoutPopup(QWidget* AOwner, const TCharacterSelection& ACurrentSelection,
                                                         int AFirstSlot, int ARows, int AColumns, int ACharacterSetIndex,
                                                         const TCharacterDocument* ASourceDocument)
    : TRetroPopupForm(AOwner), FSourceDocument(ASourceDocument), FCharacterSetIndex(ACharacterSetIndex),
      FCurrentSelection(ACurrentSelection)
{
    FUpdating = true;
    PrepareCharacterStudioPopup(*this, "CharacterStudioLayoutPopupForm",
                                AppText("character_studio.layout.title", "Uklad plotna znakow"), 366, 312);
    AddStudioLabel(this, AppText("character_studio.layout.columns", "Kolumny"), 12, 15, 118);
    // Out-of-range input is brought into the spin box's limits: 0 columns becomes 1 and 200
    // becomes 128.
    FColumnsEdit = AddStudioSpin(this, "CharacterStudioLayoutColumnsEdit", 1, 128, std::clamp(AColumns, 1, 128), 132, 11);
    AddStudioLabel(this, AppText("character_studio.layout.rows", "Wiersze"), 12, 51, 118);
    FRowsEdit = AddStudioSpin(this, "CharacterStudioLayoutRowsEdit", 1, 128, std::clamp(ARows, 1, 128), 132, 47);
    AddStudioLabel(this, AppText("character_studio.layout.first_slot", "Pierwszy slot"), 12, 87, 118);
    // Slots are zero-based, so 127 is the last of the 128 that a set can offer here.
    FFirstSlotEdit =
        AddStudioSpin(this, "CharacterStudioLayoutFirstSlotEdit", 0, 127, std::clamp(AFirstSlot, 0, 127), 132, 83);
    FReallocateCheck = AddStudioCheck(this, "CharacterStudioLayoutReallocateCheck",
                                      AppText("character_studio.layout.reallocate", "Zmien przydzial slotow znakow"),
                                      false, 12, 119, 336);
    AddStudioLabel(this, AppText("character_studio.layout.allocation", "Przydzial slotow"), 12, 159, 118);
    FModeCombo = AddStudioCombo(this, "CharacterStudioLayoutAllocationCombo", AllocationItems(), 0, 132, 155, 216);
    FReportLabel = AddReport(this, "CharacterStudioLayoutReportLabel", 12, 193, 336, 54);
    // Created with mrNone, so the click does not close the popup by itself; the handler below
    // decides that.
    FApplyButton =
        AddStudioButton(this, "CharacterStudioLayoutApplyButton", ApplyText(), 184, 266, 78, 26, mrNone, true);
    AddStudioButton(this, "CharacterStudioLayoutCancelButton", CancelText(), 270, 266, 78, 26, mrCancel);

    // The plan is computed once more on the click, and the popup closes with mrOk only if that
    // fresh plan still allows it. The target the caller reads therefore matches the controls as
    // they stand at closing.
    GuardedConnect(FApplyButton, &QPushButton::clicked, this, [this] {
        UpdateTarget();
        if (FApplyButton->isEnabled()) SetModalResult(mrOk);
    });
    // One handler for all the controls. It skips changes UpdateTarget makes itself when it writes
    // the row count back.
    const auto changed = [this] {
        if (!FUpdating) UpdateTarget();
    };
    for (QSpinBox* spin : {FColumnsEdit, FRowsEdit, FFirstSlotEdit})
        OnChange(spin, &QSpinBox::valueChanged, this, changed);
    OnChange(FReallocateCheck, &QCheckBox::toggled, this, changed);
    OnChange(FModeCombo, &QComboBox::currentIndexChanged, this, changed);
    FUpdating = false;
    // The starting values were set before the handlers were connected, so the first plan has to be
    // requested explicitly. Without it the report would be empty and the target selection unset
    // until the user touched a control.
    UpdateTarget();
}

int TCharacterStudioLayoutPopup::Columns() const { return FColumnsEdit->value(); }

// Reads the controls, asks PlanCharacterStudioLayout for a plan and stores its target and
// overwrite count for the getters. The planning only reads the source document; the outcome shows
// in the report text and in whether Apply is enabled.
void TCharacterStudioLayoutPopup::UpdateTarget()
{
    const bool reallocate = FReallocateCheck->isChecked();
    // Without reallocation the block keeps its present slots, so only the column count is open to
    // the user; rows, first slot and allocation mode are locked.
    for (QWidget* control : std::initializer_list<QWidget*>{FFirstSlotEdit, FModeCombo, FRowsEdit})
        control->setEnabled(reallocate);
    // The current selection goes in with every call, so each plan is worked out from the block as
    // it was on opening and not from the previous plan.
    const TCharacterStudioLayoutPlan plan = PlanCharacterStudioLayout(
        FSourceDocument, FCharacterSetIndex, FCurrentSelection,
        {FColumnsEdit->value(), FRowsEdit->value(), FFirstSlotEdit->value(), reallocate, FModeCombo->currentIndex() == 1});
    FTargetSelection = plan.Target;
    FOverwriteCount = plan.OverwriteCount;
    // With the slots kept, the row count follows from the plan and is shown in the locked spin
    // box. Writing it emits valueChanged, which would call this method again, so the flag is
    // raised around the write. The earlier value is put back rather than false, so a caller that
    // had already raised the flag keeps it raised.
    if (!reallocate) {
        const bool updating = FUpdating;
        FUpdating = true;
        FRowsEdit->setValue(plan.Rows);
        FUpdating = updating;
    }
    FReportLabel->setText(CharacterStudioText(plan.Report));
    FApplyButton->setEnabled(plan.CanApply);
}

// ---- variants popup ----

TCharacterStudioVariantsPopup::TCharacterStudioVariantsPopup(
    QWidget* AOwner, bool AProportionalPixels, int AFirstSlot, int ACharacterSetIndex, const TCharacterTile& ASourceTile,
    TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& AColorRegisters, const TAtariPalette* APalette,
    const TCharacterDocument* ASourceDocument)
    : TRetroPopupForm(AOwner), FSourceDocument(ASourceDocument), FPalette(APalette), FColorRegisters(AColorRegisters),
      FGraphicsMode(AGraphicsMode), FProportionalPixels(AProportionalPixels), FSourceTile(ASourceTile),
      FCharacterSetIndex(ACharacterSetIndex)
{
    PrepareCharacterStudioPopup(*this, "CharacterStudioVariantsPopupForm",
                                AppText("character_studio.variants.title", "Warianty i seria"), 560, 382);
    AddStudioLabel(this, AppText("character_studio.variants.type", "Typ"), 12, 15, 116);
    // The index of the chosen item is cast straight to TCharacterVariantKind in UpdateFrames, so
    // these entries must stay in the order of that enum. A new kind needs its item at the matching
    // position.
    FVariantCombo = AddStudioCombo(this, "CharacterStudioVariantsTypeCombo",
                                   {AppText("character_studio.variants.mirror_h", "Odbicie lewo/prawo"),
                                    AppText("character_studio.variants.mirror_v", "Odbicie gora/dol"),
                                    AppText("character_studio.variants.rotate_180", "Obrot o 180 stopni"),
                                    AppText("character_studio.variants.shift_series", "Seria przesuniec")},
                                   0, 130, 11, 190);
    AddStudioLabel(this, AppText("character_studio.variants.frames", "Liczba klatek"), 12, 51, 116);
    // A series has at least two frames, which is also the least the preview needs to animate.
    FFrameCountEdit = AddStudioSpin(this, "CharacterStudioVariantsFramesEdit", 2, 128, 4, 130, 47);
    AddStudioLabel(this, AppText("character_studio.variants.step_x", "Krok X"), 12, 87, 116);
    // Negative steps shift the opposite way. The defaults of 1 and 0 move each series along X
    // only.
    FStepXEdit = AddStudioSpin(this, "CharacterStudioVariantsStepXEdit", -32, 32, 1, 130, 83);
    AddStudioLabel(this, AppText("character_studio.variants.step_y", "Krok Y"), 12, 123, 116);
    FStepYEdit = AddStudioSpin(this, "CharacterStudioVariantsStepYEdit", -32, 32, 0, 130, 119);
    FWrapCheck = AddStudioCheck(this, "CharacterStudioVariantsWrapCheck",
                                AppText("character_studio.variants.wrap", "Zawijanie pikseli"), true, 130, 153, 190);
    AddStudioLabel(this, AppText("character_studio.layout.first_slot", "Pierwszy slot"), 12, 195, 116);
    FFirstSlotEdit =
        AddStudioSpin(this, "CharacterStudioVariantsFirstSlotEdit", 0, 127, std::clamp(AFirstSlot, 0, 127), 130, 191);
    AddStudioLabel(this, AppText("character_studio.layout.allocation", "Przydzial slotow"), 12, 231, 116);
    FAllocationCombo = AddStudioCombo(this, "CharacterStudioVariantsAllocationCombo", AllocationItems(), 0, 130, 227, 190);
    FPreviewBox = AddBox(this, "CharacterStudioVariantsPreviewBox", 340, 12, 200, 200);
    FFrameLabel = AddStudioLabel(this, "", 340, 220, 200);
    FFrameLabel->setObjectName(QStringLiteral("CharacterStudioVariantsFrameLabel"));
    FFrameLabel->setAlignment(Qt::AlignCenter);
    // The frame counter is computed text, so translating the window must not overwrite it.
    ExcludeFromLocalization(FFrameLabel);
    FReportLabel = AddReport(this, "CharacterStudioVariantsReportLabel", 12, 272, 528, 42);
    // As in the layout popup, mrNone leaves closing to the click handler, which checks the plan
    // first.
    FApplyButton =
        AddStudioButton(this, "CharacterStudioVariantsApplyButton", ApplyText(), 376, 334, 78, 26, mrNone, true);
    AddStudioButton(this, "CharacterStudioVariantsCancelButton", CancelText(), 462, 334, 78, 26, mrCancel);

    FPreviewBox->OnPaint = [this](TRetroPaintBox*) { PreviewPaint(); };
    FTimer = new QTimer(this);
    FTimer->setInterval(240);
    // Moves to the next frame and returns to the first after the last: with 4 frames, index 3
    // gives (3 + 1) % 4 = 0. At 240 ms a frame that series repeats every 960 ms. With fewer than
    // two frames there is nothing to step through, and the early return also keeps the modulo away
    // from zero.
    GuardedConnect(FTimer, &QTimer::timeout, this, [this] {
        if (FFrames.size() < 2) return;
        FCurrentFrame = (FCurrentFrame + 1) % static_cast<int>(FFrames.size());
        FPreviewBox->update();
    });
    // Rebuilds the frames so that the tiles and target handed over match the controls, then closes
    // only if the new plan can be applied.
    GuardedConnect(FApplyButton, &QPushButton::clicked, this, [this] {
        UpdateFrames();
        if (FApplyButton->isEnabled()) SetModalResult(mrOk);
    });
    const auto changed = [this] {
        if (FBuilt) UpdateFrames();
    };
    for (QSpinBox* spin : {FFrameCountEdit, FStepXEdit, FStepYEdit, FFirstSlotEdit})
        OnChange(spin, &QSpinBox::valueChanged, this, changed);
    OnChange(FWrapCheck, &QCheckBox::toggled, this, changed);
    for (QComboBox* combo : {FVariantCombo, FAllocationCombo})
        OnChange(combo, &QComboBox::currentIndexChanged, this, changed);
    // From here on changes reach UpdateFrames. The call that follows produces the first frames,
    // report and Apply state, since setting the initial values triggered nothing.
    FBuilt = true;
    UpdateFrames();
}

// Derived from the frames of the latest plan, so the column count belongs to the same result as
// Frames and TargetSelection.
int TCharacterStudioVariantsPopup::TargetColumns() const
{
    return CharacterStudioVariantColumns(static_cast<int>(FFrames.size()));
}

// Collects the options, has the plan generate the tiles and choose their slots, and takes over the
// result. The source tile stays untouched, so every call starts from the original character and
// repeated changes do not add up.
void TCharacterStudioVariantsPopup::UpdateFrames()
{
    TCharacterVariantOptions options;
    // A combo with no current item reports -1, which is treated as the first kind instead of being
    // cast to an invalid one.
    const int kind = std::max(FVariantCombo->currentIndex(), 0);
    options.Kind = static_cast<TCharacterVariantKind>(kind);
    options.FrameCount = FFrameCountEdit->value();
    options.StepX = FStepXEdit->value();
    options.StepY = FStepYEdit->value();
    options.Wrap = FWrapCheck->isChecked();
    // Frame count, steps and wrapping are open to the user only for a shift series. Their values
    // still go into the options for the other kinds, so switching back to the series finds them
    // unchanged.
    const bool series = options.Kind == TCharacterVariantKind::cvkShiftSeries;
    for (QWidget* control : std::initializer_list<QWidget*>{FFrameCountEdit, FStepXEdit, FStepYEdit, FWrapCheck})
        control->setEnabled(series);

    TCharacterStudioVariantsPlan plan =
        PlanCharacterStudioVariants(FSourceDocument, FCharacterSetIndex, FSourceTile, FGraphicsMode, options,
                                    FFirstSlotEdit->value(), FAllocationCombo->currentIndex() == 1);
    // Frames and target are moved out of the plan, so only its count, report and CanApply may be
    // read from it afterwards.
    FFrames = std::move(plan.Frames);
    FTargetSelection = std::move(plan.Target);
    FOverwriteCount = plan.OverwriteCount;
    FReportLabel->setText(CharacterStudioText(plan.Report));
    // Keeps the animation position valid when the list shrinks: at index 5, a new plan with 3
    // frames gives index 2. For an empty list the inner max turns -1 into 0, so the clamp still
    // has proper limits.
    FCurrentFrame = std::clamp(FCurrentFrame, 0, std::max(static_cast<int>(FFrames.size()) - 1, 0));
    FApplyButton->setEnabled(plan.CanApply);
    // The animation runs only for a plan that can be applied and has something to alternate.
    // Calling start on a running QTimer restarts its interval, so each change gives the frame on
    // show a full 240 ms.
    if (plan.CanApply && FFrames.size() >= 2)
        FTimer->start();
    else
        FTimer->stop();
    FPreviewBox->update();
}

// Draws the current frame, scaled by whole numbers and centred in the box, then updates the frame
// counter below it. It only reads FFrames and FCurrentFrame, which the timer and UpdateFrames
// change before they ask for a repaint.
void TCharacterStudioVariantsPopup::PreviewPaint()
{
    QPainter* canvas = FPreviewBox->Canvas();
    if (!canvas) return;
    canvas->fillRect(FPreviewBox->rect(), Qt::black);
    // The box is already black at this point, so an empty plan leaves a blank preview and no stale
    // counter text.
    if (FFrames.empty()) {
        FFrameLabel->clear();
        return;
    }
    const int count = static_cast<int>(FFrames.size());
    const int current = std::clamp(FCurrentFrame, 0, count - 1);
    const TCharacterTile& frame = FFrames[static_cast<std::size_t>(current)];
    const int w = CharacterCellWidth(FGraphicsMode);
    const int h = CharacterCellHeight(FGraphicsMode);
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FGraphicsMode);
    // Width of a pixel relative to its height in whole units. A 2:1 pixel gives 2, while 1:2 would
    // divide to 0 and is raised to 1. The inner max avoids a division by zero.
    const int aspect = std::max(1, info.PixelAspectX / std::max(1, info.PixelAspectY));
    // The height is fitted first, with 176 of the box's 200 pixels available. For a cell 4 wide
    // and 8 high with aspect 2, ph is 176 / 8 = 22 and pw is 44, so the width is exactly 176 and
    // fits. With FProportionalPixels set, the pixels are drawn square.
    int ph = std::max(176 / h, 1);
    int pw = FProportionalPixels ? ph : ph * aspect;
    // Too wide, so the width decides instead. For an 8 by 8 cell with aspect 2 the first try gives
    // 8 * 44 = 352; pw then becomes 176 / 8 = 22 and ph 22 / 2 = 11, which keeps the 2:1 shape.
    if (w * pw > 176) {
        pw = ph = std::max(176 / w, 1);
        if (!FProportionalPixels) ph = std::max(pw / aspect, 1);
    }
    // Splits the unused space evenly: a picture 176 wide in a box 200 wide starts at 12.
    const int x0 = (FPreviewBox->width() - w * pw) / 2;
    const int y0 = (FPreviewBox->height() - h * ph) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each row of the tile is one byte, and the graphics mode decides which of its bits
            // make up pixel x.
            const std::uint8_t value = CharacterPixelFromByte(FGraphicsMode, frame.Data[static_cast<std::size_t>(y)], x);
            const TColor color =
                FPalette ? FPalette->Color(PixelAtariColor(FGraphicsMode, FColorRegisters, value)) : TColor{0};
            canvas->fillRect(x0 + x * pw, y0 + y * ph, pw, ph, ToQColor(color));
        }
    // The index is zero-based but shown counting from one, so the first of four frames reads 1/4.
    FFrameLabel->setText(CharacterStudioText(
        AppTextFmt("character_studio.variants.frame", "Klatka %d/%d", {current + 1, count})));
}

// ---- context popup ----

TCharacterStudioContextPopup::TCharacterStudioContextPopup(QWidget* AOwner, const TDliColorProgram* ADliProgram,
                                                           const TCharacterStudioAtariContext& ACurrentContext,
                                                           const TAtariPalette* APalette)
    : TRetroPopupForm(AOwner), FPalette(APalette), FBaseRegisters(ACurrentContext.BaseRegisters),
      FDliProgram(ADliProgram), FContext(ACurrentContext)
{
    PrepareCharacterStudioPopup(*this, "CharacterStudioContextPopupForm",
                                AppText("character_studio.context.title", "Kontekst Atari"), 450, 292);
    AddStudioLabel(this, AppText("character_studio.context.mode", "Interpretacja"), 12, 16, 118);
    // Index 1 stands for hires and is read back that way in UpdateContext. Any mode other than
    // agmHiresChar opens as the five-colour item.
    FModeCombo = AddStudioCombo(this, "CharacterStudioContextModeCombo",
                                {AppText("character_studio.context.five_color", "5-kolor znakowy (2bpp)"),
                                 AppText("character_studio.context.hires", "Hires znakowy (1bpp)")},
                                ACurrentContext.GraphicsMode == TAtariGraphicsMode::agmHiresChar ? 1 : 0, 132, 12, 208);
    FAttributeCheck = AddStudioCheck(this, "CharacterStudioContextAttributeCheck",
                                     AppText("character_studio.context.attribute", "Atrybut 7. bitu"),
                                     ACurrentContext.CharacterAttribute, 132, 46, 250);
    AddStudioLabel(this, AppText("character_studio.context.colors", "Kolory"), 12, 82, 118);
    std::vector<std::string> colors{AppText("character_studio.context.base_registers", "Rejestry bazowe")};
    // The DLI item exists only when there is a program to take colours from. Without one the list
    // has a single entry, so the starting index below is forced to 0 even if the context asked for
    // a DLI line.
    if (FDliProgram) colors.push_back(AppText("character_studio.context.dli_line", "Linia DLI"));
    FColorContextCombo = AddStudioCombo(this, "CharacterStudioContextColorsCombo", colors,
                                        FDliProgram && ACurrentContext.UseDliLine ? 1 : 0, 132, 78, 208);
    AddStudioLabel(this, AppText("character_studio.context.line", "Linia"), 12, 118, 118);
    // A line outside the allowed span is pulled to its nearest end before it is shown.
    FLineEdit = AddStudioSpin(this, "CharacterStudioContextLineEdit", 0, CharacterStudioMaxDliLine,
                              std::clamp(ACurrentContext.DliLine, 0, CharacterStudioMaxDliLine), 132, 114);
    // Four swatches, 98 wide with a gap of 8, start at x 12, 118, 224 and 330. Each handler
    // captures its own copy of i, so it paints the pixel value it was created for.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "CharacterStudioContextColor" + std::to_string(i) + "Swatch";
        FSwatches[static_cast<std::size_t>(i)] = AddBox(this, name.c_str(), 12 + 106 * i, 154, 98, 48);
        FSwatches[static_cast<std::size_t>(i)]->OnPaint = [this, i](TRetroPaintBox*) { SwatchPaint(i); };
    }
    // Two lines of the font in use, however tall its lines stand.
    FReportLabel = AddReport(this, "CharacterStudioContextReportLabel", 12, 210, 426,
                             std::max(30, 2 * fontMetrics().lineSpacing()));
    // This button may close the popup directly, since a context has no state in which it cannot be
    // applied.
    AddStudioButton(this, "CharacterStudioContextApplyButton", ApplyText(), 274, 250, 78, 26, mrOk, true);
    AddStudioButton(this, "CharacterStudioContextCancelButton", CancelText(), 360, 250, 78, 26, mrCancel);

    const auto changed = [this] {
        if (FBuilt) UpdateContext();
    };
    OnChange(FModeCombo, &QComboBox::currentIndexChanged, this, changed);
    OnChange(FAttributeCheck, &QCheckBox::toggled, this, changed);
    OnChange(FColorContextCombo, &QComboBox::currentIndexChanged, this, changed);
    OnChange(FLineEdit, &QSpinBox::valueChanged, this, changed);
    // Handlers are live from here; the call that follows builds the first context and sets the
    // report and the visible swatches.
    FBuilt = true;
    UpdateContext();
}

// Goes through UpdateContext, so asking for the result also refreshes the report and the swatches.
// That is why this getter is not const and needs the popup's controls to be alive.
TCharacterStudioAtariContext TCharacterStudioContextPopup::Context()
{
    UpdateContext();
    return FContext;
}

// Builds FContext from the controls, then brings the line edit, report and swatches into step with
// it. The context is stored before any repaint is requested, because SwatchPaint reads its colours
// from there.
void TCharacterStudioContextPopup::UpdateContext()
{
    const TAtariGraphicsMode mode = FModeCombo->currentIndex() == 1 ? TAtariGraphicsMode::agmHiresChar
                                                                    : TAtariGraphicsMode::agmFiveColorChar;
    // The DLI line counts only when a program exists and its item is chosen; otherwise the line
    // edit is disabled and the base registers supply the colours.
    const bool useLine = FDliProgram && FColorContextCombo->currentIndex() == 1;
    FLineEdit->setEnabled(useLine);
    FContext = BuildCharacterStudioAtariContext(mode, FBaseRegisters, FDliProgram, useLine, FLineEdit->value(),
                                                FAttributeCheck->isChecked());
    const std::string attribute = FAttributeCheck->isChecked()
                                      ? AppText("character_studio.context.attribute_on", "wlaczony")
                                      : AppText("character_studio.context.attribute_off", "wylaczony");
    const std::string modeText = FModeCombo->currentText().toStdString();
    // The DLI text shows the line held in the finished context, not the number in the edit, so the
    // report describes what is actually used.
    FReportLabel->setText(CharacterStudioText(
        useLine ? AppTextFmt("character_studio.context.report_dli", "%s | atrybut: %s | kolory z linii DLI %d",
                             {modeText, attribute, FContext.DliLine})
                : AppTextFmt("character_studio.context.report_base", "%s | atrybut: %s | rejestry bazowe",
                             {modeText, attribute})));
    // Only pixel values the mode can hold get a swatch. If the highest value is 1, swatches 0 and
    // 1 stay and 2 and 3 are hidden; switching the mode back shows them again.
    const int highest = CharacterMaxPixelValue(mode);
    for (int i = 0; i < 4; ++i) {
        TRetroPaintBox* swatch = FSwatches[static_cast<std::size_t>(i)];
        swatch->setVisible(i <= highest);
        swatch->update();
    }
}

// Fills the swatch with the colour that pixel value AIndex has in the current context and writes
// the value, the register name and the colour code over it.
void TCharacterStudioContextPopup::SwatchPaint(int AIndex)
{
    TRetroPaintBox* swatch = FSwatches[static_cast<std::size_t>(AIndex)];
    QPainter* canvas = swatch->Canvas();
    if (!canvas) return;
    // The code comes from the context and not from the palette, so it is still printed when there
    // is no palette and the swatch is black.
    const std::uint8_t code = CharacterStudioPixelColor(FContext, AIndex);
    const QColor color = FPalette ? ToQColor(FPalette->Color(code)) : QColor(Qt::black);
    canvas->fillRect(swatch->rect(), color);
    // Weighted brightness in integers: the weights add up to 1000, so 128000 stands for a level of
    // 128 out of 255. Pure green gives 587 * 255 = 149685 and gets black text, pure red gives
    // 76245 and gets white.
    const bool dark = 299 * color.red() + 587 * color.green() + 114 * color.blue() < 128000;
    canvas->setPen(dark ? Qt::white : Qt::black);
    canvas->setFont(font());
    // The colour code always has at least two hex digits, so 14 is shown as $0E. The line break is
    // reduced to a plain newline before drawing.
    const std::string text = Format("#%d  %s\r\n$%s",
                                    {AIndex, CharacterStudioPixelRegisterName(FContext, AIndex), Format("%.2X", {code})});
    canvas->drawText(swatch->rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     CharacterStudioText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

std::unique_ptr<TCharacterStudioContextPopup> CreateCharacterStudioViewPopup(
    QWidget* AOwner, const TDliColorProgram* ADliProgram, const TCharacterStudioAtariContext& ACurrentContext,
    const TAtariPalette* APalette, bool AGridVisible, bool AByteStripVisible)
{
    // Reuses the complete context popup, handlers included, and then changes its name and title,
    // so its controls keep the names and behaviour they have there.
    auto popup = std::make_unique<TCharacterStudioContextPopup>(AOwner, ADliProgram, ACurrentContext, APalette);
    popup->setObjectName(QStringLiteral("CharacterStudioViewPopupForm"));
    popup->setWindowTitle(CharacterStudioText(AppText("character_studio.view.title", "Widok")));
    // The list is taken before the two check boxes are added, so only the context controls move
    // down by 64 and the boxes stay in the freed strip. Direct children are enough: the line edit
    // inside a spin box moves with its parent, and shifting it as well would push it out of place.
    const QList<QWidget*> controls = popup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    popup->resize(popup->width(), popup->height() + 64);
    for (QWidget* control : controls) control->move(control->x(), control->y() + 64);
    // ShowViewPopup looks both boxes up by these object names and uses the result without a null
    // check, so a name must be changed in both places.
    AddStudioCheck(popup.get(), "CharacterStudioViewGridCheck", AppText("character_studio.view.grid", "Siatka znaku"),
                   AGridVisible, 12, 8, 208);
    AddStudioCheck(popup.get(), "CharacterStudioViewBytesCheck", AppText("character_studio.view.bytes", "Bajty znaku"),
                   AByteStripVisible, 230, 8, 208);
    return popup;
}

std::unique_ptr<TRetroPopupForm> CreateCharacterStudioSafetyPopup(QWidget* AOwner, int ACharacterSetIndex,
                                                                  const TCharacterStudioDependencyReport& AReport)
{
    auto popup = NewCharacterStudioPopup(AOwner, "CharacterStudioSafetyPopupForm",
                                         AppText("character_studio.safety.title", "Bezpieczenstwo charsetu"), 470, 232);
    QWidget* form = popup.get();
    auto* memo = new QPlainTextEdit(form);
    memo->setObjectName(QStringLiteral("CharacterStudioSafetyMemo"));
    // The user can scroll, select and copy the report but not edit it.
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setGeometry(12, 12, 446, 158);
    ApplyRetroControlStyle(memo);
    // The report is data, not a text of the window.
    ExcludeFromLocalization(memo);
    memo->setPlainText(CharacterStudioText(CharacterStudioSafetyDetails(ACharacterSetIndex, AReport))
                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // mrYes is the signal to go on with a copy of the set; ShowSafetyPopup treats any other
    // result, the close button's mrCancel included, as nothing to do.
    AddStudioButton(form, "CharacterStudioSafetyEditCopyButton",
                    AppText("character_studio.safety.edit_copy", "Edytuj kopie"), 250, 186, 110, 28, mrYes);
    AddStudioButton(form, "CharacterStudioSafetyCloseButton", AppText("dialog.button.close", "Zamknij"), 368, 186, 90,
                    28, mrCancel);
    return popup;
}

// ---- the studio's side ----

std::string TCharacterStudioEvents::SafetySummaryText() const { return CharacterStudioSafetySummary(FSafetyReport); }

// ACount is the number of slots that would be overwritten. Whether that calls for a question
// depends on the safety report as well; when it does not, the change counts as confirmed and no
// box appears.
bool TCharacterStudioEvents::ConfirmDestructiveChange(int ACount) const
{
    if (!CharacterStudioNeedsOverwriteQuestion(FSafetyReport, ACount)) return true;
    return AppMessageDlg(CharacterStudioOverwriteQuestion(FSafetyReport, ACount), TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
}

// Runs the layout popup for the current block and hands an accepted plan to ReshapeBlock. The
// first selected character supplies the starting slot and the character set, which is why an empty
// selection ends here.
void TCharacterStudioEvents::ShowLayoutPopup(QWidget* AAnchor)
{
    if (!FEditDocument || FEditDocument->SelectionCount() == 0) return;
    const TCharacterSelectionItem first = FEditDocument->GetSelectionItem(0);
    TCharacterStudioLayoutPopup popup(FForm, FEditDocument->Selection(), first.CharacterIndex, FEditDocument->Rows(),
                                      FEditDocument->Columns(), first.CharacterSetIndex, FSourceDocument);
    if (RunPopupModal(popup, AAnchor) != mrOk) return;
    // The results are copied out first, and the popup is then hidden, because ReshapeBlock may
    // open message boxes that should not appear over a popup that is already finished.
    const TCharacterSelection target = popup.TargetSelection();
    const int columns = popup.Columns();
    const int overwrites = popup.OverwriteCount();
    popup.hide();
    ReshapeBlock(*this, target, columns, overwrites, {});
}

// Makes variants of the one character under the keyboard cursor and puts them in place of the
// whole block. Without a valid cursor there is no source tile, so the method tries to establish
// one before it gives up.
void TCharacterStudioEvents::ShowVariantsPopup(QWidget* AAnchor)
{
    if (!FEditDocument) return;
    EnsureKeyboardCursor();
    const int length = FEditDocument->SelectionCount();
    if (!FKeyboardCursorValid || length == 0) return;
    // Both sizes are used as divisors just below, so they are kept at 1 or more.
    const int tileW = std::max(FEditDocument->TileWidth(), 1);
    const int tileH = std::max(FEditDocument->TileHeight(), 1);
    // Turns the cursor's pixel position into a tile index, row by row. With tiles of 4 by 8 and 3
    // columns, the cursor at (9, 10) is in row 1 and column 2, so the index is 1 * 3 + 2 = 5. If
    // the block has only 5 tiles, the clamp gives the last one, index 4.
    const int index = std::clamp((FKeyboardCursor.Y / tileH) * FEditDocument->Columns() + FKeyboardCursor.X / tileW, 0,
                                 length - 1);
    const TCharacterSelectionItem item = FEditDocument->GetSelectionItem(index);
    TCharacterStudioVariantsPopup popup(FForm, FProportionalPixels, item.CharacterIndex, item.CharacterSetIndex,
                                        FEditDocument->GetTile(index), FEditDocument->GraphicsMode(), FColorRegisters,
                                        FPalette, FSourceDocument);
    if (RunPopupModal(popup, AAnchor) != mrOk) return;
    const TCharacterTileArray frames = popup.Frames();
    const TCharacterSelection target = popup.TargetSelection();
    const int columns = popup.TargetColumns();
    const int overwrites = popup.OverwriteCount();
    popup.hide();
    // Runs inside the same history step, after the block has taken the new slots. The smaller of
    // the two counts limits the loop, so neither a frame nor a tile beyond the end is touched.
    // Capturing frames by reference is fine because ReshapeBlock calls the lambda before it
    // returns.
    ReshapeBlock(*this, target, columns, overwrites, [&frames](TCharacterEditDocument& ADocument) {
        const int count = std::min(static_cast<int>(frames.size()), ADocument.SelectionCount());
        for (int i = 0; i < count; ++i) ADocument.SetTile(i, frames[static_cast<std::size_t>(i)]);
    });
}

// Opens the popup with the present grid, byte strip and context settings and applies all three on
// mrOk; any other result changes nothing. A missing grid check box is shown as off, and its
// setting is not written back.
void TCharacterStudioEvents::ShowViewPopup(QWidget* AAnchor)
{
    auto popup = CreateCharacterStudioViewPopup(FForm, FDliProgram, CurrentAtariContext(), FPalette,
                                                FGridCheck && FGridCheck->isChecked(), ByteStripVisible());
    if (RunPopupModal(*popup, AAnchor) != mrOk) return;
    if (FGridCheck) {
        // The blocker keeps the check box from emitting its signals for this change; the single
        // RepaintCanvas at the end shows the grid together with the new context.
        const QSignalBlocker blocker(FGridCheck);
        FGridCheck->setChecked(popup->findChild<QCheckBox*>(QStringLiteral("CharacterStudioViewGridCheck"))->isChecked());
    }
    SetByteStripVisible(popup->findChild<QCheckBox*>(QStringLiteral("CharacterStudioViewBytesCheck"))->isChecked());
    // Context reads the controls again, so this has to happen while the popup still exists.
    ApplyAtariContext(popup->Context());
    RepaintCanvas();
}

// Shows the stored safety report and, if the user chose to edit a copy, moves the block to one.
void TCharacterStudioEvents::ShowSafetyPopup(QWidget* AAnchor)
{
    auto popup = CreateCharacterStudioSafetyPopup(FForm, FCurrentCharacterSetIndex, FSafetyReport);
    if (RunPopupModal(*popup, AAnchor) != mrYes) return;
    // The popup is destroyed before the move starts, so it is gone when the commit callbacks run
    // and the studio is redrawn.
    popup.reset();
    EditCharacterSetCopy();
}

// Moves the edited block to a copy of its character set and makes that copy the studio's current
// set. From then on edits, the safety report and the history refer to the new set.
void TCharacterStudioEvents::EditCharacterSetCopy()
{
    if (!FEditDocument || FEditDocument->SelectionCount() == 0) return;
    // The prepare hook can veto the move by returning false, and an unset hook counts as consent.
    // The check for a lost source follows the hook, so it sees the state the hook leaves behind.
    if ((FOnPrepareCommit && !FOnPrepareCommit()) || SourceLost()) return;
    MoveCharacterBlockToSetCopy(
        *FEditDocument, FCurrentCharacterSetIndex,
        [this] {
            if (FOnBeforeCommit) FOnBeforeCommit(*this);
        },
        [this](int ANewSet) {
            // The set index, report and history are brought up to date before the after-commit
            // hook, so a listener already sees the studio on the new set. Undo steps and the last
            // committed changes belong to the old set and are dropped so that they cannot be
            // replayed on the copy.
            FCurrentCharacterSetIndex = ANewSet;
            FSafetyReport = CharacterStudioBlockReport(*FEditDocument, ANewSet);
            ClearLocalHistory();
            FLastCommittedChanges.clear();
            if (FOnAfterCommit) FOnAfterCommit(*this);
        });
    // Selection and cursor are discarded and the cursor is set up again on the fresh layout, in
    // the same order as after a reshape. The scroll position is left alone, since the block has
    // not been given another shape here.
    FHasPixelSelection = false;
    FPixelSelectionRect = {};
    FKeyboardCursorValid = false;
    UpdateCanvasLayout();
    EnsureKeyboardCursor();
    RefreshStudio();
}

// IconButtonClickHandled gets the click first, and the popup opens only if it returns false. The
// button itself is passed on as the anchor for the popup; the three handlers below work the same
// way.
void TCharacterStudioEvents::ViewButtonClick(QToolButton* ASender)
{
    if (!IconButtonClickHandled(ASender)) ShowViewPopup(ASender);
}

void TCharacterStudioEvents::LayoutButtonClick(QToolButton* ASender)
{
    if (!IconButtonClickHandled(ASender)) ShowLayoutPopup(ASender);
}

void TCharacterStudioEvents::VariantButtonClick(QToolButton* ASender)
{
    if (!IconButtonClickHandled(ASender)) ShowVariantsPopup(ASender);
}

void TCharacterStudioEvents::SafetyButtonClick(QToolButton* ASender)
{
    if (!IconButtonClickHandled(ASender)) ShowSafetyPopup(ASender);
}

} // namespace orvik
