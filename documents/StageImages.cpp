/*
 * Draws the small stage images for grids: coloured 16-pixel discs with a white letter, plus one
 * transparent blank, built once and shared.
 */
#include "StageImages.h"

#include <QColor>
#include <QFont>
#include <QPainter>

namespace Documents {
namespace {

constexpr int kSize = 16;

// A coloured disc with a letter: plain enough to read at grid size.
QPixmap badge(const QColor &colour, const QString &letter) {
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    // Inset by half a pixel so the antialiased edge stays inside the 16×16 pixmap.
    g.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
    QFont f = g.font();
    f.setPixelSize(10);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, letter);
    return p;
}

QPixmap blank() {
    QPixmap p(kSize, kSize);
    // Filled transparent because a new QPixmap's contents are undefined.
    p.fill(Qt::transparent);
    return p;
}

} // namespace

const QList<QPixmap> &stageImages() {
    // A function-local static, so the nine pixmaps are drawn on the first call only and later
    // calls return the same list; position 6 is the blank.
    static const QList<QPixmap> images = {
        badge(QColor(0xE0, 0x8A, 0x1E), QStringLiteral("И")), // execution
        badge(QColor(0x2F, 0x6F, 0xB5), QStringLiteral("Р")), // consideration
        badge(QColor(0x3A, 0x9A, 0x4A), QStringLiteral("С")), // agreement
        badge(QColor(0x7B, 0x4F, 0xA8), QStringLiteral("П")), // signing
        badge(QColor(0x2A, 0x9D, 0x9A), QStringLiteral("О")), // familiarisation
        badge(QColor(0x8A, 0x5A, 0x34), QStringLiteral("№")), // registration
        blank(),
        badge(QColor(0xC8, 0x32, 0x32), QStringLiteral("↩")), // returned in agreement
        badge(QColor(0xC8, 0x32, 0x32), QStringLiteral("↩")), // returned in signing
    };
    return images;
}

} // namespace Documents
