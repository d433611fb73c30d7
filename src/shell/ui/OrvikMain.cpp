// Orvik's main block. Until the main window exists it opens a plain window that says so.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvik");
    QApplication::setApplicationVersion("0.51");
    QLabel label(QStringLiteral("Orvik 0.51\nThe editor's main window is still being built."));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("Orvik 0.51"));
    label.resize(480, 240);
    label.show();
    return QApplication::exec();
}
