/*
 * Starts the program: it sets up the application's names, style and icon, builds the main form
 * from the command line, then shows it and runs the event loop. The form may ask to end at once,
 * in which case it is never shown.
 */
#include "base/AppTitle.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QProxyStyle>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VPlinq"));
    QApplication::setApplicationDisplayName(appTitle());
    QApplication::setApplicationVersion(QStringLiteral(VPLINQ_VERSION));
    // QApplication takes ownership of the style.
    QApplication::setStyle(new HintStyle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vplinq.png")));

    TMainForm::Options options;
    // Drops the program's own name.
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
