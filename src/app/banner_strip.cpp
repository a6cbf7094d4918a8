/*
 * Renders the banner strip into an off-screen image on every resize and paints damaged regions
 * from that image. redraw draws the banner at natural size, repeats a 300-twip slice taken at 8850
 * twips, and fits the rest of the banner into the final 4000 twips. The recorded slice lefts and
 * tail left expose that layout to callers.
 */
#include "banner_strip.h"

#include "platform/twips.h"

#include <QPaintEvent>
#include <QPainter>

using platform::pixelsToTwips;
using platform::twipsToPixels;

namespace {

constexpr int kStripHeight = 810;
constexpr int kSliceStart = 8850;
constexpr int kSliceWidth = 300;
constexpr int kTailWidth = 4000;

} // namespace

BannerStrip::BannerStrip(const QImage& banner, QWidget* parent) : QWidget(parent), m_banner(banner) {
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(twipsToPixels(kStripHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The surface fills every pixel of the widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize BannerStrip::sizeHint() const {
    return {m_banner.width(), twipsToPixels(kStripHeight)};
}

void BannerStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
}

void BannerStrip::redraw() {
    m_surface = QImage(size(), QImage::Format_RGB32);
    m_surface.fill(palette().color(QPalette::Window));
    m_sliceLefts.clear();
    QPainter p(&m_surface);
    p.drawImage(0, 0, m_banner);

    const int innerTwips = pixelsToTwips(width());
    const int h = height();
    const QRect slice(twipsToPixels(kSliceStart), 0, twipsToPixels(kSliceWidth), m_banner.height());
    // Example: at 16000 twips wide the limit is 12000, so slices go at x = 9150, 9450 and so on up
    // to 11850, which makes ten; the 10000 cap only bounds the loop.
    for (int i = 1; i <= 10000; ++i) {
        const int x = i * kSliceWidth + kSliceStart;
        if (innerTwips - kTailWidth <= x)
            break;
        const int left = twipsToPixels(x);
        p.drawImage(QRect(left, 0, twipsToPixels(kSliceWidth), h), m_banner, slice);
        m_sliceLefts.append(left);
    }
    // The tail: the banner from the slice start to its right edge, fitted into the last 4000 twips.
    m_tailLeft = twipsToPixels(innerTwips - kTailWidth);
    // qMax keeps the width non-negative when the banner is narrower than the slice start; the tail
    // is then empty and not drawn.
    const QRect tail(slice.left(), 0, qMax(0, m_banner.width() - slice.left()), m_banner.height());
    if (!tail.isEmpty())
        p.drawImage(QRect(m_tailLeft, 0, width() - m_tailLeft, h), m_banner, tail);
    p.end();
    update();
}

void BannerStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), m_surface, event->rect());
}
