/*
 * Checks the styling helpers for controls, lists, captions and paint boxes by what they leave
 * behind: palettes, geometry, child objects, signals and the pixels of widgets grabbed into
 * images. The active style and the text catalogue are application-wide state, so the fixture sets
 * both up around a test, and a test switches style itself where it needs the retro look. The order
 * within a test matters: the style and language are set before a list is set up, a control is
 * sized before its pixels or text field are measured, and listeners are connected only after the
 * preparation they should not hear.
 */
#include "shell/ui/RetroControls.h"

#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/RetroLook.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ReportedErrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvik::retro_controls_tests {
namespace {

const std::string Gem(RetroStyleName);
const std::string System(SystemStyleName);

// qRgb fills the alpha byte with 0xFF, so the mask leaves 24 bits that can be compared with a
// masked pixel: components 0x30, 0x30, 0x30 give 0x303030.
QRgb Rgb(TColor c) { return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)) & 0xFFFFFFu; }
// Paints the widget afresh on every call, shown or not, so the result follows the current style
// and enabled state. Tests that read many pixels of one state take a single image instead. The
// coordinates are image pixels, which match widget coordinates at a device pixel ratio of 1.
QRgb PixelAt(QWidget& widget, int x, int y) { return widget.grab().toImage().pixel(x, y) & 0xFFFFFFu; }
QRgb Rgb24(QRgb c) { return c & 0xFFFFFFu; }

// Counts by object name among direct children only, so a painter on a widget nested inside a combo
// box, for example, would not be added to the combo's own.
int PainterCount(const QWidget& widget)
{
    return static_cast<int>(widget.findChildren<QObject*>("__RetroControlPainter", Qt::FindDirectChildrenOnly).size());
}

