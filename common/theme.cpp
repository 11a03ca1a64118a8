// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/theme.h"

#include <DGuiApplicationHelper>

#include <cmath>

// Tells whether DTK's theme is dark, picks a palette that agrees with it, and computes colours
// that stay legible on a given ground. readableOn steps from a colour towards white or black
// through mixed and tests each step with contrastRatio, which rests on luminance.
DGUI_USE_NAMESPACE

namespace {
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}
} // namespace

namespace Theme {
bool isDark()
{
    return DGuiApplicationHelper::instance()->themeType() == DGuiApplicationHelper::DarkType;
}

QPalette palette()
{
    auto *helper = DGuiApplicationHelper::instance();
    DPalette current = helper->applicationPalette();
    if (DGuiApplicationHelper::toColorType(current) == helper->themeType())
        return current;
    return DGuiApplicationHelper::standardPalette(helper->themeType());
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (qMax(first, second) + 0.05) / (qMin(first, second) + 0.05);
}

QColor readableOn(const QColor &colour, const QColor &ground)
{
    const double wanted = 4.5;
    QColor extreme = contrastRatio(Qt::white, ground) > contrastRatio(Qt::black, ground)
        ? QColor(Qt::white)
        : QColor(Qt::black);
    for (int step = 0; step < 20; ++step) {
        QColor candidate = mixed(colour, extreme, step / 20.0);
        if (contrastRatio(candidate, ground) >= wanted)
            return candidate;
    }
    // Reached when even the 95% mix falls short. White's and black's ratios on one ground multiply
    // to 21, so the larger is at least about 4.58 and passes.
    return extreme;
}
} // namespace Theme
