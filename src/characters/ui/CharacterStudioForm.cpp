/*
 * Builds and opens the character studio window: a top bar, a scrollable tool column, the canvas
 * with its byte strip, colour panels and a status line. ShowCharacterStudio drives the whole path:
 * it checks the request, creates the edit document and the form, lays out the widgets, fills a
 * setup record from them, and creates the events object that handles the input. One table
 * describes the icon buttons, and its order pairs table rows with widgets throughout. Local owners
 * hold the events, document and icon atlas until AttachState hands them to the form. After that
 * the form saves its bounds and frees them when it is destroyed.
 */
#include "characters/ui/CharacterStudioForm.h"

#include "characters/CharacterStudioWindowRules.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/IniFile.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/AppFont.h"
#include "shell/CommandLine.h"
#include "shell/IconLayout.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace orvik {

namespace character_studio_form_cpp {

// The window's bounds and the icon places are kept in separate settings sections, so reading one
// for restoring does not meet the keys of the other.
const char* const WindowSection = "CharacterStudioWindow";
const char* const IconsSection = "CharacterStudioIcons";
// The first size, before stored bounds apply. The width is also handed to
// ResolveCharacterStudioIconPlace for every button, and FitToolPanel may raise the height when the
// tool column needs more room.
constexpr int ClientWidth = 980;
constexpr int ClientHeight = 650;
constexpr int MinimumWidth = 760;
constexpr int MinimumHeight = 480;
constexpr int IconButtonSize = 36;

QString StudioFormText(const std::string& AText) { return QString::fromStdString(AText); }

// The kind decides four things for a button: its parent panel, its icon row, whether it is
// checkable, and which click handler it gets.
enum class TButtonKind : std::uint8_t { bkTopBar, bkTool, bkFilledShape, bkOperation };

// One row of the button table. Place is relative to the parent panel, not the window. The meaning
// of Number depends on Kind: for tools and operations it is the index into the setup's button
// arrays, so it must be unique within that kind. The filled shapes reuse 3 and 4, the numbers of
// the plain rectangle and ellipse tools, and the top bar leaves it at 0.
struct TButtonInfo {
    const char* Name;
    TIconButtonId Icon;
    const char* ActionId;
    TPoint Place;
    const char* HintKey; // null: a fixed text the form's localisation may replace
    const char* Hint;
    TButtonKind Kind;
    // Tool number, filled-shape tool or operation number.
    int Number;
};

using enum TIconButtonId;
using enum TButtonKind;

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. BuildIconButtons creates the widgets in this order, and later loops pair row i with
// widget i.
const std::vector<TButtonInfo>& Buttons()
{
    // In the top bar the gap between x 124, where the view button ends, and x 304 holds the scope
    // combo, which spans 136 to 288. In the tool column the buttons stand in two columns at x 10
    // and 58, 36 pixels apart downwards. The rows jump from 152 to 208 to leave room for the
    // separator at y 196: the filled shapes end at 188, above it.
    static const std::vector<TButtonInfo> buttons = {
        {"CharacterStudioExchangeButton", ibCharacterExchange, "character_studio.window.exchange", {8, 4},
         "character_studio.exchange.button_hint", "Import i eksport bloku znakow", bkTopBar, 0},
        {"CharacterStudioZoomButton", ibZoom, "app.zoom", {48, 4}, nullptr, "Zoom", bkTopBar, 0},
        {"CharacterStudioViewButton", ibViewMode, "app.view_mode", {88, 4}, nullptr, "Widok", bkTopBar, 0},
        {"CharacterStudioLayoutButton", ibCharacterCanvas, "character_studio.window.layout", {304, 4},
         "character_studio.layout.button_hint", "Ustaw rozmiar plotna i sloty docelowe", bkTopBar, 0},
        {"CharacterStudioVariantsButton", ibCharacterVariants, "character_studio.window.variants", {348, 4},
         "character_studio.variants.button_hint", "Generuj warianty i serie znakow", bkTopBar, 0},
        {"CharacterStudioSafetyButton", ibCharacterPreview, "character_studio.window.safety", {392, 4},
         "character_studio.safety.button_hint", "Stan i zaleznosci charsetu", bkTopBar, 0},
        {"CharacterStudioUndoButton", ibUndo, "edit.undo", {436, 4}, nullptr, "", bkTopBar, 0},
        {"CharacterStudioRedoButton", ibRedo, "edit.redo", {476, 4}, nullptr, "", bkTopBar, 0},
        {"CharacterStudioPointButton", ibToolPoint, "tool.point", {10, 8}, nullptr, "Punkt", bkTool, 0},
        {"CharacterStudioBrushButton", ibToolBrush, "tool.brush", {58, 8}, nullptr, "Pedzel", bkTool, 1},
        {"CharacterStudioLineButton", ibToolLine, "tool.line", {10, 44}, nullptr, "Linia", bkTool, 2},
        {"CharacterStudioRectangleButton", ibToolRectangle, "tool.rectangle", {58, 44}, nullptr, "Prostokat", bkTool, 3},
        {"CharacterStudioEllipseButton", ibToolEllipse, "tool.ellipse", {10, 80}, nullptr, "Elipsa", bkTool, 4},
        {"CharacterStudioFillButton", ibToolFill, "tool.fill", {58, 80}, nullptr, "Wypelnij", bkTool, 5},
        {"CharacterStudioPickerButton", ibLoadPalette, "character_studio.tool.picker", {10, 116}, nullptr,
         "Pobierz kolor", bkTool, 6},
        {"CharacterStudioFilledRectangleButton", ibToolFilledRectangle, "tool.filled_rectangle", {10, 152},
         "ui.tmainform.iconbutton_tool_filled_rectangle.hint", "Wypelniony kwadrat / prostokat", bkFilledShape, 3},
        {"CharacterStudioFilledEllipseButton", ibToolFilledEllipse, "tool.filled_ellipse", {58, 152},
         "ui.tmainform.iconbutton_tool_filled_circle.hint", "Wypelniony okrag / elipsa", bkFilledShape, 4},
        {"CharacterStudioSelectButton", ibToolSelect, "tool.select", {10, 208}, nullptr, "Zaznaczenie", bkTool, 7},
        {"CharacterStudioCutButton", ibCut, "edit.cut", {10, 244}, nullptr, "Wytnij", bkOperation, 9},
        {"CharacterStudioCopyButton", ibCopy, "edit.copy", {58, 244}, nullptr, "Kopiuj", bkOperation, 8},
        {"CharacterStudioPasteButton", ibPaste, "edit.paste", {10, 280}, nullptr, "Wklej", bkOperation, 10},
        {"CharacterStudioSwapColorsButton", ibRemapColors, "character_studio.edit.swap_colors", {58, 280}, nullptr,
         "Zamien kolory", bkOperation, 11},
        {"CharacterStudioMirrorHorizontalButton", ibMirrorH, "edit.mirror_horizontal", {10, 316}, nullptr,
         "Odbij lewo/prawo", bkOperation, 0},
        {"CharacterStudioMirrorVerticalButton", ibMirrorV, "edit.mirror_vertical", {58, 316}, nullptr,
         "Odbij gora/dol", bkOperation, 1},
        {"CharacterStudioRollLeftButton", ibRollLeft, "edit.roll_left", {10, 352}, nullptr, "Roll w lewo", bkOperation, 4},
        {"CharacterStudioRollRightButton", ibRollRight, "edit.roll_right", {58, 352}, nullptr, "Roll w prawo",
         bkOperation, 5},
        {"CharacterStudioRollUpButton", ibRollUp, "edit.roll_up", {10, 388}, nullptr, "Roll w gore", bkOperation, 6},
        {"CharacterStudioRollDownButton", ibRollDown, "edit.roll_down", {58, 388}, nullptr, "Roll w dol", bkOperation, 7},
        {"CharacterStudioRotateLeftButton", ibRotateLeft, "edit.rotate_left", {10, 424}, nullptr, "Obroc w lewo",
         bkOperation, 2},
        {"CharacterStudioRotateRightButton", ibRotateRight, "edit.rotate_right", {58, 424}, nullptr, "Obroc w prawo",
         bkOperation, 3},
        {"CharacterStudioCenterButton", ibCharacterCenter, "character_studio.edit.center", {10, 460},
         "character_studio.operation.center", "Wycentruj zawartosc", bkOperation, 12},
        {"CharacterStudioTrimButton", ibCharacterTrim, "character_studio.edit.trim", {58, 460},
         "character_studio.operation.trim", "Przytnij puste marginesy", bkOperation, 13},
        {"CharacterStudioOutlineButton", ibCharacterOutline, "character_studio.edit.outline", {10, 496},
         "character_studio.operation.outline", "Dodaj kontur", bkOperation, 14},
        {"CharacterStudioShadowButton", ibCharacterShadow, "character_studio.edit.shadow", {58, 496},
         "character_studio.operation.shadow", "Dodaj cien", bkOperation, 15},
    };
    return buttons;
}

// The buttons with a right-click popup; their glyphs carry the options marker.
bool HasOptionsPopup(TIconButtonId AIcon)
{
    // The answer is stored as the OrvOptions property in BuildIconButtons, and the icon filter
    // reads it back when it repaints a glyph. Undo and redo fall to the default although they
    // share the top bar with icons that do have a popup.
    switch (AIcon) {
    case ibCharacterExchange:
    case ibZoom:
    case ibViewMode:
    case ibCharacterCanvas:
    case ibCharacterVariants:
    case ibCharacterPreview:
    case ibRollLeft:
    case ibRollRight:
    case ibRollUp:
    case ibRollDown:
    case ibCharacterShadow: return true;
    default: return false;
    }
}

// The row tells ResolveCharacterStudioIconPlace which group a button belongs to.
TCharacterStudioIconRow RowOf(const TButtonInfo& AInfo)
{
    switch (AInfo.Kind) {
    case bkTopBar: return TCharacterStudioIconRow::sirTopBar;
    case bkFilledShape: return TCharacterStudioIconRow::sirFilledShape;
    case bkOperation: return TCharacterStudioIconRow::sirOperation;
    case bkTool: break;
    }
    // The selection tool has the kind bkTool but stands below the separator, at y 208, apart from
    // the other tools at y 8 to 116. It therefore gets a row of its own.
    return AInfo.Icon == ibToolSelect ? TCharacterStudioIconRow::sirSelectTool : TCharacterStudioIconRow::sirTool;
}

// The result may be empty, and the callers supply the fallback: RestoreBounds gives up without a
// position, while sizes and colours use value_or.
std::optional<int> StudioSettingInt(const std::vector<TIniKeyValue>& AValues, const std::string& AKey)
{
    return CharacterStudioSettingInt(AValues, AKey);
}

// Converts the Qt argument list, which starts with the program name, to standard strings for the
// switch test. The result enables icon moving through the setup and is also passed to the title
// bar buttons.
bool DeveloperModeFromArguments()
{
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
    return HasDeveloperModeSwitch(arguments);
}

// Icon buttons report their mouse to the studio; a developer-mode move takes the gesture whole.
class TIconButtonFilter final : public QObject {
public:
    // The filter is a child of the form but keeps a plain reference to the events. The form's
    // destructor therefore has to delete it before the events.
    TIconButtonFilter(TCharacterStudioEvents& AEvents, QObject* AParent) : QObject(AParent), FEvents(AEvents) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        // The filter is meant for the icon buttons; for other watched objects the cast gives null
        // and the event goes on untouched.
        auto* button = qobject_cast<QToolButton*>(AWatched);
        if (button == nullptr) return false;
        // The glyph is repainted here because its look depends on the enabled state. Returning
        // false lets the button handle the change as well.
        if (AEvent->type() == QEvent::EnabledChange) {
            FEvents.PaintButtonGlyph(button, button->property("OrvOptions").toBool());
            return false;
        }
        auto* mouse = dynamic_cast<QMouseEvent*>(AEvent);
        if (mouse == nullptr) return false;
        const QPoint at = mouse->position().toPoint();
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
            FEvents.ToolMouseDown(button, mouse->button(), mouse->modifiers(), at.x(), at.y());
            // ToolMouseDown may start an icon move and then records the button in FIconMoveButton.
            // In that case the press is consumed and QToolButton does not see it. Otherwise the
            // button gets it and a normal click can follow.
            return FEvents.FIconMoveButton == button;
        case QEvent::MouseMove:
            // Without a move in progress on this very button, the motion stays with QToolButton,
            // so hover and auto-raise keep working.
            if (FEvents.FIconMoveButton != button) return false;
            FEvents.ToolMouseMove(button, mouse->buttons(), at.x(), at.y());
            return true;
        case QEvent::MouseButtonRelease:
            // The test comes before ToolMouseUp, since that call may end the move. A release that
            // belongs to an ordinary click must reach the button, or its clicked signal would not
            // fire.
            if (FEvents.FIconMoveButton != button) return false;
            FEvents.ToolMouseUp(button, mouse->button(), at.x(), at.y());
            // The press was taken from the button, so no click follows to be suppressed.
            FEvents.FSuppressNextIconClick = false;
            return true;
        default: return false;
        }
    } catch (const std::exception& error) {
        // Exceptions must not travel through Qt's event dispatch, so they are reported here. The
        // event then goes on to the widget as if it had not been filtered.
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    TCharacterStudioEvents& FEvents;
};

