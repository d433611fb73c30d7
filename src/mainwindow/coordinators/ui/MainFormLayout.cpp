/*
 * Builds the main window's widgets in code and keeps its icon buttons in step with the program's
 * state. BuildMainFormLayout makes the bars, columns, workspace and status bar and stores pointers
 * to them in the context, which the later arranging functions read and update. An icon button
 * carries its TIconButtonId in the low byte of its component tag, and that number indexes the maps
 * of positions, groups and glyphs. User actions leave through the handlers in the events
 * structure, while state comes back through functions that enable, show and press buttons. The
 * event overrides catch std::exception and report it, because an exception must not travel through
 * Qt's event loop.
 */
#include "mainwindow/coordinators/ui/MainFormLayout.h"

#include "mainwindow/coordinators/MainIconTables.h"
#include "model/AtariGraphicsModes.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "shell/AppFont.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/VisualStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik::main_form_layout_cpp {

using enum TIconButtonId;

constexpr TColor FormColor = RGBToColor(0x18, 0x18, 0x18);
constexpr TColor ScrollBoxColor = RGBToColor(0x10, 0x10, 0x10);
constexpr TColor StatusBarColor = RGBToColor(0x20, 0x20, 0x20);
constexpr TColor LightText = RGBToColor(0xF0, 0xF0, 0xF0);
constexpr TColor ButtonFaceColor = RGBToColor(0xF0, 0xF0, 0xF0);

// The enumerator's number is the index into the per-icon maps, so those maps must follow the
// enumeration's order.
std::size_t At(TIconButtonId id)
{
    return static_cast<std::size_t>(id);
}
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Window and Base are both set because Qt widgets differ in which of the two they fill from.
// Without the auto-fill flag a plain child widget would let its parent's background show through.
void SetBackground(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    palette.setColor(QPalette::Base, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Labels draw with WindowText, buttons with ButtonText and entry fields with Text, so setting all
// three lets one helper serve them.
void SetTextColor(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

QFrame* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    ApplyRetroPanelStyle(panel);
    return panel;
}

// A scroll box's content grows with its children, as a scroll box's range does.
class TScrollContent final : public QWidget {
public:
    TScrollContent(QWidget* parent, int margin) : QWidget(parent), FMargin(margin) {}

protected:
    // A child may still be under construction when this event arrives, so it is treated as a plain
    // QWidget and only gets a filter. Its later moves and resizes then reach eventFilter().
    void childEvent(QChildEvent* event) override
    try {
        if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
        QWidget::childEvent(event);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
    // Watches the children, not this widget. The base class answers false, so the child still
    // handles its own event after the content has been refitted.
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) Fit();
        return QWidget::eventFilter(watched, event);
    } catch (const std::exception& error) {
        ReportHandlerError(watched, error);
        return false;
    }

private:
    // Sizes the content to the union of its direct children, hidden ones included, plus the margin
    // at the right and bottom. QRect::right() is the last pixel inside, hence the + 1: a child at
    // 4,4 of 320x192 ends at 323,195 and gives 328x200 with a margin of 4. With no children the
    // empty rectangle ends at -1, which leaves just the margin.
    void Fit()
    {
        QRect bounds;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) bounds |= child->geometry();
        const QSize size(bounds.right() + 1 + FMargin, bounds.bottom() + 1 + FMargin);
        if (size != this->size()) resize(size);
    }
    int FMargin;
};

// A column (or row) of icon buttons that scrolls when the window is too short (or narrow) for it:
// the buttons keep their places, and the column (AOuter, ABaseExtent wide; a row ABaseExtent high)
// widens (a row: heightens) by the scroll bar while that is needed.
class TIconColumnScroll final : public QScrollArea {
public:
    // With no outer widget the scroll area itself is widened for the scroll bar. The side column
    // passes its panel instead, as that panel surrounds the scroll area and must grow with it.
    TIconColumnScroll(QWidget* parent, QWidget* column, QWidget* outer, int baseExtent, int margin,
                      Qt::Orientation scrolling = Qt::Vertical)
        : QScrollArea(parent), FColumn(column), FOuter(outer != nullptr ? outer : this), FBaseExtent(baseExtent),
          FMargin(margin), FScrolling(scrolling)
    {
        setObjectName(column->objectName() + QStringLiteral("Scroll"));
        setFrameShape(QFrame::NoFrame);
        const bool vertical = FScrolling == Qt::Vertical;
        setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The area stretches the column to the viewport but not below the column's minimum size.
        // That minimum, set by FitColumn(), is what makes the scroll bar appear.
        setWidgetResizable(true);
        // A click on an icon leaves the keyboard where it was, as without the scroll area.
        setFocusPolicy(Qt::NoFocus);
        // The column's own face shows, as it did without the scroll area.
        viewport()->setAutoFillBackground(false);
        // setWidget() makes this the column's event filter, which hears its new buttons.
        setWidget(column);
        // Buttons made before the column was handed over sent their ChildAdded events earlier, so
        // they are hooked up here. Later ones are caught in eventFilter().
        for (QWidget* child : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->installEventFilter(this);
        SetOuterExtent(FBaseExtent);
        FitColumn();
    }

protected:
    // Serves two kinds of watched object: the column, for children that join it, and its children,
    // for changes of place, size or visibility that may move the end of the column.
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == FColumn) {
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                    child->installEventFilter(this);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // The column's own resize is left out because FitColumn() can cause it by raising the
            // minimum size; answering it would start the work again from inside itself.
            if (watched != FColumn) FitColumn();
            break;
        default: break;
        }
        return QScrollArea::eventFilter(watched, event);
    } catch (const std::exception& error) {
        ReportHandlerError(watched, error);
        return false;
    }
    // A new window size moves no button, so only the need for a scroll bar is decided again, after
    // the base class has handled the resize.
    void resizeEvent(QResizeEvent* event) override
    try {
        QScrollArea::resizeEvent(event);
        FitWidth();
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    // The column is as tall (a row as wide) as its shown buttons reach.
    void FitColumn()
    {
        const bool vertical = FScrolling == Qt::Vertical;
        int end = 0;
        // isHidden() is true only for buttons hidden on purpose. isVisible() would also be false
        // for all of them before the window is shown, and the column would collapse while it is
        // being built.
        for (QWidget* child : FColumn->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden())
                end = std::max(end, (vertical ? child->geometry().bottom() : child->geometry().right()) + 1);
        // Shown buttons reaching down to pixel 331 give an end of 332 and, with a margin of 12, an
        // extent of 344. With none shown the extent is 0, so an empty column does not scroll.
        const int extent = end > 0 ? end + FMargin : 0;
        if (vertical && FColumn->minimumHeight() != extent) FColumn->setMinimumHeight(extent);
        if (!vertical && FColumn->minimumWidth() != extent) FColumn->setMinimumWidth(extent);
        FitWidth();
    }
    // Compares the room the buttons need with the room there is and adds the style's scroll bar
    // thickness when they do not fit. A base of 132 with a bar of 16 makes the outer widget 148
    // wide, so the bar takes no room from the icons.
    void FitWidth()
    {
        const bool vertical = FScrolling == Qt::Vertical;
        const bool scrolls = vertical ? FColumn->minimumHeight() > viewport()->height()
                                      : FColumn->minimumWidth() > width();
        SetOuterExtent(FBaseExtent + (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0));
    }
    // Sets the size across the scrolling direction. An extent that already stands is left alone,
    // which ends the chain in which a new fixed size sends a resize event and resizeEvent() comes
    // back here.
    void SetOuterExtent(int extent)
    {
        if (FScrolling == Qt::Vertical) {
            if (FOuter->minimumWidth() != extent || FOuter->maximumWidth() != extent) FOuter->setFixedWidth(extent);
        } else if (FOuter->minimumHeight() != extent || FOuter->maximumHeight() != extent) {
            FOuter->setFixedHeight(extent);
        }
    }

    // Owned by the scroll area once setWidget() has taken it.
    QWidget* FColumn;
    // The widget whose fixed extent follows the scroll bar: this area or one around it. Not owned
    // through this pointer.
    QWidget* FOuter;
    // Extent across the scrolling direction while no scroll bar is needed.
    int FBaseExtent;
    // Room kept beyond the last shown button, along the scrolling direction.
    int FMargin;
    Qt::Orientation FScrolling;
};

// Calls a function whenever the watched widget is resized. It is a child of that widget, so it is
// deleted with it and nobody has to keep the pointer.
class TResizeWatch final : public QObject {
public:
    TResizeWatch(QWidget* watched, std::function<void()> changed) : QObject(watched), FChanged(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        // A filter runs before the widget's own resize handler: the widget already reports its new
        // size, but what its handler would rearrange is not done yet. Returning false lets that
        // handler follow.
        if (event->type() == QEvent::Resize && FChanged) FChanged();
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(watched, error);
        return false;
    }

private:
    std::function<void()> FChanged;
};

