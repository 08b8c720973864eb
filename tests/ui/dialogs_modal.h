// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal widget of type T once it shows, for as long as this object lives; a
// modal run blocks the test, so the answer comes from the event loop that the run turns. A
// modal still open after a few seconds is closed, so a wrong answer fails instead of hanging.
template <typename T> class TModalAnswer {
public:
    explicit TModalAnswer(std::function<void(T&)> answer) : FAnswer(std::move(answer)) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            FTimer.stop();
            Answered = true;
            FAnswer(*modal);
        });
        FTimer.start();
        FWatchdog.setInterval(3000);
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                TimedOut = true;
                modal->close();
            }
        });
        FWatchdog.start();
    }

    // Answered, and nothing was left open.
    bool Done() const { return Answered && !TimedOut; }

    bool Answered = false;
    bool TimedOut = false;

private:
    std::function<void(T&)> FAnswer;
    QTimer FTimer;
    QTimer FWatchdog;
};

// Types the path into the dialog's file name box and confirms it, as a user would.
inline void ChooseFile(QFileDialog& dialog, const QString& path) {
    auto* name = qobject_cast<QLineEdit*>(dialog.focusWidget());
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}
