// Handlers as the handler_guards check sees them in src/: it must report exactly the lines marked
// "named" (at the call, or at the signature of an override), whatever the layout. Never compiled.
void TSample::Build()
{
    connect(FButton, &QPushButton::clicked, this, [this] { Click(); }); // named
    QObject::connect(FTimer, &QTimer::timeout, this, // named: a member of ours
                     &TSample::Tick);
    connect(this, &TSample::Changed, this, [this] { Click(); });
    connect(FReply, &QNetworkReply::finished, &FLoop, &QEventLoop::quit);
    GuardedConnect(FButton, &QPushButton::clicked, this, [this] { Click(); });
    QTimer::singleShot(0, this, [this] { Click(); }); // named
    QTimer::singleShot(0, this, Guarded(this, [this] { Click(); }));
    connect(FAction, &QAction::triggered, FDialog, &QDialog::close, Qt::QueuedConnection);
    Log("connect(FButton, &QPushButton::clicked, this, [this] { Click(); });");
    Click(); // a comment may say connect(FButton, &QPushButton::clicked, this, [this] {
    connect(this, &TSample::accepted, this, [this] { Click(); }); // named: a signal of Qt's
    connect(this, &TSample::Changed, this, [this] { Click(); }, Qt::QueuedConnection); // named: the loop calls it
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

void TSample::keyPressEvent(QKeyEvent* AEvent)
try
{
    Log("}");
    if (AEvent->key() == '{') Click();
    if (AEvent->key() == '"' || AEvent->text() == "\"{") Click();
}
catch (std::exception const &error)
{
    ReportHandlerError(this, error);
}

void TSample::resizeEvent(QResizeEvent*)
try {
    Click();
} catch (const EWriteError& error) {
    Log(error);
} catch (const std::exception& error) { ReportHandlerError(this, error); }

void TSample::hideEvent(QHideEvent*) // named: not every error
try {
    Click();
} catch (const EWriteError& error) {
    ReportHandlerError(this, error);
}

void TSample::showEvent(QShowEvent*) // named
try {
    Click();
} catch (...) {
}

class TFilter : public QObject {
protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    bool event(QEvent* AEvent) override { return QObject::event(AEvent); } // named
    void timerEvent(QTimerEvent*) override // named: no report
    try {
        Tick();
    } catch (const std::exception& error) {
        Log(error);
    }
    bool Visible() const override { return true; }
    QSize sizeHint() const override try { return Size(); } catch (const std::exception& e) { ReportHandlerError(this, e); return {}; }
    void leaveEvent(QEvent*) override try { Tick(); } catch (const std::exception& e) { Log(e); } // named
};
