#include "base/InfoRequest.h"
#include "base/TerminationSignals.h"
#include "desktop/SessionBusConnector.h"
#include "ui/ApplicationIdentity.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Hints appear after 500 ms.
class HintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// --version and --help print and end before a window or a display is needed.
std::optional<int> answerInfoRequest(int argc, char **argv)
{
    if (argc != 2 ||
        (std::strcmp(argv[1], "--version") != 0 && std::strcmp(argv[1], "--help") != 0))
        return std::nullopt;
    const QCoreApplication core(argc, argv);
    const InfoRequest::Kind kind = InfoRequest::of(QCoreApplication::arguments().mid(1),
                                                   QCoreApplication::applicationDirPath() + '/');
    if (kind == InfoRequest::None)
        return std::nullopt;
    const QString text =
        kind == InfoRequest::Version ? InfoRequest::versionText() : InfoRequest::helpText();
    std::fputs(qUtf8Printable(text), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = answerInfoRequest(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    ApplicationIdentity::apply();
    QApplication::setStyle(new HintStyle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vplinq.png")));

    // Before the window: a SIGTERM from the desktop at logout, or Ctrl+C in a terminal, waits in
    // the pipe until the window can end in order.
    TerminationSignals signals;

    int code = 0;
    {
        TMainForm::Options options;
        options.arguments = app.arguments().mid(1);
        TMainForm form(options);
        if (form.endAtOnce())
            return 0;
        QObject::connect(&signals, &TerminationSignals::received, &form, [&form] {
            form.OnSessionEnd(true);
            QCoreApplication::exit(0); // every event loop, a dialog's too
        });
        // The session manager's logout on X asks only to save; it ends the program itself.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager &) { form.OnSessionEnd(false); });
        form.showForStartState();
        code = app.exec();
    }
    // A session bus that never answered leaves Qt's bus thread in its connect, and Qt would
    // wait for that thread as the application object goes. Everything is written by now.
    if (SessionBusConnector::anyStillConnecting()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