// Draws the glyph for the id in the button's tag, in its enabled or disabled look at this moment.
// The tag must therefore be set first, and a later change of state needs another call. Without an
// atlas nothing is drawn.
void RepaintGlyph(TSpeedButton* button, const TMainFormLayoutContext& context)
{
    if (button == nullptr || context.IconAtlas == nullptr) return;
    const auto id = static_cast<TIconButtonId>(button->Tag() & 0xFF);
    PaintIconButton(button, *context.IconAtlas, id, true, button->isEnabled(), context.IconColor, context.IconColorMode,
                    context.IconIndices[At(id)]);
}

// Makes one icon button from its table entry: settles its place, writes that place back to the
// context, tags it, draws its glyph, attaches the handlers and enters it in context.IconButtons.
// The parent owns the button; the map only refers to it.
TSpeedButton* CreateIconButton(QWidget* parent, TMainFormLayoutContext& context, const TMainFormLayoutEvents& events,
                               const TDefaultIconEntry& entry, TIconArea area)
{
    const TIconButtonId id = entry.Id;
    const std::size_t i = At(id);
    auto* button = new TSpeedButton(parent);
    button->setObjectName(Q("IconButton_" + IconButtonKey(id)));
    // A custom position already in the context is kept; any other icon takes the table's place,
    // overwriting what the map held.
    if (!context.IconCustomPositions[i]) {
        context.IconLefts[i] = entry.Left;
        context.IconTops[i] = entry.Top;
    }
    std::int32_t left = context.IconLefts[i];
    std::int32_t top = context.IconTops[i];
    std::int32_t size = IconButtonSize;
    const bool side =
        area == TIconArea::iaSideTool || area == TIconArea::iaSideFilledShape || area == TIconArea::iaSideEdit;
    if (side || area == TIconArea::iaRight) {
        // Places from other layouts that would leave the column go back to the defaults.
        const std::int32_t maxLeft = side ? 80 : 16;
        // One coordinate out of bounds drops both. A side icon stored at 100,40 returns to the
        // table's Left and Top, not to 80,40, since half of a foreign position could land on
        // another icon.
        if (left < 0 || left > maxLeft || top < 0 || top > 680) {
            left = entry.Left;
            top = entry.Top;
        }
        // The right column is one icon wide, so left is always 8 there. A stored left above 16
        // still matters, because it has already thrown away the stored top.
        if (!side) left = 8;
        // The context must hold the places in use, as later arranging starts from these maps.
        context.IconLefts[i] = left;
        context.IconTops[i] = top;
        size = SideIconButtonSize;
    }
    button->setGeometry(left, top, size, size);
    std::string hint = IconButtonHint(id, context.DeveloperMode);
    if (hint.empty()) hint = DefaultIconHint(id);
    button->setToolTip(Q(hint));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Must come before RepaintGlyph(), which reads the id from the tag.
    SetComponentTag(button, static_cast<std::int32_t>(id));
    RepaintGlyph(button, context);
    button->OnClick = events.IconButtonClick;
    button->OnClickChangesState = events.IconButtonClickChangesState;
    button->OnMouseDown = events.IconButtonMouseDown;
    button->OnMouseMove = events.IconButtonMouseMove;
    button->OnMouseUp = events.IconButtonMouseUp;
    context.IconButtons[i] = button;
    return button;
}

// Makes the buttons of one area in table order. Only the side column's tools and filled shapes get
// their groups here; other areas receive theirs in ArrangeTopBarButtons() or
// BuildMainFormLayout().
void CreateIconButtons(QWidget* parent, TMainFormLayoutContext& context, const TMainFormLayoutEvents& events,
                       TIconArea area)
{
    for (const TDefaultIconEntry& entry : DefaultIconTable(area)) {
        TSpeedButton* button = CreateIconButton(parent, context, events, entry, area);
        if (area == TIconArea::iaSideTool) {
            // Selecting and cutting tools form group 21, the drawing tools group 20. Pressing a
            // button releases its own group only, so a choice in one group does not by itself lift
            // the button in the other.
            const bool selection = entry.Tool == TDrawTool::dtSelect || entry.Tool == TDrawTool::dtScalpel;
            button->SetGroupIndex(selection ? 21 : 20);
            // Without this SetDown(false) would refuse to lift a grouped button, and a new state
            // could not clear a tool when the next one belongs to the other group.
            button->SetAllowAllUp(true);
            // The filled shapes in the branch below are not entered in ToolButtons, so that map
            // leads to the plain tool buttons.
            context.ToolButtons[static_cast<std::size_t>(entry.Tool)] = button;
        } else if (area == TIconArea::iaSideFilledShape) {
            button->SetGroupIndex(20);
            button->SetAllowAllUp(true);
        }
    }
}

// Names, styles and hides a control, then returns it with its own type so the call can wrap a
// constructor. The name serves findChild(), and the hidden control still holds its value.
template <typename T>
T* Hidden(T* control, const char* name)
{
    control->setObjectName(name);
    ApplyRetroControlStyle(control);
    control->hide();
    return control;
}

TStateComboBox* NewCombo(QWidget* parent, const char* name, int left, int top, int width, const std::string& hint)
{
    auto* combo = Hidden(new TStateComboBox(parent), name);
    combo->setGeometry(left, top, width, combo->sizeHint().height());
    combo->setToolTip(Q(hint));
    return combo;
}

// The range is set before the value because QSlider clips a value to its range: with the default
// range of 0..99 a start value of 100 would end up as 99.
QSlider* NewTrack(QWidget* parent, const char* name, int left, int top, int width, int minimum, int maximum,
                  int frequency, int position, const std::string& hint)
{
    auto* track = Hidden(new QSlider(Qt::Horizontal, parent), name);
    track->setGeometry(left, top, width, 36);
    track->setRange(minimum, maximum);
    track->setTickInterval(frequency);
    track->setTickPosition(QSlider::TicksBelow);
    track->setValue(position);
    track->setToolTip(Q(hint));
    return track;
}

