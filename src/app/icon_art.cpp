// Draws the program's icon into assets/icons/velmora-N.png at every size the desktop asks for.
// Run by hand after changing the drawing: velmora-icon-art ASSETS_DIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// On a 256-unit square: a blue tile, two white buildings and a gold coin with a yuan sign.
QImage drawIcon(int size) {
    // Premultiplied ARGB filled with transparent keeps the rounded corners see-through in the
    // saved PNG.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on the 256-unit grid, and this scale maps them to the requested
    // size.
    p.scale(size / 256.0, size / 256.0);
    // Below 32 pixels the windows and the yuan sign are left out; at 16 pixels an 18-unit window
    // would be only about one pixel wide.
    const bool detailed = size >= 32;

    QLinearGradient tile(0, 8, 0, 248);
    tile.setColorAt(0, QColor(0x23, 0x7f, 0xb0));
    tile.setColorAt(1, QColor(0x0b, 0x3d, 0x5c));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    p.setBrush(QColor(0xf4, 0xf8, 0xfb));
    p.drawRect(QRectF(44, 52, 76, 160));   // the tall block
    p.drawRect(QRectF(128, 100, 60, 112)); // the low block
    if (detailed) {
        p.setBrush(QColor(0x2a, 0x6f, 0x97));
        // Five rows of two windows on the tall block, 30 units apart across and 28 down; the low
        // block gets two wide windows in one column.
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 2; ++col)
                p.drawRect(QRectF(58 + col * 30, 68 + row * 28, 18, 16));
        }
        for (int row = 0; row < 2; ++row)
            p.drawRect(QRectF(144, 116 + row * 28, 28, 16));
    }

    const QPointF centre(182, 178);
    const qreal radius = detailed ? 56 : 64;
    QLinearGradient gold(centre.x(), centre.y() - radius, centre.x(), centre.y() + radius);
    gold.setColorAt(0, QColor(0xff, 0xd5, 0x5a));
    gold.setColorAt(1, QColor(0xe0, 0x9a, 0x12));
    p.setBrush(gold);
    // The rim pen is centred on the circle's edge, so half its width lies outside: at radius 56
    // with pen 8 the coin reaches 60 units from its centre, x = 242, inside the tile's edge at
    // 248.
    p.setPen(QPen(QColor(0x9a, 0x62, 0x05), detailed ? 8 : 14));
    p.drawEllipse(centre, radius, radius);
    if (detailed) {
        QPen stroke(QColor(0x8a, 0x55, 0x00), 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        QPainterPath yuan;
        // The path is a Y with two arms meeting at the centre and a stem below, then two
        // crossbars; each moveTo starts a separate stroke.
        yuan.moveTo(centre + QPointF(-24, -30));
        yuan.lineTo(centre + QPointF(0, 0));
        yuan.lineTo(centre + QPointF(24, -30));
        yuan.moveTo(centre + QPointF(0, 0));
        yuan.lineTo(centre + QPointF(0, 34));
        yuan.moveTo(centre + QPointF(-20, 4));
        yuan.lineTo(centre + QPointF(20, 4));
        yuan.moveTo(centre + QPointF(-20, 20));
        yuan.lineTo(centre + QPointF(20, 20));
        p.drawPath(yuan);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: velmora-icon-art ASSETS_DIR\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists, so running again overwrites the files.
    if (!dir.mkpath(QStringLiteral("icons"))) {
        err << "cannot create " << dir.filePath(QStringLiteral("icons")) << '\n';
        return 1;
    }
    // The sizes the build installs and builds into the program.
    for (int size : {VELMORA_ICON_SIZES}) {
        const QString file = dir.filePath(QStringLiteral("icons/velmora-%1.png").arg(size));
        if (!drawIcon(size).save(file)) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
