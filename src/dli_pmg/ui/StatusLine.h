#pragma once
// The one-line status bar at the foot of the DLI and PMG windows: it keeps its height, and a line
// too long for its width ends in an ellipsis, with the whole line in its tooltip.
#include <QLabel>
#include <QString>

namespace orvik {

class TStatusLine : public QLabel {
public:
    explicit TStatusLine(QWidget* AParent = nullptr);
    // The line and what the tooltip explains besides it.
    void SetLine(const QString& ALine, const QString& ADetails = QString());
    const QString& Line() const { return FLine; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void ShowLine();

    QString FLine;
    QString FDetails;
};

} // namespace orvik
