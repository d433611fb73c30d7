#pragma once
// The main window's controls, built in code in a fixed order and recorded in one context record that
// the coordinators read: the top, side and right icon bars, the bottom bar with the colour slots and
// the status bar, the workspace with the canvas and its strips, and the hidden controls that hold
// state for popups and buttons. Also the window's own control classes.
#include "mainwindow/coordinators/MainIconLayoutRules.h"
#include "mainwindow/coordinators/MainStatusText.h"
#include "shell/IconSheet.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QPushButton;
class QSlider;

namespace orvik {

// An icon button that keeps the speed-button rules the coordinators rely on: buttons of one parent
// with the same group index (not 0) release one another; a click puts a grouped button down, and
// up again only when all-up is allowed; a grouped button that may not be all up cannot be released
// from code either. Down is the checked state. The Tag is the component tag (FormComponents.h).
class TSpeedButton : public QToolButton, public IIconMoveButton {
    Q_OBJECT
public:
    using TButtonEvent = std::function<void(TSpeedButton* sender)>;
    using TMouseEvent = std::function<void(TSpeedButton* sender, QMouseEvent* event)>;

    explicit TSpeedButton(QWidget* parent = nullptr);

    std::int32_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(std::int32_t groupIndex);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool allowAllUp) { FAllowAllUp = allowAllUp; }
    bool Down() const { return isChecked(); }
    // Also works for a button of group 0 (the program may show any button down); a click never
    // changes that.
    void SetDown(bool down);
    // The modifiers of the mouse release that clicked, else those held now.
    Qt::KeyboardModifiers ClickModifiers() const;

    std::int32_t Tag() const override;
    const void* ParentControl() const override { return parentWidget(); }
    std::int32_t Left() const override { return x(); }
    std::int32_t Top() const override { return y(); }
    void SetPosition(std::int32_t left, std::int32_t top) override { move(left, top); }
    std::int32_t Width() const override { return width(); }
    std::int32_t Height() const override { return height(); }
    std::int32_t ParentClientWidth() const override;
    std::int32_t ParentClientHeight() const override;

    TButtonEvent OnClick;
    // Asked before a click changes Down; false leaves it as it is (the click itself still comes).
    std::function<bool(TSpeedButton* sender)> OnClickChangesState;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ReleaseGroup();

    std::int32_t FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FInMouseClick = false;
    Qt::KeyboardModifiers FMouseModifiers;
};

// A PMG object button: a swatch of the object's colour with the caption on it.
class TPmgColorSpeedButton : public TSpeedButton {
    Q_OBJECT
public:
    explicit TPmgColorSpeedButton(QWidget* parent = nullptr);
    // A seam for tests: the colour the swatch paints.
    TColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FIndicatorColor;
};

// The side icon column: frames with captions round the drawing, block and special groups.
class TSideIconPanel : public QFrame {
    Q_OBJECT
public:
    explicit TSideIconPanel(QWidget* parent = nullptr);
    bool DeveloperMode() const { return FDeveloperMode; }
    void SetDeveloperMode(bool developerMode) { FDeveloperMode = developerMode; }
    const TIconGroupMap& IconGroups() const { return FIconGroups; }
    void SetIconGroups(const TIconGroupMap& groups);
    // The frames as they are painted now.
    std::vector<TIconGroupFrame> GroupFrames() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FDeveloperMode = false;
    TIconGroupMap FIconGroups{};
};

// The status bar: one panel, drawn by its owner on one line. A line too long for it shortens the
// parts a person reads least first (FitStatusLine), then ends in an ellipsis; the bar's tooltip
// holds the whole line.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    // Seams for tests: the whole line, and its parts.
    const QString& PanelText() const { return FPanelText; }
    const TStatusLineParts& PanelLine() const { return FPanelLine; }
    // A text of one part, kept whole as long as it fits.
    void SetPanelText(const QString& text);
    void SetPanelLine(const TStatusLineParts& line);
    // What the panel shows in that many pixels of the bar's font.
    QString ShownText(int width) const;
    // Whether a text fits the width in the bar's font without measuring it: plain ASCII that would
    // fit even were every character the font's widest, with room for rounding.
    bool FitsUnmeasured(const QString& text, int width) const;

    // Paints every pixel of the panel.
    std::function<void(TStatusBar* sender, QPainter& canvas, const QRect& panel)> OnDrawPanel;
    std::function<void(TStatusBar* sender, QMouseEvent* event)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The width of a piece of the line in the bar's font, measured once.
    double PieceWidth(std::string_view text) const;

    QString FPanelText;
    TStatusLineParts FPanelLine;
    // Only the pointer's part changes at every move: the others keep their widths while the font
    // stays.
    mutable std::map<std::string, double, std::less<>> FPieceWidths;
    mutable QFont FMeasuredFont;
};

// A drop-down list whose OnChange comes only when the user picks another item: an index set by the
// program announces nothing.
class TStateComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TStateComboBox(QWidget* parent = nullptr);
    void showPopup() override;

    std::function<void(TStateComboBox* sender)> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int FIndexBeforeUser = -1;
};