// Every test starts and ends in the system style, with a catalogue of its own.
class RetroControls : public ::testing::Test {
protected:
    RetroControls()
    {
        // The override path lies in this test's own folder, so tests share no override file. The
        // catalogue is created before the first style switch and, in the destructor, outlives the
        // last one.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        SetActiveAppStyle(System);
    }
    ~RetroControls() override
    {
        SetActiveAppStyle(System);
        // The localizer is released while the texts still exist, then the texts themselves.
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    // As a member, the folder is built before the constructor's body runs and removed after the
    // destructor's body, so it exists for as long as the catalogue does.
    test::TTestFolder FFolder;
};

TEST_F(RetroControls, StylesByNameAndTheirColours)
{
    // Taken before any switch to the retro style, while the fixture's system style is in force;
    // the last check compares against it.
    const QColor systemWindow = ThemedColor(QPalette::Window);
    // Asked is the name passed in and Active the name expected back. Letter case does not matter,
    // and an empty or unknown name selects the system style instead of keeping the current one.
    struct Case { const char* Asked; std::string Active; bool Retro; };
    const Case cases[] = {
        {"Atari ST GEM", Gem, true}, {"atari st gem", Gem, true}, {"", System, false},
        {"Windows XP", System, false}, {"system", System, false},
    };
    for (const Case& c : cases) {
        // Without this, a call that did nothing could pass: asking for "Windows XP" while the
        // system style is already active would look like a correct fallback.
        SetActiveAppStyle(Gem == c.Active ? System : Gem); // start from the other style
        EXPECT_EQ(SetActiveAppStyle(c.Asked), c.Active) << c.Asked;
        EXPECT_EQ(ActiveAppStyleName(), c.Active);
        EXPECT_EQ(IsRetroStyleActive(), c.Retro) << c.Asked;
    }
    SetActiveAppStyle(Gem);
    EXPECT_EQ(ThemedColor(QPalette::Window), QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(ListBackgroundColor(), ThemedColor(QPalette::Base));
    SetActiveAppStyle(System);
    EXPECT_EQ(ThemedColor(QPalette::Window), systemWindow) << "the platform's colours come back";
}

TEST_F(RetroControls, ControlColoursInEveryStyleAndPaintersOnButtonsAndCombos)
{
    using TRoles = std::vector<QPalette::ColorRole>;
    // Face roles must come out as 0x202020 and Text roles as 0xF0F0F0. A case with both lists
    // empty expects the palette to be left alone. Make returns a new widget without a parent,
    // which the loop takes over and deletes.
    struct Case {
        const char* Name;
        std::function<QWidget*()> Make;
        TRoles Face;
        TRoles Text;
        bool Painter;
        bool Box = false; // a check box's white box with a black mark
    };
    const Case cases[] = {
        {"edit", [] { return new QLineEdit; }, {QPalette::Base}, {QPalette::Text}, false},
        {"combo", [] { return new QComboBox; }, {QPalette::Base, QPalette::Button}, {QPalette::Text, QPalette::ButtonText}, true},
        // Its arrows take the text colour, so its buttons need the dark face as well.
        {"spin box", [] { return new QSpinBox; }, {QPalette::Base, QPalette::Button}, {QPalette::Text, QPalette::WindowText}, false},
        {"check", [] { return new QCheckBox("x"); }, {}, {QPalette::WindowText}, false, true},
        {"button", [] { return new QPushButton("x"); }, {}, {QPalette::ButtonText}, true},
        {"button subclass", [] { return new QCommandLinkButton("x"); }, {}, {QPalette::ButtonText}, true},
        {"label", [] { return new QLabel("x"); }, {}, {QPalette::WindowText}, false},
        {"memo", [] { return new QPlainTextEdit; }, {}, {}, false},
        {"list box", [] { return new QListWidget; }, {}, {}, false},
        {"radio", [] { return new QRadioButton("x"); }, {}, {QPalette::WindowText}, false, true},
        // A flat tool button writes on the dark panel it stands on.
        {"flat tool button",
         [] {
             auto* button = new QToolButton;
             // Auto-raise is the only difference from the plain tool button in the last case: with
             // it the text colour is set, without it the palette stays untouched.
             button->setAutoRaise(true);
             return button;
         },
         {}, {QPalette::ButtonText}, false},
        {"tool button", [] { return new QToolButton; }, {}, {}, false},
    };
    for (const std::string& style : {System, Gem}) {
        SetActiveAppStyle(style);
        for (const Case& c : cases) {
            std::unique_ptr<QWidget> control(c.Make());
            ApplyRetroControlStyle(control.get());
            // Applied twice on purpose: a second call must find the painter already there, so the
            // count below stays at 1 and does not reach 2.
            ApplyRetroControlStyle(control.get());
            const QPalette& palette = control->palette();
            for (QPalette::ColorRole role : c.Face) EXPECT_EQ(palette.color(role), QColor(0x20, 0x20, 0x20)) << c.Name;
            for (QPalette::ColorRole role : c.Text) EXPECT_EQ(palette.color(role), QColor(0xF0, 0xF0, 0xF0)) << c.Name;
            // Qt sets this attribute when a widget is given a palette of its own, so its absence
            // shows that the control still inherits all its colours.
            if (c.Face.empty() && c.Text.empty()) {
                EXPECT_FALSE(control->testAttribute(Qt::WA_SetPalette)) << c.Name;
            }
            // On these controls Base fills the box and Text draws the mark, while the caption uses
            // WindowText. That is how a black mark and a light caption can stand on the same
            // control.
            if (c.Box) {
                EXPECT_EQ(palette.color(QPalette::Base), QColor(Qt::white)) << c.Name;
                EXPECT_EQ(palette.color(QPalette::Text), QColor(Qt::black)) << c.Name;
            }
            // The count is the same under both styles: the painter is attached even while the
            // system style is active, which lets a later style switch take effect without styling
            // the control again.
            EXPECT_EQ(PainterCount(*control), c.Painter ? 1 : 0) << c.Name << " in " << style;
        }
    }
}

TEST_F(RetroControls, ACheckBoxKeepsABoxForItsPanelWhereverItIsMoved)
{
    // Panel is the background the box will stand on; Box and Mark are the Base and Text colours
    // expected for it. A panel of 0x303030 gets a white box with a black mark, one of 0xEFEFEF a
    // box of 0x303030 with a mark of 0xF0F0F0.
    struct Case {
        const char* Name;
        QColor Panel, Box, Mark;
    };
    const Case cases[] = {
        {"dark panel", QColor(0x30, 0x30, 0x30), Qt::white, Qt::black},
        {"light face", QColor(0xEF, 0xEF, 0xEF), QColor(0x30, 0x30, 0x30), QColor(0xF0, 0xF0, 0xF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget before, after;
        QPalette list = after.palette();
        // A window that gives its own list colours to all inside it, as the main window once did.
        list.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
        list.setColor(QPalette::Text, Qt::black);
        // Set before the check box moves in, so the move makes Qt resolve its palette against
        // these colours. Roles set on the check box itself win over inherited ones; a role left
        // unset would turn into 0x181818 or black here.
        after.setPalette(list);
        auto* check = new QCheckBox("Wid.", &before);
        SetIndicatorColors(check, c.Panel);
        check->setParent(&after);
        // Both groups are checked because a window that loses focus switches its controls to the
        // inactive colours, and the box must not change with it.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(check->palette().color(group, QPalette::Base), c.Box);
            EXPECT_EQ(check->palette().color(group, QPalette::Text), c.Mark);
        }
        EXPECT_NE(check->palette().color(QPalette::Disabled, QPalette::Base), c.Box) << "the disabled look is the style's";
    }
}

TEST_F(RetroControls, ButtonOutlinesOnlyUnderTheRetroStyle)
{
    QPushButton button("OK");
    // The size fixes the coordinates below: the last column is 80 - 1 = 79 and the last row 24 - 1
    // = 23.
    button.resize(80, 24);
    ApplyRetroControlStyle(&button);
    const QRgb outline = Rgb(RetroOutlineColor);
    for (auto [x, y] : {std::pair{0, 0}, {79, 23}, {0, 23}}) EXPECT_NE(PixelAt(button, x, y), outline);
    SetActiveAppStyle(Gem); // painted by the painter attached under the system style
    for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {79, 12}, {79, 23}, {0, 23}}) EXPECT_EQ(PixelAt(button, x, y), outline) << x << "," << y;
}

TEST_F(RetroControls, ComboArrowBoxOnlyUnderTheRetroStyle)
{
    QComboBox combo;
    combo.addItems({"Obraz", "Maska"});
    combo.resize(120, 24);
    ApplyRetroControlStyle(&combo);
    const int w = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    const int left = 120 - w;
    EXPECT_NE(PixelAt(combo, left + 2, 3), Rgb(RetroBarColor));

    SetActiveAppStyle(Gem);
    // Asked again after the switch, because the extent is the style's own and the arrow box is as
    // wide as a scroll bar in the style now active.
    const int scrollBar = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    ASSERT_GT(scrollBar, 0);
    const int boxLeft = 120 - scrollBar;
    // With an extent of 16, for example, the box starts at 120 - 16 = 104 and its centre is (104 +
    // 120) / 2 = 112. The arrow's top row then covers columns 110 to 114, so 115 has the bar
    // colour again, and its tip is column 112 alone.
    const int cx = (boxLeft + 120) / 2;
    const QImage shown = combo.grab().toImage();
    EXPECT_EQ(Rgb24(shown.pixel(boxLeft + 2, 3)), Rgb(RetroBarColor));
    EXPECT_EQ(Rgb24(shown.pixel(boxLeft, 12)), Rgb(RetroOutlineColor));
    EXPECT_EQ(Rgb24(shown.pixel(119, 12)), Rgb(RetroOutlineColor));
    // Rows 5, 3 and 1 pixels wide, centre row 14.
    EXPECT_EQ(Rgb24(shown.pixel(cx - 2, 12)), 0u);
    EXPECT_EQ(Rgb24(shown.pixel(cx + 2, 12)), 0u);
    EXPECT_EQ(Rgb24(shown.pixel(cx + 3, 12)), Rgb(RetroBarColor));
    EXPECT_EQ(Rgb24(shown.pixel(cx, 14)), 0u);
    EXPECT_EQ(Rgb24(shown.pixel(cx + 1, 14)), Rgb(RetroBarColor));
    combo.setEnabled(false);
    // Needs a new grab, since the image above was taken while the combo box was enabled.
    EXPECT_EQ(PixelAt(combo, cx, 14), Rgb(RetroOutlineColor)) << "a disabled arrow is grey";
}

// At the width it asks for, a drop-down list's field holds the text whole in either style, also
// where the retro arrow box covers the field's right end.
TEST_F(RetroControls, AComboBoxAsWideAsItsTextAsksShowsItWhole)
{
    const QString text = QStringLiteral("MIC (raster + rejestry 712, 708, 709, 710)");
    for (const std::string& style : {System, Gem}) {
        SetActiveAppStyle(style);
        QComboBox combo;
        combo.addItem(text);
        ApplyRetroControlStyle(&combo);
        combo.resize(ComboBoxWidthForText(combo, text), 24);
        // initFrom copies the combo's rectangle, so it has to come after the resize; otherwise the
        // edit field would be worked out for the earlier width.
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        option.currentText = text;
        QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
        // Qt's common style draws the label one pixel inside the field on both sides, so those two
        // columns do not count as room for text.
        field.adjust(1, 0, -1, 0);
        const int arrowBox = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
        // QRect's right edge is inclusive and the arrow box covers the last arrowBox columns. A
        // combo 200 wide with a box of 16 leaves the text columns up to 200 - 16 - 1 = 183.
        if (style == Gem) field.setRight(std::min(field.right(), combo.width() - arrowBox - 1));
        EXPECT_GE(field.width(), combo.fontMetrics().size(Qt::TextSingleLine, text).width()) << style;
    }
}

// Controls at fixed places that are narrower than their texts grow to the right into free room:
// up to the next control beside them, or the parent's edge, and no further.
TEST_F(RetroControls, ControlsNarrowerThanTheirTextsGrowIntoTheRoomBesideThem)
{
    QDialog form;
    form.resize(400, 200);
    const QString caption = QStringLiteral("Rozmiar miniaturek");
    auto* free = new QLabel(caption, &form);
    free->setGeometry(8, 10, 40, 18);
    auto* blocked = new QLabel(caption, &form);
    blocked->setGeometry(8, 40, 40, 18);
    auto* beside = new QLineEdit(&form);
    // Spans rows 38 to 59 and so overlaps the label in rows 40 to 57. That label may reach column
    // 70 - 2 = 68, which leaves column 69 free and makes it 68 - 8 + 1 = 61 wide.
    beside->setGeometry(70, 38, 100, 22);
    auto* right = new QLabel(caption, &form);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->setGeometry(8, 70, 40, 18);
    auto* check = new QCheckBox(caption, &form);
    check->setGeometry(8, 100, 40, 20);
    auto* combo = new QComboBox(&form);
    // The first item becomes the current one, so the short "x1" is what the combo shows. Growth up
    // to the parent's edge therefore comes from the longest item in the list, not from the current
    // text.
    combo->addItems({QStringLiteral("x1"), QString(caption).repeated(4)});
    combo->setGeometry(8, 130, 60, 24);
    auto* wide = new QLabel(QStringLiteral("OK"), &form);
    wide->setGeometry(8, 160, 90, 18);
    // A page its tabs have not laid out yet: the tabs' edge bounds it.
    auto* tabs = new QTabWidget(&form);
    tabs->setGeometry(200, 10, 120, 100);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Tab"));
    auto* onPage = new QLabel(caption.repeated(3), page);
    onPage->setGeometry(8, 8, 40, 18);

    WidenControlsToTheirTexts(&form);
    EXPECT_EQ(free->width(), free->sizeHint().width());
    EXPECT_EQ(blocked->geometry().right(), beside->x() - 2) << "one pixel stays free before the next control";
    EXPECT_EQ(right->width(), 40) << "a right-aligned label would move its text";
    EXPECT_EQ(check->width(), check->sizeHint().width());
    // The right edge lands on column 395 of 400, as 400 - 395 - 1 = 4, which makes the combo 395 -
    // 8 + 1 = 388 wide.
    EXPECT_EQ(form.width() - combo->geometry().right() - 1, 4) << "four pixels stay free before the parent's edge";
    EXPECT_EQ(wide->width(), 90) << "a control that fits keeps its width";
    // The same four-pixel margin, measured in the page's coordinates against the tabs' width of
    // 120: the right edge is 115 and columns 116 to 119 stay free.
    EXPECT_EQ(onPage->geometry().right(), 120 - 5);
}

TEST_F(RetroControls, PanelStyle)
{
    QFrame panel;
    // Starts with a visible frame so that NoFrame below proves a change. The corner pixel then
    // shows the panel colour where a frame line would otherwise be. This runs under the system
    // style, so the panel look does not depend on the retro one.
    panel.setFrameShape(QFrame::Box);
    panel.resize(40, 20);
    ApplyRetroPanelStyle(&panel);
    EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(PixelAt(panel, 0, 0), Rgb(RetroPanelColor));
    EXPECT_EQ(PixelAt(panel, 20, 10), Rgb(RetroPanelColor));
}

// A dialog with a caption above a report list, laid out in a column.
struct TListDialog {
    TListDialog()
    {
        Form.setWindowTitle("Ekrany");
        Form.resize(500, 300);
        auto* column = new QVBoxLayout(&Form);
        Caption = Own(&Form, new QLabel("Lista", &Form));
        // Own also enters the widget among the form's owned components, whose order the retro
        // header test reads back. Added second to the column, the list has layout index 1, where
        // that test expects its replacement.
        List = Own(&Form, new QTreeWidget(&Form));
        column->addWidget(Caption);
        column->addWidget(List);
        // The items belong to the list they are created in. Thirty of them give the list enough
        // rows below the visible part to bring row 10 to the top.
        for (int i = 0; i < 30; ++i) new QTreeWidgetItem(List, {QString("e%1").arg(i), "a.orv", "x"});
    }
    QDialog Form;
    QLabel* Caption;
    QTreeWidget* List;
};

TEST_F(RetroControls, ReportListColumnsAndBehaviour)
{
    // Loaded before the setup, which puts the translated headings in place: "Nazwa" comes out as
    // "Name", while "Kolor", for which this text has no entry, stays as given.
    AppTextCatalogInstance()->LoadLanguageFromJsonText(R"({"table.column.name":"Name"})");
    TListDialog dialog;
    // There are three captions but two widths; the column without a width keeps the header's
    // default section size.
    SetupReportListView(dialog.List, {"Nazwa", "Plik", "Kolor"}, {120, 80});
    QTreeWidget& list = *dialog.List;
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.columnWidth(0), 120);
    EXPECT_EQ(list.columnWidth(1), 80);
    EXPECT_EQ(list.columnWidth(2), list.header()->defaultSectionSize());
    EXPECT_EQ(list.headerItem()->text(0), "Name");
    EXPECT_EQ(list.headerItem()->text(2), "Kolor");
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list.header()->sectionsClickable());
    EXPECT_FALSE(list.rootIsDecorated());
    // No retro header under the system style.
    EXPECT_EQ(list.parentWidget(), &dialog.Form);
    EXPECT_FALSE(list.isHeaderHidden());
}

