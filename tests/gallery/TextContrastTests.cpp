// The gallery's contrast check finds the texts that cannot be read, wherever they are drawn, and
// only those.
#include "TextContrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik::gallery {
namespace {

// The face colour behind most cases below. Its relative luminance is about 0.030, so black on it
// gives about 1.59:1 and #F0F0F0 about 11.6:1. The expected strings spell it #303030, so changing
// it means changing them as well.
const QColor Panel(0x30, 0x30, 0x30);

// Starts from the widget's current palette and replaces only the roles given, so the others keep
// coming from the parent or the style. Setting a role without a colour group sets it for active,
// inactive and disabled alike, so results do not hang on whether the window has the focus.
void Colour(QWidget* w, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles)
{
    QPalette palette = w->palette();
    for (const auto& [role, colour] : roles) palette.setColor(role, colour);
    w->setPalette(palette);
}

// A window that fills itself with the dark panel colour.
std::unique_ptr<QWidget> PanelWindow()
{
    // The caller owns the window, and the window owns every control put in it. Each loop below
    // makes a new one per case, so no palette or control carries over to the next.
    auto window = std::make_unique<QWidget>();
    window->resize(320, 200);
    Colour(window.get(), {{QPalette::Window, Panel}});
    window->setAutoFillBackground(true);
    return window;
}

// The parent owns the label; the returned pointer is only for further setup. The label does not
// fill its own background, so its text is drawn straight on the parent's face.
QLabel* Label(QWidget* parent, const QColor& text)
{
    auto* label = new QLabel("Szerokosc obrazu:", parent);
    Colour(label, {{QPalette::WindowText, text}});
    return label;
}

// Pins the scale the other tests rest on: both ends, a pair far below the limit, and #767676 on
// white, which at 4.54 lies just above MinimumTextContrast.
TEST(TextContrast, RatioOfTwoColours)
{
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Panel, Panel), 1.0);
    EXPECT_NEAR(ContrastRatio(Qt::black, Panel), 1.59, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// Each case fills a fresh window, shows it and reads the report. A nullptr case demands an empty
// report, so it also catches false alarms from any other control in the window.
TEST(TextContrast, NamesTheTextsThatCannotBeReadWhereverTheyAreDrawn)
{
    struct Case {
        const char* Name;
        std::function<void(QWidget*)> Fill;
        const char* Found; // in the report, or nullptr for none
    };
    const Case cases[] = {
        {"light label", [](QWidget* f) { Label(f, QColor(0xF0, 0xF0, 0xF0)); }, nullptr},
        {"black label", [](QWidget* f) { Label(f, Qt::black)->setObjectName("WidthLabel"); },
         "QLabel WidthLabel: #000000 on #303030"},
        {"disabled label", [](QWidget* f) { Label(f, Qt::black)->setEnabled(false); }, nullptr},
        {"hidden label", [](QWidget* f) { Label(f, Qt::black)->hide(); }, nullptr},
        // Smoothed glyphs of a small font never reach the text colour on the screen's pixels.
        {"small light label",
         [](QWidget* f) {
             QLabel* label = Label(f, QColor(0xF0, 0xF0, 0xF0));
             QFont font = label->font();
             font.setPointSize(6);
             label->setFont(font);
         },
         nullptr},
        {"selected row",
         [](QWidget* f) {
             // White on the #808080 highlight is about 3.95:1, under 4.5, while the unselected row
             // is black on white. The report must therefore come from the selected row, which
             // shows that rows are judged one by one by the colours they are drawn in.
             auto* list = new QListWidget(f);
             list->setObjectName("Screens");
             list->addItems({"Ekran 1", "Ekran 2"});
             list->setCurrentRow(1);
             Colour(list, {{QPalette::Base, Qt::white}, {QPalette::Text, Qt::black},
                           {QPalette::Highlight, QColor(0x80, 0x80, 0x80)}, {QPalette::HighlightedText, Qt::white}});
         },
         "QListWidget Screens: "},
        // The row under the last whole one shows a few pixels of its top, and no text to read.
        {"row cut to a sliver at the list's foot",
         [](QWidget* f) {
             auto* list = new QListWidget(f);
             for (int i = 0; i < 8; ++i) list->addItem(QString("Ekran %1").arg(i + 1));
             Colour(list, {{QPalette::Base, Panel}, {QPalette::Text, QColor(0xF0, 0xF0, 0xF0)}});
             // Room for the frame, three whole rows and one pixel more, so the fourth of the eight
             // rows is visible only as a sliver. Fixing the height keeps the layout added later
             // from stretching the list.
             list->setFixedHeight(2 * list->frameWidth() + 3 * list->sizeHintForRow(0) + 1);
         },
         nullptr},
        {"drop-down rows",
         [](QWidget* f) {
             // The drop-down is never opened here; the check has to open it or draw it by itself.
             // Highlight and HighlightedText repeat the plain row colours, so the current row
             // gives the same #000000 on #303030 as the others.
             auto* combo = new QComboBox(f);
             combo->setObjectName("ModeCombo");
             combo->addItems({"Mono hires", "GTIA 9 kolorow"});
             // What a drop-down fills its rows with depends on the style: both are dark here.
             Colour(combo->view(), {{QPalette::Window, Panel}, {QPalette::Base, Panel}, {QPalette::Text, Qt::black},
                                    {QPalette::Highlight, Panel}, {QPalette::HighlightedText, Qt::black}});
         },
         "drop-down of QComboBox ModeCombo: item: #000000 on #303030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = PanelWindow();
        auto* column = new QVBoxLayout(window.get());
        c.Fill(window.get());
        // Only direct children go into the column; a deeper search would pull inner parts, such as
        // a list's viewport, out of their own controls. A label hidden explicitly stays hidden
        // when the window is shown.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) column->addWidget(child);
        window->show();
        // Lets pending layout, show and paint events run before the window is measured, so that
        // the controls have their final places.
        QCoreApplication::processEvents();
        const std::string report = UnreadableTexts(*window);
        if (c.Found == nullptr) EXPECT_EQ(report, "");
        else EXPECT_NE(report.find(c.Found), std::string::npos) << report;
    }
}

// A 24-pixel square inside a transparent margin of 4, with an outline 4 pixels wide. The outline
// has 24*24 - 16*16 = 320 pixels and the fill 256, so each is well over a tenth of the icon and
// has to stand out by itself.
QIcon Square(const QColor& outline, const QColor& fill)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) image.setPixelColor(x, y, x < 8 || x >= 24 || y < 8 || y >= 24 ? outline : fill);
    return QIcon(QPixmap::fromImage(image));
}

