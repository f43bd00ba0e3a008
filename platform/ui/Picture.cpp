/*
 * Reads a picture file through QImageReader into a QImage held by a shared pointer to const, so
 * copies of a Picture share one image and Scaled makes a new one instead of changing it. Size and
 * resolution are read off that image; a null Picture answers 0 by 0 at the default resolution.
 */
#include "platform/ui/Picture.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cmath>

namespace ui {

namespace {

constexpr int kDefaultDpi = 96;
// Resolutions a picture file may really have; outside them the field is noise (a file with a
// few dots per metre would otherwise give 0 dpi, or blow the picture up a hundredfold).
constexpr int kLeastDpi = 20;
constexpr int kMostDpi = 10000;

// Dots per metre to dots per inch (0.0254 metre an inch): 3780 gives 96.012, rounded to 96; 500
// gives 12.7, below the least, so the default 96.
int DpiOf(int dotsPerMeter)
{
    const double dpi = dotsPerMeter * 0.0254;
    return dpi >= kLeastDpi && dpi <= kMostDpi ? static_cast<int>(std::lround(dpi)) : kDefaultDpi;
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;

std::string Picture::ReadablePattern()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    std::string pattern;
    for (const char* format : {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff", "webp"}) {
        if (!readable.contains(QByteArray(format))) continue;
        if (!pattern.empty()) pattern += ';';
        pattern += std::string("*.") + format;
    }
    // When the reader offers none of the listed formats, a fixed pattern is still given so the
    // dialog has a filter.
    return pattern.empty() ? "*.png;*.jpg;*.bmp" : pattern;
}

bool Picture::Load(const std::string& path)
{
    // Cleared first, so a failed read leaves the picture null rather than holding the previous
    // image.
    image_.reset();
    QImageReader reader(QString::fromLocal8Bit(path.c_str()));
    QImage image = reader.read();
    if (image.isNull()) return false;
    image_ = std::make_shared<const QImage>(std::move(image));
    return true;
}

int Picture::Width() const { return image_ ? image_->width() : 0; }
int Picture::Height() const { return image_ ? image_->height() : 0; }
int Picture::DpiX() const { return image_ ? DpiOf(image_->dotsPerMeterX()) : kDefaultDpi; }
int Picture::DpiY() const { return image_ ? DpiOf(image_->dotsPerMeterY()) : kDefaultDpi; }

Picture Picture::Scaled(int width, int height) const
{
    // No image, the same size, or a width or height of zero or below: the copy returned shares
    // this image.
    if (!image_ || (width == Width() && height == Height()) || width <= 0 || height <= 0) return *this;
    Picture scaled;
    scaled.image_ = std::make_shared<const QImage>(
        image_->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return scaled;
}

}  // namespace ui
