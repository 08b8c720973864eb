// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbarpictures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// Paints the button bar's icons at run time. ToolbarPicture clears a square image, lets one
// drawing function paint on it and wraps the result in an icon. The painter keeps its pen and
// brush between steps, so the order of the set and draw calls matters. Coordinates are plain pixel
// numbers for a 36 by 36 square with y growing downward, so changing ToolbarPictureSize alone
// would not scale the drawings.
constexpr int S = ToolbarPictureSize;

// A sheet with a folded corner, the entry that Add and Delete act on.
void DrawSheet(QPainter& painter) {
    const QPolygonF sheet({{6, 3}, {24, 3}, {30, 9}, {30, 33}, {6, 33}});
    painter.setPen(QPen(QColor(64, 64, 64), 1.5));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPolygon(sheet);
    // The outline cuts the corner from (24, 3) to (30, 9); these two strokes through (24, 9) close
    // the triangle that looks folded over.
    painter.drawPolyline(QPolygonF({{24, 3}, {24, 9}, {30, 9}}));
    painter.setPen(QPen(QColor(150, 150, 150), 1.5));
    for (int y = 14; y <= 26; y += 4)
        painter.drawLine(QPointF(10, y), QPointF(22, y));
}

void DrawAdd(QPainter& painter) {
    DrawSheet(painter);
    painter.setPen(QPen(QColor(0, 110, 0), 5, Qt::SolidLine, Qt::RoundCap));
    // Round caps add half the pen width at each end, so this stroke covers y from 16.5 to 35.5,
    // just inside the image.
    painter.drawLine(QPointF(27, 19), QPointF(27, 33));
    painter.drawLine(QPointF(20, 26), QPointF(34, 26));
}

void DrawDelete(QPainter& painter) {
    DrawSheet(painter);
    painter.setPen(QPen(QColor(200, 0, 0), 5, Qt::SolidLine, Qt::RoundCap));
    // The strokes cross at (27, 26), the centre of the plus in DrawAdd, so both marks sit on the
    // same corner of the sheet.
    painter.drawLine(QPointF(21, 20), QPointF(33, 32));
    painter.drawLine(QPointF(33, 20), QPointF(21, 32));
}

void DrawApply(QPainter& painter) {
    painter.setPen(QPen(QColor(0, 140, 0), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{6, 19}, {14, 28}, {30, 7}}));
}

// A door left ajar with an arrow leaving it.
void DrawClose(QPainter& painter) {
    painter.setPen(QPen(QColor(64, 64, 64), 1.5));
    painter.setBrush(QColor(150, 100, 50));
    painter.drawRect(QRectF(5, 3, 16, 30));
    painter.setBrush(QColor(110, 70, 30));
    // The leaf shares the frame's left edge, and its free edge at x = 14 is set lower, which makes
    // it look swung open. It has to follow the frame, which would otherwise cover it.
    painter.drawPolygon(QPolygonF({{5, 3}, {14, 7}, {14, 35}, {5, 33}}));
    painter.setPen(QPen(QColor(0, 70, 160), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(19, 18), QPointF(32, 18));
    painter.drawPolyline(QPolygonF({{26, 12}, {32, 18}, {26, 24}}));
}

// A globe: where the browser goes.
void DrawBrowserPath(QPainter& painter) {
    const QRectF globe(4, 4, 28, 28);
    painter.setPen(QPen(QColor(0, 60, 130), 1.5));
    painter.setBrush(QColor(110, 170, 240));
    painter.drawEllipse(globe);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(11, 4, 14, 28));
    painter.drawLine(QPointF(18, 4), QPointF(18, 32));
    painter.drawLine(QPointF(4, 18), QPointF(32, 18));
    // At 7 above or below the centre a circle of radius 14 is about 12.1 wide to each side, so
    // lines from 7 to 29 stay inside the globe.
    painter.drawLine(QPointF(7, 11), QPointF(29, 11));
    painter.drawLine(QPointF(7, 25), QPointF(29, 25));
}

void DrawHelp(QPainter& painter) {
    painter.setPen(QPen(QColor(0, 60, 130), 1.5));
    painter.setBrush(QColor(255, 230, 80));
    painter.drawEllipse(QRectF(3, 3, 30, 30));
    QFont font;
    // A size in pixels keeps the glyph fitted to the disc whatever the screen's resolution in dots
    // per inch.
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 60, 130));
    painter.drawText(QRectF(3, 3, 30, 30), Qt::AlignCenter, "?");
}

} // namespace

QIcon ToolbarPicture(TToolbarPicture picture) {
    QImage image(S, S, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this the area around the drawing would show
    // garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case TToolbarPicture::Add:
        DrawAdd(painter);
        break;
    case TToolbarPicture::Delete:
        DrawDelete(painter);
        break;
    case TToolbarPicture::Apply:
        DrawApply(painter);
        break;
    case TToolbarPicture::Close:
        DrawClose(painter);
        break;
    case TToolbarPicture::BrowserPath:
        DrawBrowserPath(painter);
        break;
    case TToolbarPicture::Help:
        DrawHelp(painter);
        break;
    }
    // Ends painting before the image is converted; the destructor would do so only after the
    // return value is built.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}
