/*
 * Paints the three Info Bar tab images at whatever size is asked for, so no image files are
 * loaded. LoadInfoBarBitmap fills a pixmap with one solid colour and hands it to the drawing
 * routine for its id. Each routine scales its shapes to the rectangle it is given.
 */
#include "app/infobar/InfoBarBitmaps.h"

#include <QPainter>

#include <cmath>

namespace zar {
namespace {

// The list of spectrum files: a page with lines of text.
void drawDtaFiles(QPainter& p, const QRectF& r) {
    // The page is inset by 18% on each side and 6% at top and bottom, so it stays centred at any
    // size: for 16 x 16 it spans x 2.88 to 13.12.
    const QRectF page(r.left() + r.width() * 0.18, r.top() + r.height() * 0.06, r.width() * 0.64,
                      r.height() * 0.88);
    p.setPen(QPen(QColor(70, 70, 70), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(40, 90, 160), 1.0));
    for (int i = 1; i <= 4; ++i) {
        // The lines sit at 1/5 to 4/5 of the page's height, so none of them touches the page's top
        // or bottom edge.
        const double y = page.top() + page.height() * i / 5.0;
        p.drawLine(QPointF(page.left() + 2, y), QPointF(page.right() - 2, y));
    }
}

// A spectrum: sticks of several heights.
void drawMSnBrowser(QPainter& p, const QRectF& r) {
    const double heights[] = {0.35, 0.8, 0.5, 0.95, 0.3, 0.6};
    const double base = r.bottom() - 1.5;
    p.setPen(QPen(QColor(60, 60, 60), 1.0));
    p.drawLine(QPointF(r.left() + 1, base), QPointF(r.right() - 1, base));
    p.setPen(QPen(QColor(30, 100, 190), 1.6));
    for (int i = 0; i < 6; ++i) {
        // The six sticks run from 2.5 px inside the left edge to 2.5 px inside the right. For a
        // width of 16 they stand at x 2.5, 4.7, 6.9, 9.1, 11.3 and 13.5.
        const double x = r.left() + 2.5 + i * (r.width() - 5) / 5.0;
        // Heights are fractions of the height less 3 px, so even the 0.95 stick ends below the top
        // edge.
        p.drawLine(QPointF(x, base), QPointF(x, base - heights[i] * (r.height() - 3)));
    }
}

// A charge-state envelope: sticks under a bell.
void drawZarmassResults(QPainter& p, const QRectF& r) {
    const double base = r.bottom() - 1.5;
    p.setPen(QPen(QColor(60, 60, 60), 1.0));
    p.drawLine(QPointF(r.left() + 1, base), QPointF(r.right() - 1, base));
    p.setPen(QPen(QColor(150, 50, 140), 1.6));
    for (int i = 0; i < 5; ++i) {
        // d runs from -1.67 to 1.67, so the Gaussian gives heights of about 0.25, 0.71, 1, 0.71
        // and 0.25 of the usable height.
        const double d = (i - 2) / 1.2;
        const double x = r.left() + 2.5 + i * (r.width() - 5) / 4.0;
        p.drawLine(QPointF(x, base), QPointF(x, base - std::exp(-0.5 * d * d) * (r.height() - 3)));
    }
}

}  // namespace

QPixmap LoadInfoBarBitmap(int id, QSize size) {
    // Any other id gives a null pixmap, which the sheet turns into an empty icon.
    if (id != kBitmapDtaFiles && id != kBitmapMSnBrowser && id != kBitmapZarmassResults)
        return QPixmap();
    QPixmap pixmap(size);
    pixmap.fill(QColor(255, 0, 255));
    QPainter p(&pixmap);
    // With antialiasing off, every pixel is either the fill colour or a pen colour. Blended edge
    // pixels would match no single mask colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r(0, 0, size.width(), size.height());
    if (id == kBitmapDtaFiles)
        drawDtaFiles(p, r);
    else if (id == kBitmapMSnBrowser)
        drawMSnBrowser(p, r);
    else
        drawZarmassResults(p, r);
    return pixmap;
}

}  // namespace zar
