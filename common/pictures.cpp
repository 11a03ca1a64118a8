// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/pictures.h"

#include <QImageReader>

namespace {
// Decodes the two images built into the program's resources, with the format named and detection
// off, so data in another format gives a null pixmap.
QPixmap read(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
} // namespace

namespace Pictures {
QPixmap icon()
{
    return read(QStringLiteral(":/icon/resource/icon/veltrand.png"), "png");
}

QPixmap diagram()
{
    return read(QStringLiteral(":/image/resource/image/DNS_exp.jpg"), "jpeg");
}
} // namespace Pictures
