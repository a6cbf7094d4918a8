#pragma once

#include <QImage>
#include <QWidget>

// The banner strip along the top of the main window. It shows the banner's head at natural size, a band of
// copies of one narrow slice, and the banner's tail in its last 4000 twips, whatever the width; the result
// is kept in its own surface and painted from there.
class BannerStrip : public QWidget {
    Q_OBJECT
public:
    explicit BannerStrip(const QImage& banner, QWidget* parent = nullptr);

    const QImage& banner() const { return m_banner; }
    const QImage& surface() const { return m_surface; }
    // Left edges, in pixels, of the slices drawn for the current width.
    const QList<int>& sliceLefts() const { return m_sliceLefts; }
    int tailLeft() const { return m_tailLeft; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();

    QImage m_banner;
    QImage m_surface;
    QList<int> m_sliceLefts;
    int m_tailLeft = 0;
};
