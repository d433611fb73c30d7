#include "platform/qt/TextFields.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <limits>

namespace orvik {

QLineEdit* TakeWholeText(QLineEdit* AField)
{
    if (AField != nullptr) AField->setMaxLength(std::numeric_limits<int>::max());
    return AField;
}

QLineEdit* NewTextField(QWidget* AParent) { return TakeWholeText(new QLineEdit(AParent)); }

QLineEdit* NewTextField(const QString& AText, QWidget* AParent)
{
    QLineEdit* field = NewTextField(AParent);
    field->setText(AText);
    return field;
}

void LimitTextField(QLineEdit* AField, int AMaxCharacters)
{
    if (TakeWholeText(AField) == nullptr) return;
    // A validator refuses an edit that makes the text invalid as a whole; a length limit would cut.
    const QRegularExpression pattern(QStringLiteral("(?s).{0,%1}").arg(AMaxCharacters));
    AField->setValidator(new QRegularExpressionValidator(pattern, AField));
}

} // namespace orvik