TEST_F(RetroControls, UnderTheRetroStyleAListGetsTheGreyHeaderInItsPlace)
{
    // Has to precede the setup, because it is the setup that moves the list into a panel with its
    // own header when the retro style is active.
    SetActiveAppStyle(Gem);
    TListDialog dialog;
    SetupReportListView(dialog.List, {"Nazwa", "Plik"}, {120, 80});
    QWidget* panel = dialog.List->parentWidget();
    ASSERT_NE(panel, &dialog.Form);
    EXPECT_EQ(panel->parentWidget(), &dialog.Form);
    EXPECT_NE(panel->findChild<QObject*>("__GemListHeaderPainter", Qt::FindDirectChildrenOnly), nullptr);
    EXPECT_TRUE(dialog.List->isHeaderHidden());
    // The panel must take over the list's layout slot; appended somewhere else it would change the
    // order of the form's column.
    EXPECT_EQ(dialog.Form.layout()->indexOf(panel), 1) << "where the list was";
    EXPECT_EQ(OwnedComponents(&dialog.Form).back(), panel);
    auto* strip = panel->findChild<TRetroPaintBox*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->height(), 18);

    // Showing the form runs its layout, so the panel and its strip have their final sizes before
    // they are grabbed.
    dialog.Form.show();
    const QImage shown = panel->grab().toImage();
    EXPECT_EQ(Rgb24(shown.pixel(60, 0)), Rgb(RetroOutlineColor));
    EXPECT_EQ(Rgb24(shown.pixel(0, 9)), Rgb(RetroOutlineColor));
    // With widths of 120 and 80 the first cell covers columns 0 to 119 and the second 120 to 199,
    // each with its own outline, so two outline columns stand side by side at the border. Row 9 is
    // the middle of the 18-pixel strip.
    EXPECT_EQ(Rgb24(shown.pixel(119, 9)), Rgb(RetroOutlineColor)) << "the first cell's right edge";
    EXPECT_EQ(Rgb24(shown.pixel(120, 9)), Rgb(RetroOutlineColor)) << "the second cell's left edge";
    EXPECT_EQ(Rgb24(shown.pixel(110, 9)), Rgb(RetroBarColor));
    EXPECT_EQ(Rgb24(shown.pixel(panel->width() - 5, 9)), Rgb(RetroBarColor)) << "the strip past the columns";

    // A list without a parent has nowhere to put a header.
    QTreeWidget orphan;
    SetupReportListView(&orphan, {"Nazwa"}, {});
    EXPECT_EQ(orphan.parentWidget(), nullptr);
    EXPECT_FALSE(orphan.isHeaderHidden());
}

