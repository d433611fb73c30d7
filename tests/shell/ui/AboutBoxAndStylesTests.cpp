/*
 * Tests the about box, the splash screen, the application styles and the HTTP request helper with
 * real Qt widgets and sockets. Texts, message box handler and active style are shared by the whole
 * process, so the two fixtures create the texts before each test and put the shared state back
 * afterwards. The about box reaches the outside through a port whose functions record the calls
 * instead of making them, while the HTTP test talks to a small server on the loopback address.
 */
#include "platform/AppText.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/RetroLook.h"
#include "shell/ui/DesktopServices.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/SplashWindow.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace orvik {
namespace {

namespace fs = std::filesystem;

class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest() { CreateAppTexts(Folder / "orvik.text-overrides.json", DefaultAppTextCatalogSources()); }
    ~AboutBoxTest() override
    {
        // The handler set by Port captures this fixture, so it must be removed before the fixture
        // goes. Folder is a member and is destroyed only after this body, so it still exists while
        // the texts are freed.
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // The requests and addresses the buttons reach; the check's boxes are recorded.
    TUpdateCheckPort Port()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& box) {
            Boxes.push_back(box.Text);
            return mrOk;
        });
        // Both functions capture this, so a dialog given the port must not outlive the fixture.
        // The canned reply names version 0.51, the same as the program's own, which leads to the
        // up-to-date message.
        TUpdateCheckPort port;
        port.HttpGet = [this](const std::string& AAddress) {
            Calls.push_back("GET " + AAddress);
            return THttpReply{200, "{\"version\": \"0.51\"}", ""};
        };
        port.OpenAddress = [this](const std::string& AAddress) {
            Calls.push_back("open " + AAddress);
            return true;
        };
        return port;
    }

    test::TTestFolder Folder;
    std::vector<std::string> Calls;
    std::vector<std::string> Boxes;
};

TEST_F(AboutBoxTest, TheButtonsOpenTheSiteAndCheckForUpdatesAndEscapeContinues)
{
    std::unique_ptr<QDialog> box = CreateAboutBox(Port());
    EXPECT_EQ(box->windowTitle().toStdString(), "Orvik 0.51 - About");
    auto* website = box->findChild<QPushButton*>("WebsiteButton");
    auto* updates = box->findChild<QPushButton*>("UpdatesButton");
    auto* proceed = box->findChild<QPushButton*>("ContinueButton");
    ASSERT_TRUE(website && updates && proceed);
    EXPECT_EQ(website->text().toStdString(), "Strona WWW");
    EXPECT_EQ(updates->text().toStdString(), "Aktualizacje...");
    EXPECT_EQ(proceed->text().toStdString(), "Kontynuuj");

    TModalResult result = mrNone;
    bool visibleAfterClicks = false;
    {
        // Must exist before the modal call, because the clicks happen while that call is running.
        // Visibility is read between the clicks and Escape; afterwards the box is hidden in any
        // case and would prove nothing.
        TModalAnswer answer([&](QWidget& window) {
            if (&window != box.get()) return;
            QTest::mouseClick(website, Qt::LeftButton);
            QTest::mouseClick(updates, Qt::LeftButton);
            visibleAfterClicks = box->isVisible();
            QTest::keyClick(box.get(), Qt::Key_Escape);
        });
        result = ShowModalLocalized(box.get());
    }
    EXPECT_TRUE(visibleAfterClicks);
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Calls, (std::vector<std::string>{"open https://orvik.example.org",
                                               "GET https://orvik.example.org/update/?version=0.51"}));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Masz aktualna wersje ORV (0.51)."});
}

TEST_F(AboutBoxTest, TheButtonsFollowTheTextsWithoutAnEmptyAreaBetween)
{
    std::unique_ptr<QDialog> box = CreateAboutBox(Port());
    int textBottom = 0;
    // Geometry is relative to the parent widget, so only direct children have positions that can
    // be compared with each other.
    for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<const QPushButton*>(child) == nullptr) textBottom = std::max(textBottom, child->geometry().bottom());
    // Both start at the opposite extreme, so the first button replaces them.
    int buttonsTop = box->height(), buttonsBottom = 0;
    for (const QPushButton* button : box->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_GE(button->height(), button->sizeHint().height());
        buttonsTop = std::min(buttonsTop, button->y());
        buttonsBottom = std::max(buttonsBottom, button->geometry().bottom());
    }
    const int rowHeight = box->findChild<QPushButton*>("ContinueButton")->height();
    EXPECT_GT(buttonsTop, textBottom);
    EXPECT_LE(buttonsTop - textBottom, 2 * rowHeight) << "between the texts and the buttons";
    EXPECT_LE(box->height() - buttonsBottom, rowHeight) << "under the buttons";
}

