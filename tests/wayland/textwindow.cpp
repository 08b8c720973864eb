// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt window with one line edit, the target of typing tests on a real desktop: prints "focused"
// once it has the keyboard, then "text ..." with the whole text after every change and "enter"
// for each Return.
#include <QApplication>
#include <QLineEdit>
#include <QWindow>

#include <iostream>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("Quorvane typing target"));
    QObject::connect(&application, &QGuiApplication::focusWindowChanged, [](QWindow* window) {
        if (window)
            std::cout << "focused" << std::endl;
    });
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        std::cout << "text " << text.toStdString() << std::endl;
    });
    QObject::connect(&edit, &QLineEdit::returnPressed, [] { std::cout << "enter" << std::endl; });
    edit.resize(400, 40);
    edit.show();
    return application.exec();
}
