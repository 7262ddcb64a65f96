// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-name codec.
#include "shell/color_names.h"

#include <array>

namespace qo::shell {

namespace {

// Translates colour values between the stored text, the 0x00BBGGRR number and QColor. Both text
// directions search the same table from the top, so a value with two names is written under the
// earlier one, while either name reads back to it. Values outside the table travel as "$" and hex
// digits.
struct Named {
    ColorValue value;
    const char *name;
};

// The first entry of a value is the name written; later ones are accepted on read only.
constexpr std::array<Named, 24> kNames{{
    {0x000000, "clBlack"},   {0x000080, "clMaroon"},     {0x008000, "clGreen"},   {0x008080, "clOlive"},
    {0x800000, "clNavy"},    {0x800080, "clPurple"},     {0x808000, "clTeal"},    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},  {0x0000FF, "clRed"},        {0x00FF00, "clLime"},    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},    {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"},   {0xA4A0A0, "clMedGray"},
    {0x1FFFFFFF, "clNone"},  {0x20000000, "clDefault"},  {0xC0C0C0, "clLtGray"},  {0x808080, "clDkGray"},
}};

} // namespace

QByteArray colorToName(ColorValue c)
{
    for (const Named &n : kNames)
        if (n.value == c)
            return n.name;
    // Padding on the left gives a fixed width: 0x123456 becomes "$00123456".
    return "$" + QByteArray::number(c, 16).toUpper().rightJustified(8, '0');
}

std::optional<ColorValue> colorFromName(QByteArrayView name)
{
    const QByteArray text = name.toByteArray().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const Named &n : kNames)
        if (text.compare(n.name, Qt::CaseInsensitive) == 0)
            return n.value;
    bool ok = false;
    qulonglong v = 0;
    if (text.startsWith('$'))
        v = text.mid(1).toULongLong(&ok, 16);
    else if (text.startsWith("0x") || text.startsWith("0X"))
        v = text.mid(2).toULongLong(&ok, 16);
    else {
        // Negative decimals are taken as 32-bit two's complement, so -1 becomes 0xFFFFFFFF. The
        // mask hides any overflow, which is why the range test looks at s and not at v.
        const qlonglong s = text.toLongLong(&ok, 10);
        v = static_cast<qulonglong>(s) & 0xFFFFFFFFull;
        ok = ok && s >= -2147483648LL && s <= 4294967295LL;
    }
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<ColorValue>(v);
}

QColor toQColor(ColorValue c)
{
    // The top byte is dropped, so clNone (0x1FFFFFFF) turns out white and clDefault (0x20000000)
    // black.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

ColorValue fromQColor(const QColor &c)
{
    // Red 255, green 128, blue 0 gives 0x0080FF; alpha is not kept.
    return ColorValue(c.red()) | (ColorValue(c.green()) << 8) | (ColorValue(c.blue()) << 16);
}

} // namespace qo::shell