TEST_F(RetroControls, GridLinesOnLightListBackgroundsOnly)
{
    // The limit lies between 127 and 128 and applies to weighted brightness. A plain average would
    // give 85 for pure green and pure red alike, and Qt's qGray gives 127 for green, so either of
    // them would take the lines away from the green case.
    struct Case { QColor Base; bool Lines; };
    const Case cases[] = {
        {QColor(255, 255, 255), true}, {QColor(0x20, 0x20, 0x20), false},
        {QColor(128, 128, 128), true}, {QColor(127, 127, 127), false},
        {QColor(0, 255, 0), true}, {QColor(255, 0, 0), false}, // luma 149 and 76
    };
    for (const Case& c : cases) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Base, c.Base);
        // Set for the whole application before the list is made, so the setup already finds this
        // background.
        QApplication::setPalette(palette);
        QTreeWidget list;
        SetupReportListView(&list, {"Nazwa"}, {});
        EXPECT_EQ(ListViewGridLines(&list), c.Lines) << c.Base.name().toStdString();
    }
}

TEST_F(RetroControls, SelectedAndTopRows)
{
    TListDialog dialog;
    SetupReportListView(dialog.List, {"Nazwa"}, {});
    QTreeWidget& list = *dialog.List;
    // Scrolling by whole items lets a row sit exactly at the top, so the top index after
    // scrollToItem is definite.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list.topLevelItem(4)->setSelected(true);
    EXPECT_EQ(ListViewSelectedIndex(&list), -1) << "no window yet";
    EXPECT_EQ(ListViewTopIndex(&list), -1);

    // The selection made before the window existed is still there: row 4 is reported now without
    // being selected again.
    dialog.Form.show();
    EXPECT_EQ(ListViewSelectedIndex(&list), 4);
    EXPECT_EQ(ListViewTopIndex(&list), 0);
    list.scrollToItem(list.topLevelItem(10), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(ListViewTopIndex(&list), 10);
    list.clearSelection();
    EXPECT_EQ(ListViewSelectedIndex(&list), -1);
    list.clear();
    EXPECT_EQ(ListViewTopIndex(&list), -1);
    EXPECT_EQ(ListViewSelectedIndex(nullptr), -1);
    EXPECT_EQ(ListViewTopIndex(nullptr), -1);
}

// Rows set again keep the items they had, lose those beyond and gain those missing, with every
// text as given, and the list tells no one: a window that fills it chooses its current row after.
TEST_F(RetroControls, ReportListRowsAreSetInPlace)
{
    // The first column holds the row number, the second the mark. Rows at the same position
    // therefore differ between two fillings only where the mark does.
    const auto rows = [](int ACount, const QString& AMark) {
        std::vector<QStringList> result;
        for (int i = 0; i < ACount; ++i) result.push_back({QString::number(i), AMark});
        return result;
    };
    // Had rows are present first and Rows afterwards; CurrentBefore is the row made current in
    // between, or -1 for none. 5 -> 2 with row 4 current removes the current row itself, which
    // would normally make the list announce a new selection, and 3 -> 3 with mark "b" changes
    // texts only.
    struct Case { int Had; int Rows; QString Mark; int CurrentBefore; };
    const Case cases[] = {
        {0, 3, "a", -1}, {3, 3, "a", 1}, {3, 3, "b", 2}, {5, 2, "a", 4}, {2, 6, "b", 1}, {4, 0, "a", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("%d -> %d", {c.Had, c.Rows}));
        TListDialog dialog;
        SetupReportListView(dialog.List, {"Nr", "Znak"}, {});
        QTreeWidget& list = *dialog.List;
        // The dialog comes with thirty rows of its own; they go first so that the list holds
        // exactly the Had rows of the case.
        list.clear();
        SetReportListRows(&list, rows(c.Had, "a"));
        dialog.Form.show();
        if (c.CurrentBefore >= 0) list.setCurrentItem(list.topLevelItem(c.CurrentBefore));
        // Item addresses are kept to tell a reused item from a new one with equal texts. Those of
        // removed rows dangle after the second call, and the loop below does not touch them, as it
        // stops at the smaller of the two counts.
        std::vector<QTreeWidgetItem*> had;
        for (int i = 0; i < list.topLevelItemCount(); ++i) had.push_back(list.topLevelItem(i));
        int told = 0;
        // Connected after the first filling and the choice of the current row, so only signals
        // from the second filling are counted.
        QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [&] { ++told; });
        QObject::connect(&list, &QTreeWidget::itemChanged, [&] { ++told; });

        SetReportListRows(&list, rows(c.Rows, c.Mark));
        ASSERT_EQ(list.topLevelItemCount(), c.Rows);
        for (int i = 0; i < c.Rows; ++i) {
            EXPECT_EQ(list.topLevelItem(i)->text(0), QString::number(i));
            EXPECT_EQ(list.topLevelItem(i)->text(1), c.Mark);
            if (i < c.Had) {
                EXPECT_EQ(list.topLevelItem(i), had[static_cast<std::size_t>(i)]) << "kept";
            }
        }
        EXPECT_EQ(told, 0);
    }
}

