#pragma once

#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/toolkit/VoxtideTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace toolkittest {

// Pictures are drawn at twice the point size, as on a high-density screen.
constexpr qreal pictureScale = 2;

// A fresh fake desktop for every test, light unless the test says otherwise.
struct ToolkitTest : testing::Test {
    platform::FakePlatform& platform = platform::FakePlatform::install();

    void setDark(bool isDark) { platform.appearance().setDark(isDark); }

    // Shows widget at its ideal size (or the given width) so layouts and geometry settle.
    static void settle(QWidget& widget, int width = 0)
    {
        widget.ensurePolished();
        widget.adjustSize();
        if (width > 0)
            widget.resize(width, widget.height());
        widget.show();
        QCoreApplication::processEvents();
    }

    // widget drawn on the window background (canvas) of the current appearance.
    static QImage render(QWidget& widget, qreal scale = pictureScale)
    {
        QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(VoxtideTheme::canvas.resolved());
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The colour at a point given in the widget's points.
    static QColor colorAt(const QImage& image, QPointF point)
    {
        const QPointF pixel = point * image.devicePixelRatio();
        return image.pixelColor(int(std::floor(pixel.x())), int(std::floor(pixel.y())));
    }

    static void savePicture(const QImage& image, const QString& name)
    {
        const QDir folder(QStringLiteral(VOXTIDE_TOOLKIT_PICTURES_DIR));
        folder.mkpath(QStringLiteral("."));
        ASSERT_TRUE(image.save(folder.filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }
};

// Appearance-dependent tests run once per appearance.
struct BothAppearances : ToolkitTest, testing::WithParamInterface<bool> {
    void SetUp() override { setDark(GetParam()); }
    bool isDark() const { return GetParam(); }
};

inline std::string appearanceName(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "Dark" : "Light";
}

} // namespace toolkittest

// Colours print as #rrggbb in failure messages.
inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}
