#pragma once
// Small controls the DLI and PMG windows share: an up-down with a range and a position that can
// write into an edit, and a colour swatch that can be clicked. Both raise their events for the
// user's clicks only, never when the program sets a value.
#include "platform/Color.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace orvik {

class TUpDownArrows;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* AParent = nullptr);

    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // The position is kept inside the range; a reversed range is taken as its minimum only.
    void SetRange(int AMin, int AMax);
    void SetPosition(int APosition);
    // With an associate, a click writes the new position into the edit (whose own change handler
    // then runs) before OnClick.
    void SetAssociate(QLineEdit* AEdit) { FAssociate = AEdit; }

    // After a user's click moved the position (+1 up, -1 down); not at the end of the range.
    std::function<void(TUpDown* ASender, int ADelta)> OnClick;

    // As a click on an arrow: +1 up, -1 down.
    void Click(int ADelta);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TUpDownArrows* FArrows;
    QLineEdit* FAssociate = nullptr;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};

// A lowered frame filled with one colour; a hand cursor; OnClick on a left click while enabled.
class TColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* AParent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor AColor);

    std::function<void(TColorSwatch* ASender)> OnClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    TColor FColor = 0;
};

} // namespace orvik