TEST_F(RetroControls, RetroCaptionPixels)
{
    QFont font;
    font.setPixelSize(11);
    const QRect bar(0, 0, 200, 22);
    const QFontMetrics metrics(font);
    // Worked out with the same font, bar and empty rectangles that the painting gets, so the
    // stripes and the caption box can be looked up instead of being written here as fixed numbers.
    const TRetroCaptionLayout layout =
        LayoutRetroCaption({0, 0, 200, 22}, {}, {}, metrics.horizontalAdvance("Widok"), metrics.height());
    for (bool active : {true, false}) {
        QImage image(200, 22, QImage::Format_RGB32);
        // Red is none of the expected colours, so a spot the painting leaves out fails its check.
        image.fill(Qt::red);
        QPainter painter(&image);
        PaintRetroCaption(painter, bar, QRect(), QRect(), "Widok", font, active);
        painter.end();
        EXPECT_EQ(Rgb24(image.pixel(0, 0)), 0u);
        EXPECT_EQ(Rgb24(image.pixel(199, 21)), 0u);
        EXPECT_EQ(Rgb24(image.pixel(2, 2)), Rgb(active ? RetroBarColor : RetroInactiveBarColor));
        const TPixelSpan stripe = layout.Stripes.front();
        EXPECT_EQ(Rgb24(image.pixel(stripe.X1, stripe.Y)), 0u);
        // A stripe is one pixel high: the row below it has the bar colour again, which differs
        // between active and inactive.
        EXPECT_EQ(Rgb24(image.pixel(stripe.X1, stripe.Y + 1)), Rgb(active ? RetroBarColor : RetroInactiveBarColor));
        // The box behind the caption keeps the active bar colour even when the bar is inactive.
        EXPECT_EQ(Rgb24(image.pixel(layout.CaptionBox.Left + 1, layout.CaptionBox.Top)), Rgb(RetroBarColor));
    }
    QImage untouched(10, 10, QImage::Format_RGB32);
    untouched.fill(Qt::red);
    QPainter painter(&untouched);
    // A bar of zero width must paint nothing, so the red fill survives.
    PaintRetroCaption(painter, QRect(0, 0, 0, 10), QRect(), QRect(), "x", font, true);
    painter.end();
    EXPECT_EQ(Rgb24(untouched.pixel(0, 0)), 0xFF0000u);
}

