// SPDX-License-Identifier: GPL-3.0-or-later
// Field access inside fixed-size records: little-endian, unaligned, by explicit byte offset.
//
// A string[n] field is one length byte followed by n bytes of text. Reading clamps a length byte
// above n to n; writing cuts the text to n and leaves the bytes after it as they were, so a record
// read and written back stays identical byte for byte.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstring>

namespace qo::rec {

inline std::uint8_t u8(const char *base, std::size_t off)
{
    return static_cast<std::uint8_t>(base[off]);
}

inline std::uint16_t u16(const char *base, std::size_t off)
{
    return static_cast<std::uint16_t>(u8(base, off) | (u8(base, off + 1) << 8));
}

inline std::uint32_t u32(const char *base, std::size_t off)
{
    return static_cast<std::uint32_t>(u8(base, off)) | (static_cast<std::uint32_t>(u8(base, off + 1)) << 8) |
           (static_cast<std::uint32_t>(u8(base, off + 2)) << 16) |
           (static_cast<std::uint32_t>(u8(base, off + 3)) << 24);
}

inline std::int16_t i16(const char *base, std::size_t off)
{
    return static_cast<std::int16_t>(u16(base, off));
}

inline std::int32_t i32(const char *base, std::size_t off)
{
    return static_cast<std::int32_t>(u32(base, off));
}

inline double f64(const char *base, std::size_t off)
{
    double v;
    std::memcpy(&v, base + off, sizeof v); // IEEE 754 little-endian on every target we build for
    return v;
}

inline void setU8(char *base, std::size_t off, std::uint8_t v)
{
    base[off] = static_cast<char>(v);
}

inline void setU16(char *base, std::size_t off, std::uint16_t v)
{
    setU8(base, off, static_cast<std::uint8_t>(v));
    setU8(base, off + 1, static_cast<std::uint8_t>(v >> 8));
}

inline void setU32(char *base, std::size_t off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        setU8(base, off + i, static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void setI16(char *base, std::size_t off, std::int16_t v)
{
    setU16(base, off, static_cast<std::uint16_t>(v));
}

inline void setI32(char *base, std::size_t off, std::int32_t v)
{
    setU32(base, off, static_cast<std::uint32_t>(v));
}

inline void setF64(char *base, std::size_t off, double v)
{
    std::memcpy(base + off, &v, sizeof v);
}

// string[n] at `off`: the length byte, then `capacity` bytes.
inline QByteArray shortString(const char *base, std::size_t off, int capacity)
{
    int len = u8(base, off);
    if (len > capacity)
        len = capacity;
    return QByteArray(base + off + 1, len);
}

inline void setShortString(char *base, std::size_t off, int capacity, QByteArrayView text)
{
    const auto len = static_cast<int>(text.size() < capacity ? text.size() : capacity);
    setU8(base, off, static_cast<std::uint8_t>(len));
    if (len > 0)
        std::memcpy(base + off + 1, text.data(), static_cast<std::size_t>(len));
}

// Bytes a string[n] field takes in its record.
constexpr std::size_t shortStringSize(int capacity)
{
    return static_cast<std::size_t>(capacity) + 1;
}

} // namespace qo::rec
