#pragma once

#include <QObject>

// Hints stay 5000 ms wherever they are: on the main window and on every dialog opened later,
// whose widgets do not exist yet when the program starts. Watches the whole application while it
// lives; the style gives the 500 ms before a hint appears.
class HintTimes : public QObject
{
    Q_OBJECT

public:
    static constexpr int StayMs = 5000;

    explicit HintTimes(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