using TIconButtonMap = std::array<TSpeedButton*, IconButtonCount>;
using TToolButtonMap = std::array<TSpeedButton*, DrawToolCount>;
using TIconButtonEnabledMap = std::array<bool, IconButtonCount>;
using TPaletteSlotControls = std::array<TRetroPaintBox*, 16>;

inline constexpr std::int32_t IconButtonSize = 40;
inline constexpr std::int32_t SideIconButtonSize = 36;

struct TMainFormLayoutContext {
    // Panels.
    QFrame* TopPanel = nullptr;
    QFrame* SidePanel = nullptr;
    TSideIconPanel* SideIconPanel = nullptr;
    QFrame* RightIconPanel = nullptr;
    QFrame* BottomPanel = nullptr;
    QFrame* PalettePanel = nullptr;
    QLabel* PaletteLabel = nullptr;
    // Thumbnail: the window comes with the thumbnail's own code; until then both stay empty.
    TRetroPaintBox* ThumbnailPaintBox = nullptr;
    QWidget* ThumbnailWindow = nullptr;
    // Workspace.
    QWidget* WorkspaceDockHost = nullptr;
    QWidget* WorkspaceCenterPanel = nullptr;
    TRetroScrollBox* ScrollBox = nullptr;
    TRetroPaintBox* PaintBox = nullptr;
    TRetroPaintBox* ScreenInfoPaintBox = nullptr;
    TRetroPaintBox* CharacterRowsPaintBox = nullptr;
    TRetroPaintBox* DliTimingPaintBox = nullptr;
    TRetroPaintBox* GuideCornerPaintBox = nullptr;
    TRetroPaintBox* HorizontalGuideRulerPaintBox = nullptr;
    TRetroPaintBox* VerticalGuideRulerPaintBox = nullptr;
    QPushButton* WorldMapBackButton = nullptr;
    TStatusBar* StatusBar = nullptr;
    // Hidden state controls.
    QLineEdit* WidthEdit = nullptr;
    QLineEdit* HeightEdit = nullptr;
    TStateComboBox* ZoomCombo = nullptr;
    TStateComboBox* GraphicsModeCombo = nullptr;
    TStateComboBox* PaletteCombo = nullptr;
    TStateComboBox* EditModeCombo = nullptr;
    TStateComboBox* ViewModeCombo = nullptr;
    QSlider* MaskOpacityTrack = nullptr;
    TStateComboBox* ToolCombo = nullptr;
    QSlider* BrushSizeTrack = nullptr;
    QSlider* SprayRadiusTrack = nullptr;
    QSlider* SprayDensityTrack = nullptr;
    QCheckBox* FillShapeCheck = nullptr;
    // Icons.
    const TIconBitmap* IconAtlas = nullptr;
    TIconIndexMap IconIndices{};
    TIconCustomPositionMap IconCustomPositions{};
    TIconPositionMap IconLefts{};
    TIconPositionMap IconTops{};
    TIconGroupMap IconGroups{};
    TIconButtonMap IconButtons{};
    TToolButtonMap ToolButtons{};
    TPaletteSlotControls SlotPanels{};
    // Values the window supplies before the build.
    std::int32_t ImageWidth = 160;
    std::int32_t ImageHeight = 192;
    std::int32_t MaskOpacity = 45;
    std::int32_t ThumbnailPixelIndex = 1;
    bool ThumbnailAlwaysOnTop = false;
    bool PixelGridVisible = true;
    bool TileGridVisible = false;
    bool CanvasGuidesVisible = false;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = RGBToColor(255, 255, 255);
    bool DeveloperMode = false;
    std::int32_t CanvasMargin = 4;
    std::int32_t ScreenInfoHeight = 28;
    std::int32_t CharacterHeaderWidth = 32;
    std::int32_t DliTimingWidth = 72;
    std::int32_t GuideRulerSize = 24;

    TSpeedButton* Button(TIconButtonId id) const { return IconButtons[static_cast<std::size_t>(id)]; }
};

// What a docking host gives the layout: the widget that takes the workspace's place and the panel
// in its centre that the canvas goes into.
struct TWorkspaceHostParts {
    QWidget* Host = nullptr;
    QWidget* CenterPanel = nullptr;
};

// The handlers the built controls call; an empty one is skipped.
struct TMainFormLayoutEvents {
    using TNotify = std::function<void()>;

    // Icon buttons (the icon-bar shell's handlers).
    TSpeedButton::TButtonEvent IconButtonClick;
    std::function<bool(TSpeedButton*)> IconButtonClickChangesState;
    TSpeedButton::TMouseEvent IconButtonMouseDown;
    TSpeedButton::TMouseEvent IconButtonMouseMove;
    TSpeedButton::TMouseEvent IconButtonMouseUp;
    // Repaints a button's glyph after the layout changed its state; without it the layout paints.
    TSpeedButton::TButtonEvent RefreshIconButton;

