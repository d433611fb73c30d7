/*
 * Applies a family name to a small widget tree and to the application font, checking that point
 * sizes survive and that a name differing only in case is kept.
 */
#include "platform/qt/AppFontBackend.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace orvik::app_font_backend_tests {
namespace {

TEST(AppFontBackend, TheNameReachesEveryWidgetBelowAWindow)
{
    QWidget form;
    auto* frame = new QFrame(&form);
    // Gets an explicit font of its own, which plain inheritance from the form would not override.
    auto* nested = new QLabel(frame);
    nested->setFont(QFont("Other Family", 13));
    auto* sameName = new QLabel(&form);
    sameName->setFont(QFont("orvik test mono", 9));

    ApplyFontNameToWidget(&form, "Orvik Test Mono");
    EXPECT_EQ(form.font().family(), "Orvik Test Mono");
    EXPECT_EQ(frame->font().family(), "Orvik Test Mono");
    EXPECT_EQ(nested->font().family(), "Orvik Test Mono");
    EXPECT_EQ(nested->font().pointSize(), 13); // only the name changes
    EXPECT_EQ(sameName->font().family(), "orvik test mono");
    ApplyFontNameToWidget(nullptr, "x");

    const QFont before = QApplication::font();
    SetQtApplicationFontName("Orvik Test Mono");
    EXPECT_EQ(QtApplicationFontName(), "Orvik Test Mono");
    EXPECT_EQ(QApplication::font().pointSizeF(), before.pointSizeF());
    // The application font is shared by the whole process, so it is put back.
    QApplication::setFont(before);
    EXPECT_FALSE(QtFixedFontName().empty());
}

} // namespace
} // namespace orvik::app_font_backend_tests
