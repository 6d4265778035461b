/*
 * Builds the application's fixed list of 16-pixel images, addressed by position. The constructor
 * fills all ListSize positions with transparent images, then replaces six of them with badges.
 * badge() paints a filled circle, or a triangle, with an outline darker than its fill, then
 * strokes its mark over it in lines only.
 */
#include "app/TsData.h"

#include <QPainter>
#include <QPainterPath>

namespace qmr {

namespace {

// The constructor writes positions up to 101, so this must stay above that.
constexpr int ListSize = 110;

QImage blank()
{
    // Premultiplied ARGB with a transparent fill, so the antialiased edges blend and unused
    // positions draw nothing.
    QImage image(TsData::IconSize, TsData::IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A round badge with a mark in it; the marks are drawn with lines only so the
// list can be built without fonts.
enum class Mark { Info, Check, Dot, Exclamation, Cross };

QImage badge(QColor fill, QColor markColour, Mark mark, bool triangle = false)
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    if (triangle) {
        QPainterPath path;
        path.moveTo(8, 1);
        // The triangle fits the 16-pixel square: apex at (8, 1), base along y = 14.5.
        path.lineTo(15, 14.5);
        path.lineTo(1, 14.5);
        path.closeSubpath();
        p.drawPath(path);
    } else {
        p.drawEllipse(QRectF(1, 1, 14, 14));
    }
    // The round cap turns a 2-pixel drawPoint into a visible dot, which the Info and Exclamation
    // marks rely on.
    p.setPen(QPen(markColour, 2, Qt::SolidLine, Qt::RoundCap));
    switch (mark) {
    case Mark::Info:
        p.drawPoint(QPointF(8, 4.5));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        break;
    case Mark::Check:
        p.drawLine(QPointF(4.5, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(11.5, 5));
        break;
    case Mark::Dot:
        // Dot alone sets a brush, so its 4x4 circle is filled rather than outlined.
        p.setBrush(markColour);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case Mark::Exclamation:
        p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
        p.drawPoint(QPointF(8, 12));
        break;
    case Mark::Cross:
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    }
    return image;
}

} // namespace

TsData::TsData()
{
    // With every position filled first, any index from 0 to 109 yields a transparent image, while
    // indexes outside the list get a null QImage from QList::value.
    images_.reserve(ListSize);
    for (int i = 0; i < ListSize; ++i)
        images_.append(blank());
    images_[28] = badge(QColor(40, 110, 200), Qt::white, Mark::Info);         // information
    images_[29] = badge(QColor(40, 150, 60), Qt::white, Mark::Check);         // message
    images_[49] = badge(QColor(150, 150, 150), Qt::white, Mark::Dot);         // neutral
    images_[50] = badge(QColor(240, 170, 0), Qt::black, Mark::Exclamation, true); // warning
    images_[72] = badge(QColor(160, 0, 0), Qt::white, Mark::Cross);           // error
    images_[101] = badge(QColor(200, 40, 120), Qt::white, Mark::Exclamation); // alert
}

} // namespace qmr