// Styling comes before adjustSize(), as the size has to be measured with whatever font the style
// leaves.
QLabel* NewLabel(QWidget* parent, const char* name, const std::string& caption, int left, int top)
{
    auto* label = new QLabel(Q(caption), parent);
    label->setObjectName(name);
    ApplyRetroControlStyle(label);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// An empty handler leaves the combo silent. The handler is captured by value, so it outlives the
// events structure it came from.
void OnChange(TStateComboBox* combo, const TMainFormLayoutEvents::TNotify& handler)
{
    if (handler) combo->OnChange = [handler](TStateComboBox*) { handler(); };
}

// Unlike the combo version, this one also fires when code calls setValue(), because valueChanged
// reports a change whatever its source. It has to be connected after the start value is set.
void OnChange(QSlider* track, const TMainFormLayoutEvents::TNotify& handler)
{
    if (handler) GuardedConnect(track, &QSlider::valueChanged, track, [handler](int) { handler(); });
}

// Makes the controls that hold the palette, size, zoom, graphics mode, layer, view and mask
// opacity. WidthEdit, HeightEdit and GraphicsModeCombo get no handler here.
void CreateTopStateControls(QWidget* top, TMainFormLayoutContext& c, const TMainFormLayoutEvents& events)
{
    // Off the window: only popups and buttons change them.
    constexpr int Off = -500;
    c.PaletteCombo = NewCombo(top, "PaletteCombo", Off, Off, 10,
                              AppText("ui.tmainform.palettecombo.hint", "Wybierz palete Atari z katalogu palettes"));
    c.WidthEdit = Hidden(NewTextField(QString::number(c.ImageWidth), top), "WidthEdit");
    c.WidthEdit->setGeometry(Off, Off, 52, c.WidthEdit->sizeHint().height());
    c.WidthEdit->setToolTip(Q(AppText("ui.tmainform.widthedit.hint", "Szerokosc nowego obrazu")));
    c.HeightEdit = Hidden(NewTextField(QString::number(c.ImageHeight), top), "HeightEdit");
    c.HeightEdit->setGeometry(Off, Off, 52, c.HeightEdit->sizeHint().height());
    c.HeightEdit->setToolTip(Q(AppText("ui.tmainform.heightedit.hint", "Wysokosc nowego obrazu")));

    c.ZoomCombo = NewCombo(top, "MainZoomCombo", Off, Off, 70,
                           AppText("ui.tmainform.mainzoomcombo.hint", "Skala widoku edytora"));
    c.ZoomCombo->addItems({"1x", "2x", "4x", "8x", "12x", "16x", "24x", "32x"});
    // Index 2 is the 4x entry of the list above; a new entry put in front of it would change the
    // zoom the editor starts with.
    c.ZoomCombo->setCurrentIndex(2);

    c.GraphicsModeCombo = NewCombo(top, "GraphicsModeCombo", Off, Off, 190,
                                   AppText("ui.tmainform.graphicsmodecombo.hint", "Tryb graficzny Atari"));
    // Modes that cannot be selected are skipped, so an entry's index may differ from its mode
    // number. If mode 1 were skipped, mode 2 would stand at index 1. The number is therefore kept
    // as item data, and readers must use that instead of the index.
    for (int m = 0; m < AtariGraphicsModeCount; ++m) {
        const auto mode = static_cast<TAtariGraphicsMode>(m);
        if (!IsSelectableGraphicsMode(mode)) continue;
        c.GraphicsModeCombo->addItem(Q(GetAtariGraphicsModeInfo(mode).DisplayName), m);
        if (mode == DefaultGraphicsMode()) c.GraphicsModeCombo->setCurrentIndex(c.GraphicsModeCombo->count() - 1);
    }

    c.EditModeCombo =
        NewCombo(top, "EditModeCombo", Off, Off, 92,
                 AppText("ui.tmainform.editmodecombo.hint", "Warstwa, na ktorej dziala aktualne narzedzie"));
    c.EditModeCombo->addItem(Q(AppText("ui.tmainform.editmodecombo.item_0", "Piksele")));
    c.EditModeCombo->addItem(Q(AppText("ui.tmainform.editmodecombo.item_1", "Maska")));
    c.EditModeCombo->setCurrentIndex(0);

    c.ViewModeCombo = NewCombo(top, "ViewModeCombo", Off, Off, 142,
                               AppText("ui.tmainform.viewmodecombo.hint", "Sposob wyswietlania obrazu i maski"));
    c.ViewModeCombo->addItem(Q(AppText("ui.tmainform.viewmodecombo.item_0", "Obraz")));
    c.ViewModeCombo->addItem(Q(AppText("ui.tmainform.viewmodecombo.item_1", "Obraz + maska")));
    c.ViewModeCombo->addItem(Q(AppText("ui.tmainform.viewmodecombo.item_2", "Maska")));
    c.ViewModeCombo->addItem(Q(AppText("ui.tmainform.viewmodecombo.item_3", "Podglad wyciecia")));
    c.ViewModeCombo->setCurrentIndex(1);

    // The track ends at 90, so a larger MaskOpacity in the context is shown as 90.
    c.MaskOpacityTrack = NewTrack(top, "MaskOpacityTrack", Off, Off, 156, 0, 90, 10, c.MaskOpacity,
                                  AppText("ui.tmainform.maskopacitytrack.hint", "Przezroczystosc nakladki maski"));

    // Connected once the first values stand: building announces nothing.
    OnChange(c.PaletteCombo, events.PaletteChange);
    OnChange(c.ZoomCombo, events.ZoomChange);
    OnChange(c.EditModeCombo, events.EditModeChange);
    OnChange(c.ViewModeCombo, events.ViewModeChange);
    OnChange(c.MaskOpacityTrack, events.MaskOpacityChange);
}

void CreateSideStateControls(QWidget* side, TMainFormLayoutContext& c, const TMainFormLayoutEvents& events)
{
    c.ToolCombo = NewCombo(side, "ToolCombo", 12, 438, 160, "");
    // The order must match TDrawTool, because enumerators are cast straight to combo indexes here
    // and in ApplyModeControlStateToButtons(). The loop below reads DrawToolCount entries from
    // this array and from the keys, so both need at least that many.
    const char* tools[] = {"Zaznacz",     "Raczka", "Punkt", "Linia",   "Prostokat", "Okrag",
                           "Wypelnienie", "Pedzel", "Spray", "Stempel", "Skalpel",   "Tekst"};
    const char* toolKeys[] = {
        "ui.tmainform.toolcombo.item_0", "ui.tmainform.toolcombo.item_1",  "ui.tmainform.toolcombo.item_2",
        "ui.tmainform.toolcombo.item_3", "ui.tmainform.toolcombo.item_4",  "ui.tmainform.toolcombo.item_5",
        "ui.tmainform.toolcombo.item_6", "ui.tmainform.toolcombo.item_7",  "ui.tmainform.toolcombo.item_8",
        "ui.tmainform.toolcombo.item_9", "ui.tmainform.toolcombo.item_10", "ui.tmainform.toolcombo.item_11"};
    for (int i = 0; i < DrawToolCount; ++i) c.ToolCombo->addItem(Q(AppText(toolKeys[i], tools[i])));
    c.ToolCombo->setCurrentIndex(static_cast<int>(TDrawTool::dtPoint));

    c.FillShapeCheck =
        Hidden(new QCheckBox(Q(AppText("ui.tmainform.fillshapecheck.caption", "Pelne")), side), "FillShapeCheck");
    c.FillShapeCheck->setGeometry(12, 612, 92, c.FillShapeCheck->sizeHint().height());
    c.FillShapeCheck->setToolTip(Q(AppText("ui.tmainform.fillshapecheck.hint", "Wypelniaj prostokat i okrag")));

    NewLabel(side, "BrushSizeLabel", AppText("ui.tmainform.brushsizelabel.caption", "Rozmiar"), 12, 636)->hide();
    c.BrushSizeTrack = NewTrack(side, "BrushSizeTrack", 4, 652, 106, 1, 16, 1, 3,
                                AppText("ui.tmainform.brushsizetrack.hint", "Rozmiar pedzla"));
    c.SprayRadiusTrack = NewTrack(side, "SprayRadiusTrack", 4, 686, 106, 1, 16, 1, 3,
                                  AppText("ui.tmainform.sprayradiustrack.hint", "Promien sprayu"));
    NewLabel(side, "SprayDensityLabel", AppText("ui.tmainform.spraydensitylabel.caption", "Gestosc"), 12, 720)->hide();
    c.SprayDensityTrack = NewTrack(side, "SprayDensityTrack", 4, 736, 106, 1, 100, 10, 25,
                                   AppText("ui.tmainform.spraydensitytrack.hint", "Gestosc punktow sprayu"));

    OnChange(c.ToolCombo, events.ToolChange);
    // toggled also reports a setChecked() made by code, so the handler runs for those changes too.
    if (const auto handler = events.FillShapeClick)
        GuardedConnect(c.FillShapeCheck, &QCheckBox::toggled, c.FillShapeCheck, [handler](bool) { handler(); });
    OnChange(c.BrushSizeTrack, events.BrushSizeChange);
    OnChange(c.SprayRadiusTrack, events.SprayRadiusChange);
    OnChange(c.SprayDensityTrack, events.SprayDensityChange);
}

// Makes sixteen colour slots, each tagged with its index so that one shared handler can tell them
// apart. They stand 26 pixels apart and are 22 wide: slot 0 starts at 72, slot 15 at 462 and ends
// at 484.
void CreatePaletteSlots(QWidget* panel, TMainFormLayoutContext& c, const TMainFormLayoutEvents& events)
{
    const QString hint =
        Q(AppText("ui.tmainform.paletteslot.hint", "Lewy klik: aktywny kolor | Prawy klik: wybierz kolor Atari"));
    for (int i = 0; i < 16; ++i) {
        auto* slot = new TRetroPaintBox(panel);
        slot->setObjectName(QStringLiteral("PaletteSlot%1").arg(i));
        slot->setGeometry(72 + 26 * i, 10, 22, 22);
        SetComponentTag(slot, i);
        slot->setToolTip(hint);
        slot->OnPaint = events.SlotPaint;
        slot->OnMouseDown = events.SlotMouseDown;
        // A click is a left release inside the slot. Qt keeps sending the mouse to the slot that
        // was pressed, so dragging off before letting go gives up the click.
        if (const auto click = events.SlotClick)
            slot->OnMouseUp = [click](TRetroPaintBox* sender, QMouseEvent* event) {
                if (event->button() == Qt::LeftButton && sender->rect().contains(event->position().toPoint()))
                    click(sender);
            };
        c.SlotPanels[static_cast<std::size_t>(i)] = slot;
    }
}

TRetroPaintBox* NewStrip(QWidget* parent, const char* name, const TRetroPaintBox::TNotifyEvent& paint)
{
    auto* strip = new TRetroPaintBox(parent);
    strip->setObjectName(name);
    strip->OnPaint = paint;
    strip->hide();
    return strip;
}

// Fills the space between the two icon columns: a host with a centre panel, the scrolling canvas
// in it, and the strips for rulers, character rows, timing and screen information. The strips are
// children of the centre panel rather than of the scrolled content, so they do not scroll with the
// picture.
void CreateWorkspace(QWidget* parent, QHBoxLayout* row, TMainFormLayoutContext& c, const TMainFormLayoutEvents& events)
{
    TWorkspaceHostParts parts;
    if (events.CreateWorkspaceHost) parts = events.CreateWorkspaceHost(parent);
    // Both widgets are needed below. If the callback is absent or either one is missing, plain
    // frames take their place and the rest of the function runs the same way.
    if (parts.Host == nullptr || parts.CenterPanel == nullptr) {
        auto* host = new QFrame(parent);
        host->setObjectName("WorkspaceHost");
        auto* center = new QFrame(host);
        center->setObjectName("WorkspaceCenterPanel");
        auto* hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        hostLayout->addWidget(center);
        parts = {host, center};
    }
    c.WorkspaceDockHost = parts.Host;
    c.WorkspaceCenterPanel = parts.CenterPanel;
    // The stretch of 1 gives the workspace whatever width the fixed columns leave.
    row->addWidget(parts.Host, 1);

    auto* centerLayout = new QVBoxLayout(parts.CenterPanel);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    c.ScrollBox = new TRetroScrollBox(parts.CenterPanel);
    c.ScrollBox->setObjectName("ScrollBox");
    c.ScrollBox->setFrameShape(QFrame::NoFrame);
    // The content keeps the size TScrollContent works out. If the area resized it, the canvas
    // could not be larger than the viewport and would not scroll.
    c.ScrollBox->setWidgetResizable(false);
    // The viewport takes its background from the scroll box under some styles.
    SetBackground(c.ScrollBox, ScrollBoxColor);
    SetBackground(c.ScrollBox->viewport(), ScrollBoxColor);
    centerLayout->addWidget(c.ScrollBox);
    // Made without a parent because setWidget() takes it over. The margin of 4 matches the canvas
    // position of 4,4, which leaves the same border on all four sides.
    auto* content = new TScrollContent(nullptr, 4);
    content->setObjectName("ScrollContent");
    SetBackground(content, ScrollBoxColor);
    c.ScrollBox->setWidget(content);

    c.PaintBox = new TRetroPaintBox(content);
    c.PaintBox->setObjectName("PaintBox");
    // At least one pixel each way, so a context without an image size still gives a canvas with a
    // real rectangle.
    c.PaintBox->setGeometry(4, 4, std::max(1, c.ImageWidth), std::max(1, c.ImageHeight));
    c.PaintBox->OnPaint = events.PaintWorkspace;
    c.PaintBox->OnMouseDown = events.CanvasMouseDown;
    c.PaintBox->OnMouseMove = events.CanvasMouseMove;
    c.PaintBox->OnMouseUp = events.CanvasMouseUp;
    c.PaintBox->OnDblClick = events.CanvasDblClick;
    // Without tracking, Qt sends move events only while a button is held, and CanvasMouseMove
    // would miss a hovering pointer.
    c.PaintBox->setMouseTracking(true);

    if (const auto changed = events.LayoutControlChanged) {
        // Not stored anywhere: the watch belongs to the scroll box. Resizing and scrolling call
        // the same function, since both change what part of the canvas is in view.
        new TResizeWatch(c.ScrollBox, changed);
        c.ScrollBox->OnScrollChange = [changed](TRetroScrollBox*) { changed(); };
    }

    // Placed by the viewport once it knows which strips show.
    QWidget* center = parts.CenterPanel;
    const int margin = c.CanvasMargin;
    // Before the first layout the viewport can be lower than its two margins: a height of 30 with
    // a margin of 20 gives -10, which is raised to 1.
    const int stripHeight = std::max(1, c.ScrollBox->viewport()->height() - 2 * margin);
    c.ScreenInfoPaintBox = NewStrip(center, "ScreenInfoPaintBox", events.PaintScreenInfo);
    c.ScreenInfoPaintBox->resize(std::max(1, center->width()), std::max(1, c.ScreenInfoHeight));
    c.CharacterRowsPaintBox = NewStrip(center, "CharacterRowsPaintBox", events.PaintCharacterRows);
    c.CharacterRowsPaintBox->setGeometry(margin + c.ScrollBox->x(), margin + c.ScrollBox->y(),
                                         std::max(1, c.CharacterHeaderWidth), stripHeight);
    c.CharacterRowsPaintBox->OnMouseDown = events.CharacterHeaderMouseDown;
    c.CharacterRowsPaintBox->OnMouseMove = events.CharacterHeaderMouseMove;
    c.CharacterRowsPaintBox->OnMouseUp = events.CharacterHeaderMouseUp;
    c.DliTimingPaintBox = NewStrip(center, "DliTimingPaintBox", events.PaintDliTiming);
    c.DliTimingPaintBox->resize(std::max(1, c.DliTimingWidth), stripHeight);
    c.GuideCornerPaintBox = NewStrip(center, "CanvasGuideCornerPaintBox", events.PaintGuideCorner);
    c.GuideCornerPaintBox->resize(std::max(1, c.GuideRulerSize), std::max(1, c.GuideRulerSize));
    c.HorizontalGuideRulerPaintBox = NewStrip(center, "HorizontalGuideRulerPaintBox", events.PaintHorizontalGuideRuler);
    c.HorizontalGuideRulerPaintBox->resize(std::max(1, center->width()), std::max(1, c.GuideRulerSize));
    c.HorizontalGuideRulerPaintBox->OnMouseDown = events.HorizontalGuideRulerMouseDown;
    c.HorizontalGuideRulerPaintBox->OnMouseMove = events.HorizontalGuideRulerMouseMove;
    c.HorizontalGuideRulerPaintBox->OnMouseUp = events.HorizontalGuideRulerMouseUp;
    c.VerticalGuideRulerPaintBox = NewStrip(center, "VerticalGuideRulerPaintBox", events.PaintVerticalGuideRuler);
    c.VerticalGuideRulerPaintBox->resize(std::max(1, c.GuideRulerSize), stripHeight);
    c.VerticalGuideRulerPaintBox->OnMouseDown = events.VerticalGuideRulerMouseDown;
    c.VerticalGuideRulerPaintBox->OnMouseMove = events.VerticalGuideRulerMouseMove;
    c.VerticalGuideRulerPaintBox->OnMouseUp = events.VerticalGuideRulerMouseUp;

    // A child of the information strip, so it moves with the strip and cannot show while the strip
    // is hidden, even after its own show().
    auto* back = new QPushButton(Q(AppText("ui.tmainform.worldmapbackbutton.caption", "< Mapa")), c.ScreenInfoPaintBox);
    back->setObjectName("WorldMapBackButton");
    back->setGeometry(4, 2, 72, 24);
    back->setToolTip(Q(AppText("ui.tmainform.worldmapbackbutton.hint", "Powrot do Mapy swiata")));
    back->setFocusPolicy(Qt::NoFocus);
    ApplyRetroControlStyle(back);
    back->hide();
    if (const auto click = events.WorldMapBackClick)
        GuardedConnect(back, &QPushButton::clicked, back, [click] { click(); });
    c.WorldMapBackButton = back;
}

// Lists the icon buttons directly on the panel, leaving out those in nested widgets. A null panel
// gives an empty list, so callers need no check of their own.
std::vector<TSpeedButton*> PanelButtons(QWidget* panel)
{
    std::vector<TSpeedButton*> buttons;
    if (panel == nullptr) return buttons;
    for (TSpeedButton* button : panel->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
        buttons.push_back(button);
    return buttons;
}

// Tag bits above the low byte are ignored, and the remainder keeps the index inside the map even
// for a tag that is no icon id.
TIconGroup GroupOf(const TSpeedButton* button, const TIconGroupMap& groups)
{
    return groups[static_cast<std::size_t>(button->Tag() & 0xFF) % IconButtonCount];
}

// Answers whether a text surely fits, from its length alone. False does not mean it is too long,
// only that it has to be measured; text beyond ASCII gets that answer at once, because only ASCII
// letters were used to find the widest one.
bool FitsAtWidest(const QFont& font, qsizetype length, bool ascii, int width)
{
    if (!ascii) return false;
    // The font's own maximum is a rounded table value (7 for letters 7.22 wide in a 9-point mono
    // face), so the widest letter is measured, once per font.
    static QFont measuredFont;
    static qreal widestLetter = -1;
    // The static pair remembers one font for all callers. Another font measures the 95 printable
    // ASCII characters again, so switching between two fonts on every call would lose the gain.
    if (widestLetter < 0 || !(measuredFont == font)) {
        const QFontMetricsF metrics(font);
        widestLetter = metrics.maxWidth();
        for (char16_t letter = 0x20; letter < 0x7f; ++letter)
            widestLetter = std::max(widestLetter, metrics.horizontalAdvance(QChar(letter)));
        measuredFont = font;
    }
    // Deliberately on the high side: 80 letters of at most 7.22 count as 80 * 7.32 + 1 = 586.6, so
    // they pass at a width of 587 and are left to real measuring at 586.
    return static_cast<qreal>(length) * (widestLetter + 0.1) + 1 <= width;
}

} // namespace orvik::main_form_layout_cpp

namespace orvik {

using namespace main_form_layout_cpp;

// Both the user's clicks and SetDown() end in toggled, so releasing the group there covers either
// way. Only a button going down releases others; the ones it lifts also send toggled, and the
// check on checked stops them from answering in turn. OnClick hangs on clicked, which setChecked()
// does not send.
TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    GuardedConnect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked) ReleaseGroup();
    });
    GuardedConnect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) OnClick(this);
    });
}

