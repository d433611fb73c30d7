#pragma once
// The two composite controls that edit player/missile registers: one object's colour, horizontal
// position and width, and the PRIOR register. They hold values and raise events; the owner writes
// the values into its document. Values set by the program never raise the events.
#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvik {

class TAtariPalette;
class TColorSwatch;
class TUpDown;

class TPmgObjectSettingsControl : public QWidget {
    Q_OBJECT
public:
    explicit TPmgObjectSettingsControl(QWidget* AParent = nullptr);

    const TAtariPalette* Palette() const { return FPalette; }
    std::uint8_t ColorCode() const { return FColorCode; }
    std::uint8_t WidthCode() const { return FWidthCode; }
    std::uint8_t HPos() const { return FHPos; }
    void SetPalette(const TAtariPalette* APalette);
    void SetColorCode(std::uint8_t AValue);
    // Keeps the low two bits; code 2 shows as "normal".
    void SetWidthCode(std::uint8_t AValue);
    void SetHPos(std::uint8_t AValue);

    // Seams for tests, which click and type into the controls as a person does.
    TColorSwatch* ColorPanel() const { return FColorPanel; }
    QComboBox* WidthCombo() const { return FWidthCombo; }
    QLineEdit* HPosEdit() const { return FHPosEdit; }
    TUpDown* HPosUpDown() const { return FHPosUpDown; }

    void ApplyTexts();

    std::function<void(TPmgObjectSettingsControl* ASender)> OnColorClick;
    std::function<void(TPmgObjectSettingsControl* ASender)> OnWidthChange;
    std::function<void(TPmgObjectSettingsControl* ASender)> OnHPosChange;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void RefreshDisplay();
    void LayoutChildren();
    void WidthChanged();
    void HPosEdited();
    void UpDownClicked();

    const TAtariPalette* FPalette = nullptr;
    std::uint8_t FColorCode = 0;
    std::uint8_t FWidthCode = 0;
    std::uint8_t FHPos = 0;
    QLabel* FColorLabel;
    TColorSwatch* FColorPanel;
    QLabel* FWidthLabel;
    QComboBox* FWidthCombo;
    QLabel* FHPosLabel;
    QLineEdit* FHPosEdit;
    TUpDown* FHPosUpDown;
    bool FUpdating = false;
};

class TPmgPriorityControl : public QWidget {
    Q_OBJECT
public:
    explicit TPmgPriorityControl(QWidget* AParent = nullptr);

    std::uint8_t Priority() const { return FPriority; }
    // Stores the value as it is; the controls show its layout item and its two option bits.
    void SetPriority(std::uint8_t AValue);

    // Seams for tests, which click and type into the controls as a person does.
    QComboBox* LayoutCombo() const { return FLayoutCombo; }
    QCheckBox* FifthPlayerCheck() const { return FFifthPlayerCheck; }
    QCheckBox* PlayerBlendCheck() const { return FPlayerBlendCheck; }

    void ApplyTexts();

    std::function<void(TPmgPriorityControl* ASender)> OnChange;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    // One layout bit, the two option bits, and bits $40 and $80 of the stored value.
    std::uint8_t ComposePriority() const;
    void ControlChanged();
    void LayoutChildren();

    QComboBox* FLayoutCombo;
    QCheckBox* FFifthPlayerCheck;
    QCheckBox* FPlayerBlendCheck;
    std::uint8_t FPriority = 0;
    bool FUpdating = false;
};

} // namespace orvik
