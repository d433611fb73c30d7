// The gallery's text check on small windows of one control each: what it must report, and what
// it must let pass.
#include "TextFit.h"

#include "dli_pmg/ui/StatusLine.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik::gallery::text_fit_tests {
namespace {

// The one long text that nearly every case reuses, so whether it is reported depends on the room a
// case gives it. It holds a space, which lets a wrapping label break it between its two words.
const QString Caption = QStringLiteral("Rozmiar miniaturek");

struct TCase {
    const char* Name;
    // Adds its controls as children of the window, which deletes them when the case ends.
    std::function<void(QWidget& window)> Build;
    const char* Reported; // a part of the one line reported; nullptr: nothing is
};

// Places a probe by hand, with no layout, so a control has exactly the room its case states. It
// returns the control's own type, so a case can go on with calls such as SetPanelText on the same
// line.
template <typename T>
T* Named(T* control, int left, int top, int width, int height)
{
    control->setObjectName(QStringLiteral("Probe"));
    control->setGeometry(left, top, width, height);
    return control;
}

QTreeWidget* OneColumnTree(QWidget& window)
{
    auto* tree = Named(new QTreeWidget(&window), 0, 0, 80, 100);
    // With the header hidden, the entry is the only text in the tree that can be reported.
    tree->setHeaderHidden(true);
    return tree;
}

// A 36-pixel button with a 32-pixel icon at the top of a panel of the given height.
void IconButton(QWidget& AWindow, int APanelHeight)
{
    auto* panel = new QWidget(&AWindow);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setGeometry(8, 8, 80, APanelHeight);
    QPixmap icon(32, 32);
    icon.fill(Qt::black);
    // The button has no text, so only its icon can be reported. Centred in the button, the icon
    // covers rows 2 to 33: a panel 30 high cuts off its last four rows, one 40 high shows the
    // whole button.
    auto* button = Named(new QToolButton(panel), 20, 0, 36, 36);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
}

TEST(TextFit, ReportsTextsShownCutAndLetsWholeOnesPass)
{
    const TCase cases[] = {
        {"label wide enough", [](QWidget& w) { Named(new QLabel(Caption, &w), 8, 8, 300, 20); }, nullptr},
        {"label too narrow", [](QWidget& w) { Named(new QLabel(Caption, &w), 8, 8, 40, 20); }, "needs"},
        {"wrapped label too low",
         [](QWidget& w) {
             // Three captions wrapped to 80 pixels take several lines, while 20 pixels of height
             // hold about one. Here it is the height that falls short, not the width.
             auto* label = Named(new QLabel(Caption + " " + Caption + " " + Caption, &w), 8, 8, 80, 20);
             label->setWordWrap(true);
         },
         "needs"},
        {"wrapped label high enough",
         [](QWidget& w) {
             auto* label = Named(new QLabel(Caption + " " + Caption, &w), 8, 8, 160, 120);
             label->setWordWrap(true);
         },
         nullptr},
        {"label cut by its panel",
         [](QWidget& w) {
             auto* panel = new QWidget(&w);
             panel->setObjectName(QStringLiteral("Panel"));
             // The label's own 300 pixels are enough, as the first case shows. It starts at 8 in a
             // panel 60 wide, though, so only 52 pixels of it can be seen.
             panel->setGeometry(0, 0, 60, 40);
             Named(new QLabel(Caption, panel), 8, 8, 300, 20);
         },
         "cut by QWidget \"Panel\""},
        {"label past the window edge", [](QWidget& w) { Named(new QLabel(Caption, &w), 300, 8, 300, 20); },
         "the window edge"},
        {"check box too narrow", [](QWidget& w) { Named(new QCheckBox(Caption, &w), 8, 8, 60, 20); }, "needs"},
        {"button too narrow", [](QWidget& w) { Named(new QPushButton(Caption, &w), 8, 8, 50, 26); }, "needs"},
        {"combo entry too long",
         [](QWidget& w) {
             // The first entry added to an empty combo box becomes the current one, so the box
             // itself shows "x1" whole. The long text is only in the list, which is why the check
             // has to measure entries that are not selected.
             auto* combo = Named(new QComboBox(&w), 8, 8, 80, 24);
             combo->addItems({QStringLiteral("x1"), Caption});
         },
         "\"Rozmiar miniaturek\" needs"},
        {"long entry of a list that shortens it in the box, whole in its tooltip",
         [](QWidget& w) {
             auto* combo = Named(new TElidingComboBox(&w), 8, 8, 80, 24);
             combo->addItems({QStringLiteral("x1"), Caption});
             // Has to follow addItems. The next case leaves this call out, and the same entry in
             // the same box is then reported.
             combo->EntriesChanged();
         },
         nullptr},
        {"long entry of a shortening list without its tooltip",
         [](QWidget& w) { Named(new TElidingComboBox(&w), 8, 8, 80, 24)->addItems({QStringLiteral("x1"), Caption}); },
         "\"Rozmiar miniaturek\" needs"},
        {"group title too long", [](QWidget& w) { Named(new QGroupBox(Caption, &w), 8, 8, 50, 60); }, "needs"},
        {"tab too narrow",
         [](QWidget& w) {
             auto* tabs = Named(new QTabBar(&w), 8, 8, 300, 30);
             tabs->addTab(Caption);
             tabs->setElideMode(Qt::ElideRight);
             tabs->setExpanding(false);
             tabs->setUsesScrollButtons(false);
             tabs->setTabButton(0, QTabBar::RightSide, nullptr);
             // The bar is 300 pixels wide, but the style sheet holds the tab itself at 40.
             // Measuring the caption against the bar would miss the cut.
             tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: 40px; }"));
         },
         "needs"},
        // A one-column tree gives its entries the viewport's width and elides the rest.
        {"list entry cut without its text in the tooltip",
         [](QWidget& w) { new QTreeWidgetItem(OneColumnTree(w), {Caption}); }, "needs"},
        {"list entry that elides with its whole text in the tooltip",
         [](QWidget& w) {
             auto* item = new QTreeWidgetItem(OneColumnTree(w), {Caption});
             // The tooltip holds more than the entry's text, so containing that text must be
             // enough; a test for equality would report this entry.
             item->setToolTip(0, QStringLiteral("/home/") + Caption);
         },
         nullptr},
        {"icon button cut by its panel", [](QWidget& w) { IconButton(w, 30); }, "its icon is cut by QWidget \"Panel\""},
        {"icon button whole in its panel", [](QWidget& w) { IconButton(w, 40); }, nullptr},
        {"status line too low for the bar's font",
         [](QWidget& w) {
             // At 96 dpi a 20-point font is about 27 pixels high, more than the whole 24-pixel
             // bar.
             auto* bar = Named(new TStatusBar(&w), 0, 0, 300, 24);
             bar->setFont(QFont(QStringLiteral("Consolas"), 20));
             bar->SetPanelText(Caption);
         },
         "needs"},
        {"status line that ends in an ellipsis with its whole text in the tooltip",
         [](QWidget& w) {
             auto* bar = Named(new TStatusBar(&w), 0, 0, 200, 24);
             bar->SetPanelText(Caption + " | " + Caption + " | " + Caption);
         },
         nullptr},
        {"status line too long that gives up the parts read least, not the counts",
         [](QWidget& w) {
             auto* bar = Named(new TStatusBar(&w), 0, 0, 300, 24);
             // The four parts come to 86 characters, the two kept ones to 31. A kept part stands
             // between two that may go, so simply cutting the line at its end would not keep both.
             bar->SetPanelLine({{Caption.toStdString(), TStatusPartRank::sprSeldom},
                                {"Undo: 12 | Redo: 3", TStatusPartRank::sprKept},
                                {Caption.toStdString() + " " + Caption.toStdString(), TStatusPartRank::sprSummary},
                                {"Kursor: 57,30", TStatusPartRank::sprKept}});
         },
         nullptr},
        // A work window's status line: the first part of its line is what it is for.
        {"work window status line cut in its first part",
         [](QWidget& w) { Named(new TStatusLine(&w), 0, 0, 100, 24)->SetLine(Caption + " | " + Caption); },
         "is cut in"},
        {"work window status line cut after its first part",
         [](QWidget& w) { Named(new TStatusLine(&w), 0, 0, 220, 24)->SetLine(Caption + " | " + Caption); }, nullptr},
        {"status line cut by its panel",
         [](QWidget& w) {
             auto* panel = new QWidget(&w);
             panel->setObjectName(QStringLiteral("Panel"));
             // The bar is wide and high enough for its text, but the panel shows only its upper 12
             // of 24 pixels.
             panel->setGeometry(0, 0, 400, 12);
             Named(new TStatusBar(panel), 0, 0, 300, 24)->SetPanelText(Caption);
         },
         "cut by QWidget \"Panel\""},
    };
    for (const TCase& c : cases) {
        QWidget window;
        // The label placed at 300 with a width of 300 has 100 pixels left before this edge.
        window.resize(400, 200);
        c.Build(window);
        window.show();
        // Lets pending show, resize and layout events run first, so that the check measures the
        // controls as they finally stand.
        QCoreApplication::processEvents();
        const std::vector<std::string> cut = CutOffTexts(window);
        if (c.Reported == nullptr) {
            EXPECT_TRUE(cut.empty()) << c.Name << ": " << (cut.empty() ? "" : cut.front());
        } else {
            // A second line for the same control fails the case too. ASSERT_EQ leaves the test at
            // once, which keeps front() below from running on an empty list, but also skips the
            // cases that follow.
            ASSERT_EQ(cut.size(), 1u) << c.Name;
            EXPECT_NE(cut.front().find(c.Reported), std::string::npos) << c.Name << ": " << cut.front();
        }
    }
}

} // namespace
} // namespace orvik::gallery::text_fit_tests
