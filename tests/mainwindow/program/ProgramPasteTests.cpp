// Pastes into the program's text fields on an X server, where the clipboard belongs to whichever
// program took it last, or to nobody, and its owner may never answer: text goes in only when the
// clipboard holds text, and nothing else changes anything. Off X11 there is no such clipboard.
#include "ProgramFixture.h"

#include "characters/ui/CharacterStudioEvents.h"
#include "exchange/ui/SprDialogs.h"
#include "filedialog/ui/OrvFileDialog.h"
#include "shell/ui/AppTextEditor.h"
#include "support/ServerClipboard.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::program_paste_tests {
namespace {

using TOwner = test::TServerClipboardOwner;

class ProgramPaste : public test::TProgramFixture {
protected:
    // The clipboard does not depend on the window manager: once, on the bare server, is enough.
    static bool SkipHere()
    {
        return QGuiApplication::platformName() != QStringLiteral("xcb") || test::WindowManagerRuns();
    }
};

TEST_F(ProgramPaste, ATextBeingPlacedTakesTextAndNothingElse)
{
    if (SkipHere()) GTEST_SKIP() << "the X clipboard, once";
    StartProgram();
    NewCharacterPicture();
    ASSERT_NO_FATAL_FAILURE(BeginText());
    QWidget* input = Form->TextToolInput();

    enum class THolder { Nobody, SilentOwner, Text, Picture };
    struct TCase {
        const char* Name;
        THolder Holder;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::u16string Text;
    };
    const TCase cases[] = {
        {"nobody owns the clipboard, Ctrl+V", THolder::Nobody, Qt::Key_V, Qt::ControlModifier, u"a"},
        {"nobody owns the clipboard, Shift+Insert", THolder::Nobody, Qt::Key_Insert, Qt::ShiftModifier, u"a"},
        {"the owner never answers", THolder::SilentOwner, Qt::Key_V, Qt::ControlModifier, u"a"},
        {"a picture alone", THolder::Picture, Qt::Key_V, Qt::ControlModifier, u"a"},
        {"text", THolder::Text, Qt::Key_V, Qt::ControlModifier, u"axy"},
    };
    for (const TCase& c : cases) {
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_A);
        ASSERT_EQ(Form->TextToolCoordinator().PlacementSession().Text(), u"a") << c.Name;
        std::optional<TOwner> owner;
        if (c.Holder == THolder::Nobody || c.Holder == THolder::SilentOwner) {
            owner.emplace(c.Holder == THolder::Nobody ? TOwner::TKind::Gone : TOwner::TKind::Silent);
            ASSERT_TRUE(owner->Available()) << c.Name;
        } else if (c.Holder == THolder::Text) {
            QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
        } else {
            QImage picture(4, 2, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(picture);
        }
        QTest::keyClick(input, c.Key, c.Modifiers);
        EXPECT_EQ(Form->TextToolCoordinator().PlacementSession().Text(), c.Text) << c.Name;
        EXPECT_EQ(QApplication::focusWidget(), input) << c.Name;
    }
    StopProgram();
}

// The memos a person types into: the paste keys and the middle button's selection.
TEST_F(ProgramPaste, TheMemosPasteNothingFromAClipboardNobodyOwns)
{
    if (SkipHere()) GTEST_SKIP() << "the X clipboard, once";
    StartProgram();
    const std::filesystem::path sprFile = Folder / "tiles.spr";
    std::ofstream(sprFile, std::ios::binary) << std::string(2048, '\x55');

    struct TField {
        const char* Name;
        std::function<std::unique_ptr<QDialog>()> Open;
        const char* Memo;
    };
    const TField fields[] = {
        {"SPR layout text",
         [&] { return CreateSprImportDialog(Form, sprFile, TSprImportLayout{8, 8, 8, 0, {}}); },
         "SprImportTextMemo"},
        {"text override",
         [this] {
             std::unique_ptr<QDialog> editor = CreateAppTextEditor(Form, nullptr, {}, {}, {});
             // The memo takes text once a key is chosen.
             auto* grid = editor->findChild<QTableWidget*>(QStringLiteral("TextGrid"));
             if (grid != nullptr) grid->setCurrentCell(0, 1);
             return editor;
         },
         "TextEditor"},
    };
    struct TRoute {
        const char* Name;
        std::function<void(QPlainTextEdit&)> Paste;
    };
    const TRoute routes[] = {
        {"Ctrl+V", [](QPlainTextEdit& AMemo) { QTest::keyClick(&AMemo, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QPlainTextEdit& AMemo) { QTest::keyClick(&AMemo, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"middle button",
         [](QPlainTextEdit& AMemo) {
             QTest::mouseClick(AMemo.viewport(), Qt::MiddleButton, {}, AMemo.viewport()->rect().center());
         }},
    };
    const TOwner gone(TOwner::TKind::Gone);
    ASSERT_TRUE(gone.Available());
    for (const TField& field : fields) {
        for (const TRoute& route : routes) {
            const std::unique_ptr<QDialog> dialog = field.Open();
            dialog->show();
            auto* memo = dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(field.Memo));
            ASSERT_NE(memo, nullptr) << field.Name;
            ASSERT_TRUE(memo->isEnabled()) << field.Name;
            memo->setFocus();
            const QString before = memo->toPlainText();
            route.Paste(*memo);
            EXPECT_EQ(memo->toPlainText(), before) << field.Name << ", " << route.Name;
        }
    }
    StopProgram();
}

// The single-line fields, also those of a spin box and an editable combo box: a paste key or the
// middle button puts in the text the clipboard (or the selection) holds, and an owner that never
// answers is asked once, not once for each thing Qt's own paste wants to know, each a wait of
// seconds with the whole program frozen.
TEST_F(ProgramPaste, TheSingleLineFieldsAskTheClipboardOnce)
{
    if (SkipHere()) GTEST_SKIP() << "the X clipboard, once";
    StartProgram();
    // The window of each field opened, the paste done in it: AInside gets the widget that takes the
    // keys and the line edit that holds the text.
    using TInside = std::function<void(QWidget&, QLineEdit&)>;
    struct TField {
        const char* Name;
        std::function<void(const TInside&)> Open;
    };
    const auto modal = [this](const char* AEdit, const std::function<void()>& AShow) {
        return [this, AEdit, AShow](const TInside& AInside) {
            Answer = [AEdit, &AInside](QWidget& AWindow) {
                auto* field = AWindow.findChild<QWidget*>(QString::fromLatin1(AEdit));
                auto* edit = qobject_cast<QLineEdit*>(field);
                if (edit == nullptr && field != nullptr) edit = field->findChild<QLineEdit*>();
                if (edit != nullptr) AInside(*edit, *edit);
                else ADD_FAILURE() << "no field " << AEdit;
                if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
            };
            AShow();
            Answer = {};
        };
    };
    const auto textTool = [this](const char* AName) {
        return [this, AName](const TInside& AInside) {
            // The text tool's window comes with the tool.
            Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
            QWidget* window = FormOf(TWorkWindowId::wwTextTool);
            ASSERT_TRUE(window != nullptr && window->isVisible());
            auto* control = window->findChild<QWidget*>(QString::fromLatin1(AName));
            ASSERT_NE(control, nullptr) << AName;
            auto* edit = control->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr) << AName;
            AInside(*control, *edit);
        };
    };
    const TField fields[] = {
        {"the save dialog's name", modal("OrvFileDialogFileNameEdit",
                                         [this] {
                                             std::string chosen;
                                             SelectOrvFile(Form, TOrvFileDialogMode::ofdmSave, TOrvFileFormatId::offPng,
                                                           "", "test.paste", Folder.Path().string(), "", chosen);
                                         })},
        {"the new image's width", modal("WidthEdit", [this] { Form->ExecuteNew(); })},
        {"a spin box", textTool("TextToolSpacingXEdit")},
        {"an editable combo box", textTool("TextToolScaleCombo")},
    };
    enum class TRoute { CtrlV, ShiftInsert, MiddleButton };
    const auto paste = [](TRoute ARoute, QWidget& AKeys, QLineEdit& AEdit) {
        AEdit.setFocus();
        if (ARoute == TRoute::CtrlV) QTest::keyClick(&AKeys, Qt::Key_V, Qt::ControlModifier);
        else if (ARoute == TRoute::ShiftInsert) QTest::keyClick(&AKeys, Qt::Key_Insert, Qt::ShiftModifier);
        else QTest::mouseClick(&AEdit, Qt::MiddleButton, {}, AEdit.rect().center());
    };
    const TRoute routes[] = {TRoute::CtrlV, TRoute::ShiftInsert, TRoute::MiddleButton};
    const char* const routeNames[] = {"Ctrl+V", "Shift+Insert", "middle button"};

    // Text: it goes in where the field was emptied.
    for (const TField& field : fields) {
        for (const TRoute route : routes) {
            SCOPED_TRACE(std::string(field.Name) + ", " + routeNames[int(route)]);
            QGuiApplication::clipboard()->setText(QStringLiteral("7"),
                                                  route == TRoute::MiddleButton ? QClipboard::Selection
                                                                                : QClipboard::Clipboard);
            QString after;
            field.Open([&](QWidget& AKeys, QLineEdit& AEdit) {
                AEdit.clear();
                paste(route, AKeys, AEdit);
                after = AEdit.text();
            });
            EXPECT_EQ(after.toStdString(), "7");
        }
    }
    // An owner that never answers: one question per paste, and the field as it was. Each question
    // waits out Qt's limit, so each field is pasted into once, by one of the routes.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const TField& field = fields[i];
        const TRoute route = routes[i % std::size(routes)];
        SCOPED_TRACE(std::string(field.Name) + ", " + routeNames[int(route)]);
        TOwner silent(TOwner::TKind::Silent);
        ASSERT_TRUE(silent.Available());
        QString before, after;
        field.Open([&](QWidget& AKeys, QLineEdit& AEdit) {
            AEdit.setText(QStringLiteral("12"));
            before = AEdit.text();
            paste(route, AKeys, AEdit);
            after = AEdit.text();
        });
        EXPECT_EQ(after, before);
        EXPECT_EQ(silent.Questions(), 1);
    }
    StopProgram();
}

// The context menu of a single-line field and of a spin box: its Paste is there when the clipboard
// holds text and puts it in; an owner that never answers is asked once as the menu opens, and its
// Paste stays off.
TEST_F(ProgramPaste, TheFieldMenusAskTheClipboardOnce)
{
    if (SkipHere()) GTEST_SKIP() << "the X clipboard, once";
    StartProgram();
    // The menu the right button opens on the control, its Paste entry, and the menu closed again
    // (whether the menu runs a loop of its own or not).
    const auto openMenu = [](QWidget& AControl, const std::function<void(QAction&)>& AWithPaste) {
        bool seen = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible()) return;
            watch.stop();
            seen = true;
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
            menu->close();
            if (paste != nullptr) AWithPaste(*paste);
            else ADD_FAILURE() << "no Paste in the menu";
        });
        watch.start();
        const QPoint at = AControl.rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, AControl.mapToGlobal(at));
        QApplication::sendEvent(&AControl, &request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 15000)) << "no menu";
    };
    const auto inSaveDialog = [this](const std::function<void(QLineEdit&)>& AInside) {
        Answer = [&AInside](QWidget& AWindow) {
            if (auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"))) AInside(*name);
            else ADD_FAILURE() << "no name field";
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
        };
        std::string chosen;
        SelectOrvFile(Form, TOrvFileDialogMode::ofdmSave, TOrvFileFormatId::offPng, "", "test.paste",
                      Folder.Path().string(), "", chosen);
        Answer = {};
    };

    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    inSaveDialog([&](QLineEdit& AName) {
        AName.clear();
        openMenu(AName, [](QAction& APaste) {
            EXPECT_TRUE(APaste.isEnabled());
            APaste.trigger();
        });
        EXPECT_EQ(AName.text().toStdString(), "7");
    });
    Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
    QWidget* textTool = FormOf(TWorkWindowId::wwTextTool);
    ASSERT_NE(textTool, nullptr);
    auto* spin = textTool->findChild<QSpinBox*>(QStringLiteral("TextToolSpacingXEdit"));
    ASSERT_NE(spin, nullptr);
    spin->setValue(1);
    spin->selectAll();
    openMenu(*spin, [](QAction& APaste) {
        EXPECT_TRUE(APaste.isEnabled());
        APaste.trigger();
    });
    EXPECT_EQ(spin->value(), 7);

    TOwner silent(TOwner::TKind::Silent);
    ASSERT_TRUE(silent.Available());
    inSaveDialog([&](QLineEdit& AName) {
        AName.setText(QStringLiteral("12"));
        openMenu(AName, [](QAction& APaste) { EXPECT_FALSE(APaste.isEnabled()); });
        EXPECT_EQ(AName.text().toStdString(), "12");
    });
    EXPECT_EQ(silent.Questions(), 1);
    StopProgram();
}