// The wheel over the canvas zooms; leaving the canvas hides the keyboard cursor.
class TCanvasFilter final : public QObject {
public:
    // One filter serves four objects: the canvas, the byte strip, the scroll viewport and the
    // form. The checks inside have to hold for all of them.
    TCanvasFilter(TCharacterStudioEvents& AEvents, QObject* AParent) : QObject(AParent), FEvents(AEvents) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AEvent->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(AEvent);
            // MouseWheel decides whether the event is consumed. The position is passed in global
            // coordinates because the watched object may be a paint box, the viewport or the form,
            // each with its own origin.
            return FEvents.MouseWheel(wheel->angleDelta().y(), wheel->globalPosition().toPoint());
        }
        // The painter does not tell which part is being painted; the event does.
        if (AEvent->type() == QEvent::Paint) FEvents.FPaintRect = static_cast<QPaintEvent*>(AEvent)->rect();
        // The cast limits this to the canvas and the byte strip; leaving the viewport or the form
        // is not reported.
        if (AEvent->type() == QEvent::Leave && qobject_cast<TRetroPaintBox*>(AWatched))
            FEvents.MouseLeave(static_cast<QWidget*>(AWatched));
        // Paint and leave events are only observed. Consuming a paint event would stop the widget
        // from drawing, and FPaintRect is set first because an event filter runs before the
        // widget's own handler.
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    TCharacterStudioEvents& FEvents;
};

} // namespace character_studio_form_cpp

