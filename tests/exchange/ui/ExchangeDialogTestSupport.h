#pragma once
// Answering the exchange dialogs as a user would: the dialog through a callback, every message box
// on the way kept and closed with OK.
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::test {

// The chosen language's texts (a JSON object of key -> text) for as long as it lives.
class TLanguageTexts {
public:
    explicit TLanguageTexts(std::string_view AJson)
    {
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        AppTextCatalogInstance()->LoadLanguageFromJsonText(AJson);
    }
    ~TLanguageTexts() { FreeAppTexts(); }
    TLanguageTexts(const TLanguageTexts&) = delete;
    TLanguageTexts& operator=(const TLanguageTexts&) = delete;

private:
    TTestFolder FFolder;
};

class TDialogAnswer {
public:
    // AAnswer gets every modal window but the message boxes, which are answered here.
    explicit TDialogAnswer(std::function<void(QWidget&)> AAnswer)
        : FAnswer(std::move(AAnswer)), FModal([this](QWidget& AWindow) {
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                  Boxes.push_back(box->text().toStdString());
                  box->button(QMessageBox::Ok)->click();
                  return;
              }
              FAnswer(AWindow);
          })
    {
        InstallAppMessageBoxAdapter();
    }

    std::vector<std::string> Boxes;

private:
    std::function<void(QWidget&)> FAnswer;
    TModalAnswer FModal;
};

template <typename T>
T* Child(QWidget& AWindow, const char* AName)
{
    T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
    if (child == nullptr) ADD_FAILURE() << "no " << AName;
    return child;
}

// Near the left edge, where check and radio boxes have their mark.
inline void Click(QWidget& AWindow, const char* AButton)
{
    QAbstractButton* button = Child<QAbstractButton>(AWindow, AButton);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Picks the item with the text as a user would, with the keyboard's activation.
inline void Choose(QComboBox* ACombo, const QString& AText)
{
    const int index = ACombo->findText(AText);
    ASSERT_GE(index, 0) << AText.toStdString();
    ACombo->setCurrentIndex(index);
    emit ACombo->activated(index);
}

} // namespace orvik::test