TEST_F(RetroControls, PaintBoxAndScrollBoxEvents)
{
    TRetroPaintBox box;
    box.resize(30, 20);
    int paints = 0;
    box.OnPaint = [&](TRetroPaintBox* sender) {
        ++paints;
        // A failed ASSERT here leaves only this handler, not the test. The canvas exists just
        // while a paint is running, and it is null again once the grab below has finished.
        ASSERT_NE(sender->Canvas(), nullptr);
        sender->Canvas()->fillRect(sender->rect(), QColor(0x12, 0x34, 0x56));
    };
    std::vector<QPoint> downs;
    box.OnMouseDown = [&](TRetroPaintBox*, QMouseEvent* e) { downs.push_back(e->position().toPoint()); };
    EXPECT_EQ(PixelAt(box, 29, 19), qRgb(0x12, 0x34, 0x56) & 0xFFFFFFu);
    EXPECT_GE(paints, 1);
    EXPECT_EQ(box.Canvas(), nullptr);
    // With this attribute Qt does not clear the background first, so a paint handler has to cover
    // the whole rectangle, as the one above does.
    EXPECT_TRUE(box.testAttribute(Qt::WA_OpaquePaintEvent));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(downs, std::vector<QPoint>{QPoint(3, 4)});
    EXPECT_EQ(ComponentClassName(&box), "TRetroPaintBox");

    TRetroScrollBox scroll;
    scroll.resize(100, 100);
    auto* content = new QWidget;
    content->resize(400, 400);
    scroll.setWidget(content);
    // Shown before the bars are moved, so that their ranges are set from the 400-pixel content;
    // with an empty range setValue would be clamped and nothing would scroll.
    scroll.show();
    std::vector<int> seen;
    // Reads the content's position rather than the bar's value, so 50 proves that the content had
    // already moved. The horizontal scroll reports as well and finds the same vertical position,
    // hence the second 50.
    scroll.OnScrollChange = [&](TRetroScrollBox* sender) { seen.push_back(-sender->widget()->y()); };
    scroll.verticalScrollBar()->setValue(50);
    scroll.horizontalScrollBar()->setValue(20);
    EXPECT_EQ(seen, (std::vector<int>{50, 50})) << "told after the content moved";
}

