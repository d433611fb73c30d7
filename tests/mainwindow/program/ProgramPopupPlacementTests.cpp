// Drop-down lists open at their box, in both styles, with and without a window manager: where the
// X server really shows them, not where Qt believes they are. Offscreen there is no server to ask.
#include "ProgramFixture.h"

#include "platform/qt/PopupForm.h"
#include "platform/qt/ServerWindowPlace.h"
#include "shell/RetroLook.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::program_popup_placement_tests {
namespace {

class ProgramPopupPlacementTest : public test::TProgramFixture {};

// Both rectangles in the server's screen coordinates.
struct TPlaces {
    QRect Box;
    QRect List;
};

// Opens the combo's list with a click, notes both places on the server and closes the list.
std::optional<TPlaces> OpenListAndLook(QComboBox& ACombo)
{
    QWidget* window = ACombo.window();
    const std::optional<QPoint> windowAt = ServerWindowPosition(*window);
    if (!windowAt) return std::nullopt;
    QTest::mouseClick(&ACombo, Qt::LeftButton);
    QWidget* list = ACombo.view()->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
    const std::optional<QPoint> listAt = ServerWindowPosition(*list);
    ACombo.hidePopup();
    if (!listAt) return std::nullopt;
    return TPlaces{QRect(*windowAt + ACombo.mapTo(window, QPoint(0, 0)), ACombo.size()), QRect(*listAt, list->size())};
}

// The list covers its box or hangs right below or above it, never apart from it.
bool AtTheBox(const TPlaces& APlaces)
{
    constexpr int Slack = 8;
    const QRect near = APlaces.Box.adjusted(-Slack, -Slack, Slack, Slack);
    return near.intersects(APlaces.List) && std::abs(APlaces.List.left() - APlaces.Box.left()) <= Slack;
}

std::string Describe(const TPlaces& APlaces)
{
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    return "box " + text(APlaces.Box) + ", list " + text(APlaces.List);
}

// The New dialog's "Mode:" list, opened in several new dialogs: a window manager places each new
// window anew, and Qt lost the place only now and then.
TEST_F(ProgramPopupPlacementTest, TheNewDialogsModeListOpensAtItsBox)
{
    for (const std::string_view style : {RetroStyleName, SystemStyleName}) {
        SCOPED_TRACE(std::string(style));
        UseSettings("[Settings]\nvcl_style=" + std::string(style) + "\n");
        StartProgram();
        if (!ServerWindowPosition(*Form)) {
            StopProgram();
            GTEST_SKIP() << "no X server to ask";
        }
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            std::optional<TPlaces> places;
            Answer = [&places](QWidget& AWindow) {
                auto* mode = AWindow.findChild<QComboBox*>(QStringLiteral("ModeCombo"));
                ASSERT_NE(mode, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&AWindow));
                // What the window manager does with a new window is done by now.
                QTest::qWait(150);
                places = OpenListAndLook(*mode);
                if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
            };
            Form->ExecuteNew();
            Answer = {};
            ASSERT_TRUE(places.has_value());
            EXPECT_TRUE(AtTheBox(*places)) << Describe(*places);
        }
        StopProgram();
    }
}

// The canvas guides' popup (a right click on their button) has no frame of the window manager's in
// either style; without the retro look its caption strip of ours shows its caption, moves it and
// closes it, its list below the strip. With the retro look it shows none, as it asks for none.
TEST_F(ProgramPopupPlacementTest, APopupShowsItsCaptionStripWithoutTheRetroLook)
{
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        UseSettings("[Settings]\nvcl_style=" + std::string(style) + "\n");
        StartProgram();
        bool shown = false;
        const auto look = [&](QWidget& APopup) {
            shown = true;
            EXPECT_EQ(APopup.objectName().toStdString(), "CanvasGuidesPopupForm");
            EXPECT_TRUE(APopup.windowFlags().testFlag(Qt::FramelessWindowHint));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&APopup));
            auto* strip = APopup.findChild<QWidget*>(QStringLiteral("PopupTitleBar"));
            if (style == RetroStyleName) {
                EXPECT_EQ(strip, nullptr);
                QTest::keyClick(&APopup, Qt::Key_Escape);
                return;
            }
            ASSERT_NE(strip, nullptr);
            EXPECT_TRUE(strip->isVisible());
            EXPECT_EQ(APopup.windowTitle().toStdString(), "Linie pomocnicze");
            auto* list = APopup.findChild<QWidget*>(QStringLiteral("CanvasGuidesListView"));
            ASSERT_NE(list, nullptr);
            EXPECT_GE(list->mapTo(&APopup, QPoint(0, 0)).y(), strip->height()) << "the list stands below the strip";
            const QPoint before = APopup.pos();
            const QPoint press(20, strip->height() / 2);
            QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
            QTest::mouseMove(strip, press + QPoint(30, 20));
            QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
            EXPECT_TRUE(QTest::qWaitFor([&] { return APopup.pos() == before + QPoint(30, 20); }, 2000));
            EXPECT_TRUE(APopup.isVisible()) << "moving it keeps it open";
            const QRect close = TRetroPopupForm::GemTitleCloseRect(strip);
            QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, close.center());
        };
        Answer = [&](QWidget& APopup) {
            look(APopup);
            // Ended here when it did not end by itself, so that the test goes on.
            if (APopup.isVisible()) {
                ADD_FAILURE() << "the popup did not close";
                SetFormModalResult(APopup, mrCancel);
            }
        };
        Click(Form->UiShell().GetButton(TIconButtonId::ibCanvasGuides), Qt::RightButton);
        Answer = {};
        EXPECT_TRUE(shown);
        StopProgram();
    }
}