// Records the splash windows that are shown, with their size.
class TSplashWatch : public QObject {
public:
    // A filter on the application object sees the events of all its widgets. It is needed because
    // the splash is already gone when ShowSplashScreen returns.
    TSplashWatch() { qApp->installEventFilter(this); }
    ~TSplashWatch() override { qApp->removeEventFilter(this); }
    std::vector<QSize> Shown;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show && AWatched->objectName() == "SplashForm")
            Shown.push_back(static_cast<QWidget*>(AWatched)->size());
        // False lets the event go on to its receiver, so watching does not change how the splash
        // behaves.
        return false;
    }
};

TEST_F(AboutBoxTest, TheSplashShowsBorderlessAndIsGoneWhenItReturns)
{
    TSplashWatch watch;
    ShowSplashScreen(1);
    EXPECT_EQ(watch.Shown, std::vector<QSize>{QSize(480, 220)});
    // The list of top-level widgets includes hidden ones, so this proves that the splash was
    // destroyed and not merely hidden.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName().toStdString(), "SplashForm");
    EXPECT_TRUE(CreateSplashForm()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

class AppStyleTest : public ::testing::Test {
protected:
    AppStyleTest() { CreateAppTexts(Folder / "orvik.text-overrides.json", {}); }
    ~AppStyleTest() override
    {
        // The system style is put back for the next test, which may read its starting colours or
        // title bars before choosing a style.
        FreeTitleButtonManager();
        SetActiveAppStyle(SystemStyleName);
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    test::TTestFolder Folder;
};

TEST_F(AppStyleTest, ABuiltInStyleIsActivatedAndAnythingElseFallsBackToTheSystemStyle)
{
    const std::string styleFile = Folder.Write("styles/Carbon.vsf", "not a style we can read").string();
    struct Case {
        std::string Name, File;
        std::string ActiveName, ActiveFile;
    };
    // ApplyAppStyle takes name and file by reference and rewrites them to what is now active. A
    // blank name means the system style and keeps the file, a known name matches in any case and
    // gets its proper spelling, and an unknown name that cannot be loaded ends as the system style
    // with the file cleared.
    const Case cases[] = {
        {"", "", "system", ""},
        {" ", styleFile, "system", styleFile},
        {"atari st gem", "", "Atari ST GEM", ""},
        // A known name keeps its file, which is not read.
        {"Atari ST GEM", styleFile, "Atari ST GEM", styleFile},
        {"Carbon", styleFile, "system", ""},
        {"Carbon", "", "system", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name + " | " + c.File);
        std::string name = c.Name;
        std::string file = c.File;
        ApplyAppStyle(name, file);
        EXPECT_EQ(name, c.ActiveName);
        EXPECT_EQ(file, c.ActiveFile);
        EXPECT_EQ(ActiveAppStyleName(), c.ActiveName);
        EXPECT_EQ(IsRetroStyleActive(), c.ActiveName == RetroStyleName);
    }

    // Starts with text in it to prove that a failed load clears the output.
    std::string loaded = "stale";
    EXPECT_FALSE(LoadStyleFile(styleFile, loaded));
    EXPECT_EQ(loaded, "");
    EXPECT_FALSE(IsStyleRegistered("Carbon"));
    EXPECT_TRUE(IsStyleRegistered("SYSTEM"));
}

TEST_F(AppStyleTest, WindowsMadeAfterChoosingTheGemStyleGetGemTitleBars)
{
    // Enabling the buttons must come first, as the lookup finds the binding by its window. Each
    // style gets a new widget, so a binding made under an earlier style cannot answer for a later
    // one.
    auto titleBarOf = [](QWidget& form) {
        EnableTitleBarButtons(&form, false);
        const TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(&form);
        return binding != nullptr && binding->GemTitleBar();
    };
    QWidget before;
    EXPECT_FALSE(titleBarOf(before));

    std::string name = "Atari ST GEM";
    std::string file;
    ApplyAppStyle(name, file);
    QWidget after;
    EXPECT_TRUE(titleBarOf(after));

    name = "system";
    ApplyAppStyle(name, file);
    QWidget plain;
    EXPECT_FALSE(titleBarOf(plain));
}

double Luminance(const QColor& c)
{
    // Undoes the sRGB curve of one channel in the range 0 to 1. The three weights add up to 1, so
    // white gives 1 and black 0.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    // Sorting by luminance makes the arguments interchangeable. Black and white give 1.05 / 0.05 =
    // 21, two equal colours give 1.
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(AppStyleTest, DropDownRowsAndSelectedRowsCanBeReadInEveryStyleAndSwitchingBackLeavesNoColours)
{
    // A drop-down list writes its rows in the menus' text colour on their window colour.
    const auto menuColours = [] {
        QMenu menu;
        // Polishing lets the active style set up the menu without showing it; the palette read
        // earlier could still lack the style's colours.
        menu.ensurePolished();
        return std::pair(menu.palette().color(QPalette::Window), menu.palette().color(QPalette::Text));
    };
    const auto before = menuColours();
    // The system style comes last, so the comparison with the first colours after the loop checks
    // the way back from the retro style.
    for (const std::string_view style : {RetroStyleName, SystemStyleName}) {
        SCOPED_TRACE(std::string(style));
        SetActiveAppStyle(style);
        const auto [window, text] = menuColours();
        EXPECT_GE(Contrast(window, text), 4.5);
        const QPalette palette = QApplication::palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor selection = palette.color(group, QPalette::Highlight);
            EXPECT_GE(Contrast(selection, palette.color(group, QPalette::HighlightedText)), 4.5);
        }
    }
    EXPECT_EQ(menuColours(), before);
    EXPECT_EQ(menuColours().first, QApplication::palette().color(QPalette::Window));
}

// A server on the loopback address that answers every request with the given reply and keeps the
// request it read.
class TLoopbackServer {
public:
    explicit TLoopbackServer(QByteArray AReply) : FReply(std::move(AReply))
    {
        // No port is given, so the system picks a free one, which Address then reports.
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = FServer.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                // A request can arrive in pieces, so it is gathered until the blank line that ends
                // the headers and answered only then.
                Request += socket->readAll();
                if (!Request.contains("\r\n\r\n")) return;
                socket->write(FReply);
                // Qt closes the socket only after the waiting reply has been written.
                socket->disconnectFromHost();
            });
        });
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(FServer.serverPort()) + "/update/?version=0.51"; }
    QByteArray Request;

