// The gallery's placement, font and field checks on small windows: what they must report, and what
// they must let pass.
#include "ControlFit.h"

#include "platform/qt/TextFields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::gallery::control_fit_tests {
namespace {

// One window to build and the outcome expected from a check; Build gets an empty window and adds
// its controls as children.
struct TCase {
    const char* Name;
    std::function<void(QWidget& window)> Build;
    const char* Reported; // a part of the one line reported; nullptr: nothing is
};

// Runs one case in a window of its own, so controls of one case cannot show up in the next.
void Check(const TCase& ACase, const std::function<std::vector<std::string>(const QWidget&)>& ACheck)
{
    QWidget window;
    window.resize(400, 240);
    // Set before Build, because new children take over the window's font and some cases derive
    // theirs from it.
    window.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    ACase.Build(window);
    window.show();
    // Lets the events from showing the window run, so sizes and visibility are settled when the
    // check reads them.
    QCoreApplication::processEvents();
    const std::vector<std::string> lines = ACheck(window);
    if (ACase.Reported == nullptr) {
        EXPECT_TRUE(lines.empty()) << ACase.Name << ": " << (lines.empty() ? "" : lines.front());
    } else {
        // Exactly one line is wanted, so a second report fails as well. A failed ASSERT leaves
        // only this function, and the loop in the test goes on to the next case; it also keeps
        // front() from being called on an empty list.
        ASSERT_EQ(lines.size(), 1u) << ACase.Name;
        EXPECT_NE(lines.front().find(ACase.Reported), std::string::npos) << ACase.Name << ": " << lines.front();
    }
}

// A page of tabs with its controls at fixed places, 12 pixels in from the left; the combo's right
// edge is given.
void PageWithCombo(QWidget& AWindow, const std::function<int(QWidget*)>& ARight)
{
    auto* tabs = new QTabWidget(&AWindow);
    tabs->setGeometry(8, 8, 384, 220);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    tabs->addTab(page, QStringLiteral("General"));
    // Stays behind the first tab, which remains the current one and is the page that gets checked.
    tabs->addTab(new QWidget, QStringLiteral("Other"));
    auto* combo = new QComboBox(page);
    combo->setObjectName(QStringLiteral("Box"));
    combo->setGeometry(12, 12, 100, 24);
    // Laid out now, so the page has its width before the box is placed against it.
    AWindow.show();
    QCoreApplication::processEvents();
    // ARight gives the edge and the width follows from it: on a page 380 wide, an edge at 356
    // makes the box 214 wide, and 142 + 214 = 356.
    combo->setGeometry(142, 12, ARight(page) - 142, 24);
}

TEST(ControlFit, BoxesStayWithinTheirPage)
{
    // The only box starts at x = 142, so the margin is the full 5 pixels. An edge at the page's
    // width less 5 is exactly on the limit and passes, while one at the full width goes past it.
    const TCase cases[] = {
        {"box ending with the others, well inside", [](QWidget& w) { PageWithCombo(w, [](QWidget* p) { return p->width() - 24; }); },
         nullptr},
        {"box a few pixels before the border", [](QWidget& w) { PageWithCombo(w, [](QWidget* p) { return p->width() - 5; }); },
         nullptr},
        {"box reaching the border", [](QWidget& w) { PageWithCombo(w, [](QWidget* p) { return p->width(); }); },
         "QComboBox \"Box\" ends at"},
    };
    for (const TCase& c : cases) Check(c, ControlsPastTheirPage);
}

TEST(ControlFit, ControlsShowTheirTextInTheWindowsFont)
{
    const TCase cases[] = {
        {"combo in the window's font", [](QWidget& w) { (new QComboBox(&w))->setObjectName(QStringLiteral("Unit")); },
         nullptr},
        {"combo two points smaller",
         [](QWidget& w) {
             auto* combo = new QComboBox(&w);
             combo->setObjectName(QStringLiteral("Unit"));
             QFont font = w.font();
             // From the window's 9 points this makes 7, the size the expected line names.
             font.setPointSizeF(font.pointSizeF() - 2);
             combo->setFont(font);
         },
         "QComboBox \"Unit\": DejaVu Sans Mono 7 pt"},
        {"spin box in another face",
         [](QWidget& w) {
             auto* spin = new QSpinBox(&w);
             spin->setObjectName(QStringLiteral("Count"));
             QFont font = w.font();
             // QFont::family() returns the name that was asked for, so the case does not depend on
             // this font being installed.
             font.setFamily(QStringLiteral("DejaVu Serif"));
             spin->setFont(font);
         },
         "QSpinBox \"Count\": DejaVu Serif"},
        {"bold button for emphasis",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("Mode"), &w);
             QFont font = w.font();
             // Family and size stay those of the window, so the check has to let it pass.
             font.setBold(true);
             button->setFont(font);
         },
         nullptr},
    };
    for (const TCase& c : cases) Check(c, ControlsInAnotherFont);
}

TEST(ControlFit, FieldsThatWouldCutAPasteAreNamed)
{
    // Returns the combo so that a case can go on to its line edit, which exists only once the
    // combo is editable. The cases capture this lambda by copy.
    const auto editable = [](QWidget& w) {
        auto* combo = new QComboBox(&w);
        combo->setObjectName(QStringLiteral("Font"));
        combo->setEditable(true);
        return combo;
    };
    // A line edit passes only if its maxLength() is the largest int, so these cases also test that
    // NewTextField, LimitTextField and TakeWholeText lift Qt's own limit. The spin box passes for
    // another reason: its edit is skipped because of its parent.
    const TCase cases[] = {
        {"a line edit as Qt makes it", [](QWidget& w) { (new QLineEdit(&w))->setObjectName(QStringLiteral("Name")); },
         "QLineEdit \"Name\": keeps at most 32767 characters"},
        {"a hidden one too",
         [](QWidget& w) {
             auto* edit = new QLineEdit(&w);
             edit->setObjectName(QStringLiteral("Width"));
             // Hidden explicitly, so showing the window does not bring it up; the check must name
             // it all the same.
             edit->hide();
         },
         "QLineEdit \"Width\""},
        {"an editable combo as Qt makes it", [editable](QWidget& w) { editable(w); }, "QComboBox \"Font\""},
        {"a field that takes the whole text", [](QWidget& w) { NewTextField(QStringLiteral("a"), &w); }, nullptr},
        {"a field of three characters that refuses more", [](QWidget& w) { LimitTextField(NewTextField(&w), 3); },
         nullptr},
        {"an editable combo that takes the whole text",
         [editable](QWidget& w) { TakeWholeText(editable(w)->lineEdit()); }, nullptr},
        {"a spin box", [](QWidget& w) { new QSpinBox(&w); }, nullptr},
    };
    for (const TCase& c : cases) Check(c, FieldsThatCutText);
}

} // namespace
} // namespace orvik::gallery::control_fit_tests
