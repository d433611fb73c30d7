// The creation dialogs through their widgets: typed entries, refused entries told in an error box
// with the form coming back as the user left it, and cancel.
#include "workspaces/ui/TileMapCreateDialog.h"

#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::tile_map_create_dialog_tests {
namespace {

// Drives the creation and resize dialogs as a user would and checks the options they hand back and
// the messages they raise. A Show function returns only once its dialog has been answered, so a
// test first scripts the user with Steps and holds the returned TModalAnswer across the call. The
// steps find widgets by object name and use Type, Text and Press on them. FSteps, FStep and
// FErrors live in the fixture, so the record can still be read after the call, but the next Steps
// call clears it.
class CreateDialogs : public ::testing::Test {
protected:
    CreateDialogs()
    {
        // The members exist before this body runs, so FFolder can already supply the path of the
        // overrides file.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
    }
    ~CreateDialogs() override
    {
        // Teardown runs in the reverse order of the constructor: the message box handler goes
        // first, the texts last.
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Each dialog showing gets the next step; error boxes are noted and closed with OK.
    TModalAnswer Steps(std::vector<std::function<void(QDialog&)>> ASteps)
    {
        // Script, position and error list start afresh together, so a test may call Steps several
        // times, and its error checks cover just the latest script. Anything wanted from the
        // previous run has to be read before this point.
        FSteps = std::move(ASteps);
        FStep = 0;
        FErrors.clear();
        return TModalAnswer([this](QWidget& AWindow) {
            // This test has to come first: a QMessageBox is a QDialog too, so it would pass the
            // cast below and use up a step meant for the form.
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                FErrors.push_back(box->text().toStdString());
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* dialog = qobject_cast<QDialog*>(&AWindow);
            ASSERT_NE(dialog, nullptr);
            // Guards the index below, and also fails a test whose dialog comes back more often
            // than its script foresees. With an empty script the very first dialog fails here.
            ASSERT_LT(FStep, FSteps.size());
            // The position moves on before the step's body runs, so anything modal opened from
            // inside a step already finds the next index.
            FSteps[FStep++](*dialog);
        });
    }
    static void Type(QDialog& ADialog, const char* AName, const QString& AText)
    {
        auto* edit = ADialog.findChild<QLineEdit*>(QString::fromLatin1(AName));
        ASSERT_NE(edit, nullptr) << AName;
        // The old text is removed first, so an empty AText leaves the field empty. The text then
        // goes in key by key, which lets the edit's own input rules drop characters, as they would
        // not if the text were set directly.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
    }
    static QString Text(QDialog& ADialog, const char* AName)
    {
        return ADialog.findChild<QLineEdit*>(QString::fromLatin1(AName))->text();
    }
    static void Press(QDialog& ADialog, const char* AName)
    {
        QTest::mouseClick(ADialog.findChild<QPushButton*>(QString::fromLatin1(AName)), Qt::LeftButton);
    }

    test::TTestFolder FFolder;
    std::vector<std::function<void(QDialog&)>> FSteps;
    std::size_t FStep = 0;
    std::vector<std::string> FErrors;
};

TEST_F(CreateDialogs, NewTileRefusesAndKeepsTheEntries)
{
    // Each row breaks a rule at a different place. 65 is one above the width limit of 64. The
    // blank name comes with two zero sizes, yet just the name error is expected, so the name is
    // judged before the sizes. In the last row the width 3 passes and the empty height is refused
    // as out of range.
    struct TCase {
        const char* Name;
        const char* Width;
        const char* Height;
        const char* Error;
    } cases[] = {
        {"Sciana", "65", "2", "Szerokosc tile'a musi miescic sie w zakresie 1..64."},
        {"   ", "0", "0", "Nazwa nie moze byc pusta."},
        {"Sciana", "3", "", "Wysokosc tile'a musi miescic sie w zakresie 1..64."},
    };
    for (const TCase& c : cases) {
        // Filled in by the second step and compared after the dialog has gone, when its widgets
        // can no longer be asked.
        QString keptWidth, keptName;
        TNewTileOptions options;
        bool accepted = false;
        {
            // The steps hold references to this round's locals while FSteps outlives the round.
            // They are run inside this block, and the next round's Steps call replaces them.
            TModalAnswer answer = Steps({
                [&](QDialog& ADialog) {
                    EXPECT_EQ(ADialog.objectName(), "NewTileDialog");
                    EXPECT_EQ(ADialog.windowTitle(), "Nowy tile");
                    // The proposed name comes from the defaults passed to ShowNewTileDialog below,
                    // not from the dialog itself.
                    EXPECT_EQ(Text(ADialog, "NameEdit"), "Tile 3");
                    Type(ADialog, "NameEdit", QString::fromLatin1(c.Name));
                    Type(ADialog, "WidthEdit", QString::fromLatin1(c.Width));
                    Type(ADialog, "HeightEdit", QString::fromLatin1(c.Height));
                    Press(ADialog, "OkButton");
                },
                [&](QDialog& ADialog) {
                    keptName = Text(ADialog, "NameEdit");
                    keptWidth = Text(ADialog, "WidthEdit");
                    // The spaces around the name must be gone from the result, which is checked as
                    // "Mur". The sizes 64 and 1 are the two ends of the allowed range, so both
                    // limits are shown to be inclusive.
                    Type(ADialog, "NameEdit", QStringLiteral(" Mur "));
                    Type(ADialog, "WidthEdit", QStringLiteral("64"));
                    Type(ADialog, "HeightEdit", QStringLiteral("1"));
                    Press(ADialog, "OkButton");
                },
            });
            accepted = ShowNewTileDialog(nullptr, {"Tile 3", 2, 2}, options);
        }
        EXPECT_TRUE(accepted) << c.Name;
        // Comparing the whole list also fixes the number of boxes: one for the refused entries and
        // none for the corrected ones.
        EXPECT_EQ(FErrors, std::vector<std::string>{c.Error}) << c.Name;
        // The form keeps the raw text, so the name of three spaces must come back as three spaces
        // even though an accepted name is trimmed.
        EXPECT_EQ(keptName, QString::fromLatin1(c.Name));
        EXPECT_EQ(keptWidth, QString::fromLatin1(c.Width));
        EXPECT_EQ(options.Name, "Mur");
        EXPECT_EQ(options.WidthChars, 64);
        EXPECT_EQ(options.HeightChars, 1);
    }
}

TEST_F(CreateDialogs, NewMapReadsKindAndSizesAndSteppersStayInRange)
{
    TNewMapOptions options;
    bool accepted = false;
    {
        TModalAnswer answer = Steps({[&](QDialog& ADialog) {
            EXPECT_EQ(ADialog.windowTitle(), "Nowy ekran lub mapa");
            auto* kind = ADialog.findChild<QComboBox*>(QStringLiteral("KindCombo"));
            EXPECT_EQ(kind->currentText(), "Ekran Atari");
            // One key press moves the kind from the Atari screen passed in as the default to the
            // next entry, which the check below expects to be cmkMap.
            QTest::keyClick(kind, Qt::Key_Down);
            // The height stepper stops at the limit; the width one at 1.
            Type(ADialog, "HeightEdit", QStringLiteral("1024"));
            // A stepper is found under the name of its edit with "Stepper" added.
            auto* height = ADialog.findChild<TUpDownArrows*>(QStringLiteral("HeightEditStepper"));
            auto* width = ADialog.findChild<TUpDownArrows*>(QStringLiteral("WidthEditStepper"));
            Type(ADialog, "WidthEdit", QStringLiteral("1"));
            // Height is at 1024, so this click must change nothing. The width goes down and then
            // up from 1: stopped at 1 it ends at 2, but had it slipped to 0 it would end at 1, so
            // the final 2 proves the lower stop.
            QTest::mouseClick(height->UpButton(), Qt::LeftButton);
            QTest::mouseClick(width->DownButton(), Qt::LeftButton);
            QTest::mouseClick(width->UpButton(), Qt::LeftButton);
            Press(ADialog, "OkButton");
        }});
        accepted = ShowNewMapDialog(nullptr, {"Mapa 1", 40, 24, TCharacterMapKind::cmkAtariScreen}, options);
    }
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(FErrors.empty());
    // The name was not touched, so the default has to come back as the result.
    EXPECT_EQ(options.Name, "Mapa 1");
    EXPECT_EQ(options.Kind, TCharacterMapKind::cmkMap);
    EXPECT_EQ(options.WidthChars, 2);
    EXPECT_EQ(options.HeightChars, 1024);
}

TEST_F(CreateDialogs, NewMapHeightZeroIsRefusedWithTheMapNoun)
{
    TNewMapOptions options;
    TModalAnswer answer = Steps({
        [](QDialog& ADialog) {
            // 0 is one below the lowest height. The message must name the map range 1..1024 and
            // not the 1..64 of a tile. The second step cancels the form that comes back, which is
            // why the call returns false.
            Type(ADialog, "HeightEdit", QStringLiteral("0"));
            Press(ADialog, "OkButton");
        },
        [](QDialog& ADialog) { Press(ADialog, "CancelButton"); },
    });
    EXPECT_FALSE(ShowNewMapDialog(nullptr, {"M", 40, 24, TCharacterMapKind::cmkMap}, options));
    EXPECT_EQ(FErrors, std::vector<std::string>{"Wysokosc ekranu/mapy musi miescic sie w zakresie 1..1024."});
}

TEST_F(CreateDialogs, TileFromSelectionOffersTheSets)
{
    TTileFromSelectionOptions options{"untouched", 9};
    {
        // With an empty script a dialog that did appear would fail the handler's bounds check, so
        // the call must return false without showing one.
        TModalAnswer answer = Steps({});
        EXPECT_FALSE(ShowTileFromSelectionDialog(nullptr, {}, {"T", 0}, options)) << "no sets: no dialog";
    }
    // Has to be read here, since the next Steps call sets FStep back to 0 whatever happened
    // before.
    EXPECT_EQ(FStep, 0u);
    TModalAnswer answer = Steps({
        [](QDialog& ADialog) {
            auto* sets = ADialog.findChild<QComboBox*>(QStringLiteral("TileSetCombo"));
            EXPECT_EQ(sets->currentText(), "Las") << "an index past the end picks the last set";
            Type(ADialog, "NameEdit", QStringLiteral("  "));
            Press(ADialog, "OkButton");
        },
        [](QDialog& ADialog) {
            // Up moves from "Las" at index 1 to "Miasto" at index 0, the index checked at the end.
            QTest::keyClick(ADialog.findChild<QComboBox*>(QStringLiteral("TileSetCombo")), Qt::Key_Up);
            Type(ADialog, "NameEdit", QStringLiteral("Krzak"));
            Press(ADialog, "OkButton");
        },
    });
    ASSERT_TRUE(ShowTileFromSelectionDialog(nullptr, {"Miasto", "Las"}, {"Tile 1", 9}, options));
    EXPECT_EQ(FErrors, std::vector<std::string>{"Wybierz tileset i podaj nazwe tile'a."});
    EXPECT_EQ(options.Name, "Krzak");
    EXPECT_EQ(options.TileSetIndex, 0);
}

TEST_F(CreateDialogs, ResizeDialogsReadTheAnchorAndCancelChangesNothing)
{
    // The preset 7 differs from both the 40 the dialog starts with and the 80 typed into it, so
    // finding 7 after the cancel shows that neither was written back.
    TResizeGridOptions options{7, 7, TTileResizeAnchor::traCenter};
    {
        TModalAnswer answer = Steps({[](QDialog& ADialog) {
            EXPECT_EQ(ADialog.objectName(), "ResizeMapDialog");
            Type(ADialog, "WidthEdit", QStringLiteral("80"));
            Press(ADialog, "CancelButton");
        }});
        EXPECT_FALSE(ShowResizeMapDialog(nullptr, {40, 24, TTileResizeAnchor::traTopLeft}, options));
    }
    EXPECT_EQ(options.WidthChars, 7);
    TModalAnswer answer = Steps({
        [](QDialog& ADialog) {
            EXPECT_EQ(ADialog.windowTitle(), "Zmien rozmiar tile'a");
            auto* anchor = ADialog.findChild<QComboBox*>(QStringLiteral("AnchorCombo"));
            EXPECT_EQ(anchor->currentText(), "Srodek");
            // The anchor is changed in the step that gets refused and is not touched again in the
            // next one. The traBottomRight checked at the end therefore also shows that the choice
            // outlived the refusal.
            QTest::keyClick(anchor, Qt::Key_Down);
            Type(ADialog, "WidthEdit", QStringLiteral("x"));
            Press(ADialog, "OkButton");
        },
        [](QDialog& ADialog) {
            Type(ADialog, "WidthEdit", QStringLiteral("5"));
            Press(ADialog, "OkButton");
        },
    });
    ASSERT_TRUE(ShowResizeTileDialog(nullptr, {2, 3, TTileResizeAnchor::traCenter}, options));
    // A letter never reaches the digits-only edit, which is left empty and reads as 0.
    EXPECT_EQ(FErrors, std::vector<std::string>{"Szerokosc tile'a musi miescic sie w zakresie 1..64."});
    EXPECT_EQ(options.WidthChars, 5);
    // The height was never typed; 3 is the value passed in, carried through both showings.
    EXPECT_EQ(options.HeightChars, 3);
    EXPECT_EQ(options.Anchor, TTileResizeAnchor::traBottomRight);
}

// The owner's check (the room left in the project file) refuses as the dialog's own rules do: the
// refusal is told and the dialog comes back with the entries as typed, and entries it takes are
// given back. Each dialog that makes a tile or a map larger.
TEST_F(CreateDialogs, TheOwnersCheckKeepsTheDialogOpenWithWhatWasTyped)
{
    // One check for every dialog's options.
    const auto fits = [](const auto& AOptions, std::string& AError) {
        // 10 is the largest width that passes, and 12 is refused although it lies within the 1..64
        // a tile allows, so the refusal can come from this check alone. Being generic, the lambda
        // serves any options type with a WidthChars field.
        if (AOptions.WidthChars <= 10) return true;
        AError = "Brak miejsca na " + std::to_string(AOptions.WidthChars);
        return false;
    };
    // The four dialogs take different option types, so each row hides its own options behind a
    // plain bool and the loop can run the same script on all of them.
    const struct {
        const char* Case;
        // Runs the dialog with the check; true when it gave back width 10.
        std::function<bool()> Run;
    } dialogs[] = {
        {"new tile",
         [&] {
             TNewTileOptions options;
             return ShowNewTileDialog(nullptr, {"Tile 3", 2, 2}, options, fits) &&
                    options.WidthChars == 10;
         }},
        {"new map",
         [&] {
             TNewMapOptions options;
             return ShowNewMapDialog(nullptr, {"Mapa 2", 40, 24, TCharacterMapKind::cmkMap}, options, fits) &&
                    options.WidthChars == 10;
         }},
        {"tile size",
         [&] {
             TResizeGridOptions options;
             return ShowResizeTileDialog(nullptr, {2, 2, TTileResizeAnchor::traTopLeft}, options, fits) &&
                    options.WidthChars == 10;
         }},
        {"map size",
         [&] {
             TResizeGridOptions options;
             return ShowResizeMapDialog(nullptr, {40, 24, TTileResizeAnchor::traTopLeft}, options, fits) &&
                    options.WidthChars == 10;
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Case);
        QString kept;
        bool accepted = false;
        {
            // The first step types 12, which is refused, and the second records what the form
            // shows before typing 10. The names and heights stay at their defaults.
            TModalAnswer answer = Steps({
                [](QDialog& ADialog) {
                    Type(ADialog, "WidthEdit", QStringLiteral("12"));
                    Press(ADialog, "OkButton");
                },
                [&](QDialog& ADialog) {
                    kept = Text(ADialog, "WidthEdit");
                    Type(ADialog, "WidthEdit", QStringLiteral("10"));
                    Press(ADialog, "OkButton");
                },
            });
            accepted = d.Run();
        }
        EXPECT_TRUE(accepted);
        EXPECT_EQ(FErrors, std::vector<std::string>{"Brak miejsca na 12"});
        EXPECT_EQ(kept, QStringLiteral("12"));
    }

    // The tile set chosen counts too: the dialog keeps the name and the choice.
    QString keptName;
    // Starts at -1, which is neither of the two set indexes, so a second step that never ran could
    // not pass for a kept choice.
    int keptSet = -1;
    TModalAnswer answer = Steps({
        [](QDialog& ADialog) {
            Type(ADialog, "NameEdit", QStringLiteral("Krzak"));
            Press(ADialog, "OkButton");
        },
        [&](QDialog& ADialog) {
            keptName = Text(ADialog, "NameEdit");
            auto* sets = ADialog.findChild<QComboBox*>(QStringLiteral("TileSetCombo"));
            keptSet = sets->currentIndex();
            // Only the set changes here, from 1 to 0; the name from the first step is left as the
            // form brought it back.
            QTest::keyClick(sets, Qt::Key_Up);
            Press(ADialog, "OkButton");
        },
    });
    TTileFromSelectionOptions options;
    ASSERT_TRUE(ShowTileFromSelectionDialog(nullptr, {"Miasto", "Las"}, {"Tile 1", 1}, options,
                                            [](const TTileFromSelectionOptions& AOptions, std::string& AError) {
                                                // Refuses by set and not by size: the default index
                                                // 1, "Las", is turned down and index 0, "Miasto", is
                                                // taken.
                                                if (AOptions.TileSetIndex == 0) return true;
                                                AError = "Las jest pelny";
                                                return false;
                                            }));
    EXPECT_EQ(FErrors, std::vector<std::string>{"Las jest pelny"});
    EXPECT_EQ(keptName, QStringLiteral("Krzak"));
    EXPECT_EQ(keptSet, 1);
    EXPECT_EQ(options.TileSetIndex, 0);
}

} // namespace
} // namespace orvik::tile_map_create_dialog_tests
