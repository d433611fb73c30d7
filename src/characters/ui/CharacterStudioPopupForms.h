/*
 * Declares three popup classes and the factories for the smaller popups. The layout and variants
 * popups turn their controls into a plan with a target selection, an overwrite count and a flag
 * that enables Apply, and the context popup turns them into an Atari colour context. Each
 * recomputes its result whenever a control changes, so the caller reads the getters after the
 * modal run and while the popup still exists. Documents, palettes and DLI programs come in as raw
 * pointers that the popups keep but do not own, so they must outlive the popup.
 */
#pragma once
// The studio's popups that change more than pixels: another grid or other slots for the block, a
// generated series of one character, and the Atari colour context the block is shown in.
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterStudioContext.h"
#include "characters/CharacterStudioSafety.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "platform/qt/PopupForm.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace orvik {

class TAtariPalette;
class TDliColorProgram;
class TRetroPaintBox;

// Works out which slots the block would take with other columns, rows or slot allocation. It
// changes nothing in the document: the caller applies TargetSelection and Columns after the run
// ends with mrOk.
class TCharacterStudioLayoutPopup : public TRetroPopupForm {
public:
    TCharacterStudioLayoutPopup(QWidget* AOwner, const TCharacterSelection& ACurrentSelection, int AFirstSlot, int ARows,
                                int AColumns, int ACharacterSetIndex, const TCharacterDocument* ASourceDocument);

    int Columns() const;
    TCharacterSelection TargetSelection() const { return FTargetSelection; }
    int OverwriteCount() const { return FOverwriteCount; }
    void UpdateTarget();

private:
    const TCharacterDocument* FSourceDocument;
    int FCharacterSetIndex;
    QSpinBox* FColumnsEdit = nullptr;
    QSpinBox* FRowsEdit = nullptr;
    QSpinBox* FFirstSlotEdit = nullptr;
    QCheckBox* FReallocateCheck = nullptr;
    QComboBox* FModeCombo = nullptr;
    QLabel* FReportLabel = nullptr;
    QPushButton* FApplyButton = nullptr;
    TCharacterSelection FTargetSelection;
    TCharacterSelection FCurrentSelection;
    int FOverwriteCount = 0;
    // True while the popup writes to its own controls, so their change signals do not start
    // another UpdateTarget.
    bool FUpdating = false;
};

// Generates mirrored, rotated or shifted tiles from one source tile, animates them in a preview
// and plans the slots they would go to. Frames and TargetSelection come from the same plan, so
// read both without an UpdateFrames between them.
class TCharacterStudioVariantsPopup : public TRetroPopupForm {
public:
    TCharacterStudioVariantsPopup(QWidget* AOwner, bool AProportionalPixels, int AFirstSlot, int ACharacterSetIndex,
                                  const TCharacterTile& ASourceTile, TAtariGraphicsMode AGraphicsMode,
                                  const TAtariColorRegisters& AColorRegisters, const TAtariPalette* APalette,
                                  const TCharacterDocument* ASourceDocument);

    TCharacterTileArray Frames() const { return FFrames; }
    TCharacterSelection TargetSelection() const { return FTargetSelection; }
    int TargetColumns() const;
    int OverwriteCount() const { return FOverwriteCount; }
    void UpdateFrames();

    // A seam for tests: the frame the preview animation shows now.
    int CurrentFrame() const { return FCurrentFrame; }

private:
    void PreviewPaint();

    const TCharacterDocument* FSourceDocument;
    // May be null; the preview then paints every pixel with colour value 0.
    const TAtariPalette* FPalette;
    TAtariColorRegisters FColorRegisters;
    TAtariGraphicsMode FGraphicsMode;
    bool FProportionalPixels;
    TCharacterTile FSourceTile;
    int FCharacterSetIndex;
    QComboBox* FVariantCombo = nullptr;
    QSpinBox* FFrameCountEdit = nullptr;
    QSpinBox* FStepXEdit = nullptr;
    QSpinBox* FStepYEdit = nullptr;
    QCheckBox* FWrapCheck = nullptr;
    QSpinBox* FFirstSlotEdit = nullptr;
    QComboBox* FAllocationCombo = nullptr;
    TRetroPaintBox* FPreviewBox = nullptr;
    QLabel* FFrameLabel = nullptr;
    QLabel* FReportLabel = nullptr;
    QPushButton* FApplyButton = nullptr;
    QTimer* FTimer = nullptr;
    TCharacterTileArray FFrames;
    TCharacterSelection FTargetSelection;
    int FOverwriteCount = 0;
    // Zero-based, and kept inside FFrames whenever the frames are rebuilt.
    int FCurrentFrame = 0;
    // Set once all controls exist; until then change handlers do nothing.
    bool FBuilt = false;
};

// Chooses how the block's bytes are shown: graphics mode, attribute bit and the source of the
// colours. It is also the base of the view popup, which adds two check boxes above these controls.
class TCharacterStudioContextPopup : public TRetroPopupForm {
public:
    TCharacterStudioContextPopup(QWidget* AOwner, const TDliColorProgram* ADliProgram,
                                 const TCharacterStudioAtariContext& ACurrentContext, const TAtariPalette* APalette);

    // Recomputed from the controls.
    TCharacterStudioAtariContext Context();
    void UpdateContext();

private:
    void SwatchPaint(int AIndex);

    const TAtariPalette* FPalette;
    // The registers as they were on opening. Each rebuild starts from them, so trying several DLI
    // lines does not pile one line's colours on another's.
    TAtariColorRegisters FBaseRegisters;
    const TDliColorProgram* FDliProgram;
    QComboBox* FModeCombo = nullptr;
    QCheckBox* FAttributeCheck = nullptr;
    QComboBox* FColorContextCombo = nullptr;
    QSpinBox* FLineEdit = nullptr;
    std::array<TRetroPaintBox*, 4> FSwatches{};
    QLabel* FReportLabel = nullptr;
    TCharacterStudioAtariContext FContext;
    bool FBuilt = false;
};

// The small popups, built for one run; the studio reads their controls by name afterwards.
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioColorSwapPopup(QWidget* AOwner, int AHighestValue, int AFirst,
                                                                     int ASecond);
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioMoveModePopup(QWidget* AOwner, bool ARollWrap);
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioShadowPopup(QWidget* AOwner, const TPoint& AOffset);
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioSafetyPopup(QWidget* AOwner, int ACharacterSetIndex,
                                                                  const TCharacterStudioDependencyReport& AReport);
// The context popup with the grid and byte-strip switches above it.
std::unique_ptr<TCharacterStudioContextPopup> CreateCharacterStudioViewPopup(
    QWidget* AOwner, const TDliColorProgram* ADliProgram, const TCharacterStudioAtariContext& ACurrentContext,
    const TAtariPalette* APalette, bool AGridVisible, bool AByteStripVisible);

} // namespace orvik