using namespace character_studio_form_cpp;

// With Qt::Window the form is a separate top-level window, yet it remains a child of its owner and
// is destroyed with it.
TCharacterStudioForm::TCharacterStudioForm(QWidget* AOwner) : QWidget(AOwner, Qt::Window)
{
    // Closing the window deletes it, so it has to be created with new, and the destructor is the
    // place where the bounds are saved.
    setAttribute(Qt::WA_DeleteOnClose, true);
    SetComponentClassName(this, "TCharacterStudioForm");
}

TCharacterStudioForm::~TCharacterStudioForm()
{
    // The filters work on the events: they go first, so none runs while the form's children die.
    const QObjectList children = this->children();
    // The loop walks a copy of the child list, because deleting a child removes it from the form's
    // own list.
    for (QObject* child : children)
        if (dynamic_cast<TIconButtonFilter*>(child) != nullptr || dynamic_cast<TCanvasFilter*>(child) != nullptr)
            delete child;
    // The order matters: the bounds are read while the window still exists. The events go next
    // because their setup was given plain pointers to the edit document and the atlas, so those
    // two must outlive them.
    SaveBounds();
    FEvents.reset();
    FEditDocument.reset();
    FIconAtlas.reset();
}

// Takes ownership of the three objects. Moving a unique_ptr leaves the object at its address, so
// the pointers already held by the setup and the signal handlers stay valid.
void TCharacterStudioForm::AttachState(std::unique_ptr<TCharacterStudioEvents> AEvents,
                                       std::unique_ptr<TCharacterEditDocument> AEditDocument,
                                       std::unique_ptr<TIconBitmap> AIconAtlas)
{
    FEvents = std::move(AEvents);
    FEditDocument = std::move(AEditDocument);
    FIconAtlas = std::move(AIconAtlas);
}

