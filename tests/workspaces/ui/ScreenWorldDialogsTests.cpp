// The screen dialog, the world-map dialog and the map-split dialog through their widgets: what
// they show, what they give back, and a refused entry told in an error box with the dialog shown
// again as the user left it.
#include "workspaces/ui/ScreenDialog.h"
#include "workspaces/ui/ScreenWorldMigrationDialog.h"
#include "workspaces/ui/WorldMapWindows.h"

#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::screen_world_dialogs_tests {
namespace {

// Looks a control up by its object name in the window shown at that moment. A dialog shown again
// is searched anew, so no pointer is kept from one showing to the next.
template <typename T>
T* Child(QWidget& AWindow, const char* AName)
{
    T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
    if (child == nullptr) ADD_FAILURE() << "no " << AName;
    return child;
}

// Replaces the edit's text by key events, so its validator can turn characters away as it does for
// a user. An empty AText just clears the edit.
void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
{
    auto* edit = Child<QLineEdit>(AWindow, AEdit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, AText);
}

void Click(QWidget& AWindow, const char* AButton) { QTest::mouseClick(Child<QAbstractButton>(AWindow, AButton), Qt::LeftButton); }

// Answers the shows of one run in turn: the dialog is given AFill, then OK; an error box is noted
// and closed; the dialog shown again notes the named edit's text and is cancelled.
struct TRefusalRun {
    // Run at the first showing, before the accept button is clicked; it has to enter something the
    // dialog refuses, or there is no second showing.
    std::function<void(QWidget&)> Fill;
    const char* KeptEdit;
    // Most of the dialogs name their accepting button so; the split dialog gives its own name
    // here.
    const char* AcceptButton = "OkButton";
    std::vector<std::string> Boxes;
    QString KeptText;
    // Counts the dialog's showings without the error boxes: 1 when the entries are taken at once,
    // 2 after a refusal.
    int DialogShows = 0;

