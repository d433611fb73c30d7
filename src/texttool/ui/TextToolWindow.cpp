/*
 * Builds and runs a tool window in which the options of a text placement session are edited. A
 * control's signal reaches OptionControlChanged, which gathers the controls into one options
 * value, gives it to the session and raises OnPreviewChanged if the session's preview revision
 * moved; FillFromSession carries the options back the other way. FUpdating is raised while code
 * fills the controls, so that the signals this causes are not taken for the user's edits.
 * UpdateControlStates decides what is shown and then calls LayoutControls, which places the
 * widgets by hand. Profiles, effect layers and icon buttons share the same session, guard and
 * layout.
 */
#include "texttool/ui/TextToolWindow.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/EventFilters.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "platform/qt/WindowActivation.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/IconLayout.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"
#include "shell/ui/TitleBarButtons.h"
#include "texttool/TextPlacementSession.h"
#include "texttool/TextToolWindowRules.h"
#include "texttool/WindowsFontRasterizer.h"
#include "texttool/ui/QtTextFontBackend.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>

namespace orvik {

namespace text_tool_window_cpp {

// Section of the settings file that holds the places of moved icon buttons. ReadStoredIconPlaces
// reads it and SaveIconPlace writes it, so a changed name would lose the places already kept.
const char* const IconSection = "TextToolIcons";
constexpr int LabelHeight = 17;
constexpr int EditHeight = 24;
// A further row of the source panel's options: a label and its control.
constexpr int AtariRowStep = 46;
constexpr int SwatchItemHeight = 20;
constexpr std::uint16_t VkReturn = 13;
constexpr std::uint16_t VkEscape = 27;

// The buttons of one group have consecutive icon ids.
TIconButtonId IconAfter(TIconButtonId AFirst, std::size_t AOffset)
{
    // The sum is taken on the underlying numbers, so the enumeration has to list a group's icons
    // in the order of its buttons: offset 2 from ibTextBold gives the icon of the third style
    // button.
    return static_cast<TIconButtonId>(static_cast<std::size_t>(AFirst) + AOffset);
}

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }
std::string Ss(const QString& AText) { return AText.toStdString(); }

// Draws a colour or pattern item, in the list and in the closed box alike.
using TSwatchPainter = std::function<void(QPainter& APainter, const QRect& ARect, int AIndex, bool AHighlighted)>;

// Paints a list item through the window's painter, with the model row as the index and the
// selected state as the highlight. Both overrides catch and report exceptions, because an
// exception must not travel through the Qt code that called them.
class TSwatchDelegate final : public QStyledItemDelegate {
public:
    TSwatchDelegate(QObject* AParent, TSwatchPainter APaint) : QStyledItemDelegate(AParent), FPaint(std::move(APaint)) {}
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    try {
        FPaint(*APainter, AOption.rect, AIndex.row(), (AOption.state & QStyle::State_Selected) != 0);
    } catch (const std::exception& error) {
        ReportHandlerError(parent(), error);
    }
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    try {
        // The style supplies the width, while the fixed height gives PaintPatternItem whole cells:
        // of 20 pixels, 2 stay free above and 2 below, and the other 16 make 4 rows of 4 pixels.
        return {QStyledItemDelegate::sizeHint(AOption, AIndex).width(), SwatchItemHeight};
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
        return {};
    }

private:
    TSwatchPainter FPaint;
};

// An owner-drawn drop-down list: its items are painted by the window.
class TSwatchCombo final : public QComboBox {
public:
    explicit TSwatchCombo(QWidget* AParent) : QComboBox(AParent) {}
    void SetPainter(TSwatchPainter APaint)
    {
        // The painter is kept twice: this copy draws the closed box in paintEvent, and the one
        // moved into the delegate draws the open list. The copy has to come first, since the move
        // may leave APaint empty.
        FPaint = APaint;
        setItemDelegate(new TSwatchDelegate(this, std::move(APaint)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    try {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The current text and icon are taken out of the option, so that no style can draw them
        // under the item that FPaint paints into the edit field.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // Without a painter, or with no current item (index -1), the box stays an empty frame.
        if (!FPaint || currentIndex() < 0) return;
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        painter.save();
        // The clip keeps a wide swatch or a long caption inside the edit field, off the arrow. The
        // highlight passed below is false, because the closed box is not a selected list row.
        painter.setClipRect(field);
        FPaint(painter, field, currentIndex(), false);
        painter.restore();
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    TSwatchPainter FPaint;
};

// One collapsible block of the options: a header button with a panel under it. Expanded records
// the user's choice apart from what is visible, so a section whose header is hidden for a while
// comes back open if it was open before. PanelHeight is the fixed height LayoutControls gives the
// open panel.
struct TSection {
    QPushButton* Header = nullptr;
    QWidget* Panel = nullptr;
    bool Expanded = false;
    const char* TitleKey = "";
    const char* TitleDefault = "";
    int PanelHeight = 50;
};

// Ties an icon button to its picture id and to a place of its own. While HasStored is false,
// Stored means nothing and the place computed by LayoutControls holds; once it is true,
// PlaceIconButton prefers Stored.
struct TIconEntry {
    QToolButton* Button = nullptr;
    TIconButtonId Id = TIconButtonId::ibTextApply;
    bool HasStored = false;
    QPoint Stored;
};

// A labelled control (or a check box alone) in a row whose places are minimums: a text wider
// than its place pushes the rest of the row right instead of being cut.
struct TRowItem {
    QWidget* Label = nullptr;
    QWidget* Control = nullptr;
    // The least place of the item, in pixels of its parent. A Width of 0 leaves the size to the
    // size hints, as for the check box that assigns the charset to the rows.
    int Left = 0;
    int Width = 0;
    bool FitControl = true; // false for lists of data, whose longest item may be very long
};

// Lays the visible items out from their places; returns the right edge of the last one.
int LayOutRow(std::initializer_list<TRowItem> AItems, int ALabelTop, int AControlTop, int ACheckTop)
{
    // The value -1 stands for "nothing placed yet", so the first visible item takes its own Left
    // without a gap before it. It is also what the caller gets when the whole row is hidden.
    int right = -1;
    for (const TRowItem& item : AItems) {
        // isHidden tells whether the control itself was hidden, whatever its parents do. isVisible
        // would be false for the whole row while the window is not on screen, and the layout is
        // also computed then.
        if (item.Control->isHidden()) continue;
        int width = item.Width;
        if (item.Label) width = std::max(width, item.Label->sizeHint().width());
        if (item.FitControl) width = std::max(width, item.Control->sizeHint().width());
        // Keeps a gap of 8 pixels to the item before. In the metrics row the check box takes 8 to
        // 150, so the next item moves from its place 156 to 158; with a width of 82 it ends at
        // 240, and the item after it can stand at its own 250.
        const int left = right < 0 ? item.Left : std::max(item.Left, right + 8);
        if (item.Label) {
            item.Label->setGeometry(left, ALabelTop, width, LabelHeight);
            item.Control->setGeometry(left, AControlTop, width, EditHeight);
        } else {
            item.Control->setGeometry(left, ACheckTop, width, 22);
        }
        right = left + width;
    }
    return right;
}

// The same for a row that may run onto further rows: an item that would pass ARight starts the
// next row, ARowStep lower, at the first item's place, and the items after it follow it there.
// Returns the number of rows used.
int LayOutWrappingRow(std::initializer_list<TRowItem> AItems, int ARight, int ARowStep, int ALabelTop, int AControlTop,
                      int ACheckTop)
{
    int right = -1;
    int row = 0;
    // Taken from the first item even if that one is hidden, so that the further rows begin at the
    // same place whatever is shown. The size check covers an empty list, for which begin must not
    // be read.
    const int firstLeft = AItems.size() > 0 ? AItems.begin()->Left : 0;
    for (const TRowItem& item : AItems) {
        if (item.Control->isHidden()) continue;
        int width = item.Width;
        if (item.Label) width = std::max(width, item.Label->sizeHint().width());
        if (item.FitControl) width = std::max(width, item.Control->sizeHint().width());
        // The places hold on the first row alone; on a further row the items simply follow each
        // other 8 pixels apart, since their places were meant for a row that starts with the first
        // item.
        int left = right < 0 ? item.Left : row > 0 ? right + 8 : std::max(item.Left, right + 8);
        // The first visible item does not wrap, however wide it is, or it would leave an empty row
        // above. For example, with a right limit of 400 and an item before that ends at 304, a
        // width of 105 would reach from 312 to 417, so the item starts row 1 at the first place,
        // 46 pixels lower for a row step of 46.
        if (right >= 0 && left + width > ARight) {
            ++row;
            left = firstLeft;
        }
        const int top = row * ARowStep;
        if (item.Label) {
            item.Label->setGeometry(left, top + ALabelTop, width, LabelHeight);
            item.Control->setGeometry(left, top + AControlTop, width, EditHeight);
        } else {
            item.Control->setGeometry(left, top + ACheckTop, width, 22);
        }
        right = left + width;
    }
    return row + 1;
}

// A number field whose arrows move within their own range, while a larger number may be typed:
// the options' normalisation clamps what is typed, and a larger value a profile brought stays.
class TTextNumberEdit final : public QSpinBox {
public:
    TTextNumberEdit(QWidget* AParent, int AArrowMinimum, int AArrowMaximum)
        : QSpinBox(AParent), FArrowMinimum(AArrowMinimum), FArrowMaximum(AArrowMaximum)
    {
        // QSpinBox limits both typing and setValue to its range, so the wide range is what lets a
        // number beyond the arrows' limits be typed or loaded. The arrows get their own limits in
        // stepBy and stepEnabled.
        setRange(-TypedLimit, TypedLimit);
    }

    // The arrows stand at the value clamped to their range and step from there.
    void stepBy(int ASteps) override
    try {
        // With arrows for 1 to 8 and a typed 20, stepping starts from 8: one step down gives 7. A
        // value of -5 starts from 1, and one step up gives 2.
        const int from = std::clamp(value(), FArrowMinimum, FArrowMaximum);
        // The step count is limited before it is added, so that a huge count cannot overflow the
        // sum; the outer clamp then brings the result back into the arrows' range.
        const int to = std::clamp(from + std::clamp(ASteps, -TypedLimit, TypedLimit), FArrowMinimum, FArrowMaximum);
        // The value is set only when it moves the way the arrow points. Without this test, the up
        // arrow would pull a typed 20 down to 8 in a field whose arrows end at 8.
        if ((ASteps > 0 && to > value()) || (ASteps < 0 && to < value())) setValue(to);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

protected:
    StepEnabled stepEnabled() const override
    try {
        StepEnabled enabled = StepNone;
        // The stock range test would leave both arrows lit for a typed value beyond the limits.
        // Here 20 in a 1 to 8 field offers just the down arrow, which agrees with what stepBy
        // would do.
        if (value() < FArrowMaximum) enabled |= StepUpEnabled;
        if (value() > FArrowMinimum) enabled |= StepDownEnabled;
        return enabled;
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
        return StepNone;
    }

private:
    // Wider than any option's range, and short enough to stay a number.
    static constexpr int TypedLimit = 99999;
    int FArrowMinimum;
    int FArrowMaximum;
};

// The controls of one effect editor (outline or shadow).
struct TEffectEditor {
    QWidget* Panel = nullptr;
    QLabel* Title = nullptr;
    QSpinBox* FirstEdit = nullptr;  // thickness or offset X
    QSpinBox* SecondEdit = nullptr; // offset Y (shadow only)
    TSwatchCombo* ColorCombo = nullptr;
    QCheckBox* PatternCheck = nullptr;
    QLabel* PatternLabel = nullptr;
    TSwatchCombo* PatternCombo = nullptr;
    // The captions over the number and colour fields, whose places are set once in
    // BuildEffectEditor. PatternLabel has a pointer of its own because LayoutControls moves it
    // with the width of the window.
    std::vector<QWidget*> Labels;
};

} // namespace text_tool_window_cpp

using namespace text_tool_window_cpp;

// Holds the widgets, the state and the handlers behind TTextToolWindow. It is a QObject so that it
// can be the event filter of the form, the content, the scroll viewport and the icon buttons.
class TTextToolWindow::TImpl final : public QObject {
public:
    TImpl(QWidget* AOwner, TTextPlacementSession& ASession, const TTextToolWindowServices& AServices,
          const TTextToolWindowOptions& AOptions);
    ~TImpl() override
    {
        // The filter comes off first, so that events sent while the widgets are being destroyed do
        // not come back to eventFilter. FForm is a QPointer: if the owner has destroyed the form
        // before, it is null and the delete does nothing.
        RemoveEventFilterFromTree(FForm, this);
        delete FForm.data();
    }

    // ---- state ----
    QWidget* FOwner = nullptr;
    // Held by reference and not owned, so the session has to outlive the window. It is the one
    // place where the current options live; the controls are a view of them.
    TTextPlacementSession& FSession;
    TTextToolWindowServices FServices;
    TTextToolWindowOptions FOptions;
    TTextToolWindowEvents FEvents;
    std::unique_ptr<TTextToolProfileList> FProfiles;
    // These two lists run parallel to the entries of FCharsetCombo: row i stands for the pair of
    // screen id and charset index at i. SetCharsetChoices fills the three together, and row 0 is
    // the charset assigned to the row, with index -1.
    std::vector<std::uint32_t> FCharsetScreenIds;
    std::vector<std::int32_t> FCharsetIndices;
    // Stands in wherever a screen id of 0 or an unselected charset has to be turned into a real
    // screen.
    std::uint32_t FCurrentScreenId = 0;
    // Not owned and may be null. The pointer is kept and read again on painting, so the definition
    // has to live until SetPatternDefinition replaces it.
    const TBrushDefinition* FPatternDefinition = nullptr;
    // Row i of either pattern combo stands for entry i here, so the list and the combos have to be
    // refilled together, as FillPatternCombos does.
    std::vector<TPatternChoice> FPatternChoices;
    std::array<TColor, 16> FEffectColors{};
    int FMaximumColorIndex = 15;
    // True while code, not the user, changes the controls. The filling methods save the old value
    // with std::exchange and put it back, so that a nested fill, such as FillLayerList inside
    // FillFromSession, does not lower the guard of the outer one.
    bool FUpdating = false;
    std::string FActualFontName;
    int FPreviewWidth = 0;
    int FPreviewHeight = 0;
    bool FCharsetSourceAllowed = true;
    bool FRasterPlacementAllowed = true;
    bool FShownOnce = false;
    bool FDeveloperMode = false;
    TIconColorMode FIconColorMode = TIconColorMode::icmOriginal;
    TColor FIconColor = 0xFFFFFF;
    TIconBitmap FIconAtlas;
    TIconIndexMap FIconIndices{};
    // Filled by IconButton while the window is built and left at that size afterwards. IconEntry
    // hands out pointers into this vector, and adding a button later could invalidate them.
    std::vector<TIconEntry> FIcons;
    // The button being dragged in developer mode, null at other times. PlaceIconButton leaves it
    // alone, so a layout during the drag does not throw it back.
    QPointer<QToolButton> FIconMoveButton;
    // Where inside the button the mouse was pressed; subtracting it keeps that point of the button
    // under the cursor during the drag.
    QPoint FIconMoveOffset;

    // ---- controls ----
    QPointer<QWidget> FForm;
    QWidget* FContent = nullptr;
    QWidget* FProfilePanel = nullptr;
    QComboBox* FProfileCombo = nullptr;
    QToolButton* FProfileNewButton = nullptr;
    QToolButton* FProfileUpdateButton = nullptr;
    QToolButton* FProfileDeleteButton = nullptr;
    QToolButton* FProfileLoadButton = nullptr;
    QToolButton* FProfileSaveButton = nullptr;
    QWidget* FSourcePanel = nullptr;
    QLabel* FSourceLabel = nullptr;
    QComboBox* FSourceCombo = nullptr;
    QToolButton* FApplyButton = nullptr;
    QToolButton* FCancelButton = nullptr;
    QToolButton* FClearButton = nullptr;
    std::array<QToolButton*, 3> FAlignmentButtons{};
    std::array<QToolButton*, 4> FStyleButtons{};
    QWidget* FAtariOptionsPanel = nullptr;
    QLabel* FCharsetLabel = nullptr;
    QComboBox* FCharsetCombo = nullptr;
    QLabel* FMappingLabel = nullptr;
    QComboBox* FMappingCombo = nullptr;
    QLabel* FAttributeLabel = nullptr;
    QComboBox* FAttributeCombo = nullptr;
    QCheckBox* FAssignCharsetCheck = nullptr;
    QWidget* FWindowsOptionsPanel = nullptr;
    QLabel* FFontNameLabel = nullptr;
    QComboBox* FFontNameCombo = nullptr;
    QLabel* FFontSizeLabel = nullptr;
    QSpinBox* FFontSizeEdit = nullptr;
    QScrollArea* FOptionsScrollBox = nullptr;
    QWidget* FOptionsViewport = nullptr; // the scroll box's, as the filter knows it
    QWidget* FOptionsPanel = nullptr;
    // The array order is also the order from top to bottom in LayoutControls, and
    // UpdateControlStates and BuildEffectEditor address the sections by these numbers.
    std::array<TSection, 5> FSections{}; // transform, path, raster, effects, kerning
    QLabel* FScaleLabel = nullptr;
    QComboBox* FScaleCombo = nullptr;
    TUpDownArrows* FScaleUpDown = nullptr;
    // The position of the scale arrows, kept from 1 to 40 by ScaleUpDownClicked.
    // OptionControlChanged and FillTransform recompute it from the scale, so that the next arrow
    // click starts from the value in force.
    int FScalePosition = 10;
    QToolButton* FRotateLeftButton = nullptr;
    QToolButton* FRotateRightButton = nullptr;
    QToolButton* FFlipHorizontalButton = nullptr;
    QToolButton* FFlipVerticalButton = nullptr;
    std::array<QToolButton*, 4> FDirectionButtons{};
    std::array<QToolButton*, 4> FPathModeButtons{};
    QLabel* FPathStartLabel = nullptr;
    QSpinBox* FPathStartEdit = nullptr;
    QLabel* FPathSpacingLabel = nullptr;
    QSpinBox* FPathSpacingEdit = nullptr;
    QLabel* FPathSideLabel = nullptr;
    QComboBox* FPathSideCombo = nullptr;
    QToolButton* FPathReverseButton = nullptr;
    QLabel* FRasterModeLabel = nullptr;
    QComboBox* FRasterModeCombo = nullptr;
    QLabel* FThresholdLabel = nullptr;
    QSpinBox* FThresholdEdit = nullptr;
    QLabel* FDitherStrengthLabel = nullptr;
    QSpinBox* FDitherStrengthEdit = nullptr;
    QCheckBox* FPreserveFontAspectCheck = nullptr;
    QListWidget* FEffectLayerList = nullptr;
    QToolButton* FEffectLayerAddButton = nullptr;
    QToolButton* FEffectLayerDeleteButton = nullptr;
    QToolButton* FEffectLayerUpButton = nullptr;
    QToolButton* FEffectLayerDownButton = nullptr;
    QMenu* FEffectLayerAddMenu = nullptr;
    QAction* FAddShadowMenuItem = nullptr;
    QAction* FAddOutlineMenuItem = nullptr;
    TEffectEditor FOutline;
    TEffectEditor FShadow;
    QCheckBox* FAutomaticMetricsCheck = nullptr;
    QLabel* FCharsetSpaceWidthLabel = nullptr;
    QSpinBox* FCharsetSpaceWidthEdit = nullptr;
    QLabel* FSpacingXLabel = nullptr;
    QSpinBox* FSpacingXEdit = nullptr;
    QLabel* FSpacingYLabel = nullptr;
    QSpinBox* FSpacingYEdit = nullptr;
    QLabel* FTabWidthLabel = nullptr;
    QSpinBox* FTabWidthEdit = nullptr;
    QLabel* FWrapColumnsLabel = nullptr;
    QSpinBox* FWrapColumnsEdit = nullptr;

    // ---- building ----
    void Build();
    QWidget* Panel(QWidget* AParent, const char* AName);
    QLabel* Label(QWidget* AParent, const char* AName, const char* AText);
    QComboBox* Combo(QWidget* AParent, const char* AName, std::initializer_list<const char*> AItems);
    // The arrows' range; a number beyond it may be typed.
    QSpinBox* Spin(QWidget* AParent, const char* AName, int AArrowMinimum, int AArrowMaximum, int AValue);
    QCheckBox* Check(QWidget* AParent, const char* AName, const char* AText);
    QToolButton* IconButton(QWidget* AParent, const char* AName, TIconButtonId AId, const char* AHint, bool ACheckable);
    // Checkable buttons with consecutive icons from AFirst, made exclusive when AExclusive.
    template <std::size_t N>
    void IconButtonRow(QWidget* AParent, const std::array<std::pair<const char*, const char*>, N>& ANamesAndHints,
                       TIconButtonId AFirst, bool AExclusive, std::array<QToolButton*, N>& AButtons)
    {
        // The position in the row is the meaning of the button: WriteOptionsFromControls casts the
        // index of the checked one to the option's enumeration, so the names must follow that
        // enumeration's order. An exclusive group lets Qt release the other buttons; without one,
        // as for the font styles, they combine freely.
        auto* group = AExclusive ? new QButtonGroup(FForm) : nullptr;
        for (std::size_t i = 0; i < N; ++i) {
            AButtons[i] = IconButton(AParent, ANamesAndHints[i].first, IconAfter(AFirst, i), ANamesAndHints[i].second,
                                     true);
            if (group) group->addButton(AButtons[i]);
        }
    }
    TSwatchCombo* SwatchCombo(QWidget* AParent, const char* AName, bool AColor, TEffectEditor* AEditor);
    void BuildSection(int AIndex, const char* AHeaderName, const char* ATitleKey, const char* ATitleDefault,
                      const char* APanelName, int APanelHeight);
    void BuildEffectEditor(TEffectEditor& AEditor, bool AOutline);
    void WireOptionControl(QWidget* AControl);

    // ---- options ----
    void OptionControlChanged(QObject* ASender);
    void NotifyPreviewChanged(std::uint32_t ARevision);
    void WriteOptionsFromControls();
    void FillFromSession();
    void FillTransform(const TTextPlacementOptions& AOptions);
    void RefreshToggleButtons(const TTextPlacementOptions& AOptions);
    void UpdateControlStates();
    void UpdateApplyButton();
    void LayoutControls();
    void SetSectionCaptions();
    void ToggleSection(int AIndex);
    void ScaleUpDownClicked(int ADelta);
    void Rotate(int ADelta);
    void Apply();
    void Cancel();
    void Clear();
    bool KeyDown(const TKeyInput& AKey);

    // ---- effect layers, colours and patterns ----
    int SelectedLayer() const;
    void FillLayerList(int ASelected);
    void LoadLayerEditor();
    void LayerChanged(const std::function<int(std::vector<TTextEffectLayer>&, int)>& AChange);
    void UpdateLayerButtons();
    void FillPatternCombos();
    void FillColorCombo(QComboBox* ACombo);
    void PaintColorItem(QPainter& APainter, const QRect& ARect, int AIndex, bool AHighlighted) const;
    void PaintPatternItem(const TEffectEditor& AEditor, QPainter& APainter, const QRect& ARect, int AIndex,
                          bool AHighlighted) const;
    void FillItemBackground(QPainter& APainter, const QRect& ARect, bool AHighlighted) const;

    // ---- profiles ----
    void RefreshProfileTexts();
    void FillProfileCombo(int ASelected);
    void UpdateProfileButtons();
    void ProfileChosen();
    void ApplyProfile(int AIndex);
    void NewProfile();
    void UpdateProfile();
    void DeleteProfile();
    void LoadProfile();
    void SaveProfile();
    TTextToolCharsetImportTarget AskCharsetImportTarget();
    bool Confirm(const std::string& AText, TMsgDlgButtons AButtons, TModalResult AYes = mrYes) const;

    // ---- icons ----
    std::filesystem::path SettingsFile() const
    {
        // An empty path in the options selects the application's own settings file; a path given
        // there redirects both reading and saving of the icon places.
        return FOptions.SettingsFile.empty() ? SettingsFilePath() : FOptions.SettingsFile;
    }
    std::filesystem::path IconLayoutFile() const
    {
        return FOptions.IconLayoutFile.empty() ? IconLayoutFilePath() : FOptions.IconLayoutFile;
    }
    void PrepareIcons();
    void ReadStoredIconPlaces();
    TIconEntry* IconEntry(const QObject* AButton);
    void PlaceIconButton(QToolButton* AButton, int ALeft, int ATop);
    void PaintIcons();
    void IconButtonClick(QToolButton* AButton);
    bool IconButtonMouse(QToolButton* AButton, QEvent* AEvent);
    void SaveIconPlace(QToolButton* AButton);
    void PickIcon(QToolButton* AButton);
    void AppendDeveloperHints();

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};

TTextToolWindow::TImpl::TImpl(QWidget* AOwner, TTextPlacementSession& ASession, const TTextToolWindowServices& AServices,
                              const TTextToolWindowOptions& AOptions)
    : FOwner(AOwner), FSession(ASession), FServices(AServices), FOptions(AOptions)
{
    // The standard profile takes the options the session has at this moment, before a control
    // exists that could change them.
    FProfiles = std::make_unique<TTextToolProfileList>(AppText("text_tool.profile.standard", "Standardowy"),
                                                       FSession.Options());
    // Starts with a ramp of 16 greys until SetEffectColors brings real ones: 1 gives 0x111111, and
    // 15 gives 15 * 17 = 255, that is 0xFFFFFF.
    for (int i = 0; i < 16; ++i) FEffectColors[static_cast<std::size_t>(i)] = static_cast<TColor>(i * 17) * 0x010101u;
    Build();
}

// ---------------------------------------------------------------------------------------------
// Building

QWidget* TTextToolWindow::TImpl::Panel(QWidget* AParent, const char* AName)
{
    // Needs FForm to exist already, since the form is handed to Own along with the new widget.
    // AParent may be null, as for the options panel, which gets its parent from the scroll area.
    auto* panel = Own(FForm.data(), new QWidget(AParent));
    panel->setObjectName(QString::fromLatin1(AName));
    ApplyRetroPanelStyle(panel);
    return panel;
}

QLabel* TTextToolWindow::TImpl::Label(QWidget* AParent, const char* AName, const char* AText)
{
    auto* label = Own(FForm.data(), new QLabel(QString::fromUtf8(AText), AParent));
    label->setObjectName(QString::fromLatin1(AName));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ApplyRetroControlStyle(label);
    return label;
}

QComboBox* TTextToolWindow::TImpl::Combo(QWidget* AParent, const char* AName, std::initializer_list<const char*> AItems)
{
    auto* combo = Own(FForm.data(), new QComboBox(AParent));
    combo->setObjectName(QString::fromLatin1(AName));
    for (const char* item : AItems) combo->addItem(QString::fromUtf8(item));
    // The entries and the selection are set before the control is wired, so building the list does
    // not call the handler. Code that adds entries after this method relies on FUpdating instead.
    if (combo->count() > 0) combo->setCurrentIndex(0);
    ApplyRetroControlStyle(combo);
    WireOptionControl(combo);
    return combo;
}

QSpinBox* TTextToolWindow::TImpl::Spin(QWidget* AParent, const char* AName, int AArrowMinimum, int AArrowMaximum,
                                       int AValue)
{
    auto* spin = Own(FForm.data(), new TTextNumberEdit(AParent, AArrowMinimum, AArrowMaximum));
    spin->setObjectName(QString::fromLatin1(AName));
    // The start value is set before wiring and is soon replaced by FillFromSession for the fields
    // that mirror the options.
    spin->setValue(AValue);
    ApplyRetroControlStyle(spin);
    WireOptionControl(spin);
    return spin;
}

QCheckBox* TTextToolWindow::TImpl::Check(QWidget* AParent, const char* AName, const char* AText)
{
    auto* check = Own(FForm.data(), new QCheckBox(QString::fromUtf8(AText), AParent));
    check->setObjectName(QString::fromLatin1(AName));
    ApplyRetroControlStyle(check);
    WireOptionControl(check);
    return check;
}

QToolButton* TTextToolWindow::TImpl::IconButton(QWidget* AParent, const char* AName, TIconButtonId AId,
                                                const char* AHint, bool ACheckable)
{
    auto* button = Own(FForm.data(), new QToolButton(AParent));
    button->setObjectName(QString::fromLatin1(AName));
    button->setToolTip(QString::fromUtf8(AHint));
    button->setAutoRaise(true);
    button->setCheckable(ACheckable);
    // Without focus of its own, a clicked icon button leaves the keyboard focus where it was, so
    // typing can go on there.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(TextToolIconSize, TextToolIconSize);
    SetComponentTag(button, static_cast<std::int32_t>(AId));
    // Brings the button's mouse events and changes of its enabled state to IconButtonMouse. They
    // are let through until the button has its entry in FIcons, which is added below.
    button->installEventFilter(this);
    // Icon buttons are wired to clicked and not to toggled: setChecked from code emits toggled
    // alone, so refreshing the buttons from the options does not come back as a click.
    GuardedConnect(button, &QToolButton::clicked, FForm, [this, button] { IconButtonClick(button); });
    FIcons.push_back({button, AId, false, {}});
    return button;
}

TSwatchCombo* TTextToolWindow::TImpl::SwatchCombo(QWidget* AParent, const char* AName, bool AColor,
                                                  TEffectEditor* AEditor)
{
    auto* combo = Own(FForm.data(), new TSwatchCombo(AParent));
    combo->setObjectName(QString::fromLatin1(AName));
    // The items are data: colour indices and pattern names.
    ExcludeFromLocalization(combo);
    if (AColor)
        combo->SetPainter([this](QPainter& APainter, const QRect& ARect, int AIndex, bool AHighlighted) {
            PaintColorItem(APainter, ARect, AIndex, AHighlighted);
        });
    else
        combo->SetPainter([this, AEditor](QPainter& APainter, const QRect& ARect, int AIndex, bool AHighlighted) {
            // The editor is captured by address, so it has to be a member that stays in place,
            // like FOutline and FShadow. The painter reads the editor's ColorCombo to tint the
            // pattern, which is why the colour combo is built before this one.
            PaintPatternItem(*AEditor, APainter, ARect, AIndex, AHighlighted);
        });
    ApplyRetroControlStyle(combo);
    WireOptionControl(combo);
    return combo;
}

void TTextToolWindow::TImpl::WireOptionControl(QWidget* AControl)
{
    if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
        GuardedConnect(combo, &QComboBox::currentIndexChanged, FForm, [this, combo] { OptionControlChanged(combo); });
        // The edit text is connected only for a combo that is editable at this moment. The font
        // list is made editable before it gets here; the scale combo is made editable after Combo
        // has returned, so Build connects its text separately.
        if (combo->isEditable())
            GuardedConnect(combo, &QComboBox::editTextChanged, FForm, [this, combo] { OptionControlChanged(combo); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(AControl)) {
        GuardedConnect(spin, &QSpinBox::valueChanged, FForm, [this, spin] { OptionControlChanged(spin); });
    } else if (auto* check = qobject_cast<QCheckBox*>(AControl)) {
        GuardedConnect(check, &QCheckBox::toggled, FForm, [this, check] { OptionControlChanged(check); });
    }
}

void TTextToolWindow::TImpl::BuildSection(int AIndex, const char* AHeaderName, const char* ATitleKey,
                                          const char* ATitleDefault, const char* APanelName, int APanelHeight)
{
    // FOptionsPanel has to exist already, being the parent of both the header and the panel. The
    // texts are kept as pointers and not copied, so callers pass string literals.
    TSection& section = FSections[static_cast<std::size_t>(AIndex)];
    section.Header = Own(FForm.data(), new QPushButton(FOptionsPanel));
    section.Header->setObjectName(QString::fromLatin1(AHeaderName));
    // The caption follows the open state and its own key, so the localiser leaves it alone.
    ExcludeFromLocalization(section.Header);
    section.Header->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
    // The dark face and light text of the other buttons: the system style's light bar glared on the window.
    ApplyRetroControlStyle(section.Header);
    section.Header->setFocusPolicy(Qt::NoFocus);
    section.TitleKey = ATitleKey;
    section.TitleDefault = ATitleDefault;
    section.PanelHeight = APanelHeight;
    // The panel gets no place here: UpdateControlStates shows it when the section is expanded, and
    // LayoutControls then stacks it under its header.
    section.Panel = Panel(FOptionsPanel, APanelName);
    GuardedConnect(section.Header, &QPushButton::clicked, FForm, [this, AIndex] { ToggleSection(AIndex); });
}

void TTextToolWindow::TImpl::BuildEffectEditor(TEffectEditor& AEditor, bool AOutline)
{
    // Both editors are children of the effects panel, so section 3 has to be built first. They
    // later share one place, and the kind of the selected layer decides which of the two is shown.
    QWidget* p = AEditor.Panel = Panel(FSections[3].Panel, AOutline ? "TextToolOutlinePanel" : "TextToolShadowPanel");
    AEditor.Panel->setAutoFillBackground(true);
    // Has to be the first child made in the panel. LayoutControls finds the bevel as the first
    // direct QFrame, and QLabel is a QFrame too, so a label in front of it would be stretched over
    // the panel instead.
    auto* frame = new QFrame(p);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setObjectName(AOutline ? QStringLiteral("TextToolOutlineBevel") : QStringLiteral("TextToolShadowBevel"));
    frame->lower();
    if (AOutline) {
        AEditor.Title = Label(p, "TextToolOutlineTitleLabel", "Kontur");
        AEditor.Title->setGeometry(8, 17, 88, LabelHeight);
        AEditor.Labels.push_back(Label(p, "TextToolOutlineThicknessLabel", "Grubosc"));
        AEditor.Labels.back()->setGeometry(104, 1, 72, LabelHeight);
        // The outline has a single number, the thickness, and leaves SecondEdit null; code that
        // handles both editors alike has to test for that.
        AEditor.FirstEdit = Spin(p, "TextToolOutlineThicknessEdit", 1, 8, 1);
        AEditor.FirstEdit->setGeometry(104, 18, 72, EditHeight);
        AEditor.Labels.push_back(Label(p, "TextToolOutlineColorLabel", "Kolor"));
        AEditor.Labels.back()->setGeometry(188, 1, 108, LabelHeight);
        AEditor.ColorCombo = SwatchCombo(p, "TextToolOutlineColorCombo", true, &AEditor);
        AEditor.ColorCombo->setGeometry(188, 18, 108, EditHeight);
        AEditor.PatternCheck = Check(p, "TextToolOutlinePatternCheck", "Uzyj wzoru");
        AEditor.PatternCheck->setGeometry(310, 17, 104, 22);
        // The pattern caption and combo get no geometry here, because they take the width left
        // over in the panel, which LayoutControls knows.
        AEditor.PatternLabel = Label(p, "TextToolOutlinePatternLabel", "Wzor");
        AEditor.PatternCombo = SwatchCombo(p, "TextToolOutlinePatternCombo", false, &AEditor);
    } else {
        AEditor.Title = Label(p, "TextToolShadowTitleLabel", "Cien");
        AEditor.Title->setGeometry(8, 17, 80, LabelHeight);
        AEditor.Labels.push_back(Label(p, "TextToolShadowOffsetXLabel", "Przes. X"));
        AEditor.Labels.back()->setGeometry(96, 1, 64, LabelHeight);
        AEditor.FirstEdit = Spin(p, "TextToolShadowOffsetXEdit", -32, 32, 1);
        AEditor.FirstEdit->setGeometry(96, 18, 64, EditHeight);
        AEditor.Labels.push_back(Label(p, "TextToolShadowOffsetYLabel", "Przes. Y"));
        AEditor.Labels.back()->setGeometry(168, 1, 64, LabelHeight);
        AEditor.SecondEdit = Spin(p, "TextToolShadowOffsetYEdit", -32, 32, 1);
        AEditor.SecondEdit->setGeometry(168, 18, 64, EditHeight);
        AEditor.Labels.push_back(Label(p, "TextToolShadowColorLabel", "Kolor"));
        AEditor.Labels.back()->setGeometry(240, 1, 108, LabelHeight);
        AEditor.ColorCombo = SwatchCombo(p, "TextToolShadowColorCombo", true, &AEditor);
        AEditor.ColorCombo->setGeometry(240, 18, 108, EditHeight);
        AEditor.PatternCheck = Check(p, "TextToolShadowPatternCheck", "Uzyj wzoru");
        AEditor.PatternCheck->setGeometry(360, 17, 100, 22);
        AEditor.PatternLabel = Label(p, "TextToolShadowPatternLabel", "Wzor");
        AEditor.PatternCombo = SwatchCombo(p, "TextToolShadowPatternCombo", false, &AEditor);
    }
    FillColorCombo(AEditor.ColorCombo);
}

void TTextToolWindow::TImpl::Build()
{
    // Controls fire their change signals while they are filled here.
    FUpdating = true;
    // The icon sheet and the picture choices are loaded before the buttons are built, ready for
    // the first PaintIcons.
    PrepareIcons();
    FForm = new QWidget(FOwner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    FForm->setObjectName(QStringLiteral("TextToolForm"));
    // The form has to survive being closed: eventFilter turns a close into a cancel and a hide,
    // and ShowNear shows the same widgets again.
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    FForm->setWindowTitle(QStringLiteral("Tekst"));
    FForm->resize(900, 374);
    FForm->setMinimumSize(820, 294);
    ApplyRetroPanelStyle(FForm);

    FContent = Panel(FForm, "TextToolContentPanel");
    FProfilePanel = Panel(FContent, "TextToolProfilePanel");
    FSourcePanel = Panel(FContent, "TextToolSourcePanel");
    FOptionsScrollBox = Own(FForm.data(), new QScrollArea(FContent));
    FOptionsScrollBox->setObjectName(QStringLiteral("TextToolOptionsScrollBox"));
    FOptionsScrollBox->setFrameShape(QFrame::NoFrame);
    FOptionsScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the panel itself: LayoutControls gives it the height of the
    // stacked sections, and that height decides whether scrolling is needed.
    FOptionsScrollBox->setWidgetResizable(false);
    // Made without a parent, because setWidget below makes it a child of the scroll area's
    // viewport.
    FOptionsPanel = Panel(nullptr, "TextToolOptionsPanel");
    FOptionsScrollBox->setWidget(FOptionsPanel);
    // setWidget and the viewport would otherwise paint a background of their own behind the
    // sections.
    FOptionsScrollBox->viewport()->setAutoFillBackground(false);

    // Profiles.
    FProfileCombo = Own(FForm.data(), new QComboBox(FProfilePanel));
    FProfileCombo->setObjectName(QStringLiteral("TextToolProfileCombo"));
    ExcludeFromLocalization(FProfileCombo);
    ApplyRetroControlStyle(FProfileCombo);
    FProfileCombo->setGeometry(8, 10, 244, EditHeight);
    GuardedConnect(FProfileCombo, &QComboBox::currentIndexChanged, FForm, [this] { ProfileChosen(); });
    FProfileNewButton = IconButton(FProfilePanel, "TextToolProfileNewButton", TIconButtonId::ibTextProfileNew, "", false);
    FProfileUpdateButton =
        IconButton(FProfilePanel, "TextToolProfileUpdateButton", TIconButtonId::ibTextProfileUpdate, "", false);
    FProfileDeleteButton =
        IconButton(FProfilePanel, "TextToolProfileDeleteButton", TIconButtonId::ibTextProfileDelete, "", false);
    FProfileLoadButton = IconButton(FProfilePanel, "TextToolProfileLoadButton", TIconButtonId::ibTextProfileLoad, "", false);
    FProfileSaveButton = IconButton(FProfilePanel, "TextToolProfileSaveButton", TIconButtonId::ibTextProfileSave, "", false);
    // Their hints come from the profile keys, not from the form's.
    for (QToolButton* b : {FProfileNewButton, FProfileUpdateButton, FProfileDeleteButton, FProfileLoadButton,
                           FProfileSaveButton})
        ExcludeFromLocalization(b);

    // Source.
    FSourceLabel = Label(FSourcePanel, "TextToolSourceLabel", "Zrodlo");
    FSourceCombo = Combo(FSourcePanel, "TextToolSourceCombo", {"Charset Atari", "Czcionka Windows"});
    FApplyButton = IconButton(FSourcePanel, "TextToolApplyButton", TIconButtonId::ibTextApply, "Zastosuj", false);
    FCancelButton = IconButton(FSourcePanel, "TextToolCancelButton", TIconButtonId::ibTextCancel, "Anuluj", false);
    FClearButton = IconButton(FSourcePanel, "TextToolClearButton", TIconButtonId::ibTextClear, "Wykasuj tekst", false);
    const std::array<std::pair<const char*, const char*>, 3> aligns = {{
        {"TextToolAlignLeftButton", "Do lewej - punkt wstawienia jest lewa krawedzia"},
        {"TextToolAlignCenterButton", "Do srodka - punkt wstawienia jest srodkiem tekstu"},
        {"TextToolAlignRightButton", "Do prawej - punkt wstawienia jest prawa krawedzia"},
    }};
    IconButtonRow(FSourcePanel, aligns, TIconButtonId::ibTextAlignLeft, true, FAlignmentButtons);
    const std::array<std::pair<const char*, const char*>, 4> styles = {{
        {"TextToolFontBoldButton", "Pogrubienie"},
        {"TextToolFontItalicButton", "Kursywa"},
        {"TextToolFontUnderlineButton", "Podkreslenie"},
        {"TextToolFontStrikeOutButton", "Przekreslenie"},
    }};
    IconButtonRow(FSourcePanel, styles, TIconButtonId::ibTextBold, false, FStyleButtons);

    FAtariOptionsPanel = Panel(FSourcePanel, "TextToolAtariOptionsPanel");
    FCharsetLabel = Label(FAtariOptionsPanel, "TextToolCharsetLabel", "Charset");
    FCharsetCombo = Combo(FAtariOptionsPanel, "TextToolCharsetCombo", {});
    ExcludeFromLocalization(FCharsetCombo);
    // The popup list may be wider than the closed box, so that long charset names can be read
    // while choosing.
    FCharsetCombo->view()->setMinimumWidth(420);
    FMappingLabel = Label(FAtariOptionsPanel, "TextToolMappingLabel", "Mapowanie");
    FMappingCombo = Combo(FAtariOptionsPanel, "TextToolMappingCombo", {"Atari screen code", "Indeks ASCII"});
    FAttributeLabel = Label(FAtariOptionsPanel, "TextToolAttributeLabel", "7. bit znaku");
    FAttributeCombo = Combo(FAtariOptionsPanel, "TextToolAttributeCombo", {"Zachowaj", "Skasuj", "Ustaw"});
    // This check box is built by hand but ends up wired like those from Check, so toggling it goes
    // through OptionControlChanged as well.
    FAssignCharsetCheck = Own(FForm.data(), new QCheckBox(QStringLiteral("Przypisz charset do wierszy"), FAtariOptionsPanel));
    FAssignCharsetCheck->setObjectName(QStringLiteral("TextToolAssignCharsetCheck"));
    ApplyRetroControlStyle(FAssignCharsetCheck);
    WireOptionControl(FAssignCharsetCheck);

    FWindowsOptionsPanel = Panel(FSourcePanel, "TextToolWindowsOptionsPanel");
    FFontNameLabel = Label(FWindowsOptionsPanel, "TextToolFontNameLabel", "Czcionka");
    FFontNameCombo = Own(FForm.data(), new QComboBox(FWindowsOptionsPanel));
    FFontNameCombo->setObjectName(QStringLiteral("TextToolFontNameCombo"));
    FFontNameCombo->setEditable(true);
    // The text of an editable combo is an option in itself; the handler sees changes while the
    // name is still being typed.
    TakeWholeText(FFontNameCombo->lineEdit());
    // Pressing Enter must not add the typed text to the list, which holds the installed faces.
    FFontNameCombo->setInsertPolicy(QComboBox::NoInsert);
    ExcludeFromLocalization(FFontNameCombo);
    {
        TQtTextFontBackend backend;
        for (const std::string& face : backend.InstalledFontFaces()) FFontNameCombo->addItem(Qs(face));
    }
    ApplyRetroControlStyle(FFontNameCombo);
    // Wired after the list is filled and after the combo became editable, so that both the
    // selection and the typed text are connected and the filling stays silent.
    WireOptionControl(FFontNameCombo);
    FFontSizeLabel = Label(FWindowsOptionsPanel, "TextToolFontSizeLabel", "Rozmiar");
    FFontSizeEdit = Spin(FWindowsOptionsPanel, "TextToolFontSizeEdit", 1, 256, 8);

    // Sections.
    BuildSection(0, "TextToolTransformHeaderButton", "text_tool.section.transform", "Transformacje",
                 "TextToolTransformPanel", 50);
    BuildSection(1, "TextToolPathHeaderButton", "text_tool.section.path", "Sciezka tekstu", "TextToolPathPanel", 50);
    BuildSection(2, "TextToolRasterHeaderButton", "text_tool.section.raster", "Rasteryzacja", "TextToolRasterPanel", 50);
    BuildSection(3, "TextToolEffectsHeaderButton", "text_tool.section.effects", "Efekty", "TextToolEffectsPanel", 92);
    BuildSection(4, "TextToolKerningHeaderButton", "text_tool.section.kerning", "Kerning i uklad",
                 "TextToolKerningPanel", 50);
    FSections[0].Header->setToolTip(Qs(AppText("ui.form_tekst.texttooltransformheaderbutton.hint",
                                               "Przeciagnij uchwyty na obrazie; Ctrl zmienia osie niezaleznie")));

    // Transform.
    QWidget* transform = FSections[0].Panel;
    FScaleLabel = Label(transform, "TextToolScaleLabel", "Skala");
    FScaleLabel->setGeometry(8, 0, 106, LabelHeight);
    FScaleCombo = Combo(transform, "TextToolScaleCombo", {});
    FScaleCombo->setEditable(true);
    TakeWholeText(FScaleCombo->lineEdit());
    FScaleCombo->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : {"1.0x", "2.0x", "3.0x", "4.0x"}) FScaleCombo->addItem(QString::fromLatin1(item));
    // Numbers read the same in every language.
    ExcludeFromLocalization(FScaleCombo);
    // Combo wired the selection while this combo was not yet editable, so the typed text is
    // connected here. Without this line, a typed scale would not reach the session.
    GuardedConnect(FScaleCombo, &QComboBox::editTextChanged, FForm, [this] { OptionControlChanged(FScaleCombo); });
    FScaleCombo->setGeometry(8, 17, 130, EditHeight);
    FScaleUpDown = Own(FForm.data(), new TUpDownArrows(transform));
    FScaleUpDown->setObjectName(QStringLiteral("TextToolScaleSpin"));
    FScaleUpDown->setGeometry(140, 17, 18, EditHeight);
    // The arrow buttons are arranged from the size of their widget, so this follows setGeometry.
    FScaleUpDown->LayoutButtons();
    FScaleUpDown->OnClick = [this](int ADelta) { ScaleUpDownClicked(ADelta); };
    FRotateLeftButton = IconButton(transform, "TextToolRotateLeftButton", TIconButtonId::ibRotateLeft, "Obroc tekst w lewo", false);
    FRotateRightButton =
        IconButton(transform, "TextToolRotateRightButton", TIconButtonId::ibRotateRight, "Obroc tekst w prawo", false);
    FFlipHorizontalButton =
        IconButton(transform, "TextToolFlipHorizontalButton", TIconButtonId::ibMirrorH, "Odbij tekst poziomo", true);
    FFlipVerticalButton =
        IconButton(transform, "TextToolFlipVerticalButton", TIconButtonId::ibMirrorV, "Odbij tekst pionowo", true);
    // The order has to match TTextDirection: the index of the checked button is cast to that
    // enumeration, and the consecutive icons start at the left to right one.
    const std::array<std::pair<const char*, const char*>, 4> directions = {{
        {"TextToolDirectionLeftToRightButton", "Tekst od lewej do prawej"},
        {"TextToolDirectionRightToLeftButton", "Tekst od prawej do lewej"},
        {"TextToolDirectionTopToBottomButton", "Tekst pionowo w dol"},
        {"TextToolDirectionBottomToTopButton", "Tekst pionowo w gore"},
    }};
    IconButtonRow(transform, directions, TIconButtonId::ibTextDirectionLeftToRight, true, FDirectionButtons);

    // Path.
    QWidget* path = FSections[1].Panel;
    const std::array<std::pair<const char*, const char*>, 4> paths = {{
        {"TextToolPathNoneButton", "Bez sciezki"},
        {"TextToolPathLineButton", "Tekst po linii"},
        {"TextToolPathEllipseButton", "Tekst po elipsie"},
        {"TextToolPathPolylineButton", "Tekst po sciezce"},
    }};
    IconButtonRow(path, paths, TIconButtonId::ibTextPathNone, true, FPathModeButtons);
    FPathStartLabel = Label(path, "TextToolPathStartLabel", "Poczatek (%)");
    FPathStartLabel->setGeometry(174, 0, std::max(86, FPathStartLabel->sizeHint().width()), LabelHeight);
    FPathStartEdit = Spin(path, "TextToolPathStartEdit", 0, 100, 0);
    FPathStartEdit->setGeometry(174, 17, 82, EditHeight);
    FPathSpacingLabel = Label(path, "TextToolPathSpacingLabel", "Odstep");
    FPathSpacingLabel->setGeometry(270, 0, 74, LabelHeight);
    FPathSpacingEdit = Spin(path, "TextToolPathSpacingEdit", -15, 128, 0);
    FPathSpacingEdit->setGeometry(270, 17, 72, EditHeight);
    FPathSideLabel = Label(path, "TextToolPathSideLabel", "Strona");
    FPathSideLabel->setGeometry(356, 0, 120, LabelHeight);
    FPathSideCombo = Combo(path, "TextToolPathSideCombo", {"Na sciezce", "Lewa", "Prawa"});
    FPathSideCombo->setGeometry(356, 17, 120, EditHeight);
    FPathReverseButton =
        IconButton(path, "TextToolPathReverseButton", TIconButtonId::ibTextPathReverse, "Odwroc kierunek sciezki", true);

    // Raster.
    QWidget* raster = FSections[2].Panel;
    FRasterModeLabel = Label(raster, "TextToolRasterModeLabel", "Tryb");
    FRasterModeCombo = Combo(raster, "TextToolRasterModeCombo", {"Monochromatyczny", "Prog", "Dithering"});
    FThresholdLabel = Label(raster, "TextToolThresholdLabel", "Prog pokrycia");
    FThresholdEdit = Spin(raster, "TextToolThresholdEdit", 0, 255, 128);
    FDitherStrengthLabel = Label(raster, "TextToolDitherStrengthLabel", "Sila ditheringu");
    FDitherStrengthEdit = Spin(raster, "TextToolDitherStrengthEdit", 0, 255, 0);
    FPreserveFontAspectCheck = Check(raster, "TextToolPreserveFontAspectCheck", "Zachowaj proporcje czcionki");

    // Effects.
    QWidget* effects = FSections[3].Panel;
    FEffectLayerList = Own(FForm.data(), new QListWidget(effects));
    FEffectLayerList->setObjectName(QStringLiteral("TextToolEffectLayerList"));
    ExcludeFromLocalization(FEffectLayerList);
    ApplyRetroControlStyle(FEffectLayerList);
    FEffectLayerList->setGeometry(0, 0, 152, 50);
    GuardedConnect(FEffectLayerList, &QListWidget::currentRowChanged, FForm, [this] {
        // Filling the list moves the current row too; FillLayerList loads the editor itself, so
        // nothing is missed by leaving here. Choosing a row changes no option, just which layer
        // the editor shows.
        if (FUpdating) return;
        LoadLayerEditor();
        UpdateControlStates();
    });
    GuardedConnect(FEffectLayerList, &QListWidget::itemChanged, FForm, [this](QListWidgetItem* AItem) {
        // A new item already belongs to its list when FillLayerList sets its flags and check
        // state, so itemChanged fires during the fill. Without the guard, that would start another
        // change of the layers.
        if (FUpdating) return;
        // The row and the state are copied out before the change, because LayerChanged refills the
        // list and so deletes this item.
        const int row = FEffectLayerList->row(AItem);
        const bool checked = AItem->checkState() == Qt::Checked;
        LayerChanged([row, checked](std::vector<TTextEffectLayer>& ALayers, int ASelected) {
            if (row >= 0 && row < static_cast<int>(ALayers.size())) ALayers[static_cast<std::size_t>(row)].Enabled = checked;
            return ASelected;
        });
    });
    FEffectLayerAddButton =
        IconButton(effects, "TextToolEffectLayerAddButton", TIconButtonId::ibTextLayerAdd, "Dodaj efekt", false);
    FEffectLayerDeleteButton =
        IconButton(effects, "TextToolEffectLayerDeleteButton", TIconButtonId::ibTextLayerDelete, "Usun efekt", false);
    FEffectLayerUpButton =
        IconButton(effects, "TextToolEffectLayerUpButton", TIconButtonId::ibTextLayerUp, "Przesun warstwe w gore", false);
    FEffectLayerDownButton =
        IconButton(effects, "TextToolEffectLayerDownButton", TIconButtonId::ibTextLayerDown, "Przesun warstwe w dol", false);
    FEffectLayerAddMenu = Own(FForm.data(), new QMenu(FForm));
    FEffectLayerAddMenu->setObjectName(QStringLiteral("TextToolEffectLayerAddMenu"));
    FAddShadowMenuItem = Own(FForm.data(), FEffectLayerAddMenu->addAction(QStringLiteral("Dodaj Cien")));
    FAddShadowMenuItem->setObjectName(QStringLiteral("TextToolAddShadowMenuItem"));
    FAddOutlineMenuItem = Own(FForm.data(), FEffectLayerAddMenu->addAction(QStringLiteral("Dodaj Kontur")));
    FAddOutlineMenuItem->setObjectName(QStringLiteral("TextToolAddOutlineMenuItem"));
    const auto addLayer = [this](TTextEffectLayerKind AKind) {
        LayerChanged([AKind](std::vector<TTextEffectLayer>& ALayers, int ASelected) {
            // A negative result of AddEffectLayer means that there is no new row to select, so the
            // selection stays where it was.
            const int at = AddEffectLayer(ALayers, ASelected, AKind);
            return at >= 0 ? at : ASelected;
        });
    };
    GuardedConnect(FAddShadowMenuItem, &QAction::triggered, FForm,
                     [addLayer] { addLayer(TTextEffectLayerKind::telkShadow); });
    GuardedConnect(FAddOutlineMenuItem, &QAction::triggered, FForm,
                     [addLayer] { addLayer(TTextEffectLayerKind::telkOutline); });
    BuildEffectEditor(FOutline, true);
    BuildEffectEditor(FShadow, false);
    // OptionControlChanged repaints the pattern list as well but returns early while FUpdating is
    // set. This connection has no such test, so the pattern swatches take on the new colour also
    // when code loads another layer.
    for (TEffectEditor* editor : {&FOutline, &FShadow})
        GuardedConnect(editor->ColorCombo, &QComboBox::currentIndexChanged, FForm,
                         [editor] { editor->PatternCombo->update(); });

    // Kerning.
    QWidget* kerning = FSections[4].Panel;
    FAutomaticMetricsCheck = Check(kerning, "TextToolAutomaticMetricsCheck", "Automatyczne metryki");
    const auto labelledSpin = [&](const char* ALabelName, const char* AText, const char* AEditName, int AMinimum,
                                  int AMaximum, int AValue, QLabel*& ALabel) {
        // Returns the field and hands the caption back through the reference, so that
        // LayoutControls and UpdateControlStates can treat both as one pair.
        ALabel = Label(kerning, ALabelName, AText);
        return Spin(kerning, AEditName, AMinimum, AMaximum, AValue);
    };
    FCharsetSpaceWidthEdit = labelledSpin("TextToolCharsetSpaceWidthLabel", "Szerokosc spacji",
                                          "TextToolCharsetSpaceWidthEdit", 1, 8, 4, FCharsetSpaceWidthLabel);
    FSpacingXEdit = labelledSpin("TextToolSpacingXLabel", "Odstep X", "TextToolSpacingXEdit", -32, 32, 0,
                                 FSpacingXLabel);
    FSpacingYEdit = labelledSpin("TextToolSpacingYLabel", "Odstep Y", "TextToolSpacingYEdit", -32, 32, 0,
                                 FSpacingYLabel);
    FTabWidthEdit = labelledSpin("TextToolTabWidthLabel", "Tabulator", "TextToolTabWidthEdit", 1, 32, 4,
                                 FTabWidthLabel);
    FWrapColumnsEdit = labelledSpin("TextToolWrapColumnsLabel", "Zawijanie", "TextToolWrapColumnsEdit", 0,
                                    255, 0, FWrapColumnsLabel);

    // The pattern choices have to be in place before FillFromSession loads a layer, since the
    // layer's pattern is looked up among them. The layer list is still empty here, so
    // LoadLayerEditor has nothing to fill yet.
    FillPatternCombos();
    // Comes after the last icon button is made, because it fills in entries of FIcons, and before
    // the first layout, which uses the stored places.
    ReadStoredIconPlaces();
    ApplyAppFontToForm(FForm);
    // Whatever size the application font brought, the form ends at 9 points. The rows have fixed
    // heights, 17 pixels for a caption and 24 for a field, so a larger font would not fit them.
    if (QFont font = FForm->font(); font.pointSize() != 9) {
        font.setPointSize(9);
        FForm->setFont(font);
    }
    // The form is watched for closing and resizing, the content and the scroll viewport for
    // resizing. The viewport needs its own filter because it also changes width when the scroll
    // bar comes or goes.
    FForm->installEventFilter(this);
    FContent->installEventFilter(this);
    FOptionsViewport = FOptionsScrollBox->viewport();
    FOptionsViewport->installEventFilter(this);
    OptOutShortcutClose(FForm);
    TKeyPreview::Of(*FForm).OnKeyDown = [this](const TKeyInput& AKey) { return KeyDown(AKey); };

    // From here on the methods manage the guard themselves. The content gets its size first, since
    // the layout called by FillFromSession measures it.
    FUpdating = false;
    FContent->setGeometry(FForm->contentsRect());
    FillProfileCombo(0);
    FillFromSession();
    // Localisation can change the captions and so their size hints. The texts excluded from it,
    // such as profile hints and section captions, are set by their own methods afterwards.
    LocalizeForm(FForm, true);
    RefreshProfileTexts();
    PaintIcons();
    SetSectionCaptions();
    // Lays everything out once more, now that the final captions are known; the layout made inside
    // FillFromSession measured the untranslated ones.
    LayoutControls();
}

// ---------------------------------------------------------------------------------------------
// Options

void TTextToolWindow::TImpl::OptionControlChanged(QObject* ASender)
{
    // Leaves at once while code fills the controls. The user's edits go on to be written to the
    // session as a whole, not field by field, so the sender matters just for what has to be
    // refreshed afterwards.
    if (FUpdating) return;
    // Has to be taken before the options are written, since comparing it afterwards is how
    // NotifyPreviewChanged sees that the preview is out of date.
    const std::uint32_t revision = FSession.PreviewRevision();
    WriteOptionsFromControls();
    // The arrows step from a typed scale, not from the one they last showed.
    if (ASender == FScaleCombo) FScalePosition = TextScaleUpDownPosition(FSession.Options().ScaleXPermille);
    if (ASender == FOutline.ColorCombo) FOutline.PatternCombo->update();
    if (ASender == FShadow.ColorCombo) FShadow.PatternCombo->update();
    // These senders decide which other controls are shown or enabled. The full refresh also lays
    // the window out again, so it is not run for plain number fields.
    if (ASender == FSourceCombo || ASender == FCharsetCombo || ASender == FRasterModeCombo ||
        ASender == FAutomaticMetricsCheck || ASender == FOutline.PatternCheck || ASender == FShadow.PatternCheck)
        UpdateControlStates();
    if (ASender == FCharsetCombo) FCharsetCombo->setToolTip(FCharsetCombo->currentText());
    UpdateApplyButton();
    NotifyPreviewChanged(revision);
}

void TTextToolWindow::TImpl::NotifyPreviewChanged(std::uint32_t ARevision)
{
    // The revision tells a real change from an edit that left the preview as it was; without the
    // test, the owner would redraw for those too. The event is optional and may be empty.
    if (FSession.PreviewRevision() != ARevision && FEvents.OnPreviewChanged) FEvents.OnPreviewChanged();
}

void TTextToolWindow::TImpl::WriteOptionsFromControls()
{
    // Starts from the session's options, so that what has no control here, such as the rotation,
    // survives. A combo without a selection and a button group with nothing down likewise keep the
    // value that was there.
    TTextPlacementOptions o = FSession.Options();
    if (FSourceCombo->currentIndex() >= 0) o.GlyphSourceKind = static_cast<TTextGlyphSourceKind>(FSourceCombo->currentIndex());
    o.PlacementMode = FRasterPlacementAllowed ? TTextPlacementMode::tpmRaster : TTextPlacementMode::tpmCharacterCells;
    const int charset = FCharsetCombo->currentIndex();
    if (charset >= 0 && charset < static_cast<int>(FCharsetScreenIds.size())) {
        o.CharsetScreenId = FCharsetScreenIds[static_cast<std::size_t>(charset)];
        o.CharsetIndex = FCharsetIndices[static_cast<std::size_t>(charset)];
    } else {
        // Without a selected entry the text falls back to the current screen, and index -1 stands
        // for the charset assigned to the row, as in entry 0 of the list.
        o.CharsetScreenId = FCurrentScreenId;
        o.CharsetIndex = -1;
    }
    // Assigning a charset to rows belongs to placement in character cells, so the check is ignored
    // while raster placement is allowed, when its box is hidden.
    o.AssignCharsetToRows = FAssignCharsetCheck->isChecked() && !FRasterPlacementAllowed;
    if (FMappingCombo->currentIndex() >= 0) o.MapKind = static_cast<TTextCharacterMapKind>(FMappingCombo->currentIndex());
    if (FAttributeCombo->currentIndex() >= 0)
        o.CharacterAttributeMode = static_cast<TTextCharacterAttributeMode>(FAttributeCombo->currentIndex());
    if (FRasterModeCombo->currentIndex() >= 0)
        o.FontRasterMode = static_cast<TTextFontRasterMode>(FRasterModeCombo->currentIndex());
    if (FPathSideCombo->currentIndex() >= 0) o.PathSide = static_cast<TTextPathSide>(FPathSideCombo->currentIndex());
    o.WindowsFontName = Ss(FFontNameCombo->currentText());
    TTextFontStyleFlags styles;
    // The position of a style button is the number of its flag, and the set is built anew, so a
    // released button drops its style.
    for (std::size_t i = 0; i < FStyleButtons.size(); ++i)
        if (FStyleButtons[i]->isChecked()) styles.Include(static_cast<TTextFontStyleFlag>(i));
    o.WindowsFontStyles = styles;
    o.WindowsFontSize = FFontSizeEdit->value();
    o.TabWidth = FTabWidthEdit->value();
    o.SpacingX = FSpacingXEdit->value();
    o.SpacingY = FSpacingYEdit->value();
    o.CharsetSpaceWidth = FCharsetSpaceWidthEdit->value();
    o.WrapColumns = FWrapColumnsEdit->value();
    o.PathStartPercent = FPathStartEdit->value();
    o.PathSpacing = FPathSpacingEdit->value();
    // These fields accept numbers beyond their arrows, so the value is limited before it is
    // narrowed to 8 bits: a typed 300 becomes 255 and does not wrap to 44.
    o.FontCoverageThreshold = static_cast<std::uint8_t>(std::clamp(FThresholdEdit->value(), 0, 255));
    o.FontDitherStrength = static_cast<std::uint8_t>(std::clamp(FDitherStrengthEdit->value(), 0, 255));
    o.PreserveFontAspect = FPreserveFontAspectCheck->isChecked();
    o.AutomaticCharsetMetrics = FAutomaticMetricsCheck->isChecked();
    // One text drives both axes. The present horizontal scale is passed along with the text to be
    // read, and the result goes to X and Y alike.
    o.ScaleXPermille = o.ScaleYPermille = ReadTextScale(Ss(FScaleCombo->currentText()), o.ScaleXPermille);
    o.FlipHorizontal = FFlipHorizontalButton->isChecked();
    o.FlipVertical = FFlipVerticalButton->isChecked();
    o.PathReverse = FPathReverseButton->isChecked();
    // Returns the position of the checked button, or -1 when none is down, in which case the
    // option below keeps its value.
    const auto downIndex = [](const auto& AButtons) {
        for (std::size_t i = 0; i < AButtons.size(); ++i)
            if (AButtons[i]->isChecked()) return static_cast<int>(i);
        return -1;
    };
    if (const int i = downIndex(FDirectionButtons); i >= 0) o.Direction = static_cast<TTextDirection>(i);
    if (const int i = downIndex(FPathModeButtons); i >= 0) o.PathMode = static_cast<TTextPathMode>(i);
    if (const int i = downIndex(FAlignmentButtons); i >= 0) o.HorizontalAlignment = static_cast<TTextHorizontalAlignment>(i);

    // Only the selected layer is written, because the editor shows one layer at a time. The row
    // has to mean the same layer in the list and in the options, which FillLayerList ensures by
    // rebuilding the list from them.
    const int selected = SelectedLayer();
    if (selected >= 0 && selected < static_cast<int>(o.EffectDefinitions.size())) {
        TTextEffectLayer& layer = o.EffectDefinitions[static_cast<std::size_t>(selected)];
        const TEffectEditor& editor = layer.Kind == TTextEffectLayerKind::telkOutline ? FOutline : FShadow;
        if (layer.Kind == TTextEffectLayerKind::telkOutline) {
            layer.Thickness = editor.FirstEdit->value();
        } else {
            layer.OffsetX = editor.FirstEdit->value();
            layer.OffsetY = editor.SecondEdit->value();
        }
        // An empty selection of -1 becomes colour 0, and an index above the allowed maximum is
        // lowered to it.
        layer.ColorIndex = static_cast<std::uint8_t>(std::clamp(editor.ColorCombo->currentIndex(), 0, FMaximumColorIndex));
        layer.UsePattern = editor.PatternCheck->isChecked();
        const int pattern = editor.PatternCombo->currentIndex();
        // Without a selected pattern the layer keeps the kind and index it had, which spares a
        // custom pattern that the current definition does not offer.
        if (pattern >= 0 && pattern < static_cast<int>(FPatternChoices.size())) {
            layer.PatternKind = FPatternChoices[static_cast<std::size_t>(pattern)].Kind;
            layer.CustomPatternIndex = FPatternChoices[static_cast<std::size_t>(pattern)].CustomIndex;
        }
        layer.Normalize();
    }
    // These three have no control in the window and are set to the same values on each write,
    // whatever the options held before.
    o.TransparentBackground = true;
    o.BackgroundColorIndex = 0;
    o.ZeroIsTransparent = true;
    FSession.SetOptions(o);
}

void TTextToolWindow::TImpl::FillFromSession()
{
    // The guard matters more here than elsewhere: without it, the first control filled would write
    // the still stale others back into the session and destroy the options being shown.
    const bool wasUpdating = std::exchange(FUpdating, true);
    const TTextPlacementOptions o = FSession.Options();
    FSourceCombo->setCurrentIndex(static_cast<int>(o.GlyphSourceKind));
    // The selection is cleared first and then set by search, so an empty list ends with no
    // selection and not with an old one.
    FCharsetCombo->setCurrentIndex(-1);
    if (FCharsetCombo->count() > 0) {
        const std::uint32_t screen = o.CharsetScreenId != 0 ? o.CharsetScreenId : FCurrentScreenId;
        // Entry 0, the charset assigned to the row, is taken when the session's pair of screen and
        // index is not in the list. A screen id of 0 stands for the current screen.
        int found = 0;
        for (std::size_t i = 0; i < FCharsetScreenIds.size() && static_cast<int>(i) < FCharsetCombo->count(); ++i)
            if (FCharsetScreenIds[i] == screen && FCharsetIndices[i] == o.CharsetIndex) {
                found = static_cast<int>(i);
                break;
            }
        FCharsetCombo->setCurrentIndex(found);
    }
    FCharsetCombo->setToolTip(FCharsetCombo->currentText());
    FMappingCombo->setCurrentIndex(std::clamp(static_cast<int>(o.MapKind), 0, FMappingCombo->count() - 1));
    FAttributeCombo->setCurrentIndex(static_cast<int>(o.CharacterAttributeMode));
    FRasterModeCombo->setCurrentIndex(static_cast<int>(o.FontRasterMode));
    {
        // A face asked for by a name that is not installed ("Consolas") shows, selected in the
        // list, the face the text is drawn with.
        TQtTextFontBackend backend;
        const QString face = Qs(ResolveWindowsFontFace(backend, o.WindowsFontName));
        // MatchFixedString ignores case, so a differently written name still selects its entry in
        // the list. A face missing from the list appears as plain text.
        const int index = FFontNameCombo->findText(face, Qt::MatchFixedString);
        if (index >= 0) FFontNameCombo->setCurrentIndex(index);
        else FFontNameCombo->setEditText(face);
    }
    const std::pair<QSpinBox*, int> numbers[] = {
        {FFontSizeEdit, o.WindowsFontSize},   {FThresholdEdit, o.FontCoverageThreshold},
        {FDitherStrengthEdit, o.FontDitherStrength}, {FTabWidthEdit, o.TabWidth},
        {FSpacingXEdit, o.SpacingX},          {FSpacingYEdit, o.SpacingY},
        {FCharsetSpaceWidthEdit, o.CharsetSpaceWidth}, {FWrapColumnsEdit, o.WrapColumns},
        {FPathStartEdit, o.PathStartPercent}, {FPathSpacingEdit, o.PathSpacing},
    };
    for (const auto& [spin, value] : numbers) spin->setValue(value);
    FPreserveFontAspectCheck->setChecked(o.PreserveFontAspect);
    FAssignCharsetCheck->setChecked(o.AssignCharsetToRows);
    FAutomaticMetricsCheck->setChecked(o.AutomaticCharsetMetrics);
    FPathSideCombo->setCurrentIndex(static_cast<int>(o.PathSide));
    // The row is passed on, so a refresh from outside keeps the layer the user was editing,
    // limited to the rows that still exist.
    FillLayerList(SelectedLayer());
    FillTransform(o);
    RefreshToggleButtons(o);
    // Put back before the refreshes below. These read the session and the filled controls, so they
    // have to come after both.
    FUpdating = wasUpdating;
    UpdateControlStates();
    UpdateApplyButton();
}

void TTextToolWindow::TImpl::FillTransform(const TTextPlacementOptions& AOptions)
{
    // Also called by itself when just the transform has changed, so it needs its own guard:
    // setEditText emits editTextChanged.
    const bool wasUpdating = std::exchange(FUpdating, true);
    FScaleCombo->setEditText(Qs(FormatTextScale(AOptions.ScaleXPermille, AOptions.ScaleYPermille)));
    FScalePosition = TextScaleUpDownPosition(AOptions.ScaleXPermille);
    FFlipHorizontalButton->setChecked(AOptions.FlipHorizontal);
    FFlipVerticalButton->setChecked(AOptions.FlipVertical);
    FUpdating = wasUpdating;
}

void TTextToolWindow::TImpl::RefreshToggleButtons(const TTextPlacementOptions& AOptions)
{
    // Reverses the casts of WriteOptionsFromControls: the number of an enumeration value picks the
    // button, so the arrays have to cover the values used. In the exclusive groups, checking one
    // button releases its neighbours.
    for (std::size_t i = 0; i < FStyleButtons.size(); ++i)
        FStyleButtons[i]->setChecked(AOptions.WindowsFontStyles.Contains(static_cast<TTextFontStyleFlag>(i)));
    FFlipHorizontalButton->setChecked(AOptions.FlipHorizontal);
    FFlipVerticalButton->setChecked(AOptions.FlipVertical);
    FDirectionButtons[static_cast<std::size_t>(AOptions.Direction)]->setChecked(true);
    FPathModeButtons[static_cast<std::size_t>(AOptions.PathMode)]->setChecked(true);
    FAlignmentButtons[static_cast<std::size_t>(AOptions.HorizontalAlignment)]->setChecked(true);
    FPathReverseButton->setChecked(AOptions.PathReverse);
    // The pictures are painted by PaintIcons and not by Qt's checked state, so they have to be
    // redone after the states have changed.
    PaintIcons();
}

void TTextToolWindow::TImpl::UpdateControlStates()
{
    // The session's options supply the path mode and the layers, while the source and the raster
    // mode are read from their combos. Callers therefore write or fill first, so that both sides
    // agree.
    const TTextPlacementOptions o = FSession.Options();
    const bool windows = FSourceCombo->currentIndex() == static_cast<int>(TTextGlyphSourceKind::tgskWindowsFont);
    const bool raster = FRasterPlacementAllowed;
    // Without the charset source or without raster placement, just one source is possible, so
    // there is nothing to choose.
    FSourceCombo->setEnabled(FCharsetSourceAllowed && raster);
    FWindowsOptionsPanel->setVisible(windows);
    for (QToolButton* b : FStyleButtons) b->setVisible(windows);
    FAtariOptionsPanel->setVisible(!windows);
    FAssignCharsetCheck->setVisible(!windows && !raster);
    // Entry 0 is the charset the row already has, so there would be nothing to assign; -1 means no
    // choice at all.
    FAssignCharsetCheck->setEnabled(FCharsetCombo->currentIndex() > 0);
    const bool metrics = !windows && raster;
    for (QWidget* w : std::initializer_list<QWidget*>{FAutomaticMetricsCheck, FCharsetSpaceWidthLabel, FCharsetSpaceWidthEdit})
        w->setVisible(metrics);
    FCharsetSpaceWidthEdit->setEnabled(FAutomaticMetricsCheck->isChecked());

    // Which sections exist follows from the source and the placement: path and effects need raster
    // placement, and rasterisation needs a Windows font. Transform stays for its direction
    // buttons, and the metrics section for its spacing.
    FSections[0].Header->setVisible(true);
    FSections[1].Header->setVisible(raster);
    FSections[2].Header->setVisible(windows);
    FSections[3].Header->setVisible(raster);
    FSections[4].Header->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{FScaleLabel, FScaleCombo, FScaleUpDown, FRotateLeftButton,
                                                      FRotateRightButton, FFlipHorizontalButton, FFlipVerticalButton}) {
        w->setVisible(raster);
        w->setEnabled(raster);
    }
    for (std::size_t i = 0; i < FSections.size(); ++i) {
        const TSection& s = FSections[i];
        // A panel is open if its section is expanded and its header is shown, so the headers have
        // to be decided above. The last section's header is shown in every case.
        s.Panel->setVisible(s.Expanded && (i == 4 || !s.Header->isHidden()));
    }
    const bool onPath = o.PathMode != TTextPathMode::tpthNone;
    for (QWidget* w : std::initializer_list<QWidget*>{FPathStartLabel, FPathStartEdit, FPathSpacingLabel,
                                                      FPathSpacingEdit, FPathSideLabel, FPathSideCombo,
                                                      FPathReverseButton})
        w->setEnabled(onPath);
    // Read after the panels were shown or hidden above. The threshold and the dither strength then
    // appear for their own mode and stay out of the row otherwise, so the controls after them move
    // up.
    const bool rasterPanel = !FSections[2].Panel->isHidden();
    const int rasterMode = FRasterModeCombo->currentIndex();
    const bool threshold = rasterPanel && rasterMode == static_cast<int>(TTextFontRasterMode::tfrmThreshold);
    const bool dither = rasterPanel && rasterMode == static_cast<int>(TTextFontRasterMode::tfrmDither);
    FThresholdLabel->setVisible(threshold);
    FThresholdEdit->setVisible(threshold);
    FDitherStrengthLabel->setVisible(dither);
    FDitherStrengthEdit->setVisible(dither);
    FPreserveFontAspectCheck->setVisible(rasterPanel);

    const int selected = SelectedLayer();
    // Points into the local copy o, so it is valid within this call only. It is null when no layer
    // is selected, which disables and hides both editors.
    const TTextEffectLayer* layer = selected >= 0 && selected < static_cast<int>(o.EffectDefinitions.size())
        ? &o.EffectDefinitions[static_cast<std::size_t>(selected)]
        : nullptr;
    for (TEffectEditor* editor : {&FOutline, &FShadow}) {
        const auto kind = editor == &FOutline ? TTextEffectLayerKind::telkOutline : TTextEffectLayerKind::telkShadow;
        // A layer that is switched off still shows its editor, but greyed, so its values can be
        // read.
        const bool on = layer != nullptr && layer->Kind == kind && layer->Enabled;
        for (QWidget* w : std::initializer_list<QWidget*>{editor->FirstEdit, editor->ColorCombo, editor->PatternCheck})
            if (w) w->setEnabled(on);
        // Null for the outline, which has just one number.
        if (editor->SecondEdit) editor->SecondEdit->setEnabled(on);
        editor->PatternCombo->setEnabled(on && editor->PatternCheck->isChecked());
        editor->Panel->setVisible(layer != nullptr && layer->Kind == kind);
    }
    UpdateLayerButtons();
    SetSectionCaptions();
    // Follows the visibility changes above, because the layout skips hidden items and closes up
    // the sections below them.
    LayoutControls();
    FContent->update();
}

void TTextToolWindow::TImpl::UpdateApplyButton()
{
    bool enabled = false;
    // Without an active placement there is nothing to apply. For a Windows font, pending text is
    // enough; for a charset the glyph run counts, including characters that have no glyph, so text
    // made of missing characters alone can still be applied.
    if (FSession.Active()) {
        if (FSession.Options().GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont) {
            enabled = FSession.HasPendingText();
        } else {
            const TTextGlyphRun& run = FSession.GlyphRun();
            enabled = run.GlyphCount() > 0 || run.MissingGlyphCount() > 0;
        }
    }
    // A change of the enabled state comes back as an EnabledChange event, on which IconButtonMouse
    // repaints the icon.
    if (FApplyButton->isEnabled() != enabled) FApplyButton->setEnabled(enabled);
}

void TTextToolWindow::TImpl::SetSectionCaptions()
{
    // The text is looked up anew each time, so a changed language is picked up together with the
    // sign that shows whether the section is open.
    for (TSection& s : FSections)
        s.Header->setText(Qs((s.Expanded ? "- " : "+ ") + AppText(s.TitleKey, s.TitleDefault)));
}

void TTextToolWindow::TImpl::ToggleSection(int AIndex)
{
    TSection& s = FSections[static_cast<std::size_t>(AIndex)];
    s.Expanded = !s.Expanded;
    // Opens or closes the panel and lays the window out again; the options themselves are not
    // touched.
    UpdateControlStates();
}

void TTextToolWindow::TImpl::LayoutControls()
{
    // Nothing can be placed before the content panel exists. The order in this method matters:
    // PlaceIconButton keeps a button inside its parent's present size, so a panel gets its size
    // before its buttons are placed.
    if (!FContent) return;
    const int cw = FContent->width();
    const int ch = FContent->height();
    const int w = std::max(1, cw - 16);
    FProfilePanel->setGeometry(8, 8, w, 44);
    // The source panel is set back to one row here on each pass, and its buttons are placed
    // against that height; it grows further down once the number of charset rows is known.
    FSourcePanel->setGeometry(8, 56, w, 54);

    const auto place = [this](QToolButton* AButton, int ALeft, int ATop) { PlaceIconButton(AButton, ALeft, ATop); };
    const std::array<QToolButton*, 5> profileButtons = {FProfileNewButton, FProfileUpdateButton, FProfileDeleteButton,
                                                         FProfileLoadButton, FProfileSaveButton};
    const int profileLefts[] = {260, 298, 336, 390, 428};
    for (std::size_t i = 0; i < profileButtons.size(); ++i) place(profileButtons[i], profileLefts[i], 4);

    const int sourceWidth = std::max(128, FSourceCombo->sizeHint().width());
    FSourceLabel->setGeometry(8, 0, sourceWidth, LabelHeight);
    FSourceCombo->setGeometry(8, 17, sourceWidth, EditHeight);
    const int optionsLeft = 8 + sourceWidth + 4;
    const int pw = FSourcePanel->width();
    // The button groups are counted from the right edge. A form 900 wide leaves a panel of 884:
    // the apply group starts at 770, the alignment at 652 and the font styles at 498. The limits
    // at 0 stop a narrow panel from giving negative places.
    const int e = std::max(0, pw - 114);
    const int f = std::max(0, e - 118);
    const int g = std::max(0, f - 154);
    place(FApplyButton, e, 12);
    place(FCancelButton, e + 38, 12);
    place(FClearButton, e + 76, 12);
    for (std::size_t i = 0; i < FAlignmentButtons.size(); ++i) place(FAlignmentButtons[i], f + 38 * static_cast<int>(i), 12);
    for (std::size_t i = 0; i < FStyleButtons.size(); ++i) place(FStyleButtons[i], g + 38 * static_cast<int>(i), 12);
    const int atariWidth = std::max(1, f - optionsLeft - 4);
    // The character-set list is as wide as its longest entry, but no wider than the panel: the
    // sets' names are data and may be very long (the hint shows the chosen one whole). What does
    // not fit beside the lists goes to a row under them, and the source panel grows by that row.
    const int charsetWidth = std::max(128, std::min(ComboBoxEntriesWidth(*FCharsetCombo), atariWidth - 8));
    const int atariRows = LayOutWrappingRow({{FCharsetLabel, FCharsetCombo, 4, charsetWidth, false},
                                             {FMappingLabel, FMappingCombo, 138, 105},
                                             {FAttributeLabel, FAttributeCombo, 249, 80},
                                             {nullptr, FAssignCharsetCheck, 335, 0}},
                                            atariWidth - 4, AtariRowStep, 0, 17, 18);
    // Two rows need 54 + 46 = 100 pixels. The height is worked out even when the panel is hidden,
    // but it stretches the source panel only while the panel is shown.
    const int atariHeight = 54 + (atariRows - 1) * AtariRowStep;
    FAtariOptionsPanel->setGeometry(optionsLeft, 0, atariWidth, atariHeight);
    const int sourceHeight = FAtariOptionsPanel->isHidden() ? 54 : atariHeight;
    FSourcePanel->resize(w, sourceHeight);
    // In a form 374 high with a single source row, the list starts at 114 and is 374 - 68 - 54 =
    // 252 high, which leaves 8 pixels free below it.
    FOptionsScrollBox->setGeometry(8, 60 + sourceHeight, w, std::max(25, ch - 68 - sourceHeight));
    const int h = FOptionsScrollBox->height();
    // The font controls end before the style buttons: with the styles at 498 and the options from
    // 140, 342 pixels remain, of which the last 60 belong to the size field.
    const int gw = std::max(1, g - optionsLeft - 16);
    FWindowsOptionsPanel->setGeometry(optionsLeft, 0, gw, 54);
    FFontNameLabel->setGeometry(4, 0, std::max(1, gw - 68), LabelHeight);
    FFontNameCombo->setGeometry(4, 17, std::max(1, gw - 68), EditHeight);
    FFontSizeLabel->setGeometry(std::max(4, gw - 60), 0, 56, LabelHeight);
    FFontSizeEdit->setGeometry(std::max(4, gw - 60), 17, 56, EditHeight);
    LayOutRow({{nullptr, FAutomaticMetricsCheck, 8, 142},
               {FCharsetSpaceWidthLabel, FCharsetSpaceWidthEdit, 156, 82},
               {FSpacingXLabel, FSpacingXEdit, 250, 90},
               {FSpacingYLabel, FSpacingYEdit, 352, 90},
               {FTabWidthLabel, FTabWidthEdit, 454, 90},
               {FWrapColumnsLabel, FWrapColumnsEdit, 556, 100}},
              1, 18, 17);
    LayOutRow({{FRasterModeLabel, FRasterModeCombo, 8, 170},
               {FThresholdLabel, FThresholdEdit, 190, 90},
               {FDitherStrengthLabel, FDitherStrengthEdit, 292, 90},
               {nullptr, FPreserveFontAspectCheck, 396, 210}},
              1, 18, 17);

    // The viewport is narrower than the scroll area while the scroll bar shows. If the resize
    // below makes the bar come or go, the viewport's own resize event runs this layout again with
    // the new width.
    const int sw = std::max(1, FOptionsScrollBox->viewport()->width());
    int y = 0;
    for (TSection& s : FSections) {
        // Hidden headers and panels take no height, so what follows moves up. Five headers with
        // transform and effects open add up to 5 * 25 + 50 + 92 = 267 pixels.
        if (!s.Header->isHidden()) {
            s.Header->setGeometry(0, y, sw, 25);
            y += 25;
        }
        if (!s.Panel->isHidden()) {
            s.Panel->setGeometry(0, y, sw, s.PanelHeight);
            y += s.PanelHeight;
        }
    }
    // At least as high as the visible area, so short contents leave no uncovered strip; beyond
    // that height the area scrolls.
    FOptionsPanel->resize(sw, std::max(h, y));

    place(FRotateLeftButton, 176, 8);
    place(FRotateRightButton, 214, 8);
    place(FFlipHorizontalButton, 268, 8);
    place(FFlipVerticalButton, 306, 8);
    // Without raster placement, the scale, rotation and flip controls are hidden, and the
    // direction buttons take over the free place at the left.
    for (std::size_t i = 0; i < FDirectionButtons.size(); ++i)
        place(FDirectionButtons[i], (FRasterPlacementAllowed ? 360 : 8) + 38 * static_cast<int>(i), 8);
    for (std::size_t i = 0; i < FPathModeButtons.size(); ++i) place(FPathModeButtons[i], 8 + 38 * static_cast<int>(i), 8);
    place(FPathReverseButton, 492, 8);
    const std::array<QToolButton*, 4> layerButtons = {FEffectLayerAddButton, FEffectLayerDeleteButton,
                                                       FEffectLayerUpButton, FEffectLayerDownButton};
    for (std::size_t i = 0; i < layerButtons.size(); ++i) place(layerButtons[i], 2 + 38 * static_cast<int>(i), 54);
    // Both editors get the same place to the right of the layer list, since at most one of them is
    // shown.
    for (TEffectEditor* editor : {&FOutline, &FShadow}) {
        editor->Panel->setGeometry(160, 0, std::max(1, sw - 160), 50);
        // Relies on the bevel being the first direct child of frame type. The labels beside it
        // would match as well, because QLabel derives from QFrame.
        if (auto* bevel = editor->Panel->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
            bevel->setGeometry(0, 0, editor->Panel->width(), editor->Panel->height());
        const int left = editor == &FOutline ? 426 : 472;
        // The pattern takes the rest of the panel: with 884 pixels in the list area the panel is
        // 724 wide, which leaves 724 - 8 - 426 = 290 for the outline's pattern and 244 for the
        // shadow's.
        const int width = std::max(80, editor->Panel->width() - 8 - left);
        editor->PatternLabel->setGeometry(left, 1, width, LabelHeight);
        editor->PatternCombo->setGeometry(left, 18, width, EditHeight);
    }
}

void TTextToolWindow::TImpl::ScaleUpDownClicked(int ADelta)
{
    if (FUpdating) return;
    FScalePosition = std::clamp(FScalePosition + ADelta, 1, 40);
    {
        // The guard keeps the new text from being handled as typing, which would recompute
        // FScalePosition from the scale and write the options a first time. The write below then
        // happens once.
        const bool wasUpdating = std::exchange(FUpdating, true);
        FScaleCombo->setEditText(Qs(TextScaleUpDownText(FScalePosition)));
        FUpdating = wasUpdating;
    }
    const std::uint32_t revision = FSession.PreviewRevision();
    WriteOptionsFromControls();
    NotifyPreviewChanged(revision);
}

void TTextToolWindow::TImpl::Rotate(int ADelta)
{
    if (FUpdating || !FRasterPlacementAllowed) return;
    const std::uint32_t revision = FSession.PreviewRevision();
    TTextPlacementOptions o = FSession.Options();
    // Adding 4 keeps the sum from going negative: turning left from rotation 0 gives (0 - 1 + 4) %
    // 4 = 3. The rotation has no control of its own and lives in the session alone.
    o.Rotation = static_cast<TTextRotation>((static_cast<int>(o.Rotation) + ADelta + 4) % 4);
    FSession.SetOptions(o);
    UpdateApplyButton();
    NotifyPreviewChanged(revision);
}

void TTextToolWindow::TImpl::Apply()
{
    // The controls are written first, so that CanApply judges what the window shows. The actual
    // placing is left to the owner's OnApply.
    WriteOptionsFromControls();
    if (FSession.CanApply() && FEvents.OnApply) FEvents.OnApply();
}

void TTextToolWindow::TImpl::Cancel()
{
    const std::uint32_t revision = FSession.PreviewRevision();
    // The controls are refilled after the session has cancelled, so they show what it kept. The
    // owner hears of the changed preview first and of the cancelling last.
    FSession.Cancel();
    FillFromSession();
    NotifyPreviewChanged(revision);
    if (FEvents.OnCancel) FEvents.OnCancel();
}

void TTextToolWindow::TImpl::Clear()
{
    const std::uint32_t revision = FSession.PreviewRevision();
    // Empties the text but leaves the placement running, unlike Cancel. The caret goes to the
    // start with the text, and the input focus is asked for so that typing can begin again.
    FSession.SetText(u"");
    FSession.SetSelection(0, 0);
    UpdateApplyButton();
    NotifyPreviewChanged(revision);
    if (FEvents.OnRequestInputFocus) FEvents.OnRequestInputFocus();
}

bool TTextToolWindow::TImpl::KeyDown(const TKeyInput& AKey)
{
    // True tells the key preview that the key is used up. Enter alone is let through, so it stays
    // available for the controls and the text.
    if (AKey.Key == VkReturn && AKey.Shift.Contains(TShiftStateItem::ssCtrl)) {
        Apply();
        return true;
    }
    if (AKey.Key == VkEscape) {
        // Goes through the form's close event, so Escape and the close button share the path in
        // eventFilter that cancels and hides.
        FForm->close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Effect layers, colours and patterns

int TTextToolWindow::TImpl::SelectedLayer() const { return FEffectLayerList->currentRow(); }

void TTextToolWindow::TImpl::FillLayerList(int ASelected)
{
    // Clearing and refilling the list emits row and item changes, which would otherwise be written
    // back as edits of the layers.
    const bool wasUpdating = std::exchange(FUpdating, true);
    const TTextPlacementOptions o = FSession.Options();
    const std::vector<std::string> captions = EffectLayerCaptions(o.EffectDefinitions);
    FEffectLayerList->clear();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(Qs(captions[i]), FEffectLayerList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The captions are made from the effect definitions, and entry i is taken to describe
        // definition i; WriteOptionsFromControls depends on the same match of rows.
        item->setCheckState(o.EffectDefinitions[i].Enabled ? Qt::Checked : Qt::Unchecked);
    }
    const int count = FEffectLayerList->count();
    // After the last of three layers is deleted, an old row 2 becomes 1. The value -1 stays -1, no
    // selection, and an empty list is handled apart because its upper limit would lie below the
    // lower one.
    FEffectLayerList->setCurrentRow(count == 0 ? -1 : std::clamp(ASelected, -1, count - 1));
    // Called directly, because the handler for a changed row returns while FUpdating is set.
    LoadLayerEditor();
    FUpdating = wasUpdating;
}

void TTextToolWindow::TImpl::LoadLayerEditor()
{
    const bool wasUpdating = std::exchange(FUpdating, true);
    const TTextPlacementOptions o = FSession.Options();
    const int selected = SelectedLayer();
    // With no layer selected, the editors keep their old values; UpdateControlStates hides them in
    // that case.
    if (selected >= 0 && selected < static_cast<int>(o.EffectDefinitions.size())) {
        const TTextEffectLayer& layer = o.EffectDefinitions[static_cast<std::size_t>(selected)];
        TEffectEditor& editor = layer.Kind == TTextEffectLayerKind::telkOutline ? FOutline : FShadow;
        if (layer.Kind == TTextEffectLayerKind::telkOutline) {
            editor.FirstEdit->setValue(layer.Thickness);
        } else {
            editor.FirstEdit->setValue(layer.OffsetX);
            editor.SecondEdit->setValue(layer.OffsetY);
        }
        // The list ends at the highest allowed colour, so a layer with a larger index shows the
        // last entry.
        editor.ColorCombo->setCurrentIndex(std::clamp(static_cast<int>(layer.ColorIndex), 0, editor.ColorCombo->count() - 1));
        editor.PatternCheck->setChecked(layer.UsePattern);
        editor.PatternCombo->setCurrentIndex(FindPatternChoice(FPatternChoices, layer.PatternKind, layer.CustomPatternIndex));
    }
    FUpdating = wasUpdating;
}

// Runs a change on a copy of the layers and returns the result to the session. AChange gets the
// layers and the selected row, which may be -1, and answers with the row to select afterwards. The
// session has to be set before FillLayerList, since that builds the list from the session again.
void TTextToolWindow::TImpl::LayerChanged(const std::function<int(std::vector<TTextEffectLayer>&, int)>& AChange)
{
    const std::uint32_t revision = FSession.PreviewRevision();
    TTextPlacementOptions o = FSession.Options();
    const int selected = AChange(o.EffectDefinitions, SelectedLayer());
    FSession.SetOptions(o);
    FillLayerList(selected);
    UpdateControlStates();
    UpdateApplyButton();
    NotifyPreviewChanged(revision);
}

void TTextToolWindow::TImpl::UpdateLayerButtons()
{
    // The number of layers and the selected row decide together which buttons make sense, so this
    // runs after each refill of the list.
    const TEffectLayerButtonStates states = EffectLayerButtons(FEffectLayerList->count(), SelectedLayer());
    FEffectLayerAddButton->setEnabled(states.Add);
    FEffectLayerDeleteButton->setEnabled(states.Delete);
    FEffectLayerUpButton->setEnabled(states.Up);
    FEffectLayerDownButton->setEnabled(states.Down);
}

void TTextToolWindow::TImpl::FillPatternCombos()
{
    const bool wasUpdating = std::exchange(FUpdating, true);
    FPatternChoices = PatternChoices(FPatternDefinition);
    for (TEffectEditor* editor : {&FOutline, &FShadow}) {
        // Clearing the combo loses its selection; LoadLayerEditor below finds it again from the
        // pattern stored in the selected layer.
        editor->PatternCombo->clear();
        for (const TPatternChoice& choice : FPatternChoices) editor->PatternCombo->addItem(Qs(choice.Caption));
    }
    FUpdating = wasUpdating;
    LoadLayerEditor();
}

void TTextToolWindow::TImpl::FillColorCombo(QComboBox* ACombo)
{
    const bool wasUpdating = std::exchange(FUpdating, true);
    const std::vector<std::string> items = EffectColorItems(FMaximumColorIndex);
    while (ACombo->count() > static_cast<int>(items.size())) ACombo->removeItem(ACombo->count() - 1);
    // Just the difference is removed or added, so the selection survives if its entry still
    // exists. Refilling from scratch would drop it and leave the combo at another colour.
    for (int i = ACombo->count(); i < static_cast<int>(items.size()); ++i) ACombo->addItem(Qs(items[static_cast<std::size_t>(i)]));
    FUpdating = wasUpdating;
}

void TTextToolWindow::TImpl::FillItemBackground(QPainter& APainter, const QRect& ARect, bool AHighlighted) const
{
    APainter.fillRect(ARect, FForm->palette().color(AHighlighted ? QPalette::Highlight : QPalette::Base));
}

void TTextToolWindow::TImpl::PaintColorItem(QPainter& APainter, const QRect& ARect, int AIndex, bool AHighlighted) const
{
    // The background is painted here for both the open list and the closed box, because the style
    // draws nothing of the item itself.
    FillItemBackground(APainter, ARect, AHighlighted);
    const QPalette& palette = FForm->palette();
    const QRect swatch(QPoint(ARect.left() + 3, ARect.top() + 3), QPoint(ARect.left() + 24, ARect.bottom() - 3));
    // The index is limited before it is used, since a combo without a selection gives -1. The
    // swatch covers 22 pixels, and the caption starts at 31, behind a gap.
    APainter.fillRect(swatch, ToQColor(FEffectColors[static_cast<std::size_t>(std::clamp(AIndex, 0, 15))]));
    APainter.setPen(palette.color(QPalette::WindowText));
    APainter.drawRect(swatch);
    APainter.setPen(palette.color(AHighlighted ? QPalette::HighlightedText : QPalette::Text));
    APainter.drawText(QRect(ARect.left() + 31, ARect.top(), std::max(0, ARect.width() - 31), ARect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("#%1").arg(AIndex));
}

void TTextToolWindow::TImpl::PaintPatternItem(const TEffectEditor& AEditor, QPainter& APainter, const QRect& ARect,
                                              int AIndex, bool AHighlighted) const
{
    FillItemBackground(APainter, ARect, AHighlighted);
    // Tested after the background is painted, so an index outside the list leaves a clean empty
    // field.
    if (AIndex < 0 || AIndex >= static_cast<int>(FPatternChoices.size())) return;
    const QPalette& palette = FForm->palette();
    const TPatternChoice& choice = FPatternChoices[static_cast<std::size_t>(AIndex)];
    // Stays null for a built-in pattern, and for a custom one when no definition is set or it has
    // no entry under that index. PatternSwatchCell is given the null in these cases.
    const TBrushBitmap* bitmap = nullptr;
    if (choice.Kind == TBrushPatternKind::bpkCustom && FPatternDefinition != nullptr)
        if (const TBrushBitmapEntry* entry = FPatternDefinition->GetCustomPatternEntry(choice.CustomIndex))
            bitmap = &entry->Bitmap();
    // The pattern is shown in the editor's chosen colour, which is why a change of that colour has
    // to repaint the pattern combo.
    const QColor effect = ToQColor(
        FEffectColors[static_cast<std::size_t>(std::clamp(AEditor.ColorCombo->currentIndex(), 0, 15))]);
    const QRect swatch(QPoint(ARect.left() + 3, ARect.top() + 2), QPoint(ARect.left() + 54, ARect.bottom() - 2));
    // The swatch is 52 pixels wide and holds 13 cells of 4. In the closed box the height depends
    // on the style, so at least one row is painted and the cells are cut to the swatch.
    const int columns = std::max(1, swatch.width() / 4);
    const int rows = std::max(1, swatch.height() / 4);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const TPatternSwatchCell cell = PatternSwatchCell(choice.Kind, bitmap, c, r);
            QColor colour;
            // A set cell takes the effect's colour and a cell with its own index takes that
            // colour, or the button colour if the index is above the allowed maximum. Other cells
            // form a checkerboard, so that they read as transparent.
            if (cell.Kind == TPatternSwatchCellKind::pscSet)
                colour = effect;
            else if (cell.Kind == TPatternSwatchCellKind::pscColorIndex)
                colour = cell.ColorIndex <= FMaximumColorIndex
                    ? ToQColor(FEffectColors[static_cast<std::size_t>(cell.ColorIndex)])
                    : palette.color(QPalette::Button);
            else
                colour = palette.color((c + r) % 2 == 0 ? QPalette::Dark : QPalette::Button);
            const QRect r4(swatch.left() + c * 4, swatch.top() + r * 4, 4, 4);
            APainter.fillRect(r4.intersected(swatch), colour);
        }
    APainter.setPen(palette.color(QPalette::WindowText));
    APainter.drawRect(swatch);
    APainter.setPen(palette.color(AHighlighted ? QPalette::HighlightedText : QPalette::Text));
    APainter.drawText(QRect(ARect.left() + 62, ARect.top(), std::max(0, ARect.width() - 62), ARect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, Qs(choice.Caption));
}

// ---------------------------------------------------------------------------------------------
// Profiles

void TTextToolWindow::TImpl::RefreshProfileTexts()
{
    // The standard profile carries a translated name, so it has to be renamed and the list
    // refilled when the language may have changed. FillProfileCombo keeps the selection and
    // applies nothing.
    FProfiles->Standard().SetName(AppText("text_tool.profile.standard", "Standardowy"));
    FillProfileCombo(FProfileCombo->currentIndex());
    FProfileCombo->setToolTip(Qs(AppText("text_tool.profile.combo.hint", "Profil ustawien tekstu")));
    const std::string suffix = FDeveloperMode ? AppText("developer.text_tool_icon.hint_suffix",
                                                        " | CTRL+klik: zmien ikone | CTRL+ALT+przeciagnij: przesun 4 px")
                                              : std::string();
    const std::pair<QToolButton*, std::pair<const char*, const char*>> hints[] = {
        {FProfileNewButton, {"text_tool.profile.new.hint", "Utworz profil z biezacych ustawien"}},
        {FProfileUpdateButton, {"text_tool.profile.update.hint", "Zapisz biezace ustawienia w wybranym profilu"}},
        {FProfileDeleteButton, {"text_tool.profile.delete.hint", "Usun wybrany profil"}},
        {FProfileLoadButton, {"text_tool.profile.load.hint", "Wczytaj profil z pliku"}},
        {FProfileSaveButton, {"text_tool.profile.save.hint", "Zapisz wybrany profil do pliku"}},
    };
    // The hint is set whole, with the developer suffix added anew, so a repeated call does not
    // pile suffixes up.
    for (const auto& [button, hint] : hints) button->setToolTip(Qs(AppText(hint.first, hint.second) + suffix));
}

void TTextToolWindow::TImpl::FillProfileCombo(int ASelected)
{
    const bool wasUpdating = std::exchange(FUpdating, true);
    FProfileCombo->clear();
    for (const std::string& name : FProfiles->Names()) FProfileCombo->addItem(Qs(name));
    // A row outside the list selects nothing. The guard keeps the selection from reaching
    // ProfileChosen, so a caller that wants the profile's options in force has to call
    // ApplyProfile.
    FProfileCombo->setCurrentIndex(ASelected >= 0 && ASelected < FProfiles->Count() ? ASelected : -1);
    FUpdating = wasUpdating;
    UpdateProfileButtons();
}

void TTextToolWindow::TImpl::UpdateProfileButtons()
{
    const int selected = FProfileCombo->currentIndex();
    FProfileUpdateButton->setEnabled(selected >= 0);
    FProfileSaveButton->setEnabled(selected >= 0);
    // Deleting has its own rule, because not every profile can be deleted; updating and saving
    // just need a selection.
    FProfileDeleteButton->setEnabled(FProfiles->CanDelete(selected));
}

void TTextToolWindow::TImpl::ProfileChosen()
{
    if (FUpdating) return;
    UpdateProfileButtons();
    ApplyProfile(FProfileCombo->currentIndex());
}

void TTextToolWindow::TImpl::ApplyProfile(int AIndex)
{
    if (AIndex < 0 || AIndex >= FProfiles->Count()) return;
    const std::uint32_t revision = FSession.PreviewRevision();
    // The profile's options are combined with the present ones, so what a profile does not decide
    // can come from the session. The controls are then filled from the result, not from the
    // profile.
    FSession.SetOptions(OptionsFromProfile(FProfiles->Item(AIndex).Options(), FSession.Options()));
    FillFromSession();
    NotifyPreviewChanged(revision);
}

bool TTextToolWindow::TImpl::Confirm(const std::string& AText, TMsgDlgButtons AButtons, TModalResult AYes) const
{
    // True for the one answer in AYes; the other buttons count as a refusal.
    return AppMessageDlg(AText, TMsgDlgType::mtConfirmation, AButtons) == AYes;
}

void TTextToolWindow::TImpl::NewProfile()
{
    // Written before the question, so the new profile stores what the controls show at this
    // moment.
    WriteOptionsFromControls();
    QInputDialog dialog(FForm);
    dialog.setObjectName(QStringLiteral("TextToolProfileNameQuery"));
    dialog.setWindowTitle(Qs(AppText("text_tool.profile.new.title", "Nowy profil tekstu")));
    dialog.setLabelText(Qs(AppText("text_tool.profile.name", "Nazwa profilu:")));
    dialog.setTextValue(QString());
    ExcludeFromLocalization(&dialog);
    if (ExecModal(dialog) != mrOk) return;
    // Blanks around the name are dropped first, so a name made of blanks alone counts as empty and
    // ends without a new profile.
    const std::string name(TrimBlanks(Ss(dialog.textValue())));
    if (name.empty()) return;
    const int existing = FProfiles->IndexOfName(name);
    if (existing < 0) {
        // Adding selects the new profile without applying it; its options are those the session
        // already has.
        FillProfileCombo(FProfiles->Add(std::make_unique<TTextToolProfile>(name, FSession.Options())));
        return;
    }
    if (!Confirm(AppTextFmt("text_tool.profile.replace.confirm", "Profil \"%s\" juz istnieje. Zastapic go?",
                            {FProfiles->Item(existing).Name()}),
                 mbYesNo))
        return;
    // The existing profile keeps its place and its name as written before, and takes over just the
    // options.
    FProfiles->Item(existing).SetOptions(FSession.Options());
    FillProfileCombo(existing);
}

void TTextToolWindow::TImpl::UpdateProfile()
{
    const int selected = FProfileCombo->currentIndex();
    if (selected < 0 || selected >= FProfiles->Count()) return;
    // Brings the session up to date first, because the profile copies the session's options and
    // not the controls.
    WriteOptionsFromControls();
    FProfiles->Item(selected).SetOptions(FSession.Options());
}

void TTextToolWindow::TImpl::DeleteProfile()
{
    const int selected = FProfileCombo->currentIndex();
    if (!FProfiles->CanDelete(selected)) return;
    if (!Confirm(AppTextFmt("text_tool.profile.delete.confirm", "Usunac profil \"%s\"?", {FProfiles->Item(selected).Name()}),
                 mbYesNo))
        return;
    FProfiles->Delete(selected);
    // No profile is selected afterwards, and the options in force stay as they are;
    // FillProfileCombo also disables the buttons that need a selection.
    FillProfileCombo(-1);
}

TTextToolCharsetImportTarget TTextToolWindow::TImpl::AskCharsetImportTarget()
{
    TAppMessageBox message;
    message.Text = AppText("text_tool.profile.charset.import.target.prompt",
                           "Wybierz ekran, do ktorego ma zostac dodany charset.");
    message.DialogType = TMsgDlgType::mtConfirmation;
    // The ordinary Yes, No and Cancel box is used with new captions: Yes becomes the active screen
    // and No a new one. Closing the box falls under the default case and counts as cancelling.
    message.Buttons = mbYesNoCancel;
    TQtAppMessageBox box = CreateAppMessageBox(message, FForm);
    box.Box->setObjectName(QStringLiteral("TextToolCharsetTargetBox"));
    box.Box->setWindowTitle(Qs(AppText("text_tool.profile.charset.import.target.title", "Miejsce docelowe charsetu")));
    box.Box->setMinimumWidth(430);
    for (const auto& [button, result] : box.Results) {
        if (result == mrYes) button->setText(Qs(AppText("text_tool.profile.charset.import.target.active", "Aktywny ekran")));
        if (result == mrNo) button->setText(Qs(AppText("text_tool.profile.charset.import.target.new", "Nowy ekran")));
        button->setMinimumWidth(120);
    }
    ExecModal(*box.Box);
    switch (box.Result()) {
    case mrYes: return TTextToolCharsetImportTarget::tcitActiveScreen;
    case mrNo: return TTextToolCharsetImportTarget::tcitNewScreen;
    default: return TTextToolCharsetImportTarget::tcitCancel;
    }
}

void TTextToolWindow::TImpl::LoadProfile()
{
    std::string fileName;
    // Ends quietly when no chooser is set, when the user cancels or when the name comes back
    // empty.
    if (!FServices.ChooseProfileLoadFile || !FServices.ChooseProfileLoadFile(fileName) || fileName.empty()) return;
    try {
        // Reading is finished before anything is changed, so a file that cannot be read leaves the
        // profile list as it was and ends in the message below.
        std::unique_ptr<TTextToolProfile> loaded = LoadTextToolProfile(std::filesystem::u8path(fileName));
        if (loaded->HasEmbeddedCharset()) {
            const TModalResult answer = AppMessageDlg(
                AppText("text_tool.profile.charset.import.confirm",
                        "Profil zawiera dane charsetu. Czy dolaczyc je do projektu?"),
                TMsgDlgType::mtConfirmation, mbYesNoCancel);
            // Three answers: Yes brings the charset into the project, No loads the profile without
            // doing so, and the rest stops the loading.
            if (answer != mrYes && answer != mrNo) return;
            if (answer == mrYes) {
                const TTextToolCharsetImportTarget target = AskCharsetImportTarget();
                if (target == TTextToolCharsetImportTarget::tcitCancel) return;
                // The import comes before the profile list is touched, so an owner that refuses
                // it, or sets no handler, leaves the profiles unchanged.
                if (!FEvents.OnProfileCharsetImport || !FEvents.OnProfileCharsetImport(*loaded, target)) return;
            }
        }
        int index = FProfiles->IndexOfName(loaded->Name());
        if (index < 0) {
            // The list takes over the object here, so loaded is empty afterwards; the code below
            // uses the index instead.
            index = FProfiles->Add(std::move(loaded));
        } else {
            if (!Confirm(AppTextFmt("text_tool.profile.replace.confirm", "Profil \"%s\" juz istnieje. Zastapic go?",
                                    {loaded->Name()}),
                         mbYesNo))
                return;
            FProfiles->Item(index).SetOptions(loaded->Options());
            // The charset is replaced along with the options, so a profile without one also clears
            // what the old entry carried.
            FProfiles->Item(index).SetEmbeddedCharset(loaded->EmbeddedCharset());
        }
        FillProfileCombo(index);
        // Needed in addition to the selection above, because FillProfileCombo selects without
        // applying.
        ApplyProfile(index);
    } catch (const std::exception& error) {
        AppMessageDlg(AppTextFmt("text_tool.profile.load.error", "Nie mozna wczytac profilu tekstu:%s%s",
                                 {"\n", error.what()}),
                      TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TTextToolWindow::TImpl::SaveProfile()
{
    const int selected = FProfileCombo->currentIndex();
    if (selected < 0 || selected >= FProfiles->Count()) return;
    TTextToolProfile& profile = FProfiles->Item(selected);
    try {
        TTextToolEmbeddedCharset charset;
        // What gets saved is the profile as stored, not the present state of the controls; newer
        // settings reach it through UpdateProfile.
        const TTextPlacementOptions options = profile.Options();
        if (options.GlyphSourceKind == TTextGlyphSourceKind::tgskAtariCharset &&
            Confirm(AppText("text_tool.profile.charset.save.confirm", "Dolaczyc do profilu definicje wybranego charsetu?"),
                    mbYesNo)) {
            // The owner is asked for the charset first, and the one already embedded in the
            // profile is the fallback. If neither has data, the save is given up rather than
            // written without the charset that was asked for.
            if (FEvents.OnProfileCharsetExport) FEvents.OnProfileCharsetExport(options, charset);
            if (!charset.HasData() && profile.HasEmbeddedCharset()) charset = profile.EmbeddedCharset();
            if (!charset.HasData())
                throw ETextToolProfileError(AppText("text_tool.profile.charset.save.unavailable",
                                                    "Nie mozna odnalezc charsetu wybranego w profilu."));
        }
        const TTextToolProfileSaveRequest request = BuildProfileSaveRequest(profile.Name(), options, charset);
        std::string fileName;
        // Asked for after the charset is settled, so a missing charset is reported before the user
        // picks a file.
        if (!FServices.ChooseProfileSaveFile || !FServices.ChooseProfileSaveFile(request, fileName) || fileName.empty())
            return;
        // The profile remembers the charset once a file has been chosen, so a later save can fall
        // back on it.
        if (charset.HasData()) profile.SetEmbeddedCharset(charset);
        SaveTextToolProfileFile(std::filesystem::u8path(fileName), profile.Name(), options, charset);
    } catch (const std::exception& error) {
        AppMessageDlg(AppTextFmt("text_tool.profile.save.error", "Nie mozna zapisac profilu tekstu:%s%s",
                                 {"\n", error.what()}),
                      TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// ---------------------------------------------------------------------------------------------
// Icons

void TTextToolWindow::TImpl::PrepareIcons()
{
    LoadRetroIconSheet(FIconAtlas);
    ReadIconPictures(IconLayoutFile(), FIconIndices);
}

void TTextToolWindow::TImpl::ReadStoredIconPlaces()
{
    std::vector<TIniKeyValue> stored;
    try {
        stored = LoadSettingsIni(SettingsFile()).ReadSection(IconSection);
    } catch (const std::exception&) {
        // Left without touching the entries, so HasStored stays false and LayoutControls decides
        // the places.
        return; // no settings yet: the default places
    }
    for (TIconEntry& entry : FIcons) {
        const std::string key = IconButtonKey(entry.Id);
        std::int32_t left = 0, top = 0;
        const auto l = FirstIniValue(stored, key + ".left");
        const auto t = FirstIniValue(stored, key + ".top");
        // Both coordinates have to be there and be whole numbers. A half or damaged pair is
        // ignored, as one stored coordinate with one default would put the button somewhere nobody
        // chose.
        if (l && t && TryStrToInt(TrimBlanks(*l), left) && TryStrToInt(TrimBlanks(*t), top)) {
            entry.HasStored = true;
            entry.Stored = {left, top};
        }
    }
}

TIconEntry* TTextToolWindow::TImpl::IconEntry(const QObject* AButton)
{
    // A null result means that the object is not one of this window's icon buttons, and
    // eventFilter uses it as that test.
    for (TIconEntry& entry : FIcons)
        if (entry.Button == AButton) return &entry;
    return nullptr;
}

void TTextToolWindow::TImpl::PlaceIconButton(QToolButton* AButton, int ALeft, int ATop)
{
    // A layout may run while a button is being dragged; placing it then would pull it out of the
    // user's hand.
    if (AButton == FIconMoveButton) return;
    const TIconEntry* entry = IconEntry(AButton);
    if (entry && entry->HasStored) {
        ALeft = entry->Stored.x();
        ATop = entry->Stored.y();
    }
    const QWidget* parent = AButton->parentWidget();
    // Stored places are limited as well, because they may come from a larger window. The limit
    // acts on the position used now and not on Stored, so the old place returns when there is room
    // again.
    const TPoint at = ClampTextToolIconPlace(ALeft, ATop, parent->width(), parent->height());
    AButton->setGeometry(at.X, at.Y, TextToolIconSize, TextToolIconSize);
}

void TTextToolWindow::TImpl::PaintIcons()
{
    for (const TIconEntry& entry : FIcons) {
        entry.Button->setText(QString());
        // The button's present enabled state goes into the picture, so the icons have to be
        // repainted when it changes; the EnabledChange case in IconButtonMouse does that for a
        // single button.
        PaintIconButton(entry.Button, FIconAtlas, entry.Id, false, entry.Button->isEnabled(), FIconColor, FIconColorMode,
                        FIconIndices[static_cast<std::size_t>(entry.Id)]);
    }
}

void TTextToolWindow::TImpl::AppendDeveloperHints()
{
    if (!FDeveloperMode) return;
    const QString suffix = Qs(AppText("developer.text_tool_icon.hint_suffix",
                                      " | CTRL+klik: zmien ikone | CTRL+ALT+przeciagnij: przesun 4 px"));
    for (const TIconEntry& entry : FIcons)
        if (!entry.Button->toolTip().toUpper().contains(QStringLiteral("CTRL+ALT")))
            entry.Button->setToolTip(entry.Button->toolTip() + suffix);
}

void TTextToolWindow::TImpl::IconButtonClick(QToolButton* AButton)
{
    // In developer mode, Ctrl turns a click into picking a picture, before the button's own action
    // is considered.
    if (FDeveloperMode && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0) {
        PickIcon(AButton);
        // The click only picks the picture: the toggle it made goes back to the options.
        const bool wasUpdating = std::exchange(FUpdating, true);
        RefreshToggleButtons(FSession.Options());
        FUpdating = wasUpdating;
        return;
    }
    // The buttons with an action of their own are handled one by one; the checkable option buttons
    // all end in the last branch.
    if (AButton == FApplyButton) Apply();
    else if (AButton == FCancelButton) Cancel();
    else if (AButton == FClearButton) Clear();
    else if (AButton == FProfileNewButton) NewProfile();
    else if (AButton == FProfileUpdateButton) UpdateProfile();
    else if (AButton == FProfileDeleteButton) DeleteProfile();
    else if (AButton == FProfileLoadButton) LoadProfile();
    else if (AButton == FProfileSaveButton) SaveProfile();
    else if (AButton == FRotateLeftButton) Rotate(-1);
    else if (AButton == FRotateRightButton) Rotate(1);
    else if (AButton == FEffectLayerAddButton) FEffectLayerAddMenu->popup(AButton->mapToGlobal(AButton->rect().bottomLeft()));
    else if (AButton == FEffectLayerDeleteButton)
        LayerChanged([](std::vector<TTextEffectLayer>& ALayers, int ASelected) {
            return DeleteEffectLayer(ALayers, ASelected);
        });
    else if (AButton == FEffectLayerUpButton || AButton == FEffectLayerDownButton) {
        const int delta = AButton == FEffectLayerUpButton ? -1 : 1;
        LayerChanged([delta](std::vector<TTextEffectLayer>& ALayers, int ASelected) {
            return MoveEffectLayer(ALayers, ASelected, delta);
        });
    } else {
        // Qt has toggled the button before clicked arrives, so writing the options reads its new
        // state. A path mode also decides whether the path fields are enabled, and the repaint
        // shows neighbours that an exclusive group released.
        OptionControlChanged(AButton);
        if (std::find(FPathModeButtons.begin(), FPathModeButtons.end(), AButton) != FPathModeButtons.end())
            UpdateControlStates();
        PaintIcons();
    }
}

void TTextToolWindow::TImpl::PickIcon(QToolButton* AButton)
{
    const TIconEntry* entry = IconEntry(AButton);
    // Nothing is painted or saved unless the picker reports a choice; the index is then read back
    // from FIconIndices, which was handed to it.
    if (!entry || !PickIconForButton(FForm, AButton, FIconAtlas, FIconColor, FIconColorMode, FIconIndices)) return;
    const std::int32_t index = FIconIndices[static_cast<std::size_t>(entry->Id)];
    PaintIcons();
    try {
        // The file is read again before writing, so that its other entries survive the change of
        // this one.
        TIniLines ini = TIniLines::LoadFromFile(IconLayoutFile());
        ini.SetSectionValues("Icons", {{IconButtonKey(entry->Id), std::to_string(index)}});
        ini.SaveToFile(IconLayoutFile());
    } catch (const std::exception&) {
        // The new picture stays for this run.
    }
}

void TTextToolWindow::TImpl::SaveIconPlace(QToolButton* AButton)
{
    TIconEntry* entry = IconEntry(AButton);
    if (!entry) return;
    // Recorded before the file is written, so PlaceIconButton keeps the new place even if saving
    // fails.
    entry->HasStored = true;
    entry->Stored = AButton->pos();
    try {
        TIniLines ini = LoadSettingsIni(SettingsFile());
        ini.SetSectionValues(IconSection, {{IconButtonKey(entry->Id) + ".left", std::to_string(AButton->x())},
                                           {IconButtonKey(entry->Id) + ".top", std::to_string(AButton->y())}});
        SaveSettingsIni(SettingsFile(), ini);
    } catch (const std::exception&) {
        // The place stays for this run.
    }
}

bool TTextToolWindow::TImpl::IconButtonMouse(QToolButton* AButton, QEvent* AEvent)
{
    // Repaints the icon for the new state in either mode and returns false, so the button still
    // handles the event itself.
    if (AEvent->type() == QEvent::EnabledChange) {
        const TIconEntry* entry = IconEntry(AButton);
        if (entry)
            PaintIconButton(AButton, FIconAtlas, entry->Id, false, AButton->isEnabled(), FIconColor, FIconColorMode,
                            FIconIndices[static_cast<std::size_t>(entry->Id)]);
        return false;
    }
    if (!FDeveloperMode) return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(AEvent);
    if (mouse == nullptr) return false;
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    // Starting a drag takes both Ctrl and Alt. Returning true hides the press from the button, so
    // it neither goes down nor clicks; Ctrl alone passes through to IconButtonClick.
    if (AEvent->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        (mouse->modifiers() & both) == both) {
        FIconMoveButton = AButton;
        FIconMoveOffset = mouse->position().toPoint();
        AButton->raise();
        return true;
    }
    if (FIconMoveButton != AButton) return false;
    if (AEvent->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) != 0) {
        // The mouse position is relative to the button: at 100, pressed at 5 and now at 12, the
        // button goes to 100 + 12 - 5 = 107 before it is snapped.
        const QPoint at = AButton->pos() + mouse->position().toPoint() - FIconMoveOffset;
        const QWidget* parent = AButton->parentWidget();
        AButton->move(SnapTextToolIconCoordinate(at.x(), parent->width()),
                      SnapTextToolIconCoordinate(at.y(), parent->height()));
        return true;
    }
    if (AEvent->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // The drag ends before the place is saved, so that later layouts may place the button
        // again, now from its stored place.
        FIconMoveButton = nullptr;
        SaveIconPlace(AButton);
        return true;
    }
    return false;
}

bool TTextToolWindow::TImpl::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AWatched == FForm && AEvent->type() == QEvent::Close) {
        // Closing cancels the text and only hides the window.
        AEvent->ignore();
        // Cancels while the form is still shown and tells the owner of the closing last. Returning
        // true keeps the event from the form, so Qt does not close it.
        Cancel();
        FForm->hide();
        if (FEvents.OnClose) FEvents.OnClose();
        return true;
    }
    // A title strip put on top of the window takes its room from the contents, without a resize.
    if (AWatched == FForm && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::ContentsRectChange)) {
        FContent->setGeometry(FForm->contentsRect());
        // The form still has to handle its own event, so it is passed on. The new content size
        // brings its own resize event, which then starts the layout.
        return false;
    }
    if ((AWatched == FContent || AWatched == FOptionsViewport) && AEvent->type() == QEvent::Resize) {
        // Painting is held back during the layout, so the many moves show as a single repaint.
        FContent->setUpdatesEnabled(false);
        LayoutControls();
        FContent->setUpdatesEnabled(true);
        return false;
    }
    if (auto* button = qobject_cast<QToolButton*>(AWatched); button && IconEntry(button))
        return IconButtonMouse(button, AEvent);
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The window

TTextToolWindow::TTextToolWindow(QWidget* AOwner, TTextPlacementSession* ASession,
                                 const TTextToolWindowServices& AServices, const TTextToolWindowOptions& AOptions)
{
    // Checked before the implementation is built, because the session is held there as a
    // reference, which cannot be null.
    if (ASession == nullptr) throw EArgumentNilException("ASession");
    FImpl = std::make_unique<TImpl>(AOwner, *ASession, AServices, AOptions);
}

TTextToolWindow::~TTextToolWindow() = default;

QWidget* TTextToolWindow::Form() const { return FImpl->FForm; }
QAbstractButton* TTextToolWindow::ApplyButton() const { return FImpl->FApplyButton; }

void TTextToolWindow::ShowNear()
{
    TImpl& w = *FImpl;
    if (!w.FForm) return;
    // Localising comes first and may overwrite texts, so the excluded profile texts, the icons and
    // the section captions are renewed after it. The options are filled last, into the finished
    // lists.
    LocalizeForm(w.FForm, true);
    w.RefreshProfileTexts();
    w.PaintIcons();
    w.FillPatternCombos();
    w.SetSectionCaptions();
    w.FillFromSession();
    // Centred on the owner the first time, unless a kept place was given; afterwards where the
    // user left it.
    if (!w.FShownOnce) CentreOnOwnerWhenShown(*w.FForm);
    w.FShownOnce = true;
    ShowLocalized(w.FForm);
    BringShownWindowForward(*w.FForm);
}

void TTextToolWindow::Hide()
{
    if (FImpl->FForm) FImpl->FForm->hide();
}

bool TTextToolWindow::Visible() const { return FImpl->FForm && FImpl->FForm->isVisible(); }

// Replaces the whole set of handlers; a handler left empty is simply not called.
void TTextToolWindow::SetEvents(const TTextToolWindowEvents& AEvents) { FImpl->FEvents = AEvents; }

void TTextToolWindow::RefreshFromSession() { FImpl->FillFromSession(); }

// Refreshes the scale and the two flips alone, which leaves the layer list and the layout
// untouched when just the transform has moved.
void TTextToolWindow::RefreshTransformFromSession() { FImpl->FillTransform(FImpl->FSession.Options()); }

// The text itself is not shown in this window; it matters here just for whether it can be applied.
void TTextToolWindow::RefreshTextFromSession() { FImpl->UpdateApplyButton(); }

void TTextToolWindow::RefreshPatternChoices() { FImpl->FillPatternCombos(); }

void TTextToolWindow::SetPatternDefinition(const TBrushDefinition* ADefinition)
{
    FImpl->FPatternDefinition = ADefinition;
    FImpl->FillPatternCombos();
}

void TTextToolWindow::SetEffectColors(const std::vector<TColor>& AColors)
{
    TImpl& w = *FImpl;
    bool changed = false;
    // A shorter list leaves the remaining colours as they were, and entries past the sixteenth are
    // ignored.
    for (std::size_t i = 0; i < std::min<std::size_t>(AColors.size(), 16); ++i)
        if (w.FEffectColors[i] != AColors[i]) {
            w.FEffectColors[i] = AColors[i];
            changed = true;
        }
    // The repaint below is spared when the same colours are passed again.
    if (!changed) return;
    for (TEffectEditor* editor : {&w.FOutline, &w.FShadow}) {
        editor->ColorCombo->update();
        editor->PatternCombo->update();
    }
}

void TTextToolWindow::SetMaximumColorIndex(int AValue)
{
    TImpl& w = *FImpl;
    // Shortening the lists can move their selection, which must not be written to the session as a
    // choice of the user.
    const bool wasUpdating = std::exchange(w.FUpdating, true);
    w.FMaximumColorIndex = std::clamp(AValue, 0, 15);
    w.FillColorCombo(w.FOutline.ColorCombo);
    w.FillColorCombo(w.FShadow.ColorCombo);
    TTextPlacementOptions o = w.FSession.Options();
    const auto maximum = static_cast<std::uint8_t>(w.FMaximumColorIndex);
    // With a new maximum of 3, an outline colour of 9 becomes 3 and a 2 stays. The options are
    // read back after SetOptions, so the combos show what the session actually kept.
    o.OutlineColorIndex = std::min(o.OutlineColorIndex, maximum);
    o.ShadowColorIndex = std::min(o.ShadowColorIndex, maximum);
    w.FSession.SetOptions(o);
    const TTextPlacementOptions stored = w.FSession.Options();
    w.FOutline.ColorCombo->setCurrentIndex(std::min<int>(stored.OutlineColorIndex, w.FMaximumColorIndex));
    w.FShadow.ColorCombo->setCurrentIndex(std::min<int>(stored.ShadowColorIndex, w.FMaximumColorIndex));
    w.FUpdating = wasUpdating;
}

void TTextToolWindow::SetSourceAvailability(bool ACharsetSourceAllowed, bool ARasterPlacementAllowed)
{
    TImpl& w = *FImpl;
    w.FCharsetSourceAllowed = ACharsetSourceAllowed;
    w.FRasterPlacementAllowed = ARasterPlacementAllowed;
    TTextPlacementOptions o = w.FSession.Options();
    // A source that is no longer possible is replaced by the other one: charset by Windows font,
    // and Windows font by charset when text can go into character cells only.
    if (o.GlyphSourceKind == TTextGlyphSourceKind::tgskAtariCharset && !ACharsetSourceAllowed)
        o.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    else if (o.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont && !ARasterPlacementAllowed)
        o.GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
    o.PlacementMode = ARasterPlacementAllowed ? TTextPlacementMode::tpmRaster : TTextPlacementMode::tpmCharacterCells;
    // Assigning charsets to rows belongs to character cells, so it is switched off when raster
    // placement becomes possible and its check box disappears.
    if (ARasterPlacementAllowed) o.AssignCharsetToRows = false;
    w.FSession.SetOptions(o);
    // Refills the controls from the adjusted options, which also shows or hides the sections for
    // the new source.
    w.FillFromSession();
}

void TTextToolWindow::SetCharsetChoices(const std::vector<std::string>& AItems,
                                        const std::vector<std::uint32_t>& AScreenIds,
                                        const std::vector<std::int32_t>& ACharsetIndices, std::uint32_t ACurrentScreenId,
                                        std::uint32_t ASelectedScreenId, std::int32_t ASelectedCharsetIndex)
{
    TImpl& w = *FImpl;
    const bool wasUpdating = std::exchange(w.FUpdating, true);
    w.FCurrentScreenId = ACurrentScreenId;
    // The three lists describe the same entries, so the shortest one sets the number and surplus
    // elements are ignored.
    const std::size_t count = std::min({AItems.size(), AScreenIds.size(), ACharsetIndices.size()});
    w.FCharsetCombo->clear();
    w.FCharsetCombo->addItem(Qs(AppText("text_tool.charset.row", "Charset przypisany do wiersza")));
    // The lists start with the partner of the extra first entry, the current screen with index -1,
    // so that row i of the combo matches element i of both.
    w.FCharsetScreenIds = {ACurrentScreenId};
    w.FCharsetIndices = {-1};
    for (std::size_t i = 0; i < count; ++i) {
        w.FCharsetCombo->addItem(Qs(AItems[i]));
        w.FCharsetScreenIds.push_back(AScreenIds[i]);
        w.FCharsetIndices.push_back(ACharsetIndices[i]);
    }
    const std::uint32_t screen = ASelectedScreenId != 0 ? ASelectedScreenId : ACurrentScreenId;
    // Entry 0 is the fallback when the wanted pair is not offered. A selected screen of 0 with
    // index -1 finds entry 0 as well, because 0 is replaced by the current screen first.
    int selected = 0;
    for (std::size_t i = 0; i < w.FCharsetScreenIds.size(); ++i)
        if (w.FCharsetScreenIds[i] == screen && w.FCharsetIndices[i] == ASelectedCharsetIndex) {
            selected = static_cast<int>(i);
            break;
        }
    w.FCharsetCombo->setCurrentIndex(selected);
    w.FCharsetCombo->setToolTip(w.FCharsetCombo->currentText());
    w.FUpdating = wasUpdating;
}

void TTextToolWindow::SetRasterPreviewInfo(const std::string& AActualFontName, int AWidth, int AHeight)
{
    TImpl& w = *FImpl;
    // Repeated reports of the same preview end here, so nothing is refreshed for them.
    if (w.FActualFontName == AActualFontName && w.FPreviewWidth == AWidth && w.FPreviewHeight == AHeight) return;
    w.FActualFontName = AActualFontName;
    w.FPreviewWidth = AWidth;
    w.FPreviewHeight = AHeight;
    w.UpdateApplyButton();
}

void TTextToolWindow::ResetProjectContext()
{
    TImpl& w = *FImpl;
    const int selected = w.FProfileCombo->currentIndex();
    w.FProfiles->ResetProjectContext();
    // The reset may shorten the list, so the selection is limited to the last row; -1, no
    // selection, stays as it is.
    w.FillProfileCombo(std::min(selected, w.FProfiles->Count() - 1));
}

void TTextToolWindow::ConfigureIcons(bool ADeveloperMode, TIconColorMode AIconColorMode, TColor AIconColor)
{
    TImpl& w = *FImpl;
    w.FDeveloperMode = ADeveloperMode;
    w.FIconColorMode = AIconColorMode;
    w.FIconColor = AIconColor;
    EnableTitleBarButtons(w.FForm, ADeveloperMode);
    // The changed pictures are taken over before PaintIcons, which uses the mode, the colour and
    // the indices together.
    TakeIconChanges(w.FIconIndices, false);
    w.PaintIcons();
    // Adds the suffix to the hints set by the form; RefreshProfileTexts then writes the five
    // profile hints anew, with or without the suffix as the mode asks.
    w.AppendDeveloperHints();
    w.RefreshProfileTexts();
}

} // namespace orvik
