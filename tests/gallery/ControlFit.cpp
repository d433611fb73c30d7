/*
 * Walks the widgets of a window and returns a line of text for each one that breaks a rule: too
 * near the right border of its tab page, text in another font, or a length limit that would cut
 * input. An empty list means nothing was found. The placement and font checks look only at what is
 * shown and skip the inner parts of Qt's controls, while the field check takes in hidden fields
 * too. Nothing in the window is changed.
 */
#include "ControlFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <limits>
#include <sstream>

namespace orvik::gallery {
namespace {

// The most room, in pixels, asked for between a control and the right border.
constexpr int EdgeRoom = 5;

// Gives the class and, when there is one, the object name, as in QComboBox "Box".
std::string Describe(const QWidget* AWidget)
{
    std::string name = AWidget->metaObject()->className();
    if (!AWidget->objectName().isEmpty()) name += " \"" + AWidget->objectName().toStdString() + "\"";
    return name;
}

// isVisibleTo also counts hidden parents between the two, so controls on tabs that are not current
// drop out; the window() test drops children that are windows themselves.
bool Shown(const QWidget* AWidget, const QWidget& AWindow)
{
    return AWidget->isVisibleTo(&AWindow) && AWidget->window() == &AWindow;
}

// Qt's own parts of a control (a spin box's edit, a combo's list) go with the control.
bool QtPart(const QWidget* AWidget)
{
    if (AWidget->objectName().startsWith(QLatin1String("qt_"))) return true;
    // Starts at the parent, so a combo or spin box is not taken for a part of itself, and climbs
    // the whole chain to catch parts nested deeper.
    for (const QWidget* w = AWidget->parentWidget(); w != nullptr; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr)
            return true;
    return false;
}

} // namespace

std::vector<std::string> ControlsPastTheirPage(const QWidget& AWindow)
{
    std::vector<std::string> problems;
    for (const QTabWidget* tabs : AWindow.findChildren<QTabWidget*>()) {
        const QWidget* page = tabs->currentWidget();
        // A page with a layout is left out, since there the layout places the controls.
        if (page == nullptr || !Shown(page, AWindow) || page->layout() != nullptr) continue;
        std::vector<const QWidget*> controls;
        for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (Shown(child, AWindow) && !child->isWindow() && !QtPart(child)) controls.push_back(child);
        if (controls.empty()) continue;
        // The few pixels a window leaves before a parent's edge, or less where the page's controls
        // start nearer its left border.
        int margin = EdgeRoom;
        // The leftmost control decides: at x = 12 the margin stays 5, at x = 3 it drops to 3, and
        // a negative x counts as 0.
        for (const QWidget* control : controls) margin = std::min(margin, std::max(0, control->x()));
        const int limit = page->width() - margin;
        for (const QWidget* control : controls) {
            // QRect::right() is the last pixel inside, one less than x plus width: x = 142 and
            // width 100 give 241, so the edge is 242.
            const int right = control->geometry().right() + 1;
            if (right <= limit) continue;
            std::ostringstream line;
            line << Describe(control) << " ends at " << right << " in page \"" << page->objectName().toStdString()
                 << "\" " << page->width() << " wide, within " << margin << " of its border";
            problems.push_back(line.str());
        }
    }
    return problems;
}

std::vector<std::string> ControlsInAnotherFont(const QWidget& AWindow)
{
    std::vector<std::string> problems;
    const QFont& font = AWindow.font();
    for (const QWidget* control : AWindow.findChildren<QWidget*>()) {
        if (!Shown(control, AWindow) || QtPart(control)) continue;
        const bool shows = qobject_cast<const QComboBox*>(control) != nullptr ||
                           qobject_cast<const QLineEdit*>(control) != nullptr ||
                           qobject_cast<const QAbstractSpinBox*>(control) != nullptr ||
                           qobject_cast<const QAbstractButton*>(control) != nullptr;
        if (!shows) continue;
        const QFont& own = control->font();
        // Both sizes are compared because a font set in pixels reports -1 as its point size.
        // Weight and slant are not looked at.
        if (own.family() == font.family() && own.pointSizeF() == font.pointSizeF() && own.pixelSize() == font.pixelSize())
            continue;
        std::ostringstream line;
        line << Describe(control) << ": " << own.family().toStdString() << " " << own.pointSizeF() << " pt, the window "
             << font.family().toStdString() << " " << font.pointSizeF() << " pt";
        problems.push_back(line.str());
    }
    return problems;
}

std::vector<std::string> FieldsThatCutText(const QWidget& AWindow)
{
    std::vector<std::string> problems;
    for (const QLineEdit* field : AWindow.findChildren<QLineEdit*>()) {
        if (qobject_cast<const QAbstractSpinBox*>(field->parentWidget()) != nullptr) continue;
        // The largest int stands for a field without a limit; Qt's default of 32767 does not pass.
        if (field->maxLength() == std::numeric_limits<int>::max()) continue;
        // The edit inside a combo is reported under the combo, whose name is the one a reader can
        // look up.
        const QWidget* owner = qobject_cast<const QComboBox*>(field->parentWidget()) != nullptr ? field->parentWidget() : field;
        std::ostringstream line;
        line << Describe(owner) << ": keeps at most " << field->maxLength() << " characters";
        problems.push_back(line.str());
    }
    return problems;
}

} // namespace orvik::gallery