    // Hidden state controls.
    TNotify PaletteChange;
    TNotify ZoomChange;
    TNotify EditModeChange;
    TNotify ViewModeChange;
    TNotify MaskOpacityChange;
    TNotify ToolChange;
    TNotify FillShapeClick;
    TNotify BrushSizeChange;
    TNotify SprayRadiusChange;
    TNotify SprayDensityChange;

    // Workspace. Without a host factory the workspace is a plain panel with a centre panel.
    std::function<TWorkspaceHostParts(QWidget* parent)> CreateWorkspaceHost;
    TNotify LayoutControlChanged;
    TRetroPaintBox::TNotifyEvent PaintWorkspace;
    TRetroPaintBox::TMouseEvent CanvasMouseDown;
    TRetroPaintBox::TMouseEvent CanvasMouseMove;
    TRetroPaintBox::TMouseEvent CanvasMouseUp;
    TRetroPaintBox::TMouseEvent CanvasDblClick;
    TRetroPaintBox::TNotifyEvent PaintScreenInfo;
    TRetroPaintBox::TNotifyEvent PaintCharacterRows;
    TRetroPaintBox::TMouseEvent CharacterHeaderMouseDown;
    TRetroPaintBox::TMouseEvent CharacterHeaderMouseMove;
    TRetroPaintBox::TMouseEvent CharacterHeaderMouseUp;
    TRetroPaintBox::TNotifyEvent PaintDliTiming;
    TRetroPaintBox::TNotifyEvent PaintGuideCorner;
    TRetroPaintBox::TNotifyEvent PaintHorizontalGuideRuler;
    TRetroPaintBox::TMouseEvent HorizontalGuideRulerMouseDown;
    TRetroPaintBox::TMouseEvent HorizontalGuideRulerMouseMove;
    TRetroPaintBox::TMouseEvent HorizontalGuideRulerMouseUp;
    TRetroPaintBox::TNotifyEvent PaintVerticalGuideRuler;
    TRetroPaintBox::TMouseEvent VerticalGuideRulerMouseDown;
    TRetroPaintBox::TMouseEvent VerticalGuideRulerMouseMove;
    TRetroPaintBox::TMouseEvent VerticalGuideRulerMouseUp;
    TNotify WorldMapBackClick;

    // Colour slots: a left click (press and release on the slot), the press itself, the painting.
    TRetroPaintBox::TNotifyEvent SlotClick;
    TRetroPaintBox::TMouseEvent SlotMouseDown;
    TRetroPaintBox::TNotifyEvent SlotPaint;

    // The status bar's one panel (the icon-bar shell draws it).
    std::function<void(TStatusBar* sender, QPainter& canvas, const QRect& panel)> DrawStatusPanel;
};

// Builds every control on the window (a main window gets a central widget for them) and fills the
// context's controls; the icon maps of the context are read and brought up to date.
void BuildMainFormLayout(QWidget* form, TMainFormLayoutContext& context, const TMainFormLayoutEvents& events);

// Repairs the top bar's places and sets its toggle buttons.
void ArrangeTopBarButtons(TMainFormLayoutContext& context, const TSpeedButton::TButtonEvent& refresh);

// A disabled button is also released.
void EnableIconButton(TSpeedButton& button, bool enabled);

// Applies a mode state to the buttons and the tool combo (which announces nothing); the tool
// buttons' enabled flags also go to logicalEnabled. Every touched button is refreshed. Returns
// whether a button was shown or hidden.
bool ApplyModeControlStateToButtons(const TModeControlState& state, QComboBox* toolCombo, const TIconButtonMap& buttons,
                                    TIconButtonEnabledMap& logicalEnabled, const TSpeedButton::TButtonEvent& refresh);

struct TPmgQuickControls {
    QLabel* Label = nullptr;
    TSpeedButton* SoloButton = nullptr;
    std::array<TPmgColorSpeedButton*, 8> EditButtons{};
};
// The "P/M" label, the eight object buttons (Tag 0..7) and the solo button on parent.
TPmgQuickControls CreatePmgQuickControls(QWidget* owner, QWidget* parent, const TSpeedButton::TButtonEvent& soloClick,
                                         const TSpeedButton::TButtonEvent& colorClick);

// A new group map for a side icon panel; any other panel is just repainted.
void SetPanelIconGroups(QWidget* panel, const TIconGroupMap& groups);
// Puts the grouped buttons at their stored places, then closes up the shown ones group by group.
void ApplyIconPositionsAndGroups(QWidget* panel, const TIconPositionMap& lefts, const TIconPositionMap& tops,
                                 const TIconGroupMap& groups);
// Stacks the groups of the freshly built column and stores the new places as custom ones.
void StackIconGroups(QWidget* panel, TIconPositionMap& lefts, TIconPositionMap& tops, const TIconGroupMap& groups,
                     TIconCustomPositionMap& customPositions);

} // namespace orvik
