/*
 * Bridges font family names between std::string and Qt, for the family list, the application font
 * and the fonts of existing widgets. Names are set by copying the font in use and changing its
 * family, so its other properties stay.
 */
#include "platform/qt/AppFontBackend.h"

#include "platform/FontFamilies.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace orvik::app_font_backend_cpp {
namespace {

void ApplyToOne(QWidget* widget, const QString& family)
{
    QFont font = widget->font();
    if (font.family().compare(family, Qt::CaseInsensitive) == 0)
        return;
    font.setFamily(family);
    widget->setFont(font);
}

} // namespace
} // namespace orvik::app_font_backend_cpp

namespace orvik {

std::vector<std::string> QtScreenFontNames()
{
    std::vector<std::string> families;
    for (const QString& family : QFontDatabase::families())
        families.push_back(family.toStdString());
    return PlainFontFamilyNames(families);
}

std::string QtFixedFontName() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString(); }

std::string QtApplicationFontName() { return QApplication::font().family().toStdString(); }

void SetQtApplicationFontName(const std::string& name)
{
    QFont font = QApplication::font();
    font.setFamily(QString::fromStdString(name));
    QApplication::setFont(font);
}

void ApplyFontNameToWidget(QWidget* widget, std::string_view name)
{
    if (widget == nullptr)
        return;
    const QString family = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // The parent comes first: children that inherit its font may then already have the family and
    // are skipped.
    app_font_backend_cpp::ApplyToOne(widget, family);
    for (QWidget* child : widget->findChildren<QWidget*>())
        app_font_backend_cpp::ApplyToOne(child, family);
}

void ApplyFontNameToAllWindows(std::string_view name)
{
    // A dialog with a parent is reached twice, as a child and as a window; the second visit finds
    // the family set and changes nothing.
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyFontNameToWidget(window, name);
}

} // namespace orvik
