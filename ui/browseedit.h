// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

class TBrowseEdit;

// The flat button inside a browse edit's right edge. It paints after its edit's enabled state
// and runs its edit's Browse. Colours, as the palette's roles: face Button, 3D light Midlight,
// highlight Light, dark shadow Shadow, shadow Dark, text ButtonText.
class TBrowseButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int ButtonWidth = 16;

    explicit TBrowseButton(TBrowseEdit& edit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBrowseEdit& FEdit;
};

// A line edit with a browse button that runs a linked open-file dialog and puts the chosen file
// name into the text. The published properties are the line edit's own, plus Dialog and
// AutoSelect.
class TBrowseEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QFileDialog* Dialog READ Dialog WRITE SetDialog)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)

public:
    explicit TBrowseEdit(QWidget* parent = nullptr);

    // Not owned; clears itself when the dialog is destroyed.
    QFileDialog* Dialog() const { return FDialog; }
    void SetDialog(QFileDialog* value) { FDialog = value; }
    // Select the whole text after browsing and on keyboard focus.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    TBrowseButton& Button() const { return *FButton; }

    // Runs the dialog; a chosen file name replaces the text.
    void Browse();

signals:
    // Every typed character, and carriage return for Enter, which inserts nothing.
    void KeyPressed(QChar key);

protected:
    virtual void Beep();

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PlaceButton();

    TBrowseButton* FButton;
    QPointer<QFileDialog> FDialog;
    bool FAutoSelect = true;
};