private:
    QTcpServer FServer;
    QByteArray FReply;
};

TEST(HttpGetText, SendsTheUserAgentAndReturnsStatusBodyAndError)
{
    // The server lives in this thread, so it can answer only if HttpGetText lets events run while
    // it waits.
    TLoopbackServer ok("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n0.52");
    const THttpReply reply = HttpGetText(ok.Address());
    EXPECT_EQ(reply.StatusCode, 200);
    EXPECT_EQ(reply.Body, "0.52");
    EXPECT_EQ(reply.Error, "");
    EXPECT_TRUE(ok.Request.startsWith("GET /update/?version=0.51 HTTP/1.1\r\n")) << ok.Request.toStdString();
    EXPECT_TRUE(ok.Request.contains("\r\nUser-Agent: Orvik 0.51\r\n")) << ok.Request.toStdString();

    TLoopbackServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    // A 404 is still a complete reply: its code is kept and Error is filled as well. The refused
    // connection below has no reply, so its code is 0.
    const THttpReply notFound = HttpGetText(missing.Address());
    EXPECT_EQ(notFound.StatusCode, 404);
    EXPECT_FALSE(notFound.Error.empty());

    // Nobody listens there once the server is gone.
    std::string closedAddress;
    {
        TLoopbackServer gone("");
        // The port must be read while the server still listens; leaving the block then closes it.
        closedAddress = gone.Address();
    }
    const THttpReply refused = HttpGetText(closedAddress);
    EXPECT_EQ(refused.StatusCode, 0);
    EXPECT_FALSE(refused.Error.empty());
}

} // namespace
} // namespace orvik
