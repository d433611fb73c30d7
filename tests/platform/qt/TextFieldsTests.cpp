// Single-line fields take what is typed or pasted whole, or refuse it whole: never a part of it.
#include "platform/qt/TextFields.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvik::text_fields_tests {
namespace {

// Far past the 32,767 characters a line edit keeps by default.
const QString LongText(70000, QLatin1Char('a'));

TEST(TextFields, TakeTheWholeTextSetOrPasted)
{
    QWidget window;
    QLineEdit* given = NewTextField(LongText, &window);
    EXPECT_EQ(given->text().size(), LongText.size()) << "a text the program sets";

    QLineEdit* pasted = NewTextField(QStringLiteral("x"), &window);
    pasted->end(false);
    pasted->insert(LongText);
    EXPECT_EQ(pasted->text().size(), LongText.size() + 1) << "a paste";

    auto* lifted = new QLineEdit(&window);
    ASSERT_EQ(TakeWholeText(lifted), lifted);
    lifted->insert(LongText);
    EXPECT_EQ(lifted->text(), LongText);
    EXPECT_EQ(TakeWholeText(nullptr), nullptr);
}

TEST(TextFields, ALimitedFieldRefusesALongerEntryWhole)
{
    QWidget window;
    QLineEdit* field = NewTextField(QStringLiteral("12"), &window);
    LimitTextField(field, 3);
    struct TCase {
        const char* Name;
        QString Pasted;
        QString Then;
    };
    const TCase cases[] = {
        {"a paste that fits", QStringLiteral("4"), QStringLiteral("124")},
        {"one character too many", QStringLiteral("45"), QStringLiteral("12")},
        {"a long paste", LongText, QStringLiteral("12")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        field->setText(QStringLiteral("12"));
        field->end(false);
        field->insert(c.Pasted);
        EXPECT_EQ(field->text(), c.Then);
    }
    // Typed keys stop at the limit, as before.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("12345"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    // The program's own text is shown as it is.
    field->setText(QStringLiteral("1000"));
    EXPECT_EQ(field->text(), QStringLiteral("1000"));
}

} // namespace
} // namespace orvik::text_fields_tests
