#pragma once
// Small helpers the DLI windows' files share.
#include "dli_pmg/ui/StatusLine.h"
#include "shell/SettingsFile.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>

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

// A tool form whose body scrolls: the content panel fills the form, a scroll box fills the
// content's top and the work panel (the form's size less the status bar) sits in the box.
// The parts are named after APrefix ("Dli", "Pmg").
struct TScrolledForm {
    QWidget* Form;
    QWidget* Content;
    QVBoxLayout* ContentLayout;
    QScrollArea* ScrollBox;
    QWidget* WorkPanel;

    // The status line under the scroll box, one line of its own height.
    TStatusLine* AddStatusBar(const char* AName, int AHeight) const
    {
        auto* status = Own(Form, new TStatusLine(Content));
        status->setObjectName(QString::fromLatin1(AName));
        status->setFixedHeight(AHeight);
        status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        status->setContentsMargins(4, 0, 4, 0);
        status->setAutoFillBackground(true);
        ContentLayout->addWidget(status);
        return status;
    }
};

inline TScrolledForm BuildScrolledForm(QWidget* AOwner, const QString& AFormName, const QString& APrefix,
                                       QSize AFormSize, int AStatusBarHeight)
{
    TScrolledForm f{};
    f.Form = new QWidget(AOwner, Qt::Tool);
    f.Form->setObjectName(AFormName);
    f.Form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Every text of these windows has its own key (ApplyTexts); the form-wide keys stay out.
    ExcludeFromLocalization(f.Form);
    ApplyRetroPanelStyle(f.Form);
    f.Form->resize(AFormSize);

    auto* formLayout = new QVBoxLayout(f.Form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    f.Content = Own(f.Form, new QWidget(f.Form));
    f.Content->setObjectName(APrefix + QStringLiteral("ContentControl"));
    ApplyRetroPanelStyle(f.Content);
    formLayout->addWidget(f.Content);
    f.ContentLayout = new QVBoxLayout(f.Content);
    f.ContentLayout->setContentsMargins(0, 0, 0, 0);
    f.ContentLayout->setSpacing(0);
    auto* scrollBox = Own(f.Form, new TRetroScrollBox(f.Content));
    scrollBox->setObjectName(APrefix + QStringLiteral("ContentScrollBox"));
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setWidgetResizable(false);
    f.ScrollBox = scrollBox;
    f.ContentLayout->addWidget(scrollBox, 1);
    f.WorkPanel = Own(f.Form, new QWidget());
    f.WorkPanel->setObjectName(APrefix + QStringLiteral("WorkPanel"));
    ApplyRetroPanelStyle(f.WorkPanel);
    f.WorkPanel->resize(AFormSize.width(), AFormSize.height() - AStatusBarHeight);
    scrollBox->setWidget(f.WorkPanel);
    return f;
}

} // namespace orvik::dli_ui
