#include "shell/ui/VisualStyles.h"

#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "shell/RetroLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace orvik::visual_styles_cpp {
namespace {

std::string& ActiveName()
{
    static std::string name(SystemStyleName);
    return name;
}

// The platform's style, as it was before we changed anything.
const QString& SystemQtStyleName()
{
    static const QString name = QApplication::style()->name();
    return name;
}

QColor Grey(int level) { return QColor(level, level, level); }

QPalette RetroPalette()
{
    // Dark window faces with light text, as the program's windows set for themselves; lists are
    // white with black text and invert their selection, as on the ST desktop.
    QPalette p;
    const QColor light = Grey(0xF0);
    p.setColor(QPalette::Window, Grey(0x30));
    p.setColor(QPalette::WindowText, light);
    p.setColor(QPalette::Base, Grey(0xFF));
    p.setColor(QPalette::AlternateBase, Grey(0xEE));
    p.setColor(QPalette::Text, Grey(0x00));
    p.setColor(QPalette::PlaceholderText, Grey(0x80));
    p.setColor(QPalette::Button, Grey(0x30));
    p.setColor(QPalette::ButtonText, light);
    p.setColor(QPalette::BrightText, Grey(0xFF));
    p.setColor(QPalette::Light, Grey(0xFF));
    p.setColor(QPalette::Midlight, Grey(0xDD));
    p.setColor(QPalette::Mid, Grey(0xAA));
    p.setColor(QPalette::Dark, Grey(0x60));
    p.setColor(QPalette::Shadow, Grey(0x00));
    p.setColor(QPalette::Highlight, Grey(0x00));
    p.setColor(QPalette::HighlightedText, Grey(0xFF));
    p.setColor(QPalette::ToolTipBase, Grey(0xDD));
    p.setColor(QPalette::ToolTipText, Grey(0x00));
    p.setColor(QPalette::Link, QColor(0x00, 0x00, 0xAA));
    p.setColor(QPalette::LinkVisited, QColor(0x55, 0x00, 0xAA));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Grey(0x80));
    return p;
}

// Menus, and the drop-down lists of combo boxes that take the menus' colours, are white with black
// text like the lists: a drop-down fills its rows with the window colour.
QPalette RetroMenuPalette()
{
    QPalette p = RetroPalette();
    p.setColor(QPalette::Window, Grey(0xFF));
    return p;
}

double RelativeLuminance(const QColor& c)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The platform's selection colour, darkened (or lightened, under dark text) in its own hue until
// the selected text on it can be read, also under the veil that a style lays over the focused
// item. Only the roles that needed it are set.
QPalette ReadableSelection(const QPalette& platform)
{
    constexpr double Readable = 5.5;
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QColor face = platform.color(group, QPalette::Highlight);
        const QColor text = platform.color(group, QPalette::HighlightedText);
        const bool darken = RelativeLuminance(text) > RelativeLuminance(face);
        if (ContrastRatio(face, text) >= Readable) continue;
        for (int step = 0; step < 400 && ContrastRatio(face, text) < Readable; ++step)
            face = darken ? face.darker(101) : face.lighter(101);
        p.setColor(group, QPalette::Highlight, face);
    }
    return p;
}

const char* RetroStyleSheet()
{
    return "QToolTip { color: #000000; background-color: #DDDDDD; border: 1px solid #000000; }";
}

} // namespace
} // namespace orvik::visual_styles_cpp

namespace orvik {

std::vector<std::string> AppStyleNames() { return {std::string(SystemStyleName), std::string(RetroStyleName)}; }

std::string SetActiveAppStyle(std::string_view name)
{
    using namespace visual_styles_cpp;
    if (!VisualStylesEnabled()) return ActiveName();
    const QString systemStyle = SystemQtStyleName();
    QApplication* app = qApp;
    if (SameAsciiText(name, RetroStyleName)) {
        // Fusion draws everything from the palette, so the retro colours reach every control.
        app->setStyle(QStyleFactory::create("Fusion"));
        // The application palette first: setting it drops the palettes of single classes.
        app->setPalette(RetroPalette());
        app->setPalette(RetroMenuPalette(), "QMenu");
        app->setStyleSheet(RetroStyleSheet());
        ActiveName() = RetroStyleName;
    } else {
        app->setStyleSheet(QString());
        if (QStyle* style = QStyleFactory::create(systemStyle)) app->setStyle(style);
        // A palette with no roles of its own gives the platform's colours back.
        app->setPalette(QPalette());
        app->setPalette(ReadableSelection(QApplication::palette()));
        ActiveName() = SystemStyleName;
    }
    return ActiveName();
}

std::string ActiveAppStyleName() { return visual_styles_cpp::ActiveName(); }

bool IsStyleRegistered(std::string_view name)
{
    for (const std::string& registered : AppStyleNames())
        if (SameAsciiText(registered, name)) return true;
    return false;
}

bool LoadStyleFile(const std::filesystem::path& /*file*/, std::string& styleName)
{
    styleName.clear();
    return false;
}

void LoadStyleFiles(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !SameAsciiText(entry.path().extension().string(), ".vsf")) continue;
        std::string styleName;
        LoadStyleFile(entry.path(), styleName);
    }
}

void LoadStyleFolder()
{
    if (auto folder = FindResourceFolder("styles")) LoadStyleFiles(*folder);
}

void ApplyAppStyle(std::string& name, std::string& file)
{
    if (TrimBlanks(name).empty()) name = SystemStyleName;
    std::error_code ec;
    std::string fileStyle;
    if (!TrimBlanks(file).empty() && std::filesystem::exists(file, ec) && LoadStyleFile(file, fileStyle) &&
        !IsStyleRegistered(name))
        name = fileStyle;
    if (IsStyleRegistered(name)) {
        name = SetActiveAppStyle(name);
        return;
    }
    name = SetActiveAppStyle(SystemStyleName);
    file.clear();
}

bool VisualStylesEnabled() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

bool IsRetroStyleActive() { return IsRetroStyle(VisualStylesEnabled(), visual_styles_cpp::ActiveName()); }

QColor ThemedColor(QPalette::ColorRole role) { return QApplication::palette().color(QPalette::Active, role); }

QColor ListBackgroundColor() { return ThemedColor(QPalette::Base); }

} // namespace orvik
