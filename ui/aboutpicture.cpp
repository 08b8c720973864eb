// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutpicture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int Width = 80;
constexpr int Height = 87;

} // namespace

QImage AboutPicture() {
    QImage picture(Width, Height, QImage::Format_RGB888);
    picture.fill(QColor(255, 255, 0));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The cap: a dark skirt with a lighter, slightly smaller top face, as seen from above.
    const QRectF skirt(6, 14, 68, 66);
    const QRectF face(13, 18, 54, 50);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(QColor(90, 90, 100));
    painter.drawRoundedRect(skirt, 10, 10);
    QLinearGradient light(face.topLeft(), face.bottomRight());
    light.setColorAt(0, QColor(235, 235, 240));
    light.setColorAt(1, QColor(170, 170, 185));
    painter.setPen(QPen(QColor(60, 60, 70), 1));
    painter.setBrush(light);
    painter.drawRoundedRect(face, 7, 7);

    // The lightning mark across the face, breaking out above the cap.
    QPainterPath bolt;
    bolt.moveTo(47, 2);
    bolt.lineTo(25, 44);
    bolt.lineTo(39, 44);
    bolt.lineTo(30, 76);
    bolt.lineTo(57, 34);
    bolt.lineTo(43, 34);
    bolt.lineTo(55, 2);
    bolt.closeSubpath();
    painter.setPen(QPen(QColor(120, 40, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 120, 0));
    painter.drawPath(bolt);
    return picture;
}
