#pragma once
// Single-line fields that never cut what a person typed or pasted. Qt's line edit keeps at most
// 32,767 characters and drops the rest of a paste, or of a text the program sets, without a word.
// Every line edit of the program goes through TakeWholeText (NewTextField makes one that does), so
// a text too long for its use reaches the code that reads it and is refused there, as typed.
class QLineEdit;
class QString;
class QWidget;

namespace orvik {

// Lifts the field's length limit and returns the field. Before any text is set: the limit cuts a
// set text too.
QLineEdit* TakeWholeText(QLineEdit* AField);

// A line edit that takes its whole text, this one included.
QLineEdit* NewTextField(QWidget* AParent);
QLineEdit* NewTextField(const QString& AText, QWidget* AParent);

// A field of at most AMaxCharacters: a longer entry, typed or pasted, is refused whole rather than
// cut to fit. The program's own texts are set as they are.
void LimitTextField(QLineEdit* AField, int AMaxCharacters);

} // namespace orvik
