#pragma once
// The controller behind the PMG window. It owns no document: it writes every change straight into
// the bound TPmgDocument and announces it before and after. While it loads controls from the
// document (FUpdating) every handler returns at once, so a value set by the program is never an
// edit.
#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace orvik {

class TAtariPalette;
class TStatusLine;
class TPmgDocument;
class TPmgObjectSettingsControl;
class TPmgPriorityControl;

// Object tags: 0..3 players, 4..7 missiles.
inline constexpr int PmgObjectTagCount = 8;

class TPmgDialogController {
public:
    std::function<void()> OnBeforeChange;
    std::function<void(bool APreviewOnly)> OnChanged;

    QWidget* Form = nullptr;
    const TAtariPalette* Palette = nullptr;
    TPmgDocument* Pmg = nullptr;
    QCheckBox* EnabledCheck = nullptr;
    QCheckBox* CanvasEditCheck = nullptr;
    QComboBox* ResolutionCombo = nullptr;
    QTabWidget* ObjectPageControl = nullptr;
    QWidget* PlayersTab = nullptr;
    QWidget* MissilesTab = nullptr;
    std::array<QRadioButton*, PmgObjectTagCount> ObjectRadios{};
    std::array<TPmgObjectSettingsControl*, PmgObjectTagCount> ObjectSettings{};
    std::array<QCheckBox*, PmgObjectTagCount> VisibleChecks{};
    std::array<QCheckBox*, PmgObjectTagCount> LockedChecks{};
    TPmgPriorityControl* PriorityControl = nullptr;
    QLabel* ResolutionLabel = nullptr;
    QLabel* PriorityLabel = nullptr;
    QLabel* TestRangeLabel = nullptr;
    QLabel* LineLabel = nullptr;
    QLabel* HeightLabel = nullptr;
    QLineEdit* TopEdit = nullptr;
    QLineEdit* HeightEdit = nullptr;
    TStatusLine* InfoStatusBar = nullptr;
    QPushButton* FillButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // Binds palette and document, re-reads the texts and reloads the controls.
    void UpdateData(const TAtariPalette* APalette, TPmgDocument* APmg);
    void ApplyTexts();
    void RefreshControls();
    void RefreshMemorySummary();
    bool Updating() const { return FUpdating; }

    // Control handlers; each does nothing while updating or without a document.
    void EnabledChanged();
    void CanvasEditChanged();
    void ResolutionChanged();
    void ObjectSelected(int ATag);
    void PickColorClick(int ATag);
    void ObjectHPosChanged(int ATag);
    void ObjectWidthChanged(int ATag);
    void PriorityControlChanged();
    void VisibleChanged(int ATag);
    void LockedChanged(int ATag);
    void FillObjectClick();
    void ClearObjectClick();

private:
    void NotifyBeforeChange();
    void NotifyChanged(bool APreviewOnly);
    void SetActiveObject(int ATag);
    void ApplyTestRange(bool AFill);

    bool FUpdating = false;
};

} // namespace orvik
