#pragma once
// Small helpers the DLI windows' files share.
#include "shell/SettingsFile.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QPalette>
#include <QString>
#include <QTabWidget>

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvik::dli_ui {

inline QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// Two upper-case hexadecimal digits.
inline std::string Hex2(std::uint8_t AValue)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", AValue);
    return text;
}

// The trimmed text as a number ("$" hexadecimal too), -1 when it is not one.
inline int ReadInteger(const QString& AText)
{
    std::int32_t value = 0;
    return TryStrToInt(AText.trimmed().toStdString(), value) ? value : -1;
}

// Tabs on the dark panel: a dark face under the light text in every style.
inline void StyleTabWidget(QTabWidget* APages)
{
    ApplyRetroPanelStyle(APages);
    QPalette palette = APages->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Window));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::WindowText));
    APages->setPalette(palette);
}

// A named page on the dark panel, owned by the window.
inline QWidget* MakeTab(QTabWidget* APages, const char* AName)
{
    auto* page = Own(APages->window(), new QWidget());
    page->setObjectName(QString::fromLatin1(AName));
    ApplyRetroPanelStyle(page);
    APages->addTab(page, QString());
    return page;
}

} // namespace orvik::dli_ui
