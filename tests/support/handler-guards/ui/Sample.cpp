// Handlers as the handler_guards check sees them in src/: those marked "named" are the ones it must
// report (tests/CMakeLists.txt lists their lines). Never compiled.
void TSample::Build()
{
    connect(FButton, &QPushButton::clicked, this, [this] { Click(); }); // named
    QObject::connect(FTimer, &QTimer::timeout, this,
                     &TSample::Tick); // named
    connect(this, &TSample::Changed, this, [this] { Click(); });
    connect(FReply, &QNetworkReply::finished, &FLoop, &QEventLoop::quit);
    GuardedConnect(FButton, &QPushButton::clicked, this, [this] { Click(); });
    QTimer::singleShot(0, this, [this] { Click(); }); // named
    QTimer::singleShot(0, this, Guarded(this, [this] { Click(); }));
}

void TSample::paintEvent(QPaintEvent*) // named
{
    QPainter painter(this);
}

void TSample::mousePressEvent(QMouseEvent* AEvent)
try {
    Click();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

class TFilter : public QObject {
protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    bool event(QEvent* AEvent) override { return QObject::event(AEvent); } // named
    void timerEvent(QTimerEvent*) override
    try {
        Tick();
    } catch (const std::exception& error) {
        Log(error);
    } // named: no report
    bool Visible() const override { return true; }
};
