#pragma once
// The small window beside a DLI marker of the character-rows bar: the entry's line and, for each
// colour register it changes, the register's name, a swatch and the value. It never takes the
// focus: the user's mouse is resting on the bar, not moving into the hint.
#include "model/DliColorProgram.h"

#include <QWidget>

#include <optional>

namespace orvik {

class TAtariPalette;

class TDliMarkerHintWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDliMarkerHintWindow(QWidget* AOwner = nullptr);

    // Takes copies: the entry may change or go while the hint is up. 154 pixels wide, 22 per
    // listed register (at least one line) plus 26; placed 14 right and 16 below AScreenPos.
    void ShowForEntry(const TAtariPalette* APalette, const TDliColorEntry& AEntry, QPoint AScreenPos);
    // The size ShowForEntry gives the window for an entry.
    static QSize HintSize(const TDliColorEntry& AEntry);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    const TAtariPalette* FPalette = nullptr;
    std::optional<TDliColorEntry> FEntry;
};

} // namespace orvik