// Ctrl+V in the Character Studio reads the clipboard at the key: once nobody owns it, the picture
// read at the paste before is pasted again, without waiting or a message.
TEST_F(ProgramPaste, TheCharacterStudioPastesItsLastBlockFromAClipboardNobodyOwns)
{
    if (SkipHere()) GTEST_SKIP() << "the X clipboard, once";
    StartProgram();
    NewCharacterPicture();
    OpenCharacterStudio();
    Activate(Studio);
    const auto paste = [this] {
        QWidget* focus = Studio->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : Studio.data(), Qt::Key_V, Qt::ControlModifier);
    };
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(picture);
    paste();
    ASSERT_TRUE(Studio->Events()->FPastePreviewActive);
    Studio->Events()->CancelPastePreview();

    const TOwner gone(TOwner::TKind::Gone);
    ASSERT_TRUE(gone.Available());
    std::vector<std::string> messages;
    Answer = [&messages](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        ASSERT_NE(box, nullptr) << AWindow.objectName().toStdString();
        messages.push_back(box->text().toStdString());
        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    };
    paste();
    Answer = {};
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(Studio->Events()->FPastePreviewActive);
    ASSERT_NE(CharacterStudioClipboardBlock(), nullptr);
    EXPECT_EQ(CharacterStudioClipboardBlock()->Width, 2) << "the picture's block, two wide pixels";
    StopProgram();
}

} // namespace
} // namespace orvik::program_paste_tests