// Applies the stored position and size, clamped to the screen's available area. It has to run
// after the minimum size is set, since that goes into the clamping.
void TCharacterStudioForm::RestoreBounds()
{
    const std::vector<TIniKeyValue> values = ReadCharacterStudioSettings(WindowSection);
    const std::optional<int> left = StudioSettingInt(values, "left");
    const std::optional<int> top = StudioSettingInt(values, "top");
    // Both coordinates are needed. If one is missing, the stored width and height are ignored too,
    // and the window keeps its first size and its centring on the owner.
    if (!left || !top) return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect desktop = screen->availableGeometry();
    // Kept as the window's own size: without its title strip.
    const QSize own = WindowOwnSize(*this);
    // QRect's right() and bottom() name the last pixel inside, so one is added to get the edge: a
    // desktop from 0 with a width of 1920 has right() 1919 and gives 1920. The title strip is
    // taken off the minimum height because the stored sizes exclude it as well.
    const TRect bounds = ClampCharacterStudioBounds(
        *left, *top, StudioSettingInt(values, "width").value_or(own.width()),
        StudioSettingInt(values, "height").value_or(own.height()), minimumWidth(),
        minimumHeight() - TitleStripSpace(*this), {desktop.left(), desktop.top(), desktop.right() + 1, desktop.bottom() + 1});
    move(bounds.Left, bounds.Top);
    ResizeWindowOwn(*this, QSize(bounds.Width(), bounds.Height()));
}

void TCharacterStudioForm::SaveBounds() const
{
    // A form that was never shown (a failed opening) has no bounds worth keeping.
    if (!testAttribute(Qt::WA_WState_Created)) return;
    // In these states the size is that of the screen or of no visible window. The earlier stored
    // bounds are left as they are, so the next studio opens with the last normal size.
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return;
    const QSize own = WindowOwnSize(*this);
    // Writes the same four keys that RestoreBounds reads, with the size in the same measure,
    // without the title strip. Mixing the two measures would change the window's height from one
    // opening to the next.
    WriteCharacterStudioSettings(WindowSection, {{"left", std::to_string(x())},
                                         {"top", std::to_string(y())},
                                         {"width", std::to_string(own.width())},
                                         {"height", std::to_string(own.height())}});
}

bool TCharacterStudioForm::event(QEvent* AEvent)
try {
    // FEvents is null until AttachState has run, and window events can arrive before that.
    // ShowCharacterStudio attaches the state before it shows and activates the form, so the first
    // activation reaches FormActivate.
    if (AEvent->type() == QEvent::WindowActivate && FEvents) FEvents->FormActivate();
    return QWidget::event(AEvent);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
    return false;
}