// Buttons with the same non-zero index under one parent release each other. Going back to 0 leaves
// the button checkable, but nextCheckState() then no longer changes it.
void TSpeedButton::SetGroupIndex(std::int32_t groupIndex)
{
    FGroupIndex = groupIndex;
    if (groupIndex != 0) setCheckable(true);
}

// Presses or lifts the button from code without running OnClick. A grouped button that may not be
// all up refuses to be lifted, which keeps one of its group down; such a button goes up when
// another is pressed. One without a group becomes checkable when first set down.
void TSpeedButton::SetDown(bool down)
{
    if (down == isChecked()) return;
    if (!down && FGroupIndex != 0 && !FAllowAllUp) return;
    if (down) setCheckable(true);
    setChecked(down);
}

// During a mouse click these are the modifiers of the release event itself, since the keys may
// have changed by the time a handler asks. For a click made in another way the current keyboard
// state is used.
Qt::KeyboardModifiers TSpeedButton::ClickModifiers() const
{
    return FInMouseClick ? FMouseModifiers : QGuiApplication::keyboardModifiers();
}

std::int32_t TSpeedButton::Tag() const
{
    return ComponentTag(this);
}

std::int32_t TSpeedButton::ParentClientWidth() const
{
    return parentWidget() != nullptr ? parentWidget()->width() : 0;
}