// The first New dialog (F2) right after the start opens centred on the main window, as the X
// server shows both: a window manager that framed the main window may leave Qt believing it stands
// elsewhere.
TEST_F(ProgramPopupPlacementTest, TheFirstNewDialogOpensCentredOnTheMainWindow)
{
    for (const std::string_view style : {RetroStyleName, SystemStyleName}) {
        for (int start = 0; start < 4; ++start) {
            SCOPED_TRACE(std::string(style) + " start " + std::to_string(start));
            UseSettings("[Settings]\nvcl_style=" + std::string(style) + "\n");
            StartProgram();
            if (!ServerWindowPosition(*Form)) {
                StopProgram();
                GTEST_SKIP() << "no X server to ask";
            }
            std::optional<QPoint> dialogCentre;
            Answer = [&dialogCentre](QWidget& AWindow) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&AWindow));
                // What the window manager does with a new window is done by now.
                QTest::qWait(150);
                if (const std::optional<QPoint> at = ServerWindowPosition(AWindow))
                    dialogCentre = *at + QPoint(AWindow.width() / 2, AWindow.height() / 2);
                if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
            };
            Press(Qt::Key_F2);
            Answer = {};
            const std::optional<QPoint> mainAt = ServerWindowPosition(*Form);
            ASSERT_TRUE(dialogCentre.has_value() && mainAt.has_value());
            const QPoint mainCentre = *mainAt + QPoint(Form->width() / 2, Form->height() / 2);
            // Within the frames' and the title strip's difference.
            EXPECT_LE((*dialogCentre - mainCentre).manhattanLength(), 40)
                << "dialog centre " << dialogCentre->x() << "," << dialogCentre->y() << ", main window centre "
                << mainCentre.x() << "," << mainCentre.y();
            StopProgram();
        }
    }
}

// An options popup (a right click on its button) opens away from the window's edge the button's bar
// stands on: below the top bar's, right of the side column's, left of the right column's.
TEST_F(ProgramPopupPlacementTest, AnOptionsPopupOpensAwayFromTheEdgeOfItsButtonsBar)
{
    enum class TSide { Below, Right, Left };
    struct TCase {
        TIconButtonId Button;
        TSide Side;
    };
    const TCase cases[] = {
        {TIconButtonId::ibZoom, TSide::Below},
        {TIconButtonId::ibToolSpray, TSide::Right},
        {TIconButtonId::ibScreenList, TSide::Left},
    };
    StartProgram();
    for (const TCase& c : cases) {
        QWidget* button = Form->UiShell().GetButton(c.Button);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        std::optional<QRect> popup;
        Answer = [&popup](QWidget& APopup) {
            popup = APopup.frameGeometry();
            SetFormModalResult(APopup, mrCancel);
        };
        Click(button, Qt::RightButton);
        Answer = {};
        ASSERT_TRUE(popup.has_value());
        switch (c.Side) {
        case TSide::Below: EXPECT_GE(popup->top(), at.bottom()); break;
        case TSide::Right: EXPECT_GE(popup->left(), at.right()); break;
        case TSide::Left: EXPECT_LE(popup->right(), at.left()); break;
        }
    }
    StopProgram();
}

} // namespace
} // namespace orvik::program_popup_placement_tests
