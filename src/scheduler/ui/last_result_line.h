#pragma once

#include <QWidget>

class QLabel;

// The line below the progress bar: the last run's result in its own words, with a warning
// sign while that run had problems. It stays until the next run ends.
class LastResultLine : public QWidget {
    Q_OBJECT
public:
    explicit LastResultLine(QWidget* parent = nullptr);

    QString text() const;
    void showResult(const QString& result, bool problems);

private:
    QLabel* m_mark;
    QLabel* m_label;
};