// Hands the events of one type that Qt sends a widget to the widget itself from a frame of the test,
// so the application's last catch never sees what a handler lets escape; Escaped counts those.
class TDeliveredByTest : public QObject {
public:
    TDeliveredByTest(QWidget& AWidget, QEvent::Type AType) : FType(AType) { AWidget.installEventFilter(this); }
    int Escaped = 0;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() != FType) return false;
        try {
            // Calling event directly does not pass through event filters, so this one is not
            // entered again.
            AWatched->event(AEvent);
        } catch (const std::exception&) {
            ++Escaped;
        }
        // Tells Qt that the event is dealt with; otherwise the widget would receive it a second
        // time.
        return true;
    }

private:
    QEvent::Type FType;
};

// The box is where Qt calls the program's painting and mouse handlers: an error of one is reported
// with the box from the box's own frame, after the handler's painter has ended, and the box goes on.
TEST_F(RetroControls, AnErrorOfAPaintBoxHandlerIsReportedWithTheBoxAndTheBoxGoesOn)
{
    test::TReportedErrors errors;
    TRetroPaintBox box;
    box.resize(30, 20);
    bool failing = true;
    std::vector<bool> paintingWhenReported;
    TOrvikApplication::SetExceptionEvent([&](QObject* s, const std::exception& e) {
        errors.Reports.emplace_back(s, e.what());
        // Notes whether a painter was still open on the box at the moment of the report, which
        // must not be the case even for an error thrown in the middle of painting.
        paintingWhenReported.push_back(box.paintingActive());
    });
    box.OnPaint = [&](TRetroPaintBox* sender) {
        sender->Canvas()->fillRect(sender->rect(), QColor(0x12, 0x34, 0x56));
        if (failing) throw EWriteError("Malowanie");
    };
    int downs = 0;
    box.OnMouseDown = [&](TRetroPaintBox*, QMouseEvent*) {
        ++downs;
        if (failing) throw EWriteError("Klik");
    };

    // As Qt calls them, without the application's last catch around.
    QObject& target = box;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_NO_THROW(target.event(&press));
    QImage image(box.size(), QImage::Format_RGB32);
    {
        // The block limits the filter's life: Qt drops it when the object is destroyed, so the
        // later paints from the event loop take their usual way.
        TDeliveredByTest paints(box, QEvent::Paint);
        box.render(&image);
        EXPECT_EQ(paints.Escaped, 0);
    }
    EXPECT_FALSE(image.paintingActive());
    EXPECT_EQ(errors.Reports, (test::TReports{{&box, "Klik"}, {&box, "Malowanie"}}));
    EXPECT_EQ(paintingWhenReported, (std::vector<bool>{false, false}));
    EXPECT_EQ(box.Canvas(), nullptr);

    // Shown, its paints come from the event loop, which goes on after a failed one.
    errors.Reports.clear();
    box.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.Reports.empty(); }));
    // Only the first report is compared, as the box may be painted, and fail, more than once while
    // waiting.
    EXPECT_EQ(errors.Reports.front(), (std::pair<QObject*, std::string>{&box, "Malowanie"}));
    failing = false;
    errors.Reports.clear();
    int paints = 0;
    box.OnPaint = [&](TRetroPaintBox* sender) {
        sender->Canvas()->fillRect(sender->rect(), QColor(0x12, 0x34, 0x56));
        ++paints;
    };
    box.update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(3, 4));
    // The first press was counted before its handler threw, and this second one makes 2.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(PixelAt(box, 29, 19), qRgb(0x12, 0x34, 0x56) & 0xFFFFFFu);
    EXPECT_TRUE(errors.Reports.empty());
}

} // namespace
} // namespace orvik::retro_controls_tests
