#include "base/InfoRequest.h"
#include "ui/ApplicationIdentity.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QProxyStyle>

#include <cstdio>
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

    TMainForm::Options options;
    options.arguments = app.arguments().mid(1);
    TMainForm form(options);
    if (form.endAtOnce())
        return 0;
    // Hints stay for 5000 ms.
    for (QWidget *w : form.findChildren<QWidget *>())
        if (!w->toolTip().isEmpty())
            w->setToolTipDuration(5000);
    form.showForStartState();
    return app.exec();
}