    void operator()(QWidget& AWindow)
    {
        // The box has to be told apart before the counter moves, or it would pass for the second
        // showing of the dialog.
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        // Cancelling at the second showing ends the run, so a refused entry cannot bring the
        // dialog back for ever.
        if (++DialogShows == 1) {
            Fill(AWindow);
            Click(AWindow, AcceptButton);
        } else {
            // The text is read before the click that closes the dialog.
            KeptText = Child<QLineEdit>(AWindow, KeptEdit)->text();
            Click(AWindow, "CancelButton");
        }
    }
};

// Refusals are told through the application's message boxes. The adapter is installed for each
// test so that they appear as QMessageBox widgets, which the handlers can recognise and close.
class ScreenWorldDialogs : public ::testing::Test {
protected:
    ScreenWorldDialogs() { InstallAppMessageBoxAdapter(); }
};

// The starting entries for the screen dialogs. All of them are acceptable, so in the refusal tests
// the one field a case changes is the cause of the refusal.
const TNewScreenOptions Defaults{"Ekran 4", 160, 192, TAtariGraphicsMode::agmFourColorWide, false, {}};

TEST_F(ScreenWorldDialogs, TheScreenDialogListsTheSevenModesAndGivesBackWhatWasEntered)
{
    // Both dialogs get the same entries and must give back the same options; they differ in the
    // title and in the text of the accepting button.
    const bool properties[] = {false, true};
    for (bool isProperties : properties) {
        QStringList modes;
        QString title;
        QString okText;
        // The texts are copied out while the dialog exists and compared after it has closed.
        TModalAnswer answer([&](QWidget& AWindow) {
            title = AWindow.windowTitle();
            okText = Child<QAbstractButton>(AWindow, "OkButton")->text();
            auto* combo = Child<QComboBox>(AWindow, "ModeCombo");
            for (int i = 0; i < combo->count(); ++i) modes << combo->itemText(i);
            // Index 1 is the wide four-colour mode of Defaults. Index 6, chosen next, is the last
            // in the list and comes back as agmHiresChar.
            EXPECT_EQ(combo->currentIndex(), 1);
            combo->setCurrentIndex(6);
            Child<QComboBox>(AWindow, "WidthModeCombo")->setCurrentIndex(0);
            // Defaults has the option off, so one click turns it on.
            Click(AWindow, "ProportionalCheck");
            Type(AWindow, "NameEdit", QStringLiteral("  Plansza "));
            Type(AWindow, "WidthEdit", QStringLiteral("320"));
            // 512 is the largest overscan margin taken; the next test has 513 refused.
            Type(AWindow, "OverscanTopEdit", QStringLiteral("512"));
            Click(AWindow, "OkButton");
        });
        TNewScreenOptions result;
        ASSERT_TRUE(isProperties ? ExecuteScreenPropertiesDialog(nullptr, Defaults, result)
                                 : ExecuteNewScreenDialog(nullptr, Defaults, result));
        EXPECT_EQ(title, isProperties ? "Parametry ekranu Atari" : "Nowy ekran Atari");
        EXPECT_EQ(okText, isProperties ? "Zastosuj" : "Utworz");
        EXPECT_EQ(modes, QStringList({"Mono hires", "4 kolory, piksel 2x", "5 kolorow znakowy", "GTIA 9 kolorow",
                                      "GTIA 16 odcieni", "GTIA 16 kolorow", "Hires znakowy"}));
        // Starting from Defaults means that the fields not touched in the dialog, such as the
        // height of 192, are compared too.
        TNewScreenOptions expected = Defaults;
        expected.Name = "Plansza";
        expected.Width = 320;
        expected.GraphicsMode = TAtariGraphicsMode::agmHiresChar;
        expected.ProportionalPixels = true;
        expected.Geometry.WidthMode = TPmgScreenWidthMode::pswNarrow;
        expected.Geometry.OverscanTop = 512;
        EXPECT_EQ(result, expected);
    }
}

TEST_F(ScreenWorldDialogs, TheScreenDialogRefusesBadEntriesAndComesBackWithThem)
{
    // The limits are tried just outside: 2049 against 2048 and 513 against 512. Width 162 lies in
    // range but leaves 2 when divided by 4, which five-colour mode does not take. Kept is what the
    // edit must show when the dialog comes back.
    const struct {
        const char* Case;
        const char* Edit;
        QString Typed;
        int Mode;
        std::string Message;
        QString Kept;
    } cases[] = {
        {"five-colour width 162", "WidthEdit", "162", 2, "W tym trybie rozmiar musi byc podzielny przez 4x8 pikseli.",
         "162"},
        // Letters do not get into a number edit; the empty text is not a number.
        {"letters", "WidthEdit", "abc", 1, "Podaj nazwe oraz rozmiar ekranu z zakresu 1..2048 pikseli.", ""},
        {"width 2049", "WidthEdit", "2049", 1, "Podaj nazwe oraz rozmiar ekranu z zakresu 1..2048 pikseli.", "2049"},
        {"blank name", "NameEdit", "   ", 1, "Podaj nazwe oraz rozmiar ekranu z zakresu 1..2048 pikseli.", "   "},
        {"overscan 513", "OverscanLeftEdit", "513", 1, "Marginesy overscanu musza miescic sie w zakresie 0..512 pikseli.",
         "513"},
    };
    for (const auto& c : cases) {
        // The mode and one edit are set, and the rest stays as in Defaults. The edit filled is
        // also the one read at the second showing.
        TRefusalRun run{[&](QWidget& AWindow) {
                            Child<QComboBox>(AWindow, "ModeCombo")->setCurrentIndex(c.Mode);
                            Type(AWindow, c.Edit, c.Typed);
                        },
                        c.Edit, "OkButton", {}, {}};
        // Passed by reference, so the handler writes into this run; a copy would leave Boxes and
        // KeptText empty here.
        TModalAnswer answer(std::ref(run));
        TNewScreenOptions result = Defaults;
        // The name marks the result: a dialog that ends in Cancel must leave it as it was.
        result.Name = "untouched";
        EXPECT_FALSE(ExecuteNewScreenDialog(nullptr, Defaults, result)) << c.Case;
        EXPECT_EQ(run.Boxes, std::vector<std::string>{c.Message}) << c.Case;
        // Two showings: the refused one and the one that was cancelled.
        EXPECT_EQ(run.DialogShows, 2) << c.Case;
        EXPECT_EQ(run.KeptText, c.Kept) << c.Case;
        EXPECT_EQ(result.Name, "untouched") << c.Case;
    }
}

// The owner's check (the room left in the project file) refuses as the dialog's own rules do: its
// message is told and the dialog comes back with the entries as typed; entries it takes are given
// back. Each of the screen and world-map dialogs.
TEST_F(ScreenWorldDialogs, TheOwnersCheckKeepsTheDialogOpenWithWhatWasTyped)
{
    // Returns true for a width it takes, up to 1000. Above that it fills AError, which the dialog
    // must show word for word, and returns false.
    const auto tooWide = [](int AWidth, std::string& AError) {
        if (AWidth <= 1000) return true;
        AError = "Brak miejsca na " + std::to_string(AWidth);
        return false;
    };
    // The same width rule is wrapped once for each options type, as the dialogs take a check of
    // their own type.
    const TDialogAcceptCheck<TNewScreenOptions> screenCheck = [&](const TNewScreenOptions& AOptions,
                                                                  std::string& AError) {
        return tooWide(AOptions.Width, AError);
    };
    const TDialogAcceptCheck<TWorldMapDialogOptions> mapCheck = [&](const TWorldMapDialogOptions& AOptions,
                                                                    std::string& AError) {
        return tooWide(AOptions.Width, AError);
    };
    const TWorldMapDialogOptions mapDefaults{"Swiat", 3, 2, TWorldMapResizeAnchor::wmraTopLeft};
    const struct {
        const char* Case;
        // The second answer goes through AAccepted, so one call reports both whether the dialog
        // was accepted and what it gave back.
        std::function<bool(bool& AAccepted)> Run; // true when the run gave back width 900
    } dialogs[] = {
        {"new screen",
         [&](bool& AAccepted) {
             TNewScreenOptions result;
             AAccepted = ExecuteNewScreenDialog(nullptr, Defaults, result, screenCheck);
             return result.Width == 900;
         }},
        {"screen properties",
         [&](bool& AAccepted) {
             TNewScreenOptions result;
             AAccepted = ExecuteScreenPropertiesDialog(nullptr, Defaults, result, screenCheck);
             return result.Width == 900;
         }},
        {"new world map",
         [&](bool& AAccepted) {
             TWorldMapDialogOptions result;
             // The two flags ask for the name row and the anchor row: a new map has a name and no
             // anchor, the resize below an anchor and no name.
             AAccepted = ExecuteWorldMapDefinitionDialog(nullptr, "Nowa mapa swiata", true, false, mapDefaults,
                                                         result, mapCheck);
             return result.Width == 900;
         }},
        {"world map size",
         [&](bool& AAccepted) {
             TWorldMapDialogOptions result;
             AAccepted = ExecuteWorldMapDefinitionDialog(nullptr, "Zmien rozmiar mapy swiata", false, true,
                                                         mapDefaults, result, mapCheck);
             return result.Width == 900;
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Case);
        // 1200 is a width the dialogs' own rules allow, so the refusal can come from the owner's
        // check alone.
        TRefusalRun run{[](QWidget& AWindow) { Type(AWindow, "WidthEdit", QStringLiteral("1200")); }, "WidthEdit",
                        "OkButton", {}, {}};
        // Starts as true, so the refused run has to set it to false.
        bool accepted = true;
        {
            // The inner block ends this answer before the next one is set up, so the second run is
            // not handled by the refusing one.
            TModalAnswer answer(std::ref(run));
            d.Run(accepted);
        }
        EXPECT_FALSE(accepted);
        EXPECT_EQ(run.Boxes, std::vector<std::string>{"Brak miejsca na 1200"});
        EXPECT_EQ(run.DialogShows, 2);
        EXPECT_EQ(run.KeptText, QStringLiteral("1200"));

        // 900 passes the check, so the dialog is shown once and its width reaches the result.
        TModalAnswer answer([](QWidget& AWindow) {
            Type(AWindow, "WidthEdit", QStringLiteral("900"));
            Click(AWindow, "OkButton");
        });
        EXPECT_TRUE(d.Run(accepted));
        EXPECT_TRUE(accepted);
    }
}

TEST_F(ScreenWorldDialogs, TheWorldMapDialogTakesSizesUpTo4096AndANonEmptyName)
{
    constexpr const char* SizeMessage = "Rozmiar mapy musi miescic sie w zakresie modelu projektu.";
    // The sizes are tried at the limit and one past it, 4096 and 4097, and below the smallest with
    // 0. The letter x leaves no number in the edit.
    const struct {
        const char* Edit;
        QString Typed;
        std::string Message; // empty: accepted
    } cases[] = {
        {"WidthEdit", "4096", ""},
        {"WidthEdit", "4097", SizeMessage},
        {"HeightEdit", "x", SizeMessage},
        {"HeightEdit", "0", SizeMessage},
        {"NameEdit", "  ", "Nazwa mapy nie moze byc pusta."},
    };
    const TWorldMapDialogOptions defaults{"Swiat", 3, 2, TWorldMapResizeAnchor::wmraTopLeft};
    for (const auto& c : cases) {
        TRefusalRun run{[&](QWidget& AWindow) {
                            // The largest height is entered first and the case's own edit after
                            // it, so the accepted case has both sizes at 4096 and the height cases
                            // replace the value.
                            Type(AWindow, "HeightEdit", QStringLiteral("4096"));
                            Type(AWindow, c.Edit, c.Typed);
                            Child<QComboBox>(AWindow, "AnchorCombo")->setCurrentIndex(2);
                        },
                        c.Edit, "OkButton", {}, {}};
        TModalAnswer answer(std::ref(run));
        TWorldMapDialogOptions result;
        const bool accepted =
            ExecuteWorldMapDefinitionDialog(nullptr, "Zmien rozmiar mapy swiata", true, true, defaults, result);
        // An empty message marks the case that must be accepted.
        EXPECT_EQ(accepted, c.Message.empty()) << c.Typed.toStdString();
        if (accepted) {
            // Index 2 of the anchor list comes back as the bottom right corner, while the name
            // stays as given.
            EXPECT_EQ(result, (TWorldMapDialogOptions{"Swiat", 4096, 4096, TWorldMapResizeAnchor::wmraBottomRight}));
            EXPECT_TRUE(run.Boxes.empty());
        } else {
            EXPECT_EQ(run.Boxes, std::vector<std::string>{c.Message}) << c.Typed.toStdString();
            EXPECT_EQ(run.DialogShows, 2);
        }
    }
}

TEST_F(ScreenWorldDialogs, TheWorldMapDialogShowsOnlyTheRowsAskedFor)
{
    TModalAnswer answer([](QWidget& AWindow) {
        EXPECT_EQ(AWindow.windowTitle(), QStringLiteral("Nowa mapa swiata"));
        EXPECT_EQ(AWindow.findChild<QLineEdit*>(QStringLiteral("NameEdit")) != nullptr, true);
        EXPECT_EQ(AWindow.findChild<QComboBox*>(QStringLiteral("AnchorCombo")), nullptr);
        // The name is trimmed on the way back, and Return accepts as the button does. The sizes 4
        // x 4 are not touched and pass through unchanged.
        Type(AWindow, "NameEdit", QStringLiteral(" Mapa swiata 3 "));
        QTest::keyClick(&AWindow, Qt::Key_Return);
    });
    TWorldMapDialogOptions result;
    ASSERT_TRUE(ExecuteWorldMapDefinitionDialog(nullptr, "Nowa mapa swiata", true, false,
                                                {"x", 4, 4, TWorldMapResizeAnchor::wmraTopLeft}, result));
    EXPECT_EQ(result, (TWorldMapDialogOptions{"Mapa swiata 3", 4, 4, TWorldMapResizeAnchor::wmraTopLeft}));

    TModalAnswer resize([](QWidget& AWindow) {
        EXPECT_EQ(AWindow.findChild<QLineEdit*>(QStringLiteral("NameEdit")), nullptr);
        Click(AWindow, "CancelButton");
    });
    EXPECT_FALSE(ExecuteWorldMapDefinitionDialog(nullptr, "Zmien rozmiar mapy swiata", false, true,
                                                 {"Swiat", 3, 2, TWorldMapResizeAnchor::wmraTopLeft}, result));
    // The result still holds the name from the first dialog, so the cancelled one wrote nothing
    // over it.
    EXPECT_EQ(result.Name, "Mapa swiata 3");
}

TEST_F(ScreenWorldDialogs, TheSplitDialogTakes1To512CharactersAndTwoNames)
{
    // The sizes lie just outside 1..512 or are missing, and the names are blank or empty. What was
    // typed must still stand in the edit afterwards, even a single space.
    const struct {
        const char* Edit;
        QString Typed;
        std::string Message;
    } cases[] = {
        {"WidthEdit", "0", "Rozmiar ekranu musi miescic sie w zakresie 1..512 znakow."},
        {"HeightEdit", "513", "Rozmiar ekranu musi miescic sie w zakresie 1..512 znakow."},
        {"HeightEdit", "", "Rozmiar ekranu musi miescic sie w zakresie 1..512 znakow."},
        {"PrefixEdit", " ", "Nazwy ekranow i mapy swiata nie moga byc puste."},
        {"MapNameEdit", "", "Nazwy ekranow i mapy swiata nie moga byc puste."},
    };
    // These entries are acceptable together, so each case fails by its own edit alone.
    const TScreenWorldMigrationOptions defaults{40, 24, "Labirynt ekran", "Labirynt"};
    for (const auto& c : cases) {
        // This dialog's OK is its "Dalej" button.
        TRefusalRun run{[&](QWidget& AWindow) { Type(AWindow, c.Edit, c.Typed); }, c.Edit, "PreviewButton", {}, {}};
        TModalAnswer answer(std::ref(run));
        TScreenWorldMigrationOptions result;
        EXPECT_FALSE(ShowScreenWorldMigrationDialog(nullptr, defaults, result)) << c.Edit;
        EXPECT_EQ(run.Boxes, std::vector<std::string>{c.Message}) << c.Edit;
        EXPECT_EQ(run.KeptText, c.Typed) << c.Edit;
    }

    QStringList shown;
    TModalAnswer answer([&](QWidget& AWindow) {
        // The edits are read in this order before anything is typed, so the list compared below
        // holds the defaults as the dialog shows them.
        for (const char* edit : {"WidthEdit", "HeightEdit", "PrefixEdit", "MapNameEdit"})
            shown << Child<QLineEdit>(AWindow, edit)->text();
        EXPECT_EQ(AWindow.windowTitle(), QStringLiteral("Podziel mape na ekrany"));
        // 512 is the largest width taken. The height and the map name are left alone and must come
        // back as the defaults, while the prefix loses its outer spaces.
        Type(AWindow, "WidthEdit", QStringLiteral("512"));
        Type(AWindow, "PrefixEdit", QStringLiteral("  Poziom "));
        Click(AWindow, "PreviewButton");
    });
    TScreenWorldMigrationOptions result;
    ASSERT_TRUE(ShowScreenWorldMigrationDialog(nullptr, defaults, result));
    EXPECT_EQ(shown, QStringList({"40", "24", "Labirynt ekran", "Labirynt"}));
    EXPECT_EQ(result.ScreenWidthChars, 512);
    EXPECT_EQ(result.ScreenHeightChars, 24);
    EXPECT_EQ(result.ScreenNamePrefix, "Poziom");
    EXPECT_EQ(result.WorldMapName, "Labirynt");
}

} // namespace
} // namespace orvik::screen_world_dialogs_tests
