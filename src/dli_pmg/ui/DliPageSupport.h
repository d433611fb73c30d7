#pragma once
// What the gradient page, the path page and the preset tab build their fields with: labels,
// numeric edits with their up-downs, drop-down lists and swatches in the window's look, and the
// reading of the numbers the user typed.
#include "dli_pmg/DliAutomationEditing.h"
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "model/DliAutomation.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace orvik::dlipage {

// The controls carry texts of their own keys, so the form localiser leaves them alone.
template <typename T>
T* Made(QWidget* AParent, T* AControl, const char* AName)
{
    Own(AParent->window(), AControl);
    AControl->setObjectName(QString::fromLatin1(AName));
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

inline QLabel* MakeLabel(QWidget* AParent, const char* AName, const std::string& AText)
{
    return Made(AParent, new QLabel(dli_ui::Qs(AText), AParent), AName);
}

inline QCheckBox* MakeCheck(QWidget* AParent, const char* AName, const std::string& AText)
{
    return Made(AParent, new QCheckBox(dli_ui::Qs(AText), AParent), AName);
}

inline QComboBox* MakeCombo(QWidget* AParent, const char* AName)
{
    return Made(AParent, new QComboBox(AParent), AName);
}

inline QLineEdit* MakeEdit(QWidget* AParent, const char* AName)
{
    return Made(AParent, NewTextField(AParent), AName);
}

// An up-down tied to its edit: its clicks write the position into the edit first.
inline TUpDown* MakeUpDown(QWidget* AParent, const char* AName, QLineEdit* AEdit, int AMin, int AMax)
{
    auto* upDown = Own(AParent->window(), new TUpDown(AParent));
    upDown->setObjectName(QString::fromLatin1(AName));
    upDown->SetRange(AMin, AMax);
    upDown->SetAssociate(AEdit);
    return upDown;
}

inline TColorSwatch* MakeSwatch(QWidget* AParent, const char* AName)
{
    auto* swatch = Own(AParent->window(), new TColorSwatch(AParent));
    swatch->setObjectName(QString::fromLatin1(AName));
    return swatch;
}

// Replaces a combo's items keeping its index (clamped), without raising its change signal.
inline void FillCombo(QComboBox* ACombo, const std::vector<std::string>& AItems)
{
    const QSignalBlocker blocker(ACombo);
    const int index = ACombo->currentIndex();
    ACombo->clear();
    for (const std::string& item : AItems) ACombo->addItem(dli_ui::Qs(item));
    ACombo->setCurrentIndex(std::clamp(index, -1, ACombo->count() - 1));
}

// An edit and its up-down side by side; the up-down is 16 wide.
inline void PlaceNumber(QLineEdit* AEdit, TUpDown* AUpDown, int ALeft, int ATop, int AWidth)
{
    AEdit->setGeometry(ALeft, ATop, std::max(AWidth - 16, 16), 24);
    AUpDown->setGeometry(ALeft + std::max(AWidth - 16, 16), ATop, 16, 24);
}

// One field of a row: its label (or none), the field with its up-down (or none), the place and
// width it has when its label fits before it, and whether a longer label narrows it (drop-down
// lists) instead of pushing it right.
struct TRowField {
    QLabel* Label;
    QWidget* Field;
    TUpDown* UpDown;
    int Left;
    int Width;
    bool Narrows;
};

// The width a drop-down list needs to show each of its entries whole; 0 for other fields.
inline int EntriesWidth(const QWidget* AField)
{
    const auto* combo = qobject_cast<const QComboBox*>(AField);
    return combo != nullptr ? ComboBoxEntriesWidth(*combo) : 0;
}

// Places a row from ARowLeft on: every label ends 6 pixels before its field, and a field whose
// label does not fit before its place moves right, so that no text is cut. A drop-down list that
// such a label narrows keeps the width its entries need; where the label would narrow it below
// that, the label takes two lines in the room before the list's place instead.
inline void PlaceRow(std::initializer_list<TRowField> AFields, int ARowLeft, int ATop)
{
    int cursor = ARowLeft;
    for (const TRowField& f : AFields) {
        int left = f.Left, width = f.Width;
        const int entries = f.Narrows ? EntriesWidth(f.Field) : 0;
        if (f.Label != nullptr) {
            const int labelWidth = f.Label->sizeHint().width();
            const int room = left - 6 - cursor;
            const QFontMetrics metrics = f.Label->fontMetrics();
            const QRect twoLines = metrics.boundingRect(QRect(0, 0, std::max(room, 1), 1000), Qt::TextWordWrap, f.Label->text());
            const bool wrap = f.Narrows && labelWidth > room && entries > width - (labelWidth - room) &&
                              twoLines.width() <= room && twoLines.height() <= 2 * metrics.lineSpacing();
            f.Label->setWordWrap(wrap);
            if (wrap) {
                f.Label->setGeometry(cursor, ATop + 12 - metrics.lineSpacing(), room, 2 * metrics.lineSpacing());
            } else {
                const int labelLeft = std::max(cursor, left - 6 - labelWidth);
                const int fieldLeft = std::max(left, labelLeft + labelWidth + 6);
                if (f.Narrows) width = std::max(60, width - (fieldLeft - left));
                left = fieldLeft;
                f.Label->setGeometry(labelLeft, ATop + 4, labelWidth, 18);
            }
        }
        width = std::max(width, entries);
        if (f.UpDown != nullptr)
            PlaceNumber(static_cast<QLineEdit*>(f.Field), f.UpDown, left, ATop, width);
        else
            f.Field->setGeometry(left, ATop, width, 24);
        cursor = left + width + 8;
    }
}

// Places fields down one column, each label above its field; Y moves on past each.
struct TColumnPlacer {
    int Left;
    int Width;
    int& Y;

    void Field(QLabel* ALabel, QWidget* AField, TUpDown* AUpDown, int AFieldWidth)
    {
        ALabel->setGeometry(Left, Y, Width, 18);
        if (AUpDown != nullptr)
            PlaceNumber(static_cast<QLineEdit*>(AField), AUpDown, Left, Y + 18, AFieldWidth);
        else
            AField->setGeometry(Left, Y + 18, AFieldWidth, 24);
        Y += 52;
    }
};

// The items of the lists both automation pages have, in the order of their enumerations.
inline void FillMergePolicies(QComboBox* ACombo)
{
    FillCombo(ACombo, {AppText("dli.automation.merge_policy.merge", "Polacz"),
                       AppText("dli.automation.merge_policy.replace", "Zastap"),
                       AppText("dli.automation.merge_policy.add", "Dodaj")});
}

inline void FillRepeatModes(QComboBox* ACombo)
{
    FillCombo(ACombo, {AppText("dli.path.repeat.none", "Brak"), AppText("dli.path.repeat.loop", "Petla"),
                       AppText("dli.path.repeat.ping_pong", "Ping-pong")});
}

inline int ReadInt(const QLineEdit* AEdit, int ADefault)
{
    int value = 0;
    return TryReadDliInteger(AEdit->text().toStdString(), value) ? value : ADefault;
}

inline int ReadClamped(const QLineEdit* AEdit, int ADefault, int AMin, int AMax)
{
    return std::clamp(ReadInt(AEdit, ADefault), AMin, AMax);
}

// "$" and two upper-case hexadecimal digits.
inline QString HexByte(int AValue)
{
    return QStringLiteral("$%1").arg(AValue & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Writes a control's value while the controller writes: no change signal reaches a handler.
inline void SetEditText(QLineEdit* AEdit, const QString& AText)
{
    if (AEdit->text() == AText) return;
    const QSignalBlocker blocker(AEdit);
    AEdit->setText(AText);
}

inline void SetComboIndex(QComboBox* ACombo, int AIndex)
{
    const QSignalBlocker blocker(ACombo);
    ACombo->setCurrentIndex(std::clamp(AIndex, -1, ACombo->count() - 1));
}

// A number shown in its edit and its up-down alike.
inline void ShowNumber(QLineEdit* AEdit, TUpDown* AUpDown, int AValue)
{
    SetEditText(AEdit, QString::number(AValue));
    AUpDown->SetPosition(AValue);
}

inline void SetChecked(QCheckBox* ACheck, bool AChecked)
{
    const QSignalBlocker blocker(ACheck);
    ACheck->setChecked(AChecked);
}

} // namespace orvik::dlipage

namespace orvik {
class TDliColorDialogController;
}

namespace orvik::dlipage {

// The settings every automation has, as a page's controls give them.
struct TAutomationSettings {
    bool Enabled;
    std::uint16_t Step;
    TDliAutomationInterpolation Interpolation;
    TDliAutomationMergePolicy MergePolicy;
    TDliAutomationRepeatMode RepeatMode;
    std::uint16_t RepeatCount;
    std::uint8_t PhasePercent;

    bool SameAs(const TDliAutomation& AAutomation) const
    {
        return Enabled == AAutomation.Enabled() && Step == AAutomation.Step() &&
               Interpolation == AAutomation.Interpolation() && MergePolicy == AAutomation.MergePolicy() &&
               RepeatMode == AAutomation.RepeatMode() && RepeatCount == AAutomation.RepeatCount() &&
               PhasePercent == AAutomation.PhasePercent();
    }

    void ApplyTo(TDliAutomation& AAutomation) const
    {
        AAutomation.SetEnabled(Enabled);
        AAutomation.SetStep(Step);
        AAutomation.SetInterpolation(Interpolation);
        AAutomation.SetMergePolicy(MergePolicy);
        AAutomation.SetRepeatMode(RepeatMode);
        AAutomation.SetRepeatCount(RepeatCount);
        AAutomation.SetPhasePercent(PhasePercent);
    }
};

// The controls of those settings on a page.
struct TAutomationSettingControls {
    QCheckBox* EnabledCheck;
    QLineEdit* StepEdit;
    TUpDown* StepUpDown;
    QComboBox* InterpolationCombo;
    QComboBox* MergePolicyCombo;
    QComboBox* RepeatModeCombo;
    QLineEdit* RepeatCountEdit;
    TUpDown* RepeatCountUpDown;
    QLineEdit* PhaseEdit;
    TUpDown* PhaseUpDown;

    // Lists and the check apply at once; numbers when the edit is left or Enter is pressed.
    void Connect(QObject* AContext, const std::function<void()>& AChanged) const
    {
        GuardedConnect(EnabledCheck, &QCheckBox::toggled, AContext, AChanged);
        for (QComboBox* combo : {InterpolationCombo, MergePolicyCombo, RepeatModeCombo})
            GuardedConnect(combo, &QComboBox::currentIndexChanged, AContext, AChanged);
        for (QLineEdit* edit : {StepEdit, RepeatCountEdit, PhaseEdit})
            GuardedConnect(edit, &QLineEdit::editingFinished, AContext, AChanged);
        for (TUpDown* upDown : {StepUpDown, RepeatCountUpDown, PhaseUpDown})
            upDown->OnClick = [AChanged](TUpDown*, int) { AChanged(); };
    }

    // Shows AAutomation's settings, or empty controls without one; the repeat's count and phase
    // are enabled only while it repeats.
    void Show(const TDliAutomation* AAutomation, int AMaxLine) const
    {
        const bool has = AAutomation != nullptr;
        for (QWidget* control : std::initializer_list<QWidget*>{EnabledCheck, StepEdit, StepUpDown, InterpolationCombo,
                                                                MergePolicyCombo, RepeatModeCombo})
            control->setEnabled(has);
        const bool repeats = has && AAutomation->RepeatMode() != TDliAutomationRepeatMode::darmNone;
        for (QWidget* control :
             std::initializer_list<QWidget*>{RepeatCountEdit, RepeatCountUpDown, PhaseEdit, PhaseUpDown})
            control->setEnabled(repeats);
        StepUpDown->SetRange(1, AMaxLine + 1);
        if (!has) {
            SetChecked(EnabledCheck, false);
            for (QComboBox* combo : {InterpolationCombo, MergePolicyCombo, RepeatModeCombo}) SetComboIndex(combo, -1);
            for (QLineEdit* edit : {StepEdit, RepeatCountEdit, PhaseEdit}) SetEditText(edit, QString());
            return;
        }
        SetChecked(EnabledCheck, AAutomation->Enabled());
        ShowNumber(StepEdit, StepUpDown, AAutomation->Step());
        SetComboIndex(InterpolationCombo, static_cast<int>(AAutomation->Interpolation()));
        SetComboIndex(MergePolicyCombo, static_cast<int>(AAutomation->MergePolicy()));
        SetComboIndex(RepeatModeCombo, static_cast<int>(AAutomation->RepeatMode()));
        ShowNumber(RepeatCountEdit, RepeatCountUpDown, AAutomation->RepeatCount());
        ShowNumber(PhaseEdit, PhaseUpDown, AAutomation->PhasePercent());
    }

    // What the user set; a number that is no number keeps AAutomation's value.
    TAutomationSettings Read(const TDliAutomation& AAutomation, int AMaxLine) const
    {
        return {EnabledCheck->isChecked(),
                static_cast<std::uint16_t>(ReadClamped(StepEdit, AAutomation.Step(), 1, AMaxLine + 1)),
                static_cast<TDliAutomationInterpolation>(std::clamp(InterpolationCombo->currentIndex(), 0, 3)),
                static_cast<TDliAutomationMergePolicy>(std::clamp(MergePolicyCombo->currentIndex(), 0, 2)),
                static_cast<TDliAutomationRepeatMode>(std::clamp(RepeatModeCombo->currentIndex(), 0, 2)),
                static_cast<std::uint16_t>(ReadClamped(RepeatCountEdit, AAutomation.RepeatCount(), 1, 64)),
                static_cast<std::uint8_t>(ReadClamped(PhaseEdit, AAutomation.PhasePercent(), 0, 99))};
    }
};

// What the gradient and the path pages share: their controller, and the controls of the settings
// every automation has, made and placed alike on both. APrefix begins the names of a page's
// controls ("DliGradient", "DliPath").
struct TAutomationPage {
    TAutomationPage(TDliColorDialogController& AOwner, std::string APrefix) : Owner(AOwner), Prefix(std::move(APrefix))
    {
    }

    TDliColorDialogController& Owner;
    const std::string Prefix;
    QCheckBox* EnabledCheck = nullptr;
    QLabel* StepLabel = nullptr;
    QLineEdit* StepEdit = nullptr;
    TUpDown* StepUpDown = nullptr;
    QLabel* InterpolationLabel = nullptr;
    QComboBox* InterpolationCombo = nullptr;
    QLabel* MergePolicyLabel = nullptr;
    QComboBox* MergePolicyCombo = nullptr;
    QLabel* RepeatModeLabel = nullptr;
    QComboBox* RepeatModeCombo = nullptr;
    QLabel* RepeatCountLabel = nullptr;
    QLineEdit* RepeatCountEdit = nullptr;
    TUpDown* RepeatCountUpDown = nullptr;
    QLabel* PhaseLabel = nullptr;
    QLineEdit* PhaseEdit = nullptr;
    TUpDown* PhaseUpDown = nullptr;

    TAutomationSettingControls SettingControls() const
    {
        return {EnabledCheck,    StepEdit,        StepUpDown,        InterpolationCombo, MergePolicyCombo,
                RepeatModeCombo, RepeatCountEdit, RepeatCountUpDown, PhaseEdit,          PhaseUpDown};
    }

    // Focus passes through a page's controls in the order they are made, so a page makes these
    // pieces where they stand among its own fields.
    void MakeEnabledCheck(QWidget* APage)
    {
        EnabledCheck = MakeCheck(APage, (Prefix + "EnabledCheck").c_str(), AppText("common.enabled", "Wlaczony"));
    }

    // AMoreInterpolations follow the three ways every automation has (the path adds Bezier).
    void MakeStepAndInterpolation(QWidget* APage, std::initializer_list<std::string> AMoreInterpolations)
    {
        StepLabel = MakeLabel(APage, (Prefix + "StepLabel").c_str(), AppText("dli.gradient.step", "Krok linii"));
        StepEdit = MakeEdit(APage, (Prefix + "StepEdit").c_str());
        StepUpDown = MakeUpDown(APage, (Prefix + "StepUpDown").c_str(), StepEdit, 1, 1);
        InterpolationLabel = MakeLabel(APage, (Prefix + "InterpolationLabel").c_str(),
                                       AppText("dli.gradient.interpolation", "Interpolacja"));
        InterpolationCombo = MakeCombo(APage, (Prefix + "InterpolationCombo").c_str());
        std::vector<std::string> items{AppText("dli.gradient.interpolation.step", "Skokowa"),
                                       AppText("dli.gradient.interpolation.linear", "Liniowa"),
                                       AppText("dli.gradient.interpolation.smooth", "Lagodna")};
        items.insert(items.end(), AMoreInterpolations);
        FillCombo(InterpolationCombo, items);
    }

    void MakeMergePolicy(QWidget* APage)
    {
        MergePolicyLabel = MakeLabel(APage, (Prefix + "MergePolicyLabel").c_str(),
                                     AppText("dli.automation.merge_policy", "Laczenie"));
        MergePolicyCombo = MakeCombo(APage, (Prefix + "MergePolicyCombo").c_str());
        FillMergePolicies(MergePolicyCombo);
    }

    // The labels' texts come from the page: each page has keys of its own for them.
    void MakeRepeat(QWidget* APage, const std::string& AModeText, const std::string& ACountText,
                    const std::string& APhaseText)
    {
        RepeatModeLabel = MakeLabel(APage, (Prefix + "RepeatModeLabel").c_str(), AModeText);
        RepeatModeCombo = MakeCombo(APage, (Prefix + "RepeatModeCombo").c_str());
        FillRepeatModes(RepeatModeCombo);
        RepeatCountLabel = MakeLabel(APage, (Prefix + "RepeatCountLabel").c_str(), ACountText);
        RepeatCountEdit = MakeEdit(APage, (Prefix + "RepeatCountEdit").c_str());
        RepeatCountUpDown = MakeUpDown(APage, (Prefix + "RepeatCountUpDown").c_str(), RepeatCountEdit, 1, 64);
        PhaseLabel = MakeLabel(APage, (Prefix + "PhaseLabel").c_str(), APhaseText);
        PhaseEdit = MakeEdit(APage, (Prefix + "PhaseEdit").c_str());
        PhaseUpDown = MakeUpDown(APage, (Prefix + "PhaseUpDown").c_str(), PhaseEdit, 0, 99);
    }

    // The wide arrangement's first and last rows; returns the bottom of the last.
    int PlaceWideEnds() const
    {
        EnabledCheck->setGeometry(262, 10, 120, 22);
        PlaceRow({{RepeatModeLabel, RepeatModeCombo, nullptr, 350, 112, true},
                  {RepeatCountLabel, RepeatCountEdit, RepeatCountUpDown, 526, 58, false},
                  {PhaseLabel, PhaseEdit, PhaseUpDown, 674, 58, false}},
                 262, 316);
        return 316 + 24;
    }

    // The one-column arrangement, each label above its field; Y is where the next field goes.
    struct TColumn {
        int Left;
        int Width;
        int Number;
        int Y;

        void Field(QLabel* ALabel, QWidget* AField, TUpDown* AUpDown, int AFieldWidth)
        {
            TColumnPlacer{Left, Width, Y}.Field(ALabel, AField, AUpDown, AFieldWidth);
        }
    };

    // The column's head from ATop: the check, the page's target, the step and the interpolation.
    TColumn BeginColumn(int AInnerWidth, int ATop, QLabel* ATargetLabel, QComboBox* ATargetCombo) const
    {
        const int width = std::max(AInnerWidth, 80);
        TColumn column{8, width, std::min(width, 90), ATop};
        EnabledCheck->setGeometry(column.Left, column.Y, width, 22);
        column.Y += 28;
        column.Field(ATargetLabel, ATargetCombo, nullptr, width);
        column.Field(StepLabel, StepEdit, StepUpDown, column.Number);
        column.Field(InterpolationLabel, InterpolationCombo, nullptr, width);
        return column;
    }

    // The column's foot, the repeat fields; returns the bottom of the lowest field.
    int EndColumn(TColumn& AColumn) const
    {
        AColumn.Field(RepeatModeLabel, RepeatModeCombo, nullptr, AColumn.Width);
        AColumn.Field(RepeatCountLabel, RepeatCountEdit, RepeatCountUpDown, AColumn.Number);
        AColumn.Field(PhaseLabel, PhaseEdit, PhaseUpDown, AColumn.Number);
        return AColumn.Y - 52 + 18 + 24;
    }
};

} // namespace orvik::dlipage