std::int32_t TSpeedButton::ParentClientHeight() const
{
    return parentWidget() != nullptr ? parentWidget()->height() : 0;
}

// Qt calls this within a click, before clicked is sent. OnClickChangesState may refuse the change,
// yet OnClick still runs afterwards. An ungrouped button does not change its state; a grouped one
// goes down, and comes up on a second click only if all may be up.
void TSpeedButton::nextCheckState()
try {
    if (OnClickChangesState && !OnClickChangesState(this)) return;
    if (FGroupIndex == 0) return;
    if (!isChecked())
        setChecked(true);
    else if (FAllowAllUp)
        setChecked(false);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Looks only at siblings, so equal group numbers on different panels do not affect each other. It
// uses setChecked() directly, because SetDown(false) would refuse for buttons that may not be all
// up.
void TSpeedButton::ReleaseGroup()
{
    if (FGroupIndex == 0 || parentWidget() == nullptr) return;
    for (TSpeedButton* other : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->FGroupIndex == FGroupIndex && other->isChecked()) other->setChecked(false);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
try {
    QToolButton::mousePressEvent(event);
    if (OnMouseDown) OnMouseDown(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
try {
    QToolButton::mouseMoveEvent(event);
    if (OnMouseMove) OnMouseMove(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// OnMouseUp runs before the base class, whose release handling sends clicked, so a handler sees
// the release ahead of the click it leads to. Either handler may delete the button, hence the
// guarded pointer is asked after each. FInMouseClick is set just for the base call, the span in
// which ClickModifiers() must return this event's modifiers.
void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
try {
    QPointer<TSpeedButton> alive(this);
    if (OnMouseUp) OnMouseUp(this, event);
    if (!alive) return;
    FInMouseClick = true;
    FMouseModifiers = event->modifiers();
    QToolButton::mouseReleaseEvent(event);
    if (alive) FInMouseClick = false;
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TPmgColorSpeedButton::TPmgColorSpeedButton(QWidget* parent) : TSpeedButton(parent), FIndicatorColor(ButtonFaceColor) {}

void TPmgColorSpeedButton::SetIndicatorColor(TColor color)
{
    if (color == FIndicatorColor) return;
    FIndicatorColor = color;
    update();
}

// The base class draws the whole button first; the swatch then covers its middle, caption
// included, so the caption is drawn again on top. The inset of 3 leaves the button's edge visible,
// and the shift by 1 follows the pressed look.
void TPmgColorSpeedButton::paintEvent(QPaintEvent* event)
try {
    TSpeedButton::paintEvent(event);
    QPainter painter(this);
    QRect swatch = rect().adjusted(3, 3, -3, -3);
    if (isDown() || isChecked()) swatch.translate(1, 1);
    painter.fillRect(swatch, ToQColor(FIndicatorColor));
    // Weighted brightness on a scale of 0..255 picks the text colour. Full yellow gives 225 and
    // black text, full blue gives 29 and white text.
    const int luminance =
        (299 * ColorRed(FIndicatorColor) + 587 * ColorGreen(FIndicatorColor) + 114 * ColorBlue(FIndicatorColor)) / 1000;
    painter.setPen(luminance < 140 ? Qt::white : Qt::black);
    painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine, text());
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// The panel colour is passed as a function, so it is worked out from the theme whenever it is
// asked for instead of being fixed at construction.
TSideIconPanel::TSideIconPanel(QWidget* parent) : QFrame(parent)
{
    // The buttons lie on the group frames' fill.
    SetIconPanelColorSource(this, [] {
        return ToQColor(IconGroupFrameColors(FromQColor(ThemedColor(QPalette::Button)),
                                             FromQColor(ThemedColor(QPalette::ButtonText)))
                            .Fill);
    });
}

// Changes the frames only. Moving the buttons into their groups is the work of StackIconGroups()
// and ApplyIconPositionsAndGroups(), which call this at their end.
void TSideIconPanel::SetIconGroups(const TIconGroupMap& groups)
{
    FIconGroups = groups;
    update();
}

// Works the frames out from where the buttons stand now, so they follow a moved or hidden button
// without stored rectangles. The last value says whether a button is shown, and isHidden() keeps
// it right before the window appears.
std::vector<TIconGroupFrame> TSideIconPanel::GroupFrames() const
{
    std::vector<TIconStackItem> items;
    for (TSpeedButton* button : findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
        items.push_back({static_cast<TIconButtonId>(button->Tag() & 0xFF), GroupOf(button, FIconGroups), button->y(),
                         button->height(), !button->isHidden()});
    return ComputeIconGroupFrames(items);
}

// Draws the frames and captions on the panel itself; Qt paints the child buttons afterwards, so
// they lie on top.
void TSideIconPanel::paintEvent(QPaintEvent* event)
try {
    QFrame::paintEvent(event);
    const std::vector<TIconGroupFrame> frames = GroupFrames();
    if (frames.empty()) return;
    const TIconGroupFrameColors colors =
        IconGroupFrameColors(FromQColor(ThemedColor(QPalette::Button)), FromQColor(ThemedColor(QPalette::ButtonText)));
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    for (const TIconGroupFrame& frame : frames) {
        const QRect bounds(frame.Bounds.Left, frame.Bounds.Top, frame.Bounds.Width(), frame.Bounds.Height());
        painter.fillRect(bounds, ToQColor(colors.Fill));
        painter.setPen(ToQColor(colors.Border));
        // A one-pixel pen draws the right and bottom lines just outside the rectangle's size, so
        // it is made one smaller to keep the border within the filled area.
        painter.drawRect(bounds.adjusted(0, 0, -1, -1));
        const std::string caption = frame.Group == TIconGroup::igDrawing ? AppText("toolbar.group.drawing", "Rysowanie")
                                    : frame.Group == TIconGroup::igBlock
                                        ? AppText("toolbar.group.block", "Blokowe")
                                        : AppText("toolbar.group.special", "Specjalne");
        painter.setPen(ToQColor(colors.Caption));
        const QFontMetrics metrics(bold);
        // drawText() takes the baseline, not the top. Adding the ascent puts the top of the
        // letters 4 pixels inside the frame: with a top of 50 and an ascent of 11 the baseline is
        // 65.
        painter.drawText(bounds.left() + 8, bounds.top() + 4 + metrics.ascent(), Q(caption));
    }
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to clear the bar before painting, which avoids flicker. In return paintEvent()
    // has to cover every pixel, or old content would stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Plain text goes in as one sprKept part and empty text as a line without parts, so both setters
// share the same comparison and repaint.
void TStatusBar::SetPanelText(const QString& text)
{
    SetPanelLine(text.isEmpty() ? TStatusLineParts{} : TStatusLineParts{{text.toStdString(), TStatusPartRank::sprKept}});
}

// Takes a new line and asks for a repaint only if something changed. Ranks are compared as well as
// text, because two lines that read the same can be shortened differently. The four-iterator form
// of std::equal also tells lines with a different number of parts apart.
void TStatusBar::SetPanelLine(const TStatusLineParts& line)
{
    const QString text = QString::fromStdString(JoinStatusLine(line));
    const bool sameRanks = std::equal(line.begin(), line.end(), FPanelLine.begin(), FPanelLine.end(),
                                      [](const TStatusLinePart& a, const TStatusLinePart& b) { return a.Rank == b.Rank; });
    if (text == FPanelText && sameRanks) return;
    FPanelText = text;
    FPanelLine = line;
    // The line may be shortened: the whole of it is a hover away.
    setToolTip(text);
    update();
}

// Finds the text to draw in a given width, trying the cheapest way first: the whole line if its
// length alone proves that it fits, then the line shortened by its parts' ranks, and last the
// shortened line cut with an ellipsis.
QString TStatusBar::ShownText(int width) const
{
    // A line that surely fits needs no measuring: it changes with every pointer move.
    if (FitsUnmeasured(FPanelText, width)) return FPanelText;
    // Stored widths hold for one font only. They are dropped here, before FitStatusLine() starts
    // asking for pieces.
    if (!(FMeasuredFont == font())) {
        FPieceWidths.clear();
        FMeasuredFont = font();
    }
    const TFittedStatusLine fitted =
        FitStatusLine(FPanelLine, width, [this](std::string_view text) { return PieceWidth(text); });
    const QString shown = QString::fromStdString(fitted.Text);
    if (fitted.Width <= width) return shown;
    // Kept parts alone too long for the bar: its end gives way.
    return QFontMetrics(font()).elidedText(shown, Qt::ElideRight, width);
}

// Returns a piece's width from the store or measures and stores it. It does not check the font
// itself, so it relies on ShownText() having cleared widths from an earlier one.
double TStatusBar::PieceWidth(std::string_view text) const
{
    if (const auto known = FPieceWidths.find(text); known != FPieceWidths.end()) return known->second;
    // Every pointer position leaves one: a long stroke must not grow the store without end.
    if (FPieceWidths.size() >= 1024) FPieceWidths.clear();
    const double width =
        QFontMetricsF(font()).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    FPieceWidths.emplace(text, width);
    return width;
}

bool TStatusBar::FitsUnmeasured(const QString& text, int width) const
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    return FitsAtWidest(font(), text.size(), ascii, width);
}

void TStatusBar::paintEvent(QPaintEvent*)
try {
    QPainter painter(this);
    // For a bar 1200 wide the panel is 1200 too and nothing lies beyond it. Only a bar wider than
    // 20000 leaves a rest, which is filled below; without a panel painter the whole bar is filled.
    const QRect panel(0, 0, std::min(width(), 20000), height());
    // The panel's painter covers all of the panel (the text changes with every pointer move): the
    // bar fills only what lies beyond it.
    const QRect beyond = OnDrawPanel ? rect().adjusted(panel.width(), 0, 0, 0) : rect();
    if (!beyond.isEmpty()) painter.fillRect(beyond, ToQColor(StatusBarColor));
    if (OnDrawPanel) OnDrawPanel(this, painter, panel);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TStatusBar::mousePressEvent(QMouseEvent* event)
try {
    QWidget::mousePressEvent(event);
    if (OnMouseDown) OnMouseDown(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// activated comes only from the user, but also when the same entry is picked again, so the index
// is compared with the one noted before the action. A value of -1 means that none was noted, and
// then any chosen index counts as a change. setCurrentIndex() from code stays silent.
TStateComboBox::TStateComboBox(QWidget* parent) : QComboBox(parent)
{
    GuardedConnect(this, &QComboBox::activated, this, [this](int index) {
        const int before = FIndexBeforeUser;
        FIndexBeforeUser = -1;
        if (index != before && OnChange) OnChange(this);
    });
}

// The index is noted before the list opens. The choice arrives later, after this call has
// returned; a list closed without a choice leaves the note behind, and the next action overwrites
// it.
void TStateComboBox::showPopup()
try {
    FIndexBeforeUser = currentIndex();
    QComboBox::showPopup();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// The base class may change the index and send activated inside this call, so the old index must
// be noted first. wheelEvent() follows the same order.
void TStateComboBox::keyPressEvent(QKeyEvent* event)
try {
    FIndexBeforeUser = currentIndex();
    QComboBox::keyPressEvent(event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TStateComboBox::wheelEvent(QWheelEvent* event)
try {
    FIndexBeforeUser = currentIndex();
    QComboBox::wheelEvent(event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Builds the window's parts in an order later steps depend on: icons exist before they are
// arranged, and the middle row gets the side column, workspace and right column from left to
// right, because a box layout places widgets in the order they are added. Context values such as
// positions and sizes must be filled in beforehand; the pointers are filled in here.
void BuildMainFormLayout(QWidget* form, TMainFormLayoutContext& c, const TMainFormLayoutEvents& events)
{
    // Checked before anything is made, so a null form leaves the context untouched.
    if (form == nullptr)
        throw EArgumentNilException(AppMessageText("Brak okna, na ktorym ma powstac uklad okna glownego."));
    QPalette formPalette = form->palette();
    formPalette.setColor(QPalette::Window, ToQColor(FormColor));
    form->setPalette(formPalette);
    form->setAutoFillBackground(true);
    form->setFont(QFont(Q(AppFontName()), 9));
    QWidget* client = form;
    // QMainWindow has a layout of its own and takes its content as a central widget. Any other
    // widget carries the rows directly.
    if (auto* window = qobject_cast<QMainWindow*>(form)) {
        client = new QWidget(window);
        client->setObjectName("MainClient");
        window->setCentralWidget(client);
    }
    auto* rows = new QVBoxLayout(client);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // 1. Top bar.
    c.TopPanel = NewPanel(client, "TopPanel");
    // The popups of a bar's buttons open away from the window's edge the bar stands on.
    SetControlAlign(*c.TopPanel, TAlign::alTop);
    c.TopPanel->setFixedHeight(56);
    // No layout has run yet, so the width is set by hand: ArrangeTopBarButtons() reads it a few
    // lines further down to place the icons.
    c.TopPanel->resize(std::max(client->width(), form->width()), 56);
    CreateIconButtons(c.TopPanel, c, events, TIconArea::iaTopFile);
    CreateTopStateControls(c.TopPanel, c, events);
    CreateIconButtons(c.TopPanel, c, events, TIconArea::iaTopView);
    // Needs the buttons of both top areas, so it follows the second CreateIconButtons() call.
    ArrangeTopBarButtons(c, events.RefreshIconButton);
    // Its icons keep their places: a window narrower than they reach scrolls to them.
    rows->addWidget(new TIconColumnScroll(client, c.TopPanel, nullptr, 56, 12, Qt::Horizontal));

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    rows->addLayout(middle, 1);

    // 2. Side column.
    c.SidePanel = NewPanel(client, "SidePanel");
    SetControlAlign(*c.SidePanel, TAlign::alLeft);
    auto* sideLayout = new QVBoxLayout(c.SidePanel);
    sideLayout->setContentsMargins(8, 0, 8, 0);
    c.SideIconPanel = new TSideIconPanel(c.SidePanel);
    c.SideIconPanel->setObjectName("SideIconPanel");
    ApplyRetroPanelStyle(c.SideIconPanel);
    c.SideIconPanel->SetDeveloperMode(c.DeveloperMode);
    c.SideIconPanel->SetIconGroups(c.IconGroups);
    middle->addWidget(c.SidePanel);
    CreateIconButtons(c.SideIconPanel, c, events, TIconArea::iaSideTool);
    CreateIconButtons(c.SideIconPanel, c, events, TIconArea::iaSideFilledShape);
    CreateIconButtons(c.SideIconPanel, c, events, TIconArea::iaSideEdit);
    // The point tool starts pressed to agree with ToolCombo, which also starts at dtPoint. The
    // entry is null when the icon table has no such button.
    if (TSpeedButton* point = c.ToolButtons[static_cast<std::size_t>(TDrawTool::dtPoint)]) {
        point->SetDown(true);
        // Its glyph is seen on the pressed face now.
        RepaintGlyph(point, c);
    }
    CreateSideStateControls(c.SideIconPanel, c, events);
    // The group frames end 8 pixels below their last buttons.
    sideLayout->addWidget(new TIconColumnScroll(c.SidePanel, c.SideIconPanel, c.SidePanel, 132, 12));

    // 6. Workspace, between the side column and the right column.
    CreateWorkspace(client, middle, c, events);

    // 3. Right column.
    c.RightIconPanel = NewPanel(client, "RightIconPanel");
    SetControlAlign(*c.RightIconPanel, TAlign::alRight);
    CreateIconButtons(c.RightIconPanel, c, events, TIconArea::iaRight);
    middle->addWidget(new TIconColumnScroll(client, c.RightIconPanel, nullptr, 52, 8));
    if (TSpeedButton* preview = c.Button(ibCharacterPreview)) {
        // A group number of its own, with all up allowed, makes a lone on/off button: each click
        // changes its state, and no neighbour is released.
        preview->SetGroupIndex(96);
        preview->SetAllowAllUp(true);
    }
    // Sharing group 99 makes these views exclusive on their panel: pressing one releases the
    // others.
    for (TIconButtonId id : {ibTileEditor, ibScreenGraphicsView, ibScreenLayoutView, ibMapEditor})
        if (TSpeedButton* button = c.Button(id)) button->SetGroupIndex(99);

    // 4. Bottom bar with the colours; then the side column's groups.
    c.BottomPanel = NewPanel(client, "BottomPanel");
    SetControlAlign(*c.BottomPanel, TAlign::alBottom);
    // The sum of the two rows inside: 42 for the colours and 24 for the status bar. Changing one
    // means changing this too.
    c.BottomPanel->setFixedHeight(66);
    rows->addWidget(c.BottomPanel);
    auto* bottomLayout = new QVBoxLayout(c.BottomPanel);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    c.PalettePanel = NewPanel(c.BottomPanel, "PalettePanel");
    c.PalettePanel->setFixedHeight(42);
    bottomLayout->addWidget(c.PalettePanel);
    bottomLayout->addStretch(1);
    c.PaletteLabel =
        NewLabel(c.PalettePanel, "PaletteLabel", AppText("ui.tmainform.palettelabel.caption", "Kolory"), 12, 14);
    // NewLabel() measured the caption in the normal weight. After the switch to bold the size is
    // taken again, or the end of the text could be cut off.
    QFont bold = c.PaletteLabel->font();
    bold.setBold(true);
    c.PaletteLabel->setFont(bold);
    c.PaletteLabel->adjustSize();
    CreatePaletteSlots(c.PalettePanel, c, events);
    // Runs after all three side areas have their buttons, as it stacks whatever is on the panel.
    // It writes the resulting places to the context and marks them as custom.
    StackIconGroups(c.SideIconPanel, c.IconLefts, c.IconTops, c.IconGroups, c.IconCustomPositions);

    // 5. The thumbnail button toggles the thumbnail window.
    if (TSpeedButton* thumbnail = c.Button(ibThumbnail)) {
        thumbnail->SetAllowAllUp(true);
        thumbnail->SetGroupIndex(90);
    }

    // 7. Status bar.
    c.StatusBar = new TStatusBar(c.BottomPanel);
    c.StatusBar->setObjectName("StatusBar");
    c.StatusBar->setFixedHeight(24);
    c.StatusBar->setFont(QFont(QStringLiteral("Consolas"), 9));
    SetTextColor(c.StatusBar, LightText);
    c.StatusBar->OnDrawPanel = events.DrawStatusPanel;
    bottomLayout->addWidget(c.StatusBar);
}

// Places the top bar's icons and gives its toggles their groups and first states. The live
// positions are collected, ArrangeTopBarPositions() works on the context's maps, and the buttons
// are moved to what those maps then hold. Without a refresh handler the glyphs are drawn directly.
void ArrangeTopBarButtons(TMainFormLayoutContext& c, const TSpeedButton::TButtonEvent& refresh)
{
    const auto repaint = [&](TSpeedButton* button) {
        if (refresh)
            refresh(button);
        else
            RepaintGlyph(button, c);
    };
    std::array<bool, IconButtonCount> exists{};
    for (TIconArea area : {TIconArea::iaTopFile, TIconArea::iaTopView})
        for (const TDefaultIconEntry& entry : DefaultIconTable(area))
            if (TSpeedButton* button = c.Button(entry.Id)) {
                exists[At(entry.Id)] = true;
                // Read back from the button, so arranging starts from where it stands and not from
                // an older value in the map.
                c.IconLefts[At(entry.Id)] = button->x();
                c.IconTops[At(entry.Id)] = button->y();
            }
    const int width = c.TopPanel != nullptr ? c.TopPanel->width() : 0;
    ArrangeTopBarPositions({c.IconLefts, c.IconTops, c.IconCustomPositions, exists}, width, IconButtonSize);
    // Only ids found above are moved, so the pointer is not null here, and icons of other areas
    // keep their places.
    for (std::size_t i = 0; i < exists.size(); ++i)
        if (exists[i]) c.IconButtons[i]->move(c.IconLefts[i], c.IconTops[i]);
    // Shown and raised above its siblings, so an overlapping neighbour cannot cover it.
    if (TSpeedButton* grid = c.Button(ibPixelGrid)) {
        grid->show();
        grid->raise();
    }

    // One on/off button: its icon, a group number no other entry uses, and the state it starts in.
    struct TToggle {
        TIconButtonId Id;
        std::int32_t Group;
        bool Down;
    };
    // The thumbnail keeps group 90; the guides have their own, or one would release the other.
    const TToggle toggles[] = {
        {ibPixelGrid, 92, c.PixelGridVisible},
        {ibTileGrid, 91, c.TileGridVisible},
        {ibCanvasGuides, 89, c.CanvasGuidesVisible},
        {ibOverscan, 98, false},
        {ibEditMode, 93, false},
        {ibViewMode, 94, true},
        {ibMaskOverlay, 95, true},
        {ibFullScreen, 97, false},
    };
    for (const TToggle& toggle : toggles)
        if (TSpeedButton* button = c.Button(toggle.Id)) {
            // Must come before SetDown(), which refuses to lift a grouped button that may not be
            // all up. Then a false in the table also clears a button that was down before.
            button->SetAllowAllUp(true);
            button->SetGroupIndex(toggle.Group);
            button->SetDown(toggle.Down);
            repaint(button);
        }
    // These two are not toggles; they are only redrawn at their new places.
    for (TIconButtonId id : {ibZoom, ibGraphicsMode})
        if (TSpeedButton* button = c.Button(id)) repaint(button);
}

// Enables or disables a button and lifts it first when it is disabled while down, so a greyed
// button does not keep looking chosen. Enabling it again does not press it, and OnClick does not
// run for the lift.
void EnableIconButton(TSpeedButton& button, bool enabled)
{
    if (!enabled && button.Down()) {
        // Even one that may not be all up.
        const bool allowAllUp = button.AllowAllUp();
        button.SetAllowAllUp(true);
        button.SetDown(false);
        button.SetAllowAllUp(allowAllUp);
    }
    button.setEnabled(enabled);
}

// Carries a mode's control state over to the buttons and returns true when one of them was shown
// or hidden. Missing buttons are skipped. All states are set first and the glyphs refreshed last,
// so each refresh sees the final look.
bool ApplyModeControlStateToButtons(const TModeControlState& state, QComboBox* toolCombo, const TIconButtonMap& buttons,
                                    TIconButtonEnabledMap& logicalEnabled, const TSpeedButton::TButtonEvent& refresh)
{
    bool visibilityChanged = false;
    const auto button = [&](TIconButtonId id) { return buttons[At(id)]; };
    const auto touch = [&](TSpeedButton* b) {
        if (b != nullptr && refresh) refresh(b);
    };
    const auto enable = [](TSpeedButton* b, bool enabled) {
        if (b != nullptr) EnableIconButton(*b, enabled);
    };
    const auto show = [&](TSpeedButton* b, bool visible) {
        if (b == nullptr) return;
        // Equal values mean a flip: hidden and now wanted, or shown and now unwanted. isHidden()
        // ignores whether the window itself is visible, so a call before the window opens reports
        // real changes only.
        if (b->isHidden() == visible) visibilityChanged = true;
        b->setVisible(visible);
    };

    for (TIconButtonId id : {ibCharacterPreview, ibCharacterAttribute, ibTileEditor, ibScreenLayoutView})
        enable(button(id), state.CharacterControlsEnabled);
    for (TIconButtonId id : {ibPmgSettings, ibDliColors}) enable(button(id), state.ScreenEffectsEnabled);
    for (TIconButtonId id : {ibScreenList, ibScreenGraphicsView, ibMapEditor}) enable(button(id), true);
    for (TIconButtonId id :
         {ibMirrorH, ibMirrorV, ibRollLeft, ibRollRight, ibRollUp, ibRollDown, ibRotateLeft, ibRotateRight})
        enable(button(id), state.BlockTransformsEnabled);
    const std::pair<TIconButtonId, bool> special[] = {{ibAutoMask, state.AutoMaskVisible},
                                                      {ibRemapColors, state.RemapColorsVisible},
                                                      {ibGtiaRegisters, state.GtiaRegistersVisible}};
    // One flag drives both calls. A button that goes away is disabled too, and EnableIconButton()
    // lifts it if it was down.
    for (const auto& [id, visible] : special) {
        show(button(id), visible);
        enable(button(id), visible);
    }
    show(button(ibCharacterAttribute), state.CharacterAttributeVisible);
    // Replaces what the character loop above set for this button: it now has to be visible in the
    // mode as well as enabled.
    enable(button(ibCharacterAttribute), state.CharacterAttributeVisible && state.CharacterControlsEnabled);

    // A TStateComboBox sends OnChange only for the user's choice, so setting the index here does
    // not come back as another tool change.
    if (toolCombo != nullptr && toolCombo->currentIndex() != static_cast<int>(state.SelectedTool))
        toolCombo->setCurrentIndex(static_cast<int>(state.SelectedTool));

    for (int i = 0; i < DrawToolCount; ++i) {
        const auto tool = static_cast<TDrawTool>(i);
        const TToolControlState& control = state.Tool(tool);
        const TIconButtonId id = ToolIconButton(tool);
        TSpeedButton* b = button(id);
        // Noted before the null check, so the map is right even for a tool without a button.
        logicalEnabled[At(id)] = control.Enabled;
        if (b == nullptr) continue;
        show(b, control.Visible);
        // Enabling comes before SetDown(), since disabling may lift the button. The state's Down
        // value therefore has the last word.
        enable(b, control.Enabled);
        b->SetDown(control.Down);
    }
    const std::pair<TIconButtonId, TDrawTool> filled[] = {{ibToolFilledRectangle, TDrawTool::dtRectangle},
                                                          {ibToolFilledEllipse, TDrawTool::dtEllipse}};
    // A filled shape borrows visibility and enabling from its tool, but is down only if that tool
    // is selected with FillShape on. It shares group 20 with the outline buttons, so setting it
    // down here releases an outline button pressed by the loop above; the order of the two loops
    // matters.
    for (const auto& [id, tool] : filled) {
        TSpeedButton* b = button(id);
        const TToolControlState& control = state.Tool(tool);
        logicalEnabled[At(id)] = control.Enabled;
        if (b == nullptr) continue;
        show(b, control.Visible);
        enable(b, control.Enabled);
        b->SetDown(state.SelectedTool == tool && state.FillShape);
    }

    for (TIconButtonId id : {ibCharacterPreview,
                             ibCharacterAttribute,
                             ibTileEditor,
                             ibScreenLayoutView,
                             ibPmgSettings,
                             ibDliColors,
                             ibScreenList,
                             ibScreenGraphicsView,
                             ibMapEditor,
                             ibMirrorH,
                             ibMirrorV,
                             ibRollLeft,
                             ibRollRight,
                             ibRollUp,
                             ibRollDown,
                             ibRotateLeft,
                             ibRotateRight,
                             ibAutoMask,
                             ibRemapColors,
                             ibGtiaRegisters,
                             ibToolFilledRectangle,
                             ibToolFilledEllipse})
        touch(button(id));
    for (int i = 0; i < DrawToolCount; ++i) touch(button(ToolIconButton(static_cast<TDrawTool>(i))));
    return visibilityChanged;
}

// Makes the label, eight edit buttons and the solo button, and returns pointers to them; the
// parent owns them. Sizes are set but no places, so the caller has to position them. A null parent
// gives back the empty structure.
TPmgQuickControls CreatePmgQuickControls(QWidget* owner, QWidget* parent, const TSpeedButton::TButtonEvent& soloClick,
                                         const TSpeedButton::TButtonEvent& colorClick)
{
    (void)owner;
    TPmgQuickControls controls;
    if (parent == nullptr) return controls;
    controls.Label = new QLabel(Q(AppText("ui.tmainform.pmgquicklabel.caption", "P/M")), parent);
    controls.Label->setObjectName("PmgQuickLabel");
    QFont bold = controls.Label->font();
    bold.setBold(true);
    controls.Label->setFont(bold);
    ApplyRetroControlStyle(controls.Label);
    controls.Label->adjustSize();
    for (int i = 0; i < 8; ++i) {
        // The first four are P0 to P3, the next four M0 to M3. For i = 5 the name is M1, the tag
        // 5, the key part pmgquickm1button and the hint ends in Alt+6.
        const std::string name = (i < 4 ? "P" : "M") + std::to_string(i % 4);
        auto* button = new TPmgColorSpeedButton(parent);
        button->setObjectName(Q("PmgQuick" + name + "Button"));
        const std::string key =
            "ui.tmainform.pmgquick" + std::string(i < 4 ? "p" : "m") + std::to_string(i % 4) + "button";
        const std::string caption = AppText(key + ".caption", name);
        button->setText(Q(caption));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->resize(24, 22);
        button->setAutoRaise(true);
        // One group for all eight with all up allowed: at most one is down, and clicking it again
        // lifts it.
        button->SetGroupIndex(210);
        button->SetAllowAllUp(true);
        SetComponentTag(button, i);
        button->setToolTip(Q(AppTextFmt(key + ".hint", "Szybkie wlacz/wylacz edycje na plotnie dla %s", {name}) +
                             " (Alt+" + std::to_string(i + 1) + ")"));
        SetTextColor(button, LightText);
        button->OnClick = colorClick;
        controls.EditButtons[static_cast<std::size_t>(i)] = button;
    }
    // Left out of group 210, so pressing it does not release the edit button that is down.
    auto* solo = new TSpeedButton(parent);
    solo->setObjectName("PmgQuickSoloButton");
    solo->setText(Q(AppText("ui.tmainform.pmgquicksolobutton.caption", "Solo")));
    solo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    solo->resize(42, 22);
    solo->setAutoRaise(true);
    solo->SetAllowAllUp(true);
    solo->setToolTip(
        Q(AppText("ui.tmainform.pmgquicksolobutton.hint", "Pokaz tylko aktywny obiekt PMG w podgladzie") + " (Alt+0)"));
    SetTextColor(solo, LightText);
    solo->OnClick = soloClick;
    controls.SoloButton = solo;
    return controls;
}

// The side panel stores the groups and redraws its frames. Another kind of panel keeps no groups
// and is only repainted, and a null panel is ignored.
void SetPanelIconGroups(QWidget* panel, const TIconGroupMap& groups)
{
    if (auto* side = qobject_cast<TSideIconPanel*>(panel))
        side->SetIconGroups(groups);
    else if (panel != nullptr)
        panel->update();
}

// Moves the grouped buttons to the given places and then stacks them by group. The maps are read
// only, so the stacked tops end up in the buttons and not in the caller's maps, unlike in
// StackIconGroups(). Buttons in igNone stay where they are.
void ApplyIconPositionsAndGroups(QWidget* panel, const TIconPositionMap& lefts, const TIconPositionMap& tops,
                                 const TIconGroupMap& groups)
{
    std::vector<TSpeedButton*> grouped;
    std::vector<TIconStackItem> items;
    for (TSpeedButton* button : PanelButtons(panel)) {
        const TIconGroup group = GroupOf(button, groups);
        if (group == TIconGroup::igNone) continue;
        const auto id = static_cast<TIconButtonId>(button->Tag() & 0xFF);
        button->move(lefts[At(id)], tops[At(id)]);
        grouped.push_back(button);
        items.push_back({id, group, button->y(), button->height(), !button->isHidden()});
    }
    StackIconGroupTops(items, true);
    // The two lists share their indexes, so stacking must change the items in place and keep their
    // order. Only the top changes; x stays as given in lefts.
    for (std::size_t i = 0; i < grouped.size(); ++i) grouped[i]->move(grouped[i]->x(), items[i].Top);
    SetPanelIconGroups(panel, groups);
}

// Stacks the grouped buttons from where they stand now and writes the outcome back to the maps.
void StackIconGroups(QWidget* panel, TIconPositionMap& lefts, TIconPositionMap& tops, const TIconGroupMap& groups,
                     TIconCustomPositionMap& customPositions)
{
    std::vector<TSpeedButton*> grouped;
    std::vector<TIconStackItem> items;
    for (TSpeedButton* button : PanelButtons(panel)) {
        const TIconGroup group = GroupOf(button, groups);
        if (group == TIconGroup::igNone) continue;
        grouped.push_back(button);
        items.push_back({static_cast<TIconButtonId>(button->Tag() & 0xFF), group, button->y(), button->height(),
                         !button->isHidden()});
    }
    StackIconGroupTops(items, false);
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        TSpeedButton* button = grouped[i];
        button->move(button->x(), items[i].Top);
        lefts[At(items[i].Id)] = button->x();
        tops[At(items[i].Id)] = button->y();
        // Marked as custom so that CreateIconButton(), given the same context, keeps this place
        // instead of writing the table's default over it.
        customPositions[At(items[i].Id)] = true;
    }
    SetPanelIconGroups(panel, groups);
}

} // namespace orvik