// A tree of one row with a row under it, open.
QTreeWidget* Tree(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName("Probe");
    tree->setHeaderHidden(true);
    tree->setGeometry(10, 10, 200, 120);
    auto* top = new QTreeWidgetItem(tree, {"Program"});
    // The arrow is looked for only on a row with rows under it, so without this child the tree
    // would have nothing to measure.
    new QTreeWidgetItem(top, {"Pomoc"});
    top->setExpanded(true);
    return tree;
}

// No layout is used here, so controls keep the places they are given and may overlap, which the
// covered button needs.
TEST(TextContrast, NamesTheIconsAndArrowsThatDoNotStandOutFromTheirPanel)
{
    struct Case {
        const char* Name;
        std::function<void(QWidget*)> Fill;
        const char* Found; // in the report, or nullptr for none
    };
    const auto button = [](QWidget* f, const QIcon& icon) {
        auto* tool = new QToolButton(f);
        tool->setObjectName("Probe");
        // An auto-raise button draws no frame until it is hovered, so the icon lies directly on
        // the window's panel colour.
        tool->setAutoRaise(true);
        tool->setIcon(icon);
        // The same size as the picture made by Square, so the icon is not scaled and its edges are
        // not blended into further colours.
        tool->setIconSize(QSize(32, 32));
        // Away from the corner, where the pointer of the offscreen screen rests and would raise it.
        tool->setGeometry(140, 80, 36, 36);
        return tool;
    };
    const Case cases[] = {
        {"black outline alone", [&](QWidget* f) { button(f, Square(Qt::black, Qt::transparent)); },
         "icon of QToolButton Probe: #000000 on #303030"},
        // Its fill stands out, its outline does not: each part must.
        {"black outline, white fill", [&](QWidget* f) { button(f, Square(Qt::black, Qt::white)); },
         "icon of QToolButton Probe: #000000 on #303030"},
        {"grey outline, white fill", [&](QWidget* f) { button(f, Square(QColor(0x80, 0x80, 0x80), Qt::white)); },
         nullptr},
        // A few pixels are a detail, not a part: the options mark.
        {"white with a black corner",
         [&](QWidget* f) {
             QImage image = Square(Qt::white, Qt::white).pixmap(32, 32).toImage();
             // 16 of the square's 576 pixels, under 3 percent and so below the tenth that makes a
             // colour count. Black at 1.59:1 would be reported if it did.
             for (int y = 24; y < 28; ++y)
                 for (int x = 24; x < 28; ++x) image.setPixelColor(x, y, Qt::black);
             button(f, QIcon(QPixmap::fromImage(image)));
         },
         nullptr},
        {"blue of the icon sheet", [&](QWidget* f) { button(f, Square(QColor(0x47, 0x5D, 0xF8), QColor(0x47, 0x5D, 0xF8))); },
         "icon of QToolButton Probe: #475DF8 on #303030 (2.63:1)"},
        {"disabled", [&](QWidget* f) { button(f, Square(Qt::black, Qt::transparent))->setEnabled(false); }, nullptr},
        {"under another control",
         [&](QWidget* f) {
             button(f, Square(Qt::black, Qt::transparent));
             // Covers the whole 320 by 200 window and lies above the button. The faint icon is
             // still there, but no pixel of it shows, so nothing may be reported.
             auto* cover = new QLabel(f);
             cover->setAutoFillBackground(true);
             cover->setGeometry(0, 0, 320, 200);
             cover->raise();
         },
         nullptr},
        {"scroll-bar arrows in the panel's own colour",
         [](QWidget* f) {
             auto* bar = new QScrollBar(Qt::Vertical, f);
             bar->setObjectName("Probe");
             bar->setFixedHeight(120);
             // Gives every role a style is likely to draw an arrow with the panel's colour. The
             // expected text stops before the colours, since those depend on the style.
             Colour(bar, {{QPalette::ButtonText, Panel}, {QPalette::WindowText, Panel}, {QPalette::Button, Panel},
                          {QPalette::Window, Panel}, {QPalette::Light, Panel}, {QPalette::Dark, Panel},
                          {QPalette::Mid, Panel}, {QPalette::Midlight, Panel}, {QPalette::Shadow, Panel}});
         },
         "arrow of QScrollBar Probe: "},
        {"scroll-bar arrows of the style", [](QWidget* f) { (new QScrollBar(Qt::Vertical, f))->setFixedHeight(120); },
         nullptr},
        // A white list on a panel that set its window text light: the style draws the arrows in it.
        {"tree arrows in the panel's light text on a white list",
         [](QWidget* f) {
             // Set on the window, not the tree: the tree inherits WindowText and itself fixes only
             // Base and Text. The light arrow then falls on white, at about 1.1:1.
             Colour(f, {{QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0)}});
             Colour(Tree(f), {{QPalette::Base, Qt::white}, {QPalette::Text, Qt::black}});
         },
         "branch arrow of QTreeWidget Probe: #F6F6F6 on #FFFFFF"},
        {"tree arrows in the list's text colour",
         [](QWidget* f) { Colour(Tree(f), {{QPalette::Base, Qt::white}, {QPalette::Text, Qt::black}, {QPalette::WindowText, Qt::black}}); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = PanelWindow();
        c.Fill(window.get());
        window->show();
        QCoreApplication::processEvents();
        const std::string report = FaintIcons(*window);
        if (c.Found == nullptr) EXPECT_EQ(report, "");
        else EXPECT_NE(report.find(c.Found), std::string::npos) << report;
    }
}

// Base colours the box and Text the mark, so each can be made faint by itself. #181818 on the
// panel is about 1.3:1 and black on #181818 about 1.2:1, both under 3, while #F0F0F0 on #181818 is
// over 15:1. Where box and mark both fail, only the line named in the case is looked for.
TEST(TextContrast, NamesTheCheckBoxesAndRadioButtonsWhoseBoxOrMarkDoesNotStandOut)
{
    struct Case {
        const char* Name;
        bool Radio;
        QColor Box, Mark;
        bool Enabled;
        const char* Found; // in the report, or nullptr for none
    };
    const QColor light(0xF0, 0xF0, 0xF0);
    const QColor nearPanel(0x18, 0x18, 0x18);
    const Case cases[] = {
        {"white box, black mark", false, Qt::white, Qt::black, true, nullptr},
        {"dark box, light mark", false, nearPanel, light, true, "box of check box QCheckBox Probe: "},
        {"dark box, black mark", false, nearPanel, Qt::black, true, "mark of check box QCheckBox Probe: "},
        {"white box, light mark", false, Qt::white, light, true, "mark of check box QCheckBox Probe: "},
        {"radio button, white", true, Qt::white, Qt::black, true, nullptr},
        {"radio button, dark", true, nearPanel, Qt::black, true, "box of radio button QRadioButton Probe: "},
        {"disabled", false, nearPanel, Qt::black, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = PanelWindow();
        // The cast gives both arms of the conditional a common type; pointers to the two button
        // classes do not convert to each other.
        QAbstractButton* button = c.Radio ? static_cast<QAbstractButton*>(new QRadioButton("P0", window.get()))
                                          : new QCheckBox("Wid.", window.get());
        button->setObjectName("Probe");
        // Away from the corner where the pointer rests, as with the tool buttons, so the button is
        // not drawn hovered.
        button->setGeometry(140, 80, 80, 20);
        button->setEnabled(c.Enabled);
        Colour(button, {{QPalette::WindowText, light}, {QPalette::Base, c.Box}, {QPalette::Text, c.Mark}});
        window->show();
        QCoreApplication::processEvents();
        const std::string report = FaintIcons(*window);
        if (c.Found == nullptr) EXPECT_EQ(report, "");
        else EXPECT_NE(report.find(c.Found), std::string::npos) << report;
    }
}

// The limit of 1.5 lies between the cases: #3C3C3C in #303030 is about 1.2:1 and passes, #EFEFEF
// about 11.5:1 and is reported. The same light face passes when it holds no text or when the
// window's own face does not show around it.
TEST(TextContrast, NamesThePanelsOfTextsThatStandApartFromTheirWindow)
{
    struct Case {
        const char* Name;
        QColor Face;
        bool Texts;       // a label on the panel
        bool Covered;     // siblings hide the window round the panel
        const char* Found; // in the report, or nullptr for none
    };
    const Case cases[] = {
        {"light panel of texts", QColor(0xEF, 0xEF, 0xEF), true, false, "QWidget Probe: #EFEFEF in #303030"},
        {"panel of texts of the window's face", Panel, true, false, nullptr},
        {"a little lighter", QColor(0x3C, 0x3C, 0x3C), true, false, nullptr},
        {"light panel without texts, a swatch", QColor(0xEF, 0xEF, 0xEF), false, false, nullptr},
        {"light panel among controls of their own", QColor(0xEF, 0xEF, 0xEF), true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = PanelWindow();
        auto* panel = new QWidget(window.get());
        panel->setObjectName("Probe");
        panel->setGeometry(40, 60, 200, 60);
        panel->setAutoFillBackground(true);
        Colour(panel, {{QPalette::Window, c.Face}});
        if (c.Texts) Label(panel, Qt::black)->move(8, 8);
        if (c.Covered) {
            auto* list = new QListWidget(window.get());
            list->setGeometry(0, 0, 320, 200);
            // The list fills the window, and lowering it keeps the panel on top. What surrounds
            // the panel is then the list and not the window's face, so there is no face to compare
            // it with.
            list->lower();
        }
        window->show();
        QCoreApplication::processEvents();
        const std::string report = PanelsApartFromTheirWindow(*window);
        if (c.Found == nullptr) EXPECT_EQ(report, "");
        else EXPECT_NE(report.find(c.Found), std::string::npos) << report;
    }
}

} // namespace
} // namespace orvik::gallery
