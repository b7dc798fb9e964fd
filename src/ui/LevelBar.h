#pragma once

#include <QWidget>

// One bar of the level meter: fills position / maximum of its width. A maximum of 0 (the peak
// scale just reset) shows an empty bar; the position never exceeds the maximum.
class LevelBar : public QWidget
{
    Q_OBJECT

public:
    explicit LevelBar(const QString &name, QWidget *parent = nullptr);

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    // Stores both and repaints at once when either changed.
    void setLevel(int position, int maximum);

    QSize sizeHint() const override { return {213, 9}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position = 0;
    int m_maximum = 0;
};
