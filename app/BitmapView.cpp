#include "app/BitmapView.h"

#include "app/BitmapFile.h"
#include "document/Settings.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QHash>
#include <QPainter>

#include <sys/stat.h>

#include <optional>

namespace zar {
namespace {

// The picture of the last file decoded, with what tells that file apart: File > New makes a view
// each time, and decoding the picture again held the window (0.4 s on a busy machine). A file
// replaced or changed since is read again.
struct DecodedBitmap {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    QImage image;
};

bool SameFile(const DecodedBitmap& kept, const QString& path, const struct stat& now) {
    return kept.path == path && kept.device == now.st_dev && kept.inode == now.st_ino &&
           kept.size == now.st_size && kept.modified.tv_sec == now.st_mtim.tv_sec &&
           kept.modified.tv_nsec == now.st_mtim.tv_nsec;
}

// Views are made on the window's thread only. One picture a file name: a view made for another
// file (the start-up view is made before its file is chosen) does not put out the one kept.
QImage PictureOf(const QString& path) {
    static QHash<QString, DecodedBitmap> kept;
    struct stat now {};
    if (stat(QFile::encodeName(path).constData(), &now) != 0) {
        kept.remove(path);
        return QImage();
    }
    const auto found = kept.constFind(path);
    if (found != kept.constEnd() && SameFile(*found, path, now)) return found->image;
    QImage image;
    if (std::optional<QByteArray> dib = ReadBitmapFile(path)) image = BitmapToImage(*dib);
    kept.insert(path, {path, now.st_dev, now.st_ino, now.st_size, now.st_mtim, image});
    return image;
}

}  // namespace

CBitmapView::CBitmapView(QWidget* parent) : CZarViewWidget(parent) {
    setAutoFillBackground(true);
    LoadBitmap(BitmapPath());
}

QString CBitmapView::BitmapPath() {
    return JoinPath(PortablePath(GetProgramDirectory()), QStringLiteral("ZarvikBrowser.bmp"));
}

void CBitmapView::LoadBitmap(const QString& path) {
    image_ = PictureOf(path);
    update();
}

QRect CBitmapView::PictureRect(const QSize& view, const QSize& picture) {
    return QRect((view.width() - picture.width()) / 2, (view.height() - picture.height()) / 2,
                 picture.width(), picture.height());
}

void CBitmapView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(PictureRect(size(), image_.size()), image_);
}

}  // namespace zar