namespace character_studio_form_cpp {

// The controls of one studio, built on the form; the events object gets them afterwards.
struct TStudioControls {
    QWidget* OptionsPanel = nullptr;
    QCheckBox* FilledCheck = nullptr;
    QCheckBox* GridCheck = nullptr;
    QComboBox* ZoomCombo = nullptr;
    QComboBox* ScopeCombo = nullptr;
    QWidget* BottomPanel = nullptr;
    std::array<TRetroPaintBox*, 4> ColorPanels{};
    QPushButton* CancelButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QScrollArea* SideScrollBox = nullptr;
    QWidget* ToolPanel = nullptr;
    TRetroScrollBox* CanvasScrollBox = nullptr;
    TRetroPaintBox* PaintBox = nullptr;
    TRetroPaintBox* ByteStripBox = nullptr;
    QLabel* StatusBar = nullptr;
    std::vector<QToolButton*> Buttons; // in the order of Buttons()
};

// Creates the fixed controls and their layout but connects no signals. Setting first values here,
// such as the zoom index, therefore triggers no handler. The icon buttons follow in
// BuildIconButtons.
TStudioControls BuildControls(TCharacterStudioForm* AForm, TAtariGraphicsMode AMode)
{
    TStudioControls c;
    AForm->setWindowTitle(QStringLiteral("Studio Znakow"));
    AForm->setMinimumSize(MinimumWidth, MinimumHeight);
    AForm->resize(ClientWidth, ClientHeight);
    ApplyRetroPanelStyle(AForm);
    auto* layout = new QVBoxLayout(AForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    c.OptionsPanel = OwnNamed(AForm, new QWidget(AForm), "CharacterStudioOptionsPanel");
    c.OptionsPanel->setFixedHeight(44);
    ApplyRetroPanelStyle(c.OptionsPanel);
    layout->addWidget(c.OptionsPanel);
    c.FilledCheck =
        OwnNamed(AForm, new QCheckBox(QStringLiteral("Wypelnienie"), c.OptionsPanel), "CharacterStudioFilledCheck");
    // The fill, grid and zoom controls stay hidden but still carry state: they are handed to the
    // events object, and changes to the grid check and the zoom combo are connected to handlers
    // later.
    c.FilledCheck->setVisible(false);
    c.FilledCheck->setEnabled(false);
    c.GridCheck = OwnNamed(AForm, new QCheckBox(QStringLiteral("Siatka"), c.OptionsPanel), "CharacterStudioGridCheck");
    c.GridCheck->setVisible(false);
    c.GridCheck->setChecked(true);
    c.ZoomCombo = OwnNamed(AForm, new QComboBox(c.OptionsPanel), "CharacterStudioZoomCombo");
    for (int step : CharacterStudioZoomSteps) c.ZoomCombo->addItem(QString::number(step) + QStringLiteral("x"));
    c.ZoomCombo->setCurrentIndex(CharacterStudioInitialZoomIndex);
    c.ZoomCombo->setToolTip(QStringLiteral("Zoom"));
    c.ZoomCombo->setVisible(false);
    c.ScopeCombo = OwnNamed(AForm, new QComboBox(c.OptionsPanel), "CharacterStudioOperationScopeCombo");
    c.ScopeCombo->addItem(StudioFormText(AppText("character_studio.scope.each_character", "Kazdy znak")));
    c.ScopeCombo->addItem(StudioFormText(AppText("character_studio.scope.whole_block", "Caly blok")));
    // Index 1 is the second item added, the whole block, so the order of the two items must stay
    // as it is.
    c.ScopeCombo->setCurrentIndex(1);
    c.ScopeCombo->setToolTip(StudioFormText(AppText("character_studio.scope.hint", "Zakres operacji blokowych")));
    c.ScopeCombo->setGeometry(136, 9, 152, 26);
    // Controls without focus leave the keyboard with the canvas scroll box when they are clicked.
    c.ScopeCombo->setFocusPolicy(Qt::NoFocus);
    for (QWidget* control : {static_cast<QWidget*>(c.FilledCheck), static_cast<QWidget*>(c.GridCheck),
                             static_cast<QWidget*>(c.ZoomCombo), static_cast<QWidget*>(c.ScopeCombo)})
        ApplyRetroControlStyle(control);

    auto* middle = new QWidget(AForm);
    auto* middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    // The middle part has stretch 1 and takes the height left over by the fixed bars and the
    // status line, so enlarging the window enlarges the canvas area.
    layout->addWidget(middle, 1);
    c.SideScrollBox = OwnNamed(AForm, new QScrollArea(middle), "CharacterStudioSideScrollBox");
    c.SideScrollBox->setFixedWidth(132);
    c.SideScrollBox->setFrameShape(QFrame::NoFrame);
    c.SideScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.SideScrollBox->setFocusPolicy(Qt::NoFocus);
    // The tool panel keeps the size it is given by resize, which FitToolPanel later adapts to the
    // buttons. At 116 pixels wide it leaves 16 of the column's 132 free, and the vertical bar
    // appears when the window is too low.
    c.SideScrollBox->setWidgetResizable(false);
    ApplyRetroPanelStyle(c.SideScrollBox->viewport());
    middleLayout->addWidget(c.SideScrollBox);
    c.ToolPanel = OwnNamed(AForm, new QWidget(), "CharacterStudioToolPanel");
    // A first size only; FitToolPanel replaces the height once the buttons exist.
    c.ToolPanel->resize(116, 540);
    ApplyRetroPanelStyle(c.ToolPanel);
    c.SideScrollBox->setWidget(c.ToolPanel);
    auto* separator = OwnNamed(AForm, new QFrame(c.ToolPanel), "CharacterStudioToolSeparator");
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(4, 196, 108, 2);

    c.CanvasScrollBox = OwnNamed(AForm, new TRetroScrollBox(middle), "CharacterStudioCanvasScrollBox");
    c.CanvasScrollBox->setFrameShape(QFrame::Box);
    c.CanvasScrollBox->setWidgetResizable(false);
    c.CanvasScrollBox->setFocusPolicy(Qt::StrongFocus);
    // The panels' dark colour in every style: the system's light face glared around the canvas.
    ApplyRetroPanelStyle(c.CanvasScrollBox->viewport());
    middleLayout->addWidget(c.CanvasScrollBox, 1);
    // One surface holds the canvas and the byte strip beside it, so both scroll together.
    auto* surface = new QWidget();
    surface->setObjectName(QStringLiteral("CharacterStudioCanvasSurface"));
    c.CanvasScrollBox->setWidget(surface);
    c.PaintBox = OwnNamed(AForm, new TRetroPaintBox(surface), "CharacterStudioCanvasPaintBox");
    c.ByteStripBox = OwnNamed(AForm, new TRetroPaintBox(surface), "CharacterStudioByteStripPaintBox");
    for (TRetroPaintBox* box : {c.PaintBox, c.ByteStripBox}) {
        box->setGeometry(0, 0, 1, 1);
        // Without tracking, Qt sends move events only while a mouse button is held, and the studio
        // would not follow a hovering pointer.
        box->setMouseTracking(true);
    }

    c.BottomPanel = OwnNamed(AForm, new QWidget(AForm), "CharacterStudioBottomPanel");
    c.BottomPanel->setFixedHeight(46);
    ApplyRetroPanelStyle(c.BottomPanel);
    layout->addWidget(c.BottomPanel);
    const int maxValue = CharacterMaxPixelValue(AMode);
    // Four panels are created in every mode and the surplus ones hidden, since the wiring goes
    // through the whole array without a null check. A highest pixel value of 1, for example, shows
    // panels 0 and 1.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "CharacterStudioColor" + std::to_string(i) + "Button";
        auto* panel = OwnNamed(AForm, new TRetroPaintBox(c.BottomPanel), name.c_str());
        // The panels stand 70 pixels apart and are 64 wide, so they begin at 12, 82, 152 and 222
        // with gaps of 6. They are placed by hand, outside the layout that pushes the three
        // buttons to the right.
        panel->setGeometry(12 + 70 * i, 8, 64, 30);
        // The Tag marks the panel for the localiser (its hint is its colour), so the value has its own property.
        panel->setProperty("OrvColorValue", i);
        panel->setVisible(i <= maxValue);
        ExcludeFromLocalization(panel);
        c.ColorPanels[static_cast<std::size_t>(i)] = panel;
    }
    auto* buttons = new QHBoxLayout(c.BottomPanel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    const auto pushButton = [&](const char* ACaption, const char* AName) {
        return OwnNamed(AForm, new QPushButton(QString::fromLatin1(ACaption), c.BottomPanel), AName);
    };
    c.ApplyButton = pushButton("Zastosuj", "CharacterStudioApplyButton");
    c.OkButton = pushButton("OK", "CharacterStudioOkButton");
    c.CancelButton = pushButton("Anuluj", "CharacterStudioCancelButton");
    for (QPushButton* button : {c.ApplyButton, c.OkButton, c.CancelButton}) {
        button->setFixedWidth(92);
        button->setFocusPolicy(Qt::NoFocus);
        ApplyRetroControlStyle(button);
        buttons->addWidget(button);
    }
    c.OkButton->setDefault(true);
    // Nothing has been edited yet, so there is nothing to apply.
    c.ApplyButton->setEnabled(false);

    c.StatusBar = OwnNamed(AForm, new QLabel(AForm), "CharacterStudioStatusBar");
    // The status line changes with every gesture; it is no caption to translate.
    ExcludeFromLocalization(c.StatusBar);
    // A long line wraps to a second one rather than losing its end at the window's edge.
    c.StatusBar->setWordWrap(true);
    c.StatusBar->setMinimumHeight(24);
    // The Ignored width keeps a long status text from widening the window or its minimum size; the
    // text wraps within the width it gets.
    c.StatusBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    c.StatusBar->setContentsMargins(4, 0, 4, 0);
    ApplyRetroControlStyle(c.StatusBar);
    layout->addWidget(c.StatusBar);
    return c;
}

// Creates one button for each table row and appends it to AControls.Buttons in table order. It
// needs the options panel and tool panel from BuildControls, which become the parents.
void BuildIconButtons(TCharacterStudioForm* AForm, TStudioControls& AControls)
{
    const std::vector<TIniKeyValue> stored = ReadCharacterStudioSettings(IconsSection);
    for (const TButtonInfo& info : Buttons()) {
        QWidget* parent = info.Kind == bkTopBar ? AControls.OptionsPanel : AControls.ToolPanel;
        const std::string key = IconButtonKey(info.Icon);
        // Stored places use the icon's key with ".left" and ".top". Missing values arrive as empty
        // optionals next to the table's default place, and the rules function settles the final
        // position.
        const TPoint place =
            ResolveCharacterStudioIconPlace(RowOf(info), key, StudioSettingInt(stored, key + ".left"),
                                            StudioSettingInt(stored, key + ".top"), info.Place, ClientWidth);
        auto* button = OwnNamed(AForm, new QToolButton(parent), info.Name);
        button->setGeometry(place.X, place.Y, IconButtonSize, IconButtonSize);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(StudioFormText(info.HintKey ? AppText(info.HintKey, info.Hint) : std::string(info.Hint)));
        button->setCheckable(info.Kind == bkTool || info.Kind == bkFilledShape);
        // The tag holds the icon's id, by which a button can be recognised without its table row,
        // as the loop below does for undo and redo.
        SetComponentTag(button, static_cast<std::int32_t>(info.Icon));
        button->setProperty("OrvHelpKeyword", QString::fromLatin1(info.ActionId));
        button->setProperty("OrvHelpContext", info.Number);
        button->setProperty("OrvOptions", HasOptionsPopup(info.Icon));
        AControls.Buttons.push_back(button);
    }
    // Their hints count the history's steps.
    for (QToolButton* button : AControls.Buttons) {
        const auto id = static_cast<TIconButtonId>(ComponentTag(button));
        if (id == ibUndo)
            button->setToolTip(StudioFormText(AppTextFmt("character_studio.undo.hint", "Cofnij lokalnie (%d)", {0})));
        if (id == ibRedo)
            button->setToolTip(StudioFormText(AppTextFmt("character_studio.redo.hint", "Ponow lokalnie (%d)", {0})));
        // The history is empty at the start, which matches the count of 0 in the hints.
        // UpdateHistoryButtons refreshes both buttons at the end of the opening.
        if (id == ibUndo || id == ibRedo) button->setEnabled(false);
    }
}

// The tool column shows whole at the window's first size: the panel ends under its lowest button,
// and the window is tall enough for it with the bars above and below, in the font the window
// shows (the status line may wrap to two lines).
void FitToolPanel(TCharacterStudioForm* AForm, TStudioControls& AControls)
{
    int bottom = 0;
    // Moved icons count too, because the real geometry is read and not the table. With the default
    // places the lowest buttons start at 496 and are 36 high, so bottom is 532 and the panel
    // becomes 538 high.
    for (const QWidget* child : AControls.ToolPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    AControls.ToolPanel->resize(AControls.ToolPanel->width(), bottom + 6);
    // With a line spacing of 15 and no vertical margins, two lines need 30 pixels and exceed the
    // minimum of 24. With a spacing of 10 the minimum wins.
    const int status = std::max(AControls.StatusBar->minimumHeight(),
                                2 * AControls.StatusBar->fontMetrics().lineSpacing() +
                                    AControls.StatusBar->contentsMargins().top() +
                                    AControls.StatusBar->contentsMargins().bottom());
    // With the default icon places and a status line of 30, this gives 44 + 538 + 46 + 30 = 658,
    // so a window of 650 grows by 8 pixels.
    const int height = AControls.OptionsPanel->height() + AControls.ToolPanel->height() +
                       AControls.BottomPanel->height() + status;
    // Also over a kept size (the window's earlier default was too low for it), within the screen.
    const QSize own = WindowOwnSize(*AForm);
    // The window is enlarged but not shrunk, and its width stays as it was.
    if (own.height() < height) ResizeWindowOwn(*AForm, QSize(own.width(), height));
}

} // namespace character_studio_form_cpp

// Opens a studio for the requested characters and returns while it is on screen. A request without
// palette, document or characters returns false before anything is built. Later failures free the
// form and are thrown on to the caller.
bool ShowCharacterStudio(const TCharacterStudioOpenRequest& ARequest)
{
    if (ARequest.Palette == nullptr || ARequest.Document == nullptr || ARequest.CharacterIndices.empty()) return false;
    TCharacterSelection selection;
    for (int index : ARequest.CharacterIndices)
        selection.push_back(TCharacterSelectionItem::Create(ARequest.CharacterSetIndex, index));
    const TCharacterStudioIndexArray indices(ARequest.CharacterIndices.begin(), ARequest.CharacterIndices.end());
    // Created before the form and outside the try block, so an exception here leaves no form to
    // clean up.
    auto editDocument = std::make_unique<TCharacterEditDocument>(
        ARequest.Document, ARequest.GraphicsMode, selection, InitialStudioColumns(indices, ARequest.SourceColumns));

    // A plain pointer, because the window deletes itself on close. Until this function returns,
    // the catch block below is what frees it.
    auto* form = new TCharacterStudioForm(ARequest.Owner);
    try {
        auto atlas = std::make_unique<TIconBitmap>();
        LoadRetroIconSheet(*atlas);
        TCharacterStudioSetup setup;
        setup.DeveloperMode = DeveloperModeFromArguments();
        ReadIconPictures(IconLayoutFilePath(), setup.IconIndices);
        const std::vector<TIniKeyValue> settings = ReadCharacterStudioSettings("Settings");
        const int colorMode = StudioSettingInt(settings, "icon_color_mode").value_or(0);
        // A stored mode outside 0 to 2, such as 3 or -1, would not be a valid enum value here, so
        // it falls back to the original colours.
        setup.IconColorMode = colorMode >= 0 && colorMode <= 2 ? static_cast<TIconColorMode>(colorMode)
                                                                : TIconColorMode::icmOriginal;
        setup.IconColor = static_cast<TColor>(StudioSettingInt(settings, "icon_color").value_or(0xFFFFFF));
        setup.KeyboardCursorColor =
            static_cast<TColor>(StudioSettingInt(settings, "keyboard_cursor_color").value_or(0xFFFFFF));

        QWidget* owner = ARequest.Owner;
        // The name must differ from those of the owner's other direct children. The new form is
        // already among them and is skipped; without an owner every name counts as free.
        form->setObjectName(StudioFormText(UniqueCharacterStudioFormName([owner, form](const std::string& AName) {
            if (owner == nullptr) return false;
            for (QObject* child : owner->children())
                if (child != form && child->objectName() == StudioFormText(AName)) return true;
            return false;
        })));
        TStudioControls c = BuildControls(form, ARequest.GraphicsMode);
        BuildIconButtons(form, c);

        setup.Form = form;
        setup.SourceDocument = ARequest.Document;
        // Ownership stays with the local unique_ptr until AttachState; the setup gets a plain
        // pointer, as it does for the icon atlas.
        setup.EditDocument = editDocument.get();
        setup.Palette = ARequest.Palette;
        setup.BaseRegisters = ARequest.BaseRegisters;
        setup.DliProgram = ARequest.DliProgram;
        setup.ContextLine = ARequest.ContextLine;
        setup.CharacterAttribute = ARequest.CharacterAttribute;
        setup.DependencyReport = ARequest.Dependencies;
        setup.GraphicsMode = ARequest.GraphicsMode;
        setup.ProportionalPixels = ARequest.ProportionalPixels;
        setup.IconAtlas = atlas.get();
        setup.OnPrepareCommit = ARequest.OnPrepareCommit;
        setup.ShowsSource = ARequest.ShowsSource;
        // The request's callback takes no sender, so a small adapter drops it. The callback is
        // copied into the adapter, which therefore does not depend on the request still existing.
        // Without a callback the setup's slot is left unset.
        if (ARequest.OnBeforeCommit)
            setup.OnBeforeCommit = [before = ARequest.OnBeforeCommit](TCharacterStudioEvents&) { before(); };
        if (ARequest.OnAfterCommit)
            setup.OnAfterCommit = [after = ARequest.OnAfterCommit](TCharacterStudioEvents& ASender) {
                TCharacterStudioCommitReport report;
                report.CurrentSetIndex = CharacterStudioCurrentSetIndex(&ASender);
                for (const TCharacterStudioChangedItem& item : CharacterStudioLastCommittedChanges(&ASender))
                    report.Changes.push_back(TCharacterSelectionItem::Create(item.CharacterSetIndex, item.CharacterIndex));
                after(report);
            };
        setup.Controls.ScrollBox = c.CanvasScrollBox;
        setup.Controls.PaintBox = c.PaintBox;
        setup.Controls.ByteStripBox = c.ByteStripBox;
        setup.Controls.StatusBar = c.StatusBar;
        setup.Controls.ZoomCombo = c.ZoomCombo;
        setup.Controls.ScopeCombo = c.ScopeCombo;
        setup.Controls.GridCheck = c.GridCheck;
        setup.Controls.FilledCheck = c.FilledCheck;
        setup.Controls.ApplyButton = c.ApplyButton;
        setup.Controls.ColorPanels = c.ColorPanels;
        // Relies on BuildIconButtons having kept the table order. Undo, redo and the filled shapes
        // are found by icon, tools and operations by number. A number used twice within a kind
        // would replace the earlier button.
        for (std::size_t i = 0; i < Buttons().size(); ++i) {
            const TButtonInfo& info = Buttons()[i];
            QToolButton* button = c.Buttons[i];
            if (info.Icon == ibUndo) setup.Controls.UndoButton = button;
            if (info.Icon == ibRedo) setup.Controls.RedoButton = button;
            if (info.Icon == ibToolFilledRectangle) setup.Controls.FilledRectangleButton = button;
            if (info.Icon == ibToolFilledEllipse) setup.Controls.FilledEllipseButton = button;
            if (info.Kind == bkTool) setup.Controls.ToolButtons[static_cast<std::size_t>(info.Number)] = button;
            if (info.Kind == bkOperation) setup.Controls.OperationButtons[static_cast<std::size_t>(info.Number)] = button;
        }
        // The setup has to be complete at this point, since it is what the events object is
        // constructed from.
        auto events = std::make_unique<TCharacterStudioEvents>(setup);
        // The handlers capture this plain pointer. It stays good after the unique_ptr moves into
        // the form, and the connections use the form as their context.
        TCharacterStudioEvents* ev = events.get();

        // Wiring.
        auto* iconFilter = new TIconButtonFilter(*ev, form);
        for (std::size_t i = 0; i < Buttons().size(); ++i) {
            const TButtonInfo& info = Buttons()[i];
            QToolButton* button = c.Buttons[i];
            button->installEventFilter(iconFilter);
            std::function<void()> click;
            switch (info.Kind) {
            case bkTool:
            case bkFilledShape: click = [ev, button] { ev->ToolClick(button); }; break;
            case bkOperation: click = [ev, button] { ev->OperationClick(button); }; break;
            case bkTopBar:
                // A new top bar icon needs a case here. Otherwise click stays empty, no connection
                // is made and the button does nothing.
                switch (info.Icon) {
                case ibCharacterExchange: click = [ev, button] { ev->ExchangeButtonClick(button); }; break;
                case ibZoom: click = [ev, button] { ev->ZoomButtonClick(button); }; break;
                case ibViewMode: click = [ev, button] { ev->ViewButtonClick(button); }; break;
                case ibCharacterCanvas: click = [ev, button] { ev->LayoutButtonClick(button); }; break;
                case ibCharacterVariants: click = [ev, button] { ev->VariantButtonClick(button); }; break;
                case ibCharacterPreview: click = [ev, button] { ev->SafetyButtonClick(button); }; break;
                case ibUndo: click = [ev, button] { ev->UndoButtonClick(button); }; break;
                case ibRedo: click = [ev, button] { ev->RedoButtonClick(button); }; break;
                default: break;
                }
                break;
            }
            if (click) GuardedConnect(button, &QToolButton::clicked, form, click);
        }
        // Canvas and byte strip have their own paint handlers but share the mouse handlers below,
        // which receive the box so that the events object can tell them apart.
        c.PaintBox->OnPaint = [ev](TRetroPaintBox* ABox) { ev->Paint(ABox); };
        c.ByteStripBox->OnPaint = [ev](TRetroPaintBox* ABox) { ev->ByteStripPaint(ABox); };
        for (TRetroPaintBox* box : {c.PaintBox, c.ByteStripBox}) {
            const auto down = [ev](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
                const QPoint at = AEvent->position().toPoint();
                ev->MouseDown(ABox, AEvent->button(), AEvent->modifiers(), at.x(), at.y());
            };
            box->OnMouseDown = down;
            // A quick second press arrives as a double click; it is a press all the same.
            box->OnDblClick = down;
            box->OnMouseMove = [ev](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
                const QPoint at = AEvent->position().toPoint();
                ev->MouseMove(ABox, AEvent->buttons(), AEvent->modifiers(), at.x(), at.y());
            };
            box->OnMouseUp = [ev](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
                const QPoint at = AEvent->position().toPoint();
                ev->MouseUp(ABox, AEvent->button(), AEvent->modifiers(), at.x(), at.y());
            };
        }
        for (TRetroPaintBox* panel : c.ColorPanels) {
            panel->OnPaint = [ev](TRetroPaintBox* ABox) { ev->ColorPaint(ABox); };
            panel->OnMouseDown = [ev](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
                // Other mouse buttons are ignored on the colour panels.
                if (AEvent->button() == Qt::LeftButton) ev->ColorClick(ABox);
            };
        }
        auto* canvasFilter = new TCanvasFilter(*ev, form);
        for (QObject* watched : {static_cast<QObject*>(c.PaintBox), static_cast<QObject*>(c.ByteStripBox),
                                 static_cast<QObject*>(c.CanvasScrollBox->viewport()), static_cast<QObject*>(form)})
            watched->installEventFilter(canvasFilter);
        // Connected after the controls received their first values, so the handlers run for later
        // changes alone.
        GuardedConnect(c.ZoomCombo, &QComboBox::currentIndexChanged, form, [ev] { ev->ZoomChange(); });
        GuardedConnect(c.ScopeCombo, &QComboBox::currentIndexChanged, form, [ev] { ev->ScopeChange(); });
        GuardedConnect(c.GridCheck, &QCheckBox::toggled, form, [ev] { ev->GridClick(); });
        GuardedConnect(c.ApplyButton, &QPushButton::clicked, form, [ev] { ev->ApplyClick(); });
        GuardedConnect(c.OkButton, &QPushButton::clicked, form, [ev] { ev->OkClick(); });
        GuardedConnect(c.CancelButton, &QPushButton::clicked, form, [ev] { ev->CancelClick(); });
        TKeyPreview& keys = TKeyPreview::Of(*form);
        keys.OnKeyDown = [ev](const TKeyInput& AKey) { return ev->FormKeyDown(AKey); };
        // The key-down handler's answer is passed on, while a key release returns false after
        // FormKeyUp has seen it.
        keys.OnKeyUp = [ev](const TKeyInput& AKey) {
            ev->FormKeyUp(AKey);
            return false;
        };
        EnableTitleBarButtons(form, setup.DeveloperMode);
        // The font must be set before FitToolPanel, which measures the status line with it.
        ApplyAppFontToForm(form);

        // Centred on its owner once it shows at its final size, unless its kept bounds place it.
        CentreOnOwnerWhenShown(*form);
        form->RestoreBounds();
        // Runs after RestoreBounds because a stored height may be too low for the tool column.
        FitToolPanel(form, c);
        c.CanvasScrollBox->setFocus();
        // From here on the form owns the three objects, and the local pointers are empty. This
        // comes before showing, so that an activation finds the events in place.
        form->AttachState(std::move(events), std::move(editDocument), std::move(atlas));
        ev->UpdateToolButtons();
        ShowLocalized(form);
        ev->UpdateHistoryButtons();
        form->raise();
        form->activateWindow();
        return true;
    } catch (...) {
        // If the failure came before AttachState, the locals of the try block are already gone and
        // the form's own pointers are still null. Deleting the form then removes the filters and
        // widgets. After AttachState its destructor frees the attached state too.
        delete form;
        throw;
    }
}

} // namespace orvik
